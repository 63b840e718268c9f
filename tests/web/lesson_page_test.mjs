// Lessons and speed on the page: a lesson link, a file chosen or dropped, the copied link,
// #speed= and the speed selector, each held against tempora-script for the same lesson,
// speed and keys.
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { fileURLToPath, pathToFileURL } from 'node:url';
import {
  afterReload, canvasPicture, comparePictures, launchBrowser, pictureOf, readCanvas, readPalettePng,
  scriptPictures, servePage, settings, sleep, typeWords, waitUntilSettled,
} from './browser.mjs';

const { webDir, script } = settings();
const lessons = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../lessons');
const lessonPath = (name) => path.join(lessons, name);
const lessonLink = (name, extra = '') =>
  '#lesson=' + encodeURIComponent(fs.readFileSync(lessonPath(name), 'utf8')) + extra;

const run = ['F2', 'Down', 'Down', 'Down', 'Down', 'Down', 'Down', 'Enter', 'Space'];
const activationTable = ['F2', 'Down', 'Down', 'Down', 'Enter'];
// One cycle of one quantum in automatic mode, then the Run screen, waiting for Space.
const shortRunToSpace = ['F2', 'Down', 'Enter', '1', 'Enter', 'F5', 'Down', 'Enter',
  'F2', 'Down', 'Down', 'Down', 'Down', 'Down', 'Enter'];

let browser, server, tmp;
const forms = {};

before(async () => {
  tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'tempora-lessons-'));
  server = await servePage(webDir);
  browser = await launchBrowser();
  forms.served = `${server.url}index.html`;
  forms.file = pathToFileURL(path.join(webDir, 'tempora.html')).href;
});

after(async () => {
  if (browser) await browser.close();
  if (server) server.close();
  if (tmp) fs.rmSync(tmp, { recursive: true, force: true });
});

async function openPage(url) {
  const page = await browser.newPage({ width: 1400, height: 1000 });
  await page.goto(url);
  await waitUntilSettled(page);
  return page;
}

async function expectCanvas(page, picture, what) {
  assert.equal(comparePictures(await readCanvas(page), picture), '', `${what}: the canvas differs from tempora-script's picture`);
}

const pageState = (page) => page.evaluate(() => ({
  state: temporaPage.state, presents: temporaPage.presents,
  messages: document.getElementById('messages').textContent,
  shown: !document.getElementById('messages').hidden,
  notice: document.getElementById('notice').hidden ? '' : document.getElementById('notice').textContent,
  focused: document.activeElement.id, hash: location.hash,
}));

// What tempora-script says on standard error for a lesson text, the file's name replaced
// by the one the page gives it.
function scriptMessages(text, name) {
  const file = path.join(tmp, 'messages.lesson');
  fs.writeFileSync(file, text);
  fs.writeFileSync(path.join(tmp, 'empty.txt'), '');
  const r = spawnSync(script, ['--lesson', file, '--out', tmp, path.join(tmp, 'empty.txt')], { encoding: 'utf8' });
  return r.stderr.split('\n').filter((l) => l).map((l) => l.replace(`tempora-script: ${file}`, name));
}

// The model's configuration in tempora-script's state dump.
function configuration(args, words) {
  const file = path.join(tmp, 'state.txt');
  fs.writeFileSync(file, `${words.join(' ')}\nstate state.json\n`);
  execFileSync(script, [...args, '--out', tmp, file], { stdio: ['ignore', 'ignore', 'inherit'] });
  const m = JSON.parse(fs.readFileSync(path.join(tmp, 'state.json'), 'utf8')).model;
  const keep = {};
  for (const k of ['cycleCount', 'quantaPerCycle', 'activationTable', 'quantumTable', 'sleeping',
    'asyncPriority', 'automaticMode', 'syncReadyList', 'syncSleepList', 'asyncSleepList']) keep[k] = m[k];
  return keep;
}

test('a lesson link runs as tempora-script --lesson runs the lesson, its warning on the page', async (t) => {
  const cases = [
    // One cycle, manual: a Space for each quantum, at speed 1.
    { form: 'served', lesson: '1-one-cycle.lesson', words: [...run, 'Space', 'Space', 'Space', 'Space'] },
    // A table whose quanta do not add up, automatic, at 16 times the speed.
    { form: 'file', lesson: '5-uneven-table.lesson', extra: '&speed=16', words: run },
  ];
  for (const c of cases) {
    await t.test(`${c.form}: ${c.lesson}`, async () => {
      const want = scriptPictures(script, [{ name: 'end', words: c.words, scriptTail: 'wait 90000', args: ['--lesson', lessonPath(c.lesson)] }]).end;
      const page = await openPage(forms[c.form] + lessonLink(c.lesson, c.extra));
      const warnings = scriptMessages(fs.readFileSync(lessonPath(c.lesson), 'utf8'), '#lesson');
      const shown = await pageState(page);
      assert.deepEqual(shown.messages.split('\n').filter((l) => l), warnings);
      assert.equal(shown.shown, warnings.length > 0);
      await typeWords(page, c.words);
      await waitUntilSettled(page, { timeoutMs: 120000, settleMs: 1500 });
      await expectCanvas(page, want, c.lesson);
      assert.deepEqual(await page.errors(), []);
      await page.close();
    });
  }
});

test('a faulty lesson or speed is shown on the page with its line, and nothing starts', async (t) => {
  const cases = [
    { what: 'too many quanta', hash: '#lesson=' + encodeURIComponent('cycles 2\nquanta 9\n'),
      want: scriptMessages('cycles 2\nquanta 9\n', '#lesson') },
    { what: 'an unknown word', hash: '#lesson=' + encodeURIComponent('# x\ncycles 1\ncycle 0: 1/1\nrepause 3\n') + '&name=x.lesson',
      want: scriptMessages('# x\ncycles 1\ncycle 0: 1/1\nrepause 3\n', 'x.lesson') },
    { what: 'a speed out of range', hash: '#speed=100', want: ['#speed=100: needs a number from 0.25 to 16'] },
  ];
  for (const c of cases) {
    await t.test(c.what, async () => {
      assert.ok(c.want.length > 0 && !c.want[0].includes('warning'), `${c.what}: tempora-script refuses it too`);
      const page = await openPage(forms.served + c.hash);
      const shown = await pageState(page);
      assert.equal(shown.state, 'refused');
      assert.equal(shown.presents, 0, 'the program drew on the canvas');
      assert.ok(shown.shown);
      assert.deepEqual(shown.messages.split('\n').filter((l) => l), c.want);
      assert.equal(await page.evaluate(() => document.getElementById('copy').disabled), true);
      assert.deepEqual(await page.errors(), []);
      await page.close();
    });
  }
});

test('#speed=4 paces a Run as tempora-script --speed 4 does, four times faster than speed 1', async () => {
  // tempora-script's pictures every 20 ms after Space, at both speeds.
  const stepMs = 20, steps = 90;
  const series = {};
  for (const speed of ['4', '1']) {
    const dir = fs.mkdtempSync(path.join(tmp, `speed-${speed}-`));
    let words = `${shortRunToSpace.join(' ')} wait 2000 Space`;
    for (let i = 0; i < steps; ++i) words += ` wait ${stepMs} shot ${i}.png`;
    fs.writeFileSync(path.join(dir, 's.txt'), words + '\n');
    execFileSync(script, ['--speed', speed, '--out', dir, path.join(dir, 's.txt')], { stdio: ['ignore', 'ignore', 'inherit'] });
    series[speed] = Array.from({ length: steps }, (_, i) => readPalettePng(fs.readFileSync(path.join(dir, `${i}.png`))));
  }
  // The middles of the three longest stretches of one picture at speed 4 where speed 1 shows
  // another picture.
  const stretches = [];
  for (let i = 0; i < steps;) {
    let j = i;
    while (j + 1 < steps && comparePictures(series['4'][j + 1], series['4'][i]) === '') ++j;
    const mid = (i + j) >> 1;
    if (j - i >= 6 && comparePictures(series['1'][mid], series['4'][mid]) !== '') stretches.push({ mid, length: j - i });
    i = j + 1;
  }
  stretches.sort((a, b) => b.length - a.length);
  const samples = stretches.slice(0, 3).map((s) => s.mid);
  assert.ok(samples.length >= 2, 'the Run changes too little at speed 4 to compare');

  const page = await openPage(forms.served + '#speed=4');
  assert.equal(await page.evaluate(() => document.getElementById('speed').value), '4');
  await typeWords(page, shortRunToSpace);
  await waitUntilSettled(page);
  // The page itself takes the canvas at the times after the Space keydown, so nothing
  // between the test and the browser moves them.
  await page.evaluate((times, picture) => {
    const take = new Function(`return (${picture})();`);
    window.taken = [];
    window.addEventListener('keydown', (e) => {
      if (e.code !== 'Space') return;
      const start = performance.now();
      for (const ms of times) {
        setTimeout(() => { window.taken.push({ ms: performance.now() - start, want: ms, data: take() }); }, ms);
      }
    }, { capture: true, once: true });
  }, samples.map((i) => (i + 1) * stepMs), canvasPicture.toString());
  await typeWords(page, ['Space']);
  await waitUntilSettled(page, { timeoutMs: 30000 });
  await page.waitForFunction((n) => window.taken.length === n, {}, samples.length);
  for (let i = 0; i < samples.length; ++i) {
    const t = await page.evaluate((i) => window.taken[i], i);
    const at = Math.min(steps - 1, Math.max(0, Math.round(t.ms / stepMs) - 1));
    assert.equal(comparePictures(pictureOf(t.data), series['4'][at]), '', `at ${Math.round(t.ms)} ms after Space: the canvas differs from tempora-script --speed 4`);
  }
  assert.deepEqual(await page.errors(), []);
  await page.close();
});

// Presents of the digit dialog's blinking cursor in 1.5 s: its phases are delays.
const cursorPresents = async (page) => {
  const from = await page.evaluate(() => temporaPage.presents);
  await sleep(1500);
  return (await page.evaluate(() => temporaPage.presents)) - from;
};

test('a speed chosen while the program runs applies at once and keeps what the menus set', async () => {
  const lesson = '2-base-process.lesson';
  const changes = ['F5', 'Down', 'Enter', 'F2', 'Down', 'Enter', '2', 'Enter'];
  const page = await openPage(forms.served + lessonLink(lesson));
  await typeWords(page, changes);
  await waitUntilSettled(page);
  await page.evaluate(() => { window.stillTheSamePage = true; });
  await typeWords(page, ['F2', 'Enter']);
  const slow = await cursorPresents(page);
  await page.select('#speed', '4');
  const fast = await cursorPresents(page);
  // The cursor blinks 6.7 times a second at 1x, 27 at 4x; nothing near that is timing.
  assert.ok(fast > 2 * slow, `the cursor blinked ${slow} and then ${fast} times: the speed did not change`);
  const shown = await pageState(page);
  assert.equal(await page.evaluate(() => window.stillTheSamePage), true, 'the page was loaded again');
  assert.match(shown.hash, /^#lesson=[^&]+&speed=4$/);
  assert.equal(shown.focused, 'screen');
  assert.equal(await page.evaluate(() => document.getElementById('speed').value), '4');
  // What the menus set is still there (the dialog given the same 2): the configuration the
  // page copies is tempora-script's after the same keys.
  await typeWords(page, ['2', 'Enter']);
  await waitUntilSettled(page);
  await page.evaluate(() => {
    navigator.clipboard.writeText = (text) => { window.written = text; return Promise.resolve(); };
  });
  await page.click('#copy');
  await page.waitForFunction(() => window.written !== undefined);
  const link = await page.evaluate(() => window.written);
  assert.match(new URL(link).hash, /&speed=4$/);
  const copied = path.join(tmp, 'kept.lesson');
  fs.writeFileSync(copied, decodeURIComponent(new URL(link).hash.slice('#lesson='.length).replace(/&speed=4$/, '')));
  const changed = configuration(['--lesson', lessonPath(lesson)], [...changes, 'F2', 'Enter', '2', 'Enter']);
  assert.notDeepEqual(changed, configuration(['--lesson', lessonPath(lesson)], []), 'the keys changed nothing');
  assert.deepEqual(configuration(['--lesson', copied], []), changed);
  assert.deepEqual(await page.errors(), []);
  await page.close();
});

test('a lesson file chosen or dropped starts the program with it; a faulty one shows its line', async () => {
  const page = await openPage(forms.served);
  // Running: the page is loaded again with the lesson in its address.
  await afterReload(page, () => page.uploadFile('#file', lessonPath('3-repaus.lesson')));
  let shown = await pageState(page);
  assert.match(shown.hash, /&name=3-repaus\.lesson$/);
  assert.equal(shown.focused, 'screen');
  assert.equal(shown.notice, '3-repaus.lesson replaced the configuration as it stood, and started.');
  await typeWords(page, activationTable);
  await waitUntilSettled(page);
  const pictures = scriptPictures(script, ['3-repaus.lesson', '4-three-cycles.lesson'].map((l) =>
    ({ name: l, words: activationTable, args: ['--lesson', lessonPath(l)] })));
  await expectCanvas(page, pictures['3-repaus.lesson'], 'chosen 3-repaus.lesson');

  const drop = (name, text) => page.evaluate((name, text) => {
    const data = new DataTransfer();
    data.items.add(new File([text], name, { type: 'text/plain' }));
    document.getElementById('frame').dispatchEvent(new DragEvent('drop', { dataTransfer: data, bubbles: true, cancelable: true }));
  }, name, text);
  const faulty = 'cycles 1\nquanta 2\ncycle 0: 1/1 2/1\ncycle 0: 3/2\n';
  await afterReload(page, () => drop('faulty.lesson', faulty));
  shown = await pageState(page);
  assert.equal(shown.state, 'refused');
  assert.deepEqual(shown.messages.split('\n').filter((l) => l), scriptMessages(faulty, 'faulty.lesson'));
  assert.equal(shown.notice, 'faulty.lesson was not started: its faults are shown over the canvas.');

  // Refused: the waiting program starts at once, without loading the page again.
  await page.evaluate(() => { window.stillTheSamePage = true; });
  await drop('4-three-cycles.lesson', fs.readFileSync(lessonPath('4-three-cycles.lesson'), 'utf8'));
  await waitUntilSettled(page);
  shown = await pageState(page);
  assert.equal(shown.state, 'waiting');
  assert.equal(shown.shown, false);
  assert.equal(await page.evaluate(() => window.stillTheSamePage), true);
  await typeWords(page, activationTable);
  await waitUntilSettled(page);
  await expectCanvas(page, pictures['4-three-cycles.lesson'], 'dropped 4-three-cycles.lesson');
  assert.deepEqual(await page.errors(), []);
  await page.close();
});

test('the copied link holds the configuration as it stands; refused, the link is shown to copy', async () => {
  const lesson = '2-base-process.lesson';
  const changes = ['F5', 'Down', 'Enter', 'F2', 'Down', 'Enter', '2', 'Enter'];
  // Chromium lets the test read the clipboard back; Firefox's driver refuses the permission
  // and WebKit reads it only in a user's gesture: there the link given to writeText counts.
  if (browser.can.readClipboard) {
    await browser.puppeteer.defaultBrowserContext().overridePermissions(server.url.replace(/\/$/, ''),
      ['clipboard-read', 'clipboard-write', 'clipboard-sanitized-write']);
  }
  const page = await openPage(forms.served + lessonLink(lesson));
  await typeWords(page, changes);
  await waitUntilSettled(page);
  await page.evaluate(() => {
    const write = navigator.clipboard.writeText.bind(navigator.clipboard);
    navigator.clipboard.writeText = (text) => { window.written = text; return write(text); };
  });
  await page.click('#copy');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'screen');
  await page.waitForFunction(() => document.getElementById('copy').textContent === 'Link copied');
  const link = browser.can.readClipboard ? await page.evaluate(() => navigator.clipboard.readText())
    : await page.evaluate(() => window.written);
  assert.ok(link.startsWith(forms.served + '#lesson='), link);
  const text = decodeURIComponent(new URL(link).hash.slice('#lesson='.length));
  const copied = path.join(tmp, 'copied.lesson');
  fs.writeFileSync(copied, text);
  const changed = configuration(['--lesson', lessonPath(lesson)], changes);
  assert.notDeepEqual(changed, configuration(['--lesson', lessonPath(lesson)], []), 'the keys changed nothing');
  assert.deepEqual(configuration(['--lesson', copied], []), changed);

  // The link opened: the same configuration on a display.
  const opened = await openPage(link);
  await typeWords(opened, activationTable);
  await waitUntilSettled(opened);
  const want = scriptPictures(script, [{ name: 'table', words: activationTable, args: ['--lesson', copied] }]).table;
  await expectCanvas(opened, want, 'the opened link');
  await opened.close();

  // From file:// the clipboard may refuse: the link is shown instead, the same one.
  const local = await openPage(forms.file + lessonLink(lesson));
  await local.evaluate(() => { navigator.clipboard.writeText = () => Promise.reject(new Error('refused')); });
  await typeWords(local, changes);
  await waitUntilSettled(local);
  await local.click('#copy');
  assert.equal(await local.evaluate(() => document.activeElement.id), 'screen');
  await local.waitForFunction(() => !document.getElementById('link').hidden);
  const shownLink = await local.evaluate(() => document.getElementById('link').value);
  assert.equal(new URL(shownLink).hash, new URL(link).hash);
  assert.deepEqual(await page.errors(), []);
  await local.close();
  await page.close();
});

test('a 900 KB lesson opened while running leaves a working page; one over 1 MiB is refused as the programs refuse it', async () => {
  // A lesson the programs accept, made long by comments: its address would be over 2 MB.
  const base = fs.readFileSync(lessonPath('3-repaus.lesson'), 'utf8');
  const line = '# ' + 'a note for the students, kept long on purpose '.repeat(20) + '\n';
  const big = path.join(tmp, 'big.lesson');
  fs.writeFileSync(big, line.repeat(Math.ceil(900 * 1024 / line.length)) + base);
  const tooBig = path.join(tmp, 'too-big.lesson');
  fs.writeFileSync(tooBig, line.repeat(Math.ceil(1.5 * 1024 * 1024 / line.length)) + base);
  assert.ok(fs.statSync(big).size > 900 * 1024 && fs.statSync(big).size < 1 << 20);
  const want = scriptPictures(script, [{ name: 'big', words: activationTable, args: ['--lesson', big] }]).big;
  const refusal = scriptMessages(fs.readFileSync(tooBig, 'utf8'), 'too-big.lesson');
  assert.deepEqual(refusal, ['too-big.lesson: too long for a lesson (more than 1 MiB)']);

  for (const form of ['served', 'file']) {
    const page = await openPage(forms[form]);
    await typeWords(page, ['F2', 'Down', 'Enter', '2', 'Enter']);
    await waitUntilSettled(page);
    // Over the bound: refused under the canvas, and the program goes on as it was.
    await page.evaluate(() => { window.stillTheSamePage = true; });
    await page.uploadFile('#file', tooBig);
    await page.waitForFunction(() => !document.getElementById('notice').hidden);
    let shown = await pageState(page);
    assert.deepEqual([shown.notice], refusal);
    assert.equal(await page.evaluate(() => window.stillTheSamePage), true);
    assert.equal(shown.state, 'waiting');

    await afterReload(page, () => page.uploadFile('#file', big));
    shown = await pageState(page);
    assert.equal(shown.state, 'waiting');
    assert.equal(shown.hash, '#held&name=big.lesson');
    assert.equal(shown.notice, 'big.lesson replaced the configuration as it stood, and started.');
    const href = await page.evaluate(() => location.href);
    assert.ok(href.length < 32768, `an address of ${href.length} characters`);
    await typeWords(page, activationTable);
    await waitUntilSettled(page);
    await expectCanvas(page, want, `${form}: the 900 KB lesson`);
    // Loaded again by the user, the tab still holds it.
    await afterReload(page, () => page.evaluate(() => { setTimeout(() => location.reload(), 0); }));
    await typeWords(page, activationTable);
    await waitUntilSettled(page);
    await expectCanvas(page, want, `${form}: the 900 KB lesson after a reload`);
    // Its address in another tab: the lesson is not there, and the page says so.
    const other = await openPage(href);
    shown = await pageState(other);
    assert.equal(shown.state, 'waiting');
    assert.match(shown.notice, /held by the tab it was opened in: open its file again/);
    assert.deepEqual(await other.errors(), []);
    await other.close();
    assert.deepEqual(await page.errors(), []);
    await page.close();
  }
});

// What the page shows of a refused lesson: its state and the lines over the canvas.
const refusalOf = (page) => page.evaluate(() => ({
  state: temporaPage.state, lines: document.getElementById('refusal-lines').textContent.split('\n').filter((l) => l),
  shown: !document.getElementById('refusal').hidden,
}));

test('any lesson under 1 MiB leaves the page working: 50 faults and a count of the rest, a long name cut, a large lesson with Romanian notes', async (t) => {
  const xLines = 'x\n'.repeat(18000);
  // 1,500 faulty lines under a name of 20,000 characters, which every message repeats.
  const longName = 'n'.repeat(20000) + '.lesson';
  const fifteenHundred = Array.from({ length: 1500 }, (_, i) => `repaus ${11 + (i % 9)}`).join('\n') + '\n';
  const cases = [
    { what: '18,000 faulty lines in a link', url: forms.file + '#lesson=' + encodeURIComponent(xLines), text: xLines, name: '#lesson' },
    { what: '18,000 faulty lines in a file dropped', drop: 'x.lesson', text: xLines, name: 'x.lesson' },
    { what: '1,500 faulty lines and a 20,000-character name in a link', text: fifteenHundred, name: longName,
      url: forms.file + '#lesson=' + encodeURIComponent(fifteenHundred) + '&name=' + longName },
  ];
  for (const c of cases) {
    await t.test(c.what, async () => {
      let page;
      if (c.url) {
        page = await openPage(c.url);
      } else {
        page = await openPage(forms.file);
        await afterReload(page, () => page.evaluate((name, text) => {
          const data = new DataTransfer();
          data.items.add(new File([text], name, { type: 'text/plain' }));
          document.getElementById('frame').dispatchEvent(new DragEvent('drop', { dataTransfer: data, bubbles: true, cancelable: true }));
        }, c.drop, c.text));
      }
      const got = await refusalOf(page);
      assert.equal(got.state, 'refused');
      assert.ok(got.shown);
      // As tempora-script says it (its name cut as the page cuts it).
      const shownName = c.name.length > 1024 ? c.name.slice(0, 1024) + '...' : c.name;
      const want = scriptMessages(c.text, 'l.lesson').map((m) => m.replace(/^l\.lesson/, shownName));
      assert.equal(want.length, 51);
      assert.match(want[50], / and \d+ more$/);
      assert.deepEqual(got.lines, want);
      assert.deepEqual(await page.errors(), []);
      await page.close();
    });
  }

  // Notes the programs take (exit 0) that the header's parts could make larger than written.
  const notes = [
    { what: 'Romanian letters', name: 'romanian.lesson',
      line: '# Procesul de baz\u0103 \u0219i \u201eciclul\u201d: \u00een fiecare cuant\u0103 \u00een\u0163elegem ce ruleaz\u0103.\n' },
    { what: 'control bytes', name: 'controls.lesson', line: '# ' + '\u0001\u0002\u001b\u007f'.repeat(60) + '\n' },
    // One line, shown as \xHH at four times its size: the panel shows its start, cut.
    { what: 'one line of control bytes', name: 'one-line.lesson', line: '# ' + '\u0001\u0002\u001b\u007f'.repeat(243000) + '\n' },
  ];
  for (const n of notes) {
    await t.test(`a valid lesson of 950 KB, its notes of ${n.what}`, async () => {
      const base = fs.readFileSync(lessonPath('3-repaus.lesson'), 'utf8');
      const big = path.join(tmp, n.name);
      fs.writeFileSync(big, n.line.repeat(Math.floor(950 * 1024 / Buffer.byteLength(n.line))) + base);
      assert.ok(fs.statSync(big).size > 940 * 1024 && fs.statSync(big).size < 1 << 20);
      const page = await openPage(forms.file);
      await afterReload(page, () => page.uploadFile('#file', big));
      const shown = await pageState(page);
      assert.equal(shown.state, 'waiting');
      assert.equal(shown.notice, `${n.name} replaced the configuration as it stood, and started.`);
      await typeWords(page, activationTable);
      await waitUntilSettled(page);
      const want = scriptPictures(script, [{ name: 'r', words: activationTable, args: ['--lesson', big] }]).r;
      await expectCanvas(page, want, `the 950 KB lesson of ${n.what}`);
      assert.deepEqual(await page.errors(), []);
      await page.close();
    });
  }
});

test('a fault of the module is shown as a message over the last picture, with a way to load the page again', async () => {
  const page = await openPage(forms.file);
  const before = await readCanvas(page);
  // The module's own abort, as running out of memory calls it, out of a call of the page's.
  await page.evaluate(() => setTimeout(() => abort('OOM')));
  await page.waitForFunction(() => temporaPage.state === 'aborted');
  const shown = await page.evaluate(() => ({
    text: document.getElementById('ended').textContent.replace(/\s+/g, ' ').trim(),
    visible: !document.getElementById('ended').hidden, focused: document.activeElement.id,
  }));
  assert.deepEqual(shown, { text: 'TEMPORA stopped: Aborted(OOM). Load the page again', visible: true, focused: 'again' });
  assert.equal(comparePictures(await readCanvas(page), before), '', 'the canvas is not the last picture');
  // The abort's own errors, and no other (WebKit's collector sees a thrown error of a timer
  // the test set as "Script error.").
  const errors = await page.errors();
  assert.ok(errors.length > 0 && errors.every((e) => /Aborted\(OOM\)|^page error: Script error\.$/.test(e)), errors.join('\n'));
  await afterReload(page, () => page.click('#again'));
  assert.equal(await page.evaluate(() => temporaPage.state), 'waiting');
  await page.close();
});
