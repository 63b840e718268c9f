// The page in a browser (TEMPORA_BROWSER: chromium, firefox or webkit), as a student meets
// it: loaded from a web server on 127.0.0.1 and as the single file from file://, typed at
// with real key events. The canvas must show, pixel for pixel, what tempora-script shows
// for the same keys.
import assert from 'node:assert/strict';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { pathToFileURL } from 'node:url';
import {
  comparePictures, launchBrowser, readCanvas, scriptPictures, servePage, settings, sleep,
  typeWords, waitUntilSettled,
} from './browser.mjs';

const { webDir, script } = settings();

// One cycle of one quantum in automatic mode, then Run and Space: about 4 s to its end.
const shortRun = ['F2', 'Down', 'Enter', '1', 'Enter', 'F5', 'Down', 'Enter',
  'F2', 'Down', 'Down', 'Down', 'Down', 'Down', 'Enter', 'Space'];

const scenarios = [
  { name: 'start-up', words: [] },
  { name: 'menu-open', words: ['F2', 'Down', 'Down'] },
  { name: 'digit-dialog', words: ['F2', 'Enter', '3'] },
  { name: 'help-page', words: ['h', 'Down', 'Enter'] },
  { name: 'run-end', words: shortRun, scriptTail: 'wait 20000', timeoutMs: 60000 },
];
// Keys that a browser takes for itself (reload, help, find; Tab, arrows), typed in one page.
const browserKeys = [['F5', 'Down', 'Tab', 'Backspace'], ['Esc', 'F1', 'Down'], ['Esc', 'F3', 'Up']];
const browserKeyMenus = browserKeys.map((words, i) => ({
  name: `browser-keys-${i}`, words: browserKeys.slice(0, i + 1).flat(),
}));

let browser, server, pictures;
const forms = {};

before(async () => {
  pictures = scriptPictures(script, [...scenarios, ...browserKeyMenus]);
  server = await servePage(webDir);
  browser = await launchBrowser();
  forms.served = `${server.url}index.html`;
  forms.file = pathToFileURL(path.join(webDir, 'tempora.html')).href;
});

after(async () => {
  if (browser) await browser.close();
  if (server) server.close();
});

// A fresh page at url with its errors collected; the program has drawn its main screen.
async function openPage(url, viewport = { width: 1400, height: 1000 }) {
  const page = await browser.newPage(viewport);
  await page.goto(url);
  await waitUntilSettled(page);
  return page;
}

async function expectPicture(page, name) {
  const difference = comparePictures(await readCanvas(page), pictures[name]);
  assert.equal(difference, '', `${name}: the canvas differs from tempora-script's picture`);
}

for (const form of ['served', 'file']) {
  test(`${form}: the canvas shows tempora-script's picture for the same keys`, async (t) => {
    for (const s of scenarios) {
      await t.test(s.name, async () => {
        const page = await openPage(forms[form]);
        await typeWords(page, s.words);
        await waitUntilSettled(page, { timeoutMs: s.timeoutMs || 20000 });
        await expectPicture(page, s.name);
        assert.deepEqual(await page.errors(), []);
        await page.close();
      });
    }
  });
}

test('F5, F1 and F3 open their menus; the page neither reloads nor scrolls', async () => {
  const page = await openPage(forms.served);
  const loaded = await page.navigations();
  await page.evaluate(() => { window.stillTheSamePage = true; });
  for (let i = 0; i < browserKeys.length; ++i) {
    await typeWords(page, browserKeys[i]);
    await waitUntilSettled(page);
    await expectPicture(page, browserKeyMenus[i].name);
  }
  assert.equal(await page.evaluate(() => window.stillTheSamePage), true);
  assert.equal(await page.navigations(), loaded);
  assert.deepEqual(await page.evaluate(() => [window.scrollX, window.scrollY]), [0, 0]);
  assert.deepEqual(await page.errors(), []);
  await page.close();
});

test('the canvas is the largest whole multiple of device pixels that fits, and has the focus', async () => {
  for (const [width, height, deviceScaleFactor] of [[1400, 1000, 1], [1000, 800, 1.5], [700, 400, 1]]) {
    if (deviceScaleFactor !== 1 && !browser.can.deviceScaleFactor) continue;
    const page = await openPage(forms.file, { width, height, deviceScaleFactor });
    const got = await page.evaluate(() => {
      const canvas = document.getElementById('screen');
      const r = canvas.getBoundingClientRect();
      const bar = document.getElementById('bar').getBoundingClientRect();
      return { w: r.width * devicePixelRatio, h: r.height * devicePixelRatio, bottom: r.bottom,
        barTop: bar.top, rendering: getComputedStyle(canvas).imageRendering,
        focused: document.activeElement === canvas,
        background: getComputedStyle(document.body).backgroundColor };
    });
    const scale = Math.round(got.w / 640);
    const what = `${width}x${height} at ${deviceScaleFactor}`;
    assert.ok(Math.abs(got.w - 640 * scale) < 0.01 && Math.abs(got.h - 480 * scale) < 0.01, `${what}: ${got.w}x${got.h}`);
    const fitsOneMore = 640 * (scale + 1) <= width * deviceScaleFactor &&
      480 * (scale + 1) <= got.barTop * deviceScaleFactor;
    assert.ok(scale === 1 || !fitsOneMore, `${what}: scale ${scale} leaves room for a larger one`);
    assert.ok(scale === 1 || got.bottom <= got.barTop + 0.01, `${what}: the canvas runs under the key line`);
    assert.equal(got.rendering, 'pixelated');
    assert.equal(got.background, 'rgb(0, 0, 0)');
    assert.ok(got.focused, `${what}: the canvas has not the focus`);
    await page.close();
  }
});

test('F11 and the button switch full screen without a key reaching the program', async () => {
  const page = await openPage(forms.served);
  await typeWords(page, ['F11']);
  await sleep(300);
  assert.equal(await page.evaluate(() => document.fullscreenElement && document.fullscreenElement.id), 'frame');
  await typeWords(page, ['F11']);
  await sleep(300);
  assert.equal(await page.evaluate(() => document.fullscreenElement), null);
  await page.click('#full');
  await sleep(300);
  assert.equal(await page.evaluate(() => document.fullscreenElement && document.fullscreenElement.id), 'frame');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'screen');
  await waitUntilSettled(page);
  await expectPicture(page, 'start-up');
  assert.deepEqual(await page.errors(), []);
  await page.close();
});

test('a session to Exit ends without a page error; the page says so and starts again', async () => {
  const page = await openPage(forms.file);
  await typeWords(page, ['F3', 'Down', 'Enter', '0', 'Enter', 'F4', 'Enter', '1', 'Enter',
    'h', 'Enter', 'Esc']);
  await typeWords(page, shortRun);
  await waitUntilSettled(page, { timeoutMs: 60000 });
  await typeWords(page, ['Esc', 'F2', 'Down', 'Enter']);
  assert.equal(await waitUntilSettled(page), 'ended');
  assert.equal(await page.evaluate(() => document.getElementById('ended').hidden), false);
  assert.equal(await page.evaluate(() => document.activeElement.id), 'again');
  await page.click('#again');
  await waitUntilSettled(page);
  assert.equal(await page.evaluate(() => document.getElementById('ended').hidden), true);
  await expectPicture(page, 'start-up');
  await typeWords(page, ['F2', 'Down', 'Down']);
  await waitUntilSettled(page);
  await expectPicture(page, 'menu-open');
  assert.deepEqual(await page.errors(), []);
  await page.close();
});
