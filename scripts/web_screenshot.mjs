// The README's pictures of the page: node scripts/web_screenshot.mjs [WEB_DIR] [DOCS_DIR]
// Both from the single file in headless chromium:
//   web.png            a window too small for the panel beside the canvas: the Comenzi menu
//                      open, the lines under it, the panel's tab
//   web-classroom.png  a prepared lesson after its Run: its notes, the live chart and the
//                      guide beside the canvas
//   web-predict.png    the same lesson run by hand with Predict on: one answer right, one
//                      wrong with its reason, the score, the next question asked
import fs from 'node:fs';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { launchBrowser, sleep, typeWords, waitUntilSettled } from '../tests/web/browser.mjs';

const [webDir = 'build-web', docs = 'docs'] = process.argv.slice(2);
const url = pathToFileURL(path.resolve(webDir, 'tempora.html')).href;

function write(name, bytes) {
  const out = path.join(docs, name);
  const temporary = path.join(docs, `.${name}.tmp`);
  fs.writeFileSync(temporary, bytes);
  fs.renameSync(temporary, out);
}

const browser = await launchBrowser({ name: 'chromium' });
try {
  // The guide's choice is the profile's: closed for the first picture.
  const first = await browser.newPage({ width: 900, height: 640 });
  await first.goto(url);
  await waitUntilSettled(first);
  await first.evaluate(() => localStorage.setItem('tempora.guide', 'closed'));
  await first.close();
  const page = await browser.newPage({ width: 900, height: 640 });
  await page.goto(url);
  await waitUntilSettled(page);
  await typeWords(page, ['F2', 'Down', 'Down']);
  await waitUntilSettled(page);
  write('web.png', await page.screenshot());
  await page.close();

  const lesson = '6-everything-at-once.lesson';
  const classroom = await browser.newPage({ width: 1920, height: 1080 });
  await classroom.goto(url + '#speed=16');
  await waitUntilSettled(classroom);
  await classroom.click('#guide-open');
  await classroom.click(`#prepared button[data-name="${lesson}"]`);
  await sleep(1000);
  await waitUntilSettled(classroom);
  await typeWords(classroom, ['F2', 'Down', 'Down', 'Down', 'Down', 'Down', 'Down', 'Enter', 'Space']);
  await waitUntilSettled(classroom, { timeoutMs: 120000, settleMs: 1500 });
  write('web-classroom.png', await classroom.screenshot());

  // Manual mode (F5, the first row), Predict on; lesson 6 runs 2 7 7 ... : the first answer
  // right, the second wrong.
  const predict = await browser.newPage({ width: 1920, height: 1080 });
  await predict.goto(url);
  await waitUntilSettled(predict);
  await predict.evaluate(() => localStorage.setItem('tempora.guide', 'closed'));
  await predict.click(`#prepared button[data-name="${lesson}"]`);
  await sleep(1000);
  await waitUntilSettled(predict);
  if (!(await predict.evaluate(() => document.getElementById('predict-on').checked))) await predict.click('#predict-on');
  await predict.click('#screen'); // the keys go to the program again
  await typeWords(predict, ['F5', 'Enter', 'F2', 'Down', 'Down', 'Down', 'Down', 'Down', 'Down', 'Enter']);
  for (const process of [2, 9]) {
    await predict.waitForFunction(() => !document.getElementById('predict').hidden);
    await predict.click(`#predict-buttons button[aria-label="Process ${process}"]`);
    await typeWords(predict, ['Space']);
    await waitUntilSettled(predict);
  }
  await predict.waitForFunction(() => !document.getElementById('predict').hidden);
  write('web-predict.png', await predict.screenshot());
} finally {
  await browser.close();
}
