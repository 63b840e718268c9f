// The page for every student: by keyboard alone (the panel's Run section too), with a
// screen reader, zoomed, on a phone, with less motion; and axe-core's rules in every state
// of the page. The canvas is held against tempora-script's picture for the same keys, and
// the live region against what the program drew and tempora-script's reasons.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { fileURLToPath, pathToFileURL } from 'node:url';
import {
  afterReload, axeViolations, comparePictures, keepDownloads, launchBrowser, readCanvas, save, scriptPictures,
  settings, sleep, typeWords, waitUntilSettled,
} from './browser.mjs';

const { webDir, script } = settings();
const lessons = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../lessons');
const lessonPath = (name) => path.join(lessons, name);
const pageUrl = pathToFileURL(path.join(webDir, 'tempora.html')).href;
const lessonLink = (name) => '#lesson=' + encodeURIComponent(fs.readFileSync(lessonPath(name), 'utf8')) +
  '&name=' + encodeURIComponent(name);

// The Run from the main screen: F2, row Run (the menu opens on its first row).
const openRun = ['F2', 'Down', 'Down', 'Down', 'Down', 'Down', 'Down', 'Enter'];

let browser, tmp, pictures;

before(async () => {
  tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'tempora-access-'));
  pictures = scriptPictures(script, [
    { name: 'start-up', words: [] },
    { name: 'menu-open', words: ['F2', 'Down', 'Down'] },
    { name: 'selectie', words: ['F3'] },
    { name: 'help-menu', words: ['F1'] },
  ]);
  browser = await launchBrowser();
});

after(async () => {
  if (browser) await browser.close();
  if (tmp) fs.rmSync(tmp, { recursive: true, force: true });
});

async function openPage(url = pageUrl, viewport = { width: 1600, height: 1000 }) {
  const page = await browser.newPage(viewport);
  await page.goto(url);
  await waitUntilSettled(page);
  return page;
}

async function expectPicture(page, name, what = name) {
  assert.equal(comparePictures(await readCanvas(page), pictures[name]), '', `${what}: the canvas differs from tempora-script's`);
}

const focused = (page) => page.evaluate(() => {
  const e = document.activeElement;
  return e.id || (e.dataset && e.dataset.name) || e.tagName;
});
const shown = (page, id) => page.evaluate((id) => {
  const e = document.getElementById(id);
  return !e.hidden && e.offsetParent !== null;
}, id);
const said = (page) => page.evaluate(() => document.getElementById('said').textContent);

// The live region's texts from now on, kept in the page.
const listen = (page) => page.evaluate(() => {
  window.saidAll = [];
  new MutationObserver(() => window.saidAll.push(document.getElementById('said').textContent))
    .observe(document.getElementById('said'), { childList: true, characterData: true, subtree: true });
});
const heard = (page) => page.evaluate(() => window.saidAll.splice(0));

test('by keyboard alone: Tab goes from the canvas through every control and back; keys reach the program only from the canvas', async () => {
  const page = await openPage();
  assert.equal(await focused(page), 'screen', 'the canvas has the focus at the start');
  assert.equal(await page.evaluate(() => getComputedStyle(document.getElementById('screen')).outlineStyle), 'solid', 'no focus ring');
  const order = [];
  for (let i = 0; i < 60; ++i) {
    await page.press('Tab');
    const now = await focused(page);
    if (now === 'screen') break;
    if (now !== 'BODY' && now !== 'side-content') order.push(now); // the document itself; Firefox's scrolling panel
  }
  assert.equal(await focused(page), 'screen', `Tab never came back to the canvas: ${order.join(' ')}`);
  const prepared = fs.readdirSync(lessons).filter((n) => n.endsWith('.lesson')).sort();
  assert.deepEqual(order, ['side-close', ...prepared, 'save-lesson', 'save-chart', 'save-summary', 'save-picture',
    'save-worksheet', 'save-answers', 'picture-scale', 'chart-shown', 'touch-shown', 'guide-open',
    'predict-on', 'compare', 'run-list', 'chart', 'SUMMARY', 'guide-close',
    'open', 'copy', 'speed', 'whole', 'steady', 'full']);
  // Tab typed at the canvas was never the program's; nor is a key typed at a control.
  await expectPicture(page, 'start-up', 'after the Tabs');
  await page.evaluate(() => document.getElementById('open').focus());
  for (const key of ['F2', 'c', 'Escape']) await page.press(key);
  assert.equal(await page.evaluate(() => temporaPage.queuedKeys()), 0);
  await waitUntilSettled(page);
  await expectPicture(page, 'start-up', 'keys typed at Open');
  // Shift+Tab from the first control goes back to the canvas, whose keys are the program's.
  await page.evaluate(() => document.getElementById('side-close').focus());
  await page.pressWith('Shift', 'Tab');
  if (await focused(page) === 'side-content') await page.pressWith('Shift', 'Tab'); // Firefox's scrolling panel
  assert.equal(await focused(page), 'screen');
  await typeWords(page, ['F2', 'Down', 'Down']);
  await waitUntilSettled(page);
  await expectPicture(page, 'menu-open');
  assert.deepEqual(await page.errors(), []);
  await page.close();
});

test('every control works with Enter, Space and the arrows, and keeps the focus', async (t) => {
  await t.test('the guide, the chart, the keys for touch, whole pixels', async () => {
    const page = await openPage();
    const guideShown = () => shown(page, 'guide');
    const was = await guideShown();
    await page.evaluate(() => document.getElementById('guide-open').focus());
    await page.press('Enter');
    assert.equal(await guideShown(), !was, 'Enter on Guide');
    await page.press(' ');
    assert.equal(await guideShown(), was, 'Space on Guide');
    assert.equal(await focused(page), 'guide-open');
    await page.evaluate(() => document.getElementById('chart-shown').focus());
    await page.press(' ');
    assert.equal(await shown(page, 'chart-section'), false, 'Space on Live chart');
    await page.evaluate(() => document.getElementById('touch-shown').focus());
    await page.press('Enter');
    assert.ok(await shown(page, 'touch'), 'Enter on Keys');
    // A key of the row typed by keys: F1 opens the help menu.
    await page.evaluate(() => document.querySelector('#touch button[data-code="F1"]').focus());
    await page.press('Enter');
    await waitUntilSettled(page);
    await expectPicture(page, 'help-menu', 'Enter on the touch key F1');
    assert.equal(await page.evaluate(() => document.activeElement.dataset.code), 'F1', 'the touch key keeps the focus');
    await page.evaluate(() => document.getElementById('whole').focus());
    await page.press(' ');
    const [whole, width] = await page.evaluate(() => [document.getElementById('whole').checked, document.getElementById('screen').width]);
    assert.ok(whole && width % 640 === 0, `Space on Whole pixels only: ${whole}, ${width} wide`);
    assert.equal(await focused(page), 'whole');
    assert.deepEqual(await page.errors(), []);
    await page.close();
  });

  await t.test('the speed selector by its arrows, a prepared lesson and Save by Enter', async () => {
    const page = await openPage();
    await page.evaluate(() => { window.stillTheSamePage = true; document.getElementById('speed').focus(); });
    await page.press('ArrowDown');
    await page.waitForFunction(() => location.hash === '#speed=2');
    assert.equal(await page.evaluate(() => [document.getElementById('speed').value, window.stillTheSamePage].join()), '2,true');
    assert.equal(await focused(page), 'speed');
    // A prepared lesson: the page starts again with it.
    await afterReload(page, async () => {
      await page.evaluate(() => document.querySelector('#prepared button[data-name="3-repaus.lesson"]').focus());
      await page.press('Enter');
    });
    assert.equal(await page.evaluate(() => temporaPage.setting('name')), '3-repaus.lesson');
    await keepDownloads(page);
    await page.evaluate(() => document.getElementById('save-lesson').focus());
    const lesson = await save(page, null, 'Enter');
    assert.equal(lesson.bytes.toString(), fs.readFileSync(lessonPath('3-repaus.lesson'), 'utf8'));
    assert.equal(await focused(page), 'save-lesson');
    assert.deepEqual(await page.errors(), []);
    await page.close();
  });

  await t.test('Esc in the panel closes what the panel opened', async () => {
    // Too narrow for the panel beside the canvas: its tab opens it.
    const page = await openPage(pageUrl, { width: 1024, height: 768 });
    assert.equal(await shown(page, 'side-content'), false);
    await page.evaluate(() => document.getElementById('side-open').focus());
    await page.press('Enter');
    assert.ok(await shown(page, 'side-content'), 'Enter on the tab opens the panel');
    assert.equal(await focused(page), 'side-close');
    // In the guide, Esc closes the guide and leaves the focus on its button.
    if (!await shown(page, 'guide')) {
      await page.evaluate(() => document.getElementById('guide-open').focus());
      await page.press('Enter');
    }
    await page.evaluate(() => document.getElementById('guide-close').focus());
    await page.press('Escape');
    assert.equal(await shown(page, 'guide'), false, 'Esc in the guide');
    assert.equal(await focused(page), 'guide-open');
    // Elsewhere in the panel, Esc closes the panel its tab opened, back on the tab.
    await page.press('Escape');
    assert.equal(await shown(page, 'side-content'), false, 'Esc in the panel');
    assert.equal(await focused(page), 'side-open');
    // The program never saw an Esc.
    await expectPicture(page, 'start-up', 'after Esc in the panel');
    assert.deepEqual(await page.errors(), []);
    await page.evaluate(() => localStorage.removeItem('tempora.side'));
    await page.close();
  });

  await t.test('the notes\' Show answer, Predict and its answers, Back and Compare in a manual Run', async () => {
    // The first lesson in manual mode: a Space for each of its four quanta.
    const text = fs.readFileSync(lessonPath('1-one-cycle.lesson'), 'utf8').replace('mode automatic', 'mode manual');
    assert.match(text, /mode manual/);
    const page = await openPage(pageUrl + '#lesson=' + encodeURIComponent(text) + '&name=manual.lesson');
    const state = () => page.evaluate(() => {
      const e = (id) => document.getElementById(id);
      const visible = (id) => !e(id).hidden && e(id).offsetParent !== null;
      return { answer: visible('notes-answer'), asked: visible('predict'), said: visible('predict-said') ? e('predict-said').textContent : '',
        ran: e('run-list').children.length, back: !e('back').disabled, compare: e('compare').getAttribute('aria-pressed') };
    });
    // Where Tab goes from an element on, as far as the canvas: ids, or a button's name.
    const tabsFrom = (id, n) => page.evaluate((id) => document.getElementById(id).focus(), id).then(async () => {
      const seen = [];
      for (let i = 0; i < n; ++i) {
        await page.press('Tab');
        seen.push(await page.evaluate(() => {
          const e = document.activeElement;
          return e.id || e.getAttribute('aria-label') || e.textContent;
        }));
      }
      return seen;
    });
    // Show answer: reached by Tab from the last of the classroom's toggles, Enter shows, Space hides.
    assert.deepEqual(await tabsFrom('guide-open', 1), ['answer-shown']);
    await page.press('Enter');
    assert.equal((await state()).answer, true, 'Enter on Show answer');
    await page.press(' ');
    assert.equal((await state()).answer, false, 'Space on Hide answer');
    assert.equal(await focused(page), 'answer-shown');
    // Predict by Space, then the Run: the question's buttons come after the section's toggles.
    await page.evaluate(() => document.getElementById('predict-on').focus());
    await page.press(' ');
    assert.equal(await page.evaluate(() => document.getElementById('predict-on').checked), true, 'Space on Predict');
    await page.evaluate(() => document.getElementById('screen').focus());
    await typeWords(page, openRun);
    await waitUntilSettled(page);
    assert.equal((await state()).asked, true, 'the question is asked before the first quantum');
    assert.deepEqual(await tabsFrom('predict-on', 12), ['compare', ...Array.from({ length: 10 }, (_, i) => `Process ${i + 1}`), 'Skip']);
    // Enter on an answer: said, and the keys back on the canvas, where Space runs the quantum.
    await page.evaluate(() => document.querySelector('#predict-buttons [aria-label="Process 1"]').focus());
    await page.press('Enter');
    assert.deepEqual(await state(), { answer: false, asked: false, said: 'You said 1. Space runs the quantum.', ran: 0, back: false,
      compare: 'false' });
    assert.equal(await focused(page), 'screen');
    await typeWords(page, ['Space']);
    await page.waitForFunction(() => document.getElementById('run-list').children.length === 1);
    await waitUntilSettled(page);
    // Space on the next answer.
    assert.equal((await state()).asked, true);
    await page.evaluate(() => document.querySelector('#predict-buttons [aria-label="Process 2"]').focus());
    await page.press(' ');
    assert.equal((await state()).said, 'You said 2. Space runs the quantum.');
    await typeWords(page, ['Space']);
    await page.waitForFunction(() => document.getElementById('run-list').children.length === 2);
    await waitUntilSettled(page);
    // Back by Enter, reached by Tab from Predict: the second quantum is taken back.
    assert.equal((await state()).back, true);
    assert.deepEqual(await tabsFrom('predict-on', 1), ['back']);
    await page.press('Enter');
    await page.waitForFunction(() => document.getElementById('run-list').children.length === 1);
    await waitUntilSettled(page);
    assert.deepEqual([await focused(page), (await state()).back], ['back', true]);
    // Again, back before the first quantum: Back is off there, and the keys go to the canvas.
    await page.press('Enter');
    await page.waitForFunction(() => document.getElementById('run-list').children.length === 0);
    await waitUntilSettled(page);
    assert.deepEqual([await focused(page), (await state()).back], ['screen', false], 'the focus went with Back');
    // Compare by Space and by Enter: the reference kept, then dropped.
    await page.evaluate(() => document.getElementById('compare').focus());
    await page.press(' ');
    await page.waitForFunction(() => document.getElementById('compare').getAttribute('aria-pressed') === 'true');
    assert.match(await page.evaluate(() => document.getElementById('compare-note').textContent), /^Reference: manual, \d+ quanta\./);
    await page.press('Enter');
    await page.waitForFunction(() => document.getElementById('compare').getAttribute('aria-pressed') === 'false');
    assert.equal(await focused(page), 'compare');
    assert.deepEqual(await page.errors(), []);
    await page.evaluate(() => localStorage.clear());
    await page.close();
  });

  await t.test('a refused lesson\'s panel has the focus on its button', async () => {
    const page = await openPage(pageUrl + '#lesson=' + encodeURIComponent('cycles 9\n'));
    assert.equal(await page.evaluate(() => temporaPage.state), 'refused');
    assert.equal(await focused(page), 'refusal-start');
    await page.press('Enter');
    await page.waitForFunction(() => temporaPage.state === 'waiting');
    await waitUntilSettled(page);
    assert.equal(await shown(page, 'refusal'), false);
    assert.equal(await focused(page), 'screen');
    await expectPicture(page, 'start-up', 'started without the lesson');
    assert.deepEqual(await page.errors(), []);
    await page.close();
  });
});

test('the live region says what the screen shows: a menu, a dialog and its digit, a help page, the quanta of a Run and why', async () => {
  const page = await openPage();
  assert.equal(await page.evaluate(() => {
    const c = document.getElementById('screen');
    return [c.getAttribute('aria-label'), document.getElementById(c.getAttribute('aria-describedby')).textContent.length > 50,
      document.getElementById('said').getAttribute('aria-live')].join();
  }), 'TEMPORA screen,true,polite');
  assert.equal(await said(page), 'Comenzi Selectie procese Prioritati Mod de lucru Help. ' +
    'F2-comenzi/stare F3-selectie procese F4-prioritati F5-mod de lucru F1-help.');
  await listen(page);
  await typeWords(page, ['F2', 'Down', 'Down']);
  await waitUntilSettled(page);
  assert.deepEqual(await heard(page), ['Menu Comenzi: Numar de cicluri, 1 of 8.', 'Menu Comenzi: Numar cuante/ciclu, 2 of 8.',
    'Menu Comenzi: Afisare stare, 3 of 8.']);
  await typeWords(page, ['Up', 'Up', 'Enter']);
  await page.waitForFunction(() => window.saidAll.length >= 3);
  assert.deepEqual((await heard(page)).slice(-1), ['Numar de cicluri = Numarul de cicluri minim este 1. ' +
    'Numarul maxim de cicluri este 5. (Numarul de cicluri)*(Numarul de cuante pe ciclu)<=15.']);
  await typeWords(page, ['3']);
  await page.waitForFunction(() => window.saidAll.length >= 1);
  await sleep(300); // the cursor blinks on: it is not said
  assert.deepEqual(await heard(page), ['Numar de cicluri = 3.']);
  await typeWords(page, ['Enter']);
  await waitUntilSettled(page);
  await heard(page);
  await typeWords(page, ['h', 'Down', 'Enter']);
  await waitUntilSettled(page);
  const help = (await heard(page)).pop();
  assert.match(help, /^Procesele 1,2,3,4,5 sint procese sincrone\. Procesul 5 este procesul de baza\./);
  assert.match(help, /Procesele 6,7,8,9,10 sint procese asincrone care pot avea prioritatile 0 sau 1\./);
  await page.close();

  // The quanta of a Run (four, automatic), each said as its process is written, as
  // tempora-script's trace has them, then its reason, as tempora-script explains it.
  const lesson = '1-one-cycle.lesson';
  const run = await openPage(pageUrl + lessonLink(lesson) + '&speed=16');
  await typeWords(run, openRun);
  await waitUntilSettled(run);
  await listen(run);
  await typeWords(run, ['Space']);
  await waitUntilSettled(run, { timeoutMs: 60000, settleMs: 1500 });
  const file = path.join(tmp, 'run.txt');
  fs.writeFileSync(file, [...openRun, 'Space', 'wait 60000', 'explain why.txt'].join(' ') + '\n');
  execFileSync(script, ['--lesson', lessonPath(lesson), '--trace', path.join(tmp, 'run.csv'), '--out', tmp, file], { stdio: 'ignore' });
  const rows = fs.readFileSync(path.join(tmp, 'run.csv'), 'utf8').trim().split('\n').slice(1).map((r) => r.split(','));
  const why = fs.readFileSync(path.join(tmp, 'why.txt'), 'utf8').trim().split('\n');
  assert.equal(rows.length, 4);
  assert.equal(why.length, 4);
  assert.deepEqual(await heard(run), rows.flatMap((r, k) => [`Ciclu: ${r[1]}, Cuanta: ${r[2]}, Proces: ${r[4]}.`, why[k]]));
  assert.deepEqual(await run.errors(), []);
  await run.close();
});

test('axe-core finds no serious or critical violation in any state of the page', async (t) => {
  const faulty = '#lesson=' + encodeURIComponent('cycles 9\n') + '&name=faulty.lesson';
  const states = [
    { what: 'start', url: pageUrl },
    { what: 'menu open', url: pageUrl, words: ['F2', 'Down'] },
    { what: 'dialog', url: pageUrl, words: ['F2', 'Enter'], busy: true },
    { what: 'guide', url: pageUrl, before: () => localStorage.removeItem('tempora.guide') },
    { what: 'panel with notes and chart', url: pageUrl + lessonLink('3-repaus.lesson') + '&speed=16',
      words: [...openRun, 'Space'], wait: 60000 },
    { what: 'a Run', url: pageUrl + '#speed=16', words: openRun },
    // The Run's section: the answer shown, Predict asking, a comparison with its differences.
    { what: 'the answer shown', url: pageUrl + lessonLink('3-repaus.lesson'), click: '#answer-shown', shown: 'notes-answer' },
    { what: 'Predict asking', url: pageUrl + '#speed=16', click: '#predict-on', words: openRun, shown: 'predict' },
    { what: 'a comparison', url: pageUrl + lessonLink('3-repaus.lesson') + '&speed=16', words: [...openRun, 'Space'], wait: 60000,
      then: [{ click: '#compare' }, { words: ['Esc', 'F2', 'Enter', 'Space'], wait: 60000 }], shown: 'compare-section' },
    { what: 'a refused lesson', url: pageUrl + faulty },
    { what: 'narrow window with the tab', url: pageUrl, viewport: { width: 1024, height: 768 } },
    { what: 'the panel opened by its tab', url: pageUrl, viewport: { width: 1024, height: 768 }, click: '#side-open' },
    { what: 'touch keys', url: pageUrl, click: '#touch-shown' },
    { what: 'ended', url: pageUrl, words: ['F2', 'Up', 'Enter'] },
  ];
  for (const s of states) {
    await t.test(s.what, async () => {
      const page = await openPage(s.url, s.viewport);
      if (s.before) {
        await page.evaluate(s.before);
        await afterReload(page, () => page.evaluate(() => { setTimeout(() => location.reload()); }));
      }
      if (s.click) await page.click(s.click);
      if (s.words) await typeWords(page, s.words);
      if (s.busy) await sleep(500);
      else await waitUntilSettled(page, { timeoutMs: s.wait || 20000 });
      for (const step of s.then || []) {
        if (step.click) await page.click(step.click);
        if (step.words) await typeWords(page, step.words);
        await waitUntilSettled(page, { timeoutMs: step.wait || 20000 });
      }
      if (s.shown) assert.ok(await shown(page, s.shown), `${s.what}: ${s.shown} is not shown`);
      assert.deepEqual(await axeViolations(page), [], s.what);
      assert.deepEqual(await page.errors(), []);
      await page.evaluate(() => localStorage.clear());
      await page.close();
    });
  }
});

// The canvas's size in device pixels, the bar's height against one of its buttons', and
// whether the panel stands behind its tab.
const room = (page) => page.evaluate(() => {
  const d = devicePixelRatio;
  const c = document.getElementById('screen').getBoundingClientRect();
  return { w: Math.round(c.width * d), h: Math.round(c.height * d), windowH: Math.round(innerHeight * d),
    bar: document.getElementById('bar').getBoundingClientRect().height,
    button: document.getElementById('open').getBoundingClientRect().height,
    tab: !document.getElementById('side-open').hidden && document.getElementById('side-content').hidden };
});

test('zoomed to 200 % and 400 % the canvas keeps its room: the panel behind its tab, the bar one line', async () => {
  // Zoom is the device pixel ratio, which WebKit's driver cannot set.
  if (!browser.can.deviceScaleFactor) return;
  const page = await openPage(pageUrl, { width: 1366, height: 768 });
  const whole = await room(page);
  await page.close();
  // The least share of its height at 100 % the canvas keeps (before: 79 % at 200 %, 46 %
  // at 400 %, the bar and the panel taking the room).
  const least = { 2: 0.9, 4: 0.8 };
  for (const zoom of [2, 4]) {
    const zoomed = await openPage(pageUrl, { width: Math.round(1366 / zoom), height: 768 / zoom, deviceScaleFactor: zoom });
    const got = await room(zoomed);
    const what = `${zoom * 100} %: ${got.w}x${got.h} of ${whole.w}x${whole.h}`;
    assert.ok(got.tab, `${what}: the panel is not behind its tab`);
    assert.ok(got.bar < 2 * got.button, `${what}: the bar is more than one line`);
    assert.ok(got.h >= least[zoom] * whole.h && got.h >= 0.8 * got.windowH, `${what}: the canvas lost its room`);
    await typeWords(zoomed, ['F2', 'Down', 'Down']);
    await waitUntilSettled(zoomed);
    await expectPicture(zoomed, 'menu-open', `${zoom * 100} %`);
    assert.deepEqual(await zoomed.errors(), []);
    await zoomed.close();
  }
});

test('a phone of 390x844 (448 in WebKit): the panel within the screen, the keys beside the canvas on its side, a tap on a menu title opens it', async () => {
  // Touch where the driver can (Chromium); elsewhere the keys are asked for and clicked.
  const touch = browser.name === 'chromium';
  const phone = (width, height) => ({ width, height, ...(touch ? { hasTouch: true, isMobile: true, deviceScaleFactor: 3 } : {}) });
  // WebKit's MiniBrowser keeps its window at least 447 pixels wide (its tool bar).
  const narrow = browser.name === 'webkit' ? 448 : 390;
  const page = await openPage(pageUrl, phone(narrow, 844));
  if (!touch) {
    await page.click('#side-open');
    await page.click('#touch-shown');
    await page.click('#side-close');
  }
  assert.ok(await shown(page, 'touch'));
  const box = (id) => page.evaluate((id) => {
    const r = document.getElementById(id).getBoundingClientRect();
    return { left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width, height: r.height };
  }, id);
  let canvas = await box('screen');
  let keys = await box('touch');
  assert.ok(keys.top >= canvas.bottom, 'upright: the keys under the canvas');
  assert.ok(canvas.width >= 340, `upright: the canvas is ${canvas.width} wide`);
  const upright = canvas.height;
  // The panel opened by its tab: within the screen, its close button too.
  await page.click('#side-open');
  const side = await box('side');
  const close = await box('side-close');
  assert.ok(side.left >= -0.5 && side.right <= narrow + 0.5, `the panel stands at ${side.left}..${side.right}`);
  assert.ok(close.right <= narrow + 0.5 && close.left >= 0, 'the close button is off the screen');
  await page.click('#side-close');
  // On its side: the keys beside the canvas, which keeps the height.
  await page.setViewport(phone(844, 390));
  await page.waitForFunction(() => innerWidth === 844);
  await sleep(300);
  canvas = await box('screen');
  keys = await box('touch');
  assert.ok(keys.left >= canvas.right - 0.5 && keys.top < canvas.bottom && keys.bottom > canvas.top, 'on its side: the keys beside the canvas');
  assert.ok(canvas.height > upright, `on its side the canvas is ${canvas.height} high, upright ${upright}`);
  assert.ok(canvas.height >= 0.85 * (390 - (await box('bar')).height), `on its side the canvas is ${canvas.height} high`);
  // A tap on "Selectie procese" (the picture's column 200 of the menu bar) types F3. (The
  // picture is held against tempora-script's at a size of at least 640x480.)
  await page.tapAt(canvas.left + canvas.width * 200 / 640, canvas.top + canvas.height * 7 / 480);
  await waitUntilSettled(page);
  assert.equal(await said(page), 'Menu Selectie procese: Proces1, 1 of 10.');
  await page.setViewport(phone(1400, 1000)); // (touch kept: puppeteer reloads a page that loses it)
  await page.waitForFunction(() => innerWidth === 1400);
  await sleep(300);
  await expectPicture(page, 'selectie', 'the tap on Selectie procese');
  assert.deepEqual(await page.errors(), []);
  await page.evaluate(() => localStorage.clear());
  await page.close();
});

// In the digit dialog (F2 Enter) over 1.5 s: the program's pictures, and the frames whose
// field shows no cursor (the picture's pixels 250..257 x 201..208, all of the panel's red).
async function cursorFrames(page) {
  return page.evaluate(() => new Promise((resolve) => {
    const c = document.getElementById('screen');
    const g = c.getContext('2d');
    const from = temporaPage.presents, end = performance.now() + 1500;
    const at = (v, size, n) => Math.floor((v + 0.5) * size / n);
    const x1 = at(250, c.width, 640), y1 = at(201, c.height, 480);
    const w = at(257, c.width, 640) - x1 + 1, h = at(208, c.height, 480) - y1 + 1;
    let frames = 0, bare = 0;
    (function frame() {
      let cursor = false;
      const d = g.getImageData(x1, y1, w, h).data; // one read a frame: reads are slow in Firefox
      for (let i = 0; i < d.length; i += 4) if (d[i] !== 0xaa || d[i + 1] !== 0 || d[i + 2] !== 0) cursor = true;
      ++frames;
      if (!cursor) ++bare;
      if (performance.now() < end) requestAnimationFrame(frame);
      else resolve({ frames, bare, presents: temporaPage.presents - from });
    })();
  }));
}

test('with less motion asked for, the page offers a steady cursor and says so; the program keeps its time', async () => {
  const page = await browser.newPage({ width: 1400, height: 1000 });
  const emulated = await page.emulateReducedMotion();
  await page.goto(pageUrl);
  await waitUntilSettled(page);
  if (emulated) {
    assert.equal(await page.evaluate(() => document.getElementById('steady').checked), true, 'no steady cursor offered');
    assert.ok(await shown(page, 'steady-why'), 'the page does not say why');
  } else {
    // The driver cannot ask for less motion (Firefox, WebKit): the choice is made by hand.
    assert.equal(await page.evaluate(() => document.getElementById('steady').checked), false);
    await page.click('#steady');
  }
  await page.click('#screen');
  await typeWords(page, ['F2', 'Enter']);
  await sleep(300);
  const steady = await cursorFrames(page);
  assert.equal(steady.bare, 0, `the cursor went out in ${steady.bare} of ${steady.frames} frames`);
  // The blink's phases still pass: 100 ms each, a picture for each.
  assert.ok(steady.presents >= 6, `${steady.presents} pictures in 1.5 s`);
  assert.deepEqual(await page.errors(), []);
  await page.evaluate(() => localStorage.clear());
  await page.close();

  // Without it the cursor blinks.
  const blinking = await openPage(pageUrl, { width: 1400, height: 1000 });
  await typeWords(blinking, ['F2', 'Enter']);
  await sleep(300);
  const blink = await cursorFrames(blinking);
  assert.ok(blink.bare > 0 && blink.bare < blink.frames, `the cursor went out in ${blink.bare} of ${blink.frames} frames`);
  await blinking.close();
});
