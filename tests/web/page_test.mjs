// The page in a browser (TEMPORA_BROWSER: chromium, firefox or webkit), as a student meets
// it: loaded from a web server on 127.0.0.1 and as the single file from file://, typed at
// with real key events. The canvas must show, pixel for pixel, what tempora-script shows
// for the same keys.
import assert from 'node:assert/strict';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { pathToFileURL } from 'node:url';
import {
  comparePictures, crispFault, launchBrowser, readCanvas, readPng, readWholeCanvas, scriptPictures,
  servePage, settings, sleep, typeWords, waitUntilSettled,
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
// Keys that a browser takes for itself (reload, help, find; arrows, Backspace), typed in
// one page. (Tab is the browser's: it moves between the canvas and the page's controls.)
const browserKeys = [['F5', 'Down', 'Backspace'], ['Esc', 'F1', 'Down'], ['Esc', 'F3', 'Up']];
// A menu closed by Esc, and the legend shown again after it.
const menuClosed = { name: 'menu-closed', words: ['F2', 'Down', 'Down', 'Esc'], scriptTail: 'wait 2000' };
const browserKeyMenus = browserKeys.map((words, i) => ({
  name: `browser-keys-${i}`, words: browserKeys.slice(0, i + 1).flat(),
}));

let browser, server, pictures;
const forms = {};

before(async () => {
  pictures = scriptPictures(script, [...scenarios, ...browserKeyMenus, menuClosed]);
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

// The canvas's place: its size in device pixels, its backing store's, the frame's and the
// key line's.
const layoutOf = (page) => page.evaluate(() => {
  const canvas = document.getElementById('screen');
  const r = canvas.getBoundingClientRect();
  const f = document.getElementById('frame').getBoundingClientRect();
  const bar = document.getElementById('bar').getBoundingClientRect();
  const d = devicePixelRatio;
  return { w: r.width * d, h: r.height * d, left: (r.left - f.left) * d, top: (r.top - f.top) * d,
    frameW: f.width * d, frameH: f.height * d, backingW: canvas.width, backingH: canvas.height,
    bottom: r.bottom, barTop: bar.top, rendering: getComputedStyle(canvas).imageRendering,
    focused: document.activeElement === canvas, whole: document.getElementById('whole').checked,
    background: getComputedStyle(document.body).backgroundColor,
    // The focus ring, in device pixels, kept free around the canvas inside the frame.
    d, ring: Math.ceil(parseFloat(getComputedStyle(canvas).outlineWidth) * d), ringStyle: getComputedStyle(canvas).outlineStyle,
    insets: [r.left - f.left, r.top - f.top, f.right - r.right, f.bottom - r.bottom].map((v) => Math.round(v * d * 100) / 100) };
});

// The canvas fills the frame's height or width less its focus ring, 4:3, centred on whole
// device pixels, its backing store one pixel for each device pixel; scale is the whole
// multiple it must be. The ring, shown while it has the focus, stands inside the frame.
function expectLayout(got, what, scale) {
  const near = (a, b, d = 1) => Math.abs(a - b) <= d;
  // (Within a layout unit: browsers lay CSS sizes out in 1/64 pixel.)
  const unit = got.d / 64;
  assert.ok(near(got.w, got.backingW, unit) && near(got.h, got.backingH, unit), `${what}: the canvas's ${got.backingW}x${got.backingH} pixels are shown on ${got.w}x${got.h} device pixels`);
  assert.equal(got.ringStyle, 'solid', `${what}: no focus ring`);
  assert.ok(got.ring >= 2 && got.insets.every((v) => v >= got.ring - 0.01), `${what}: the ring of ${got.ring} does not fit in ${got.insets}`);
  if (scale) {
    assert.equal(got.backingW, 640 * scale, `${what}: not at scale ${scale}`);
    assert.equal(got.backingH, 480 * scale, `${what}: not at scale ${scale}`);
  } else {
    const [roomW, roomH] = [got.frameW - 2 * got.ring, got.frameH - 2 * got.ring];
    assert.ok(near(got.backingH, roomH) || near(got.backingW, roomW), `${what}: ${got.backingW}x${got.backingH} fills neither side of ${roomW}x${roomH}`);
    assert.ok(near(got.backingW * 3, got.backingH * 4, 4), `${what}: ${got.backingW}x${got.backingH} is not 4:3`);
  }
  assert.ok(got.backingW <= got.frameW + 0.01 && got.backingH <= got.frameH + 0.01, `${what}: larger than the frame`);
  assert.ok(near(got.left, (got.frameW - got.w) / 2, 1) && Number.isInteger(Math.round(got.left * 100) / 100), `${what}: not centred at ${got.left}`);
  assert.ok(got.bottom <= got.barTop + 0.01, `${what}: the canvas runs under the key line`);
  assert.equal(got.rendering, 'pixelated');
  assert.equal(got.background, 'rgb(0, 0, 0)');
  assert.ok(got.focused, `${what}: the canvas has not the focus`);
}

// The canvas crisp, and on the screen as drawn (the browser does not scale it again).
async function expectCrisp(page, name, what, onScreen) {
  const canvas = await readWholeCanvas(page);
  assert.equal(crispFault(canvas, pictures[name]), '', `${what}: ${canvas.width}x${canvas.height}`);
  if (!onScreen) return;
  const shot = readPng(await page.screenshot());
  const [left, top] = await page.evaluate(() => {
    const r = document.getElementById('screen').getBoundingClientRect();
    return [r.left, r.top];
  });
  let differ = 0;
  for (let y = 0; y < canvas.height; ++y) {
    for (let x = 0; x < canvas.width; ++x) {
      if (canvas.rgb[y * canvas.width + x] !== shot.rgb[(y + top) * shot.width + x + left]) ++differ;
    }
  }
  assert.equal(differ, 0, `${what}: ${differ} pixels of the screen differ from the canvas's`);
}

// Laptops, projectors, a tall window, a zoomed page (1.5 device pixels per CSS pixel).
const windows = [[1366, 768, 1], [1280, 800, 1], [1400, 1000, 1], [1000, 800, 1.5], [900, 1000, 1], [1920, 1080, 1]];

test('the canvas fills the window at any size, crisp, its pixel centres tempora-script\'s picture', async () => {
  for (const [width, height, deviceScaleFactor] of windows) {
    // WebKit's driver cannot set the device pixel ratio; the other two run those cases.
    if (deviceScaleFactor !== 1 && !browser.can.deviceScaleFactor) continue;
    const what = `${width}x${height} at ${deviceScaleFactor}`;
    const page = await openPage(forms.file, { width, height, deviceScaleFactor });
    const got = await layoutOf(page);
    expectLayout(got, what);
    assert.ok(got.backingW / 640 > 1 && !Number.isInteger(got.backingW / 640), `${what}: not a scale between whole ones`);
    await typeWords(page, ['F2', 'Down', 'Down']);
    await waitUntilSettled(page);
    await expectPicture(page, 'menu-open');
    await expectCrisp(page, 'menu-open', what, deviceScaleFactor === 1);
    assert.deepEqual(await page.errors(), []);
    await page.close();
  }
});

test('on 1366x768 and 1280x800 the picture fills the height; a changed window is filled again at once', async () => {
  const page = await openPage(forms.served, { width: 1366, height: 768 });
  await typeWords(page, ['F2', 'Down', 'Down']);
  await waitUntilSettled(page);
  for (const [width, height] of [[1366, 768], [1280, 800], [700, 400], [1366, 768]]) {
    await page.setViewport({ width, height });
    await page.waitForFunction((w) => document.getElementById('screen').getBoundingClientRect().right <= w, {}, width);
    await sleep(200);
    const got = await layoutOf(page);
    const what = `${width}x${height}`;
    // Smaller than 640x480 it is still as large as fits, the picture smoothed down.
    expectLayout(got, what);
    if (width !== 700) {
      assert.ok(Math.abs(got.backingH - (got.frameH - 2 * got.ring)) <= 1, `${what}: ${got.backingH} of ${got.frameH} high`);
      await expectPicture(page, 'menu-open');
    }
  }
  assert.deepEqual(await page.errors(), []);
  await page.close();
});

test('"Whole pixels only" keeps whole multiples, is remembered by the browser and gives the keys back', async () => {
  const page = await openPage(forms.served, { width: 1400, height: 1000 });
  assert.equal((await layoutOf(page)).whole, false);
  await page.click('#whole');
  await sleep(100);
  let got = await layoutOf(page);
  assert.equal(got.whole, true);
  // 1400x1000 less the key line holds 1280x960 and no more.
  expectLayout(got, 'whole pixels', 2);
  await typeWords(page, ['F2', 'Down', 'Down']);
  await waitUntilSettled(page);
  await expectPicture(page, 'menu-open');
  const canvas = await readWholeCanvas(page);
  for (let i = 0; i < canvas.rgb.length; ++i) {
    const x = i % canvas.width, y = Math.floor(i / canvas.width);
    if (canvas.rgb[i] !== pictures['menu-open'][(y >> 1) * 640 + (x >> 1)]) assert.fail(`(${x},${y}) is not its block's colour`);
  }
  // Loaded again: still whole pixels, and at a size with a smaller whole multiple.
  await page.setViewport({ width: 1366, height: 768 });
  await page.goto('about:blank');
  await page.goto(forms.served);
  await waitUntilSettled(page);
  got = await layoutOf(page);
  assert.equal(got.whole, true);
  expectLayout(got, 'whole pixels after a reload', 1);
  await page.click('#whole');
  await sleep(100);
  got = await layoutOf(page);
  expectLayout(got, 'whole pixels off');
  assert.ok(got.backingW > 640);
  assert.deepEqual(await page.errors(), []);
  await page.close();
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

test('in full screen Esc is the program\'s where the browser gives it, else the page says how to leave', async () => {
  const page = await openPage(forms.served, { width: 1366, height: 768 });
  const fullScreen = () => page.evaluate(() => document.fullscreenElement && document.fullscreenElement.id);
  const hasLock = await page.evaluate(() => !!(navigator.keyboard && navigator.keyboard.lock));
  // Chromium has the Keyboard Lock API; Firefox and WebKit have not.
  assert.equal(hasLock, browser.name === 'chromium');
  await typeWords(page, ['F11']);
  await page.waitForFunction(() => document.fullscreenElement !== null);
  const note = () => page.evaluate(() => {
    const n = document.getElementById('fullnote');
    const c = document.getElementById('screen').getBoundingClientRect();
    return { shown: !n.hidden, text: n.textContent, fits: c.bottom <= n.getBoundingClientRect().top + 0.01 };
  });
  if (hasLock) {
    await page.waitForFunction(() => temporaPage.escapeKept);
    await typeWords(page, ['F2', 'Down', 'Down']);
    await waitUntilSettled(page);
    await expectPicture(page, 'menu-open');
    await typeWords(page, ['Esc']);
    await waitUntilSettled(page);
    await expectPicture(page, 'menu-closed');
    assert.equal(await fullScreen(), 'frame', 'Esc left full screen');
    assert.equal((await note()).shown, false);
  } else {
    // fullscreenchange comes after fullscreenElement is set.
    await page.waitForFunction(() => !document.getElementById('fullnote').hidden);
    const shown = await note();
    assert.ok(shown.shown, 'nothing says how full screen is left');
    assert.match(shown.text, /Esc leaves full screen.*F11/);
    assert.ok(shown.fits, 'the canvas runs under the line');
  }
  await typeWords(page, ['F11']);
  await page.waitForFunction(() => document.fullscreenElement === null);
  await page.waitForFunction(() => document.getElementById('fullnote').hidden);
  assert.equal(await page.evaluate(() => temporaPage.escapeKept), false);
  await page.click('#full');
  await page.waitForFunction(() => document.fullscreenElement !== null);
  if (hasLock) await page.waitForFunction(() => temporaPage.escapeKept);
  await page.click('#full').catch(() => {}); // hidden under the full screen frame
  await typeWords(page, ['F11']);
  await page.waitForFunction(() => document.fullscreenElement === null);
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
