// The classroom around the canvas, from the single file opened from file://: the prepared
// lessons, their notes (the header as tempora-script's handouts show it, the answer behind
// Show answer, kept back once the configuration changed), the saves (lesson, chart,
// summary, picture) held byte for byte against tempora-script for the same keys, the live
// chart (its shown SVG written back: tempora-script's chart), the refused lesson's panel,
// the guide and the keys for touch.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { fileURLToPath, pathToFileURL } from 'node:url';
import {
  afterReload, comparePictures, keepDownloads, launchBrowser, pictureOf, readCanvas, readPalettePng, save, settings, sleep,
  typeWords, waitUntilSettled,
} from './browser.mjs';

const { webDir, script } = settings();
const lessons = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../lessons');
const lessonPath = (name) => path.join(lessons, name);
const lessonLink = (name) => '#lesson=' + encodeURIComponent(fs.readFileSync(lessonPath(name), 'utf8'));
const prepared = fs.readdirSync(lessons).filter((n) => n.endsWith('.lesson')).sort();
const pageUrl = pathToFileURL(path.join(webDir, 'tempora.html')).href;

// The Run from the main screen: F2, row Run, Space.
const run = ['F2', 'Down', 'Down', 'Down', 'Down', 'Down', 'Down', 'Enter', 'Space'];
// Process 1 to Repaus (F3, row Proces1, digit 0).
const sleepOne = ['F3', 'Enter', '0', 'Enter'];

let browser, tmp;

before(async () => {
  tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'tempora-classroom-'));
  browser = await launchBrowser();
});

after(async () => {
  if (browser) await browser.close();
  if (tmp) fs.rmSync(tmp, { recursive: true, force: true });
});

// A fresh page at url, the program on its main screen; touch: a touch screen (Chromium).
async function openPage(url, { touch = false } = {}) {
  // Wide enough for the panel beside a canvas that fills the height.
  const page = await browser.newPage({ width: 1600, height: 1000, ...(touch ? { hasTouch: true } : {}) });
  await page.goto(url);
  await waitUntilSettled(page);
  return { page, errors: { async check() { assert.deepEqual(await page.errors(), []); } } };
}

// The page loaded again from its address, as the reload button does.
function reload(page) {
  return afterReload(page, () => page.evaluate(() => { setTimeout(() => location.reload()); }));
}

// tempora-script's files for the keys: {chart, summary, lesson, shot} as bytes (shot as
// 0xRRGGBB values).
function scriptFiles(args, words) {
  const dir = fs.mkdtempSync(path.join(tmp, 'script-'));
  fs.writeFileSync(path.join(dir, 's.txt'),
    `${words.join(' ')}\nwait 120000\nchart c.svg\nsummary s.csv\nsave l.lesson\nshot p.png\n`);
  execFileSync(script, [...args, '--out', dir, path.join(dir, 's.txt')], { stdio: ['ignore', 'ignore', 'inherit'] });
  const read = (n) => fs.readFileSync(path.join(dir, n));
  return { chart: read('c.svg'), summary: read('s.csv'), lesson: read('l.lesson'), shot: readPalettePng(read('p.png')) };
}

// A prepared lesson from the list, started at once or with the page loaded again.
async function startPrepared(page, name) {
  const before = await page.evaluate(() => { window.startedBefore = true; return temporaClassroom.starts(); });
  await page.click(`#prepared button[data-name="${name}"]`);
  const end = Date.now() + 20000;
  for (;;) {
    try {
      if (await page.evaluate((n, before) => document.readyState === 'complete' &&
        typeof temporaClassroom === 'object' && temporaPage.setting('name') === n &&
        temporaPage.state !== 'loading' &&
        (window.startedBefore ? temporaClassroom.starts() > before : temporaClassroom.starts() > 0), name, before)) break;
    } catch { /* the old page went while asked */ }
    if (Date.now() > end) throw new Error(`${name} did not start`);
    await sleep(50);
  }
  await waitUntilSettled(page);
}

const shown = (page, id) => page.evaluate((id) => {
  const e = document.getElementById(id);
  return !e.hidden && e.offsetParent !== null;
}, id);

// A lesson's text in a file of the test's own.
function writeLesson(name, text) {
  const file = path.join(fs.mkdtempSync(path.join(tmp, 'lesson-')), name);
  fs.writeFileSync(file, text);
  return file;
}

// The page with the lesson text at speed 16, once its live chart is shown, and the lesson
// in a file for tempora-script.
async function openChartPage(name, text) {
  const file = writeLesson(name, text);
  const { page, errors } = await openPage(pageUrl + '#lesson=' + encodeURIComponent(text) + `&name=${name}&speed=16`);
  await page.waitForFunction(() => temporaClassroom.shownChart() !== '');
  return { file, page, errors };
}

// The words of a text, one blank between them: the page runs a paragraph's lines on where
// the handouts break them.
const words = (t) => t.split(/\s+/).filter((w) => w).join(' ');

// The header as tempora-script's handouts show it after the keys: the worksheet's paragraphs
// (title, notes, task) and the answers' (the same, then Watch for, answer, the Run), as
// pdftotext reads them, between the name line and the configuration, each paragraph's words.
function sheetParts(args, keys) {
  const dir = fs.mkdtempSync(path.join(tmp, 'sheets-'));
  fs.writeFileSync(path.join(dir, 's.txt'), `${keys.join(' ')}\nworksheet w.pdf\nanswers a.pdf\n`);
  execFileSync(script, [...args, '--out', dir, path.join(dir, 's.txt')], { stdio: ['ignore', 'ignore', 'inherit'] });
  const paragraphs = (pdf) => {
    const lines = execFileSync('/usr/bin/pdftotext', ['-layout', '-enc', 'UTF-8', path.join(dir, pdf), '-']).toString().split('\n');
    const from = lines.findIndex((l) => l.startsWith('Nume / name:'));
    const to = lines.findIndex((l) => l.startsWith('Cicluri / cycles:'));
    assert.ok(from >= 0 && to > from, `${pdf}: no header between the name and the configuration`);
    return lines.slice(from + 1, to).join('\n').split(/\n\s*\n/).map(words).filter((p) => p);
  };
  return { worksheet: paragraphs('w.pdf'), answers: paragraphs('a.pdf') };
}

// What the answers sheet adds to the worksheet.
function addedByAnswers(sheets) {
  assert.deepEqual(sheets.answers.slice(0, sheets.worksheet.length), sheets.worksheet, 'the answers begin as the worksheet');
  return sheets.answers.slice(sheets.worksheet.length);
}

// The notes as the page shows them: the paragraphs shown, those behind Show answer, the
// changed marker, the button.
const notesOf = (page) => page.evaluate(() => {
  const visible = (e) => !e.hidden && e.offsetParent !== null;
  const paragraphs = (id) => Array.from(document.querySelectorAll(`#${id} p`), (p) => p.textContent);
  const b = document.getElementById('answer-shown');
  return { notes: paragraphs('notes'), answer: paragraphs('notes-answer'),
    answerShown: visible(document.getElementById('notes-answer')),
    changed: visible(document.getElementById('notes-changed')) ? document.getElementById('notes-changed').textContent : '',
    button: visible(b) ? `${b.textContent} ${b.getAttribute('aria-expanded')}` : '' };
});


// The kept row labels stand over the chart's left part: a scrolling chart's only, never
// over one that fits the panel.
async function keptLabelsOnlyWhileScrolling(page) {
  const kept = await page.evaluate(() => {
    const chart = document.getElementById('chart');
    return { shown: getComputedStyle(chart.querySelector('svg.labels')).display !== 'none',
      scrolls: chart.scrollWidth > chart.clientWidth + 1 };
  });
  assert.equal(kept.shown, kept.scrolls, `the kept labels ${kept.shown ? 'shown' : 'hidden'} over a chart that ${kept.scrolls ? 'scrolls' : 'fits'}`);
}

test('each prepared lesson of the list runs as tempora-script --lesson runs it; its notes are its handouts\' header, the answer behind Show answer until the Run has ended', async (t) => {
  const { page, errors } = await openPage(pageUrl + '#speed=16');
  const buttons = await page.evaluate(() => Array.from(document.querySelectorAll('#prepared button'), (b) => b.dataset.name));
  assert.deepEqual(buttons, prepared, 'the list holds the lessons of lessons/');
  for (const name of prepared) {
    await t.test(name, async () => {
      const text = fs.readFileSync(lessonPath(name), 'utf8');
      await startPrepared(page, name);
      assert.equal(await page.evaluate(() => temporaPage.setting('lesson')), text);
      const sheets = sheetParts(['--lesson', lessonPath(name)], []);
      // Title, notes and task, a paragraph each, as the worksheet has them; the rest waits.
      let notes = await notesOf(page);
      assert.deepEqual(notes.notes.map(words), sheets.worksheet);
      assert.ok(await shown(page, 'notes'), 'the notes are shown');
      assert.deepEqual([notes.answerShown, notes.button, notes.changed], [false, 'Show answer false', '']);
      // Shown: Watch for and the answer, as the answers sheet adds them (each prepared
      // lesson's answer ends in its Run, which the sheet writes from the forecast).
      await page.click('#answer-shown');
      notes = await notesOf(page);
      assert.deepEqual([notes.answerShown, notes.button], [true, 'Hide answer true']);
      assert.equal(words(notes.answer.join(' ')), addedByAnswers(sheets).join(' '));
      assert.match(notes.answer[0], /^Watch for: /);
      await page.click('#answer-shown');
      assert.deepEqual((({ answerShown, button }) => [answerShown, button])(await notesOf(page)), [false, 'Show answer false']);
      await typeWords(page, run);
      await waitUntilSettled(page, { timeoutMs: 120000, settleMs: 1500 });
      const want = scriptFiles(['--lesson', lessonPath(name)], run);
      assert.equal(comparePictures(await readCanvas(page), want.shot), '', `${name}: the canvas differs from tempora-script's`);
      // The Run has ended: the answer shows by itself.
      notes = await notesOf(page);
      assert.deepEqual([notes.answerShown, notes.button], [true, 'Hide answer true'], 'the answer after the Run');
      await typeWords(page, ['Esc']);
      await waitUntilSettled(page);
    });
  }
  await errors.check();
  await page.close();
});

test('a configuration changed from the lesson as loaded: the notes say so and keep the answer back, as the answers sheet does, until it is the lesson\'s again', async () => {
  // The header fixture the module's reader is tested on (Romanian letters, the Romanian
  // words for Watch for and the answer, a title's paragraph going on).
  const fixture = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../lesson/parts.lesson');
  const text = fs.readFileSync(fixture, 'utf8');
  const { page, errors } = await openPage(pageUrl + '#lesson=' + encodeURIComponent(text) + '&name=parts.lesson');
  const twoCycles = ['F2', 'Enter', '2', 'Enter'];
  const oneCycle = ['F2', 'Enter', '1', 'Enter'];
  const loaded = sheetParts(['--lesson', fixture], []);
  let notes = await notesOf(page);
  assert.deepEqual(notes.notes.map(words), loaded.worksheet);
  assert.deepEqual(notes.notes, ['Lec\u021bia 8: procesul de baz\u0103 \u0219i cozile', 'the title\'s paragraph goes on: a note',
    'A plain note, on two lines.', 'Task: say which process runs each quantum.']);
  await page.click('#answer-shown');
  notes = await notesOf(page);
  // (The sheet's own last line is the Run it forecasts: this answer was written without it.)
  assert.deepEqual(notes.answer.map(words), addedByAnswers(loaded).filter((p) => !p.startsWith('The Run, quantum by quantum:')));
  assert.deepEqual(notes.answer, ['Watch for: the base process\'s slot goes to 7.', 'Answer: 2 7 7 3.']);

  await typeWords(page, twoCycles);
  await waitUntilSettled(page);
  await page.waitForFunction(() => !document.getElementById('notes-changed').hidden);
  notes = await notesOf(page);
  // tempora-script marks its handouts and keeps the answer back too.
  const changed = sheetParts(['--lesson', fixture], twoCycles);
  const marker = '(The notes were written for the lesson as loaded; the configuration has changed.)';
  assert.deepEqual(changed.worksheet, [...loaded.worksheet, marker]);
  assert.deepEqual(changed.answers.slice(0, loaded.worksheet.length + 1), [...loaded.worksheet, '(The lesson\'s Watch for ' +
    'and answer were written for the lesson as loaded; the configuration has changed, so they are left out.)']);
  assert.ok(!changed.answers.some((p) => /^(Watch for|Answer):/.test(p)), 'the answers sheet keeps them back');
  assert.deepEqual(notes.notes.map(words), loaded.worksheet);
  assert.deepEqual([notes.changed, notes.answerShown, notes.button],
    ['Written for the lesson as loaded; the configuration has changed.', false, '']);
  // The lesson's own configuration again: its answer fits again, shown as it was left.
  await typeWords(page, oneCycle);
  await waitUntilSettled(page);
  await page.waitForFunction(() => document.getElementById('notes-changed').hidden);
  assert.deepEqual(sheetParts(['--lesson', fixture], [...twoCycles, ...oneCycle]), loaded);
  notes = await notesOf(page);
  assert.deepEqual([notes.changed, notes.answerShown, notes.button], ['', true, 'Hide answer true']);
  assert.deepEqual(notes.answer, ['Watch for: the base process\'s slot goes to 7.', 'Answer: 2 7 7 3.']);
  await errors.check();
  await page.close();
});

test('a lesson\'s comments are shown as text, never as markup, from a link or a dropped file', async () => {
  const text = '# <img src=x onerror="window.injected=1"> & <b>bold</b>\n# <script>window.injected=2</script>\n#\n#   indented\n# - a list\ncycles 1\n# not a note\n';
  const { page, errors } = await openPage(pageUrl + '#lesson=' + encodeURIComponent(text) + '&name=x.lesson');
  const notes = await page.evaluate(() => ({
    paragraphs: Array.from(document.querySelectorAll('#notes p'), (p) => p.textContent),
    // The page's own paragraphs and nothing of the lesson's markup.
    elements: Array.from(document.querySelectorAll('#notes *'), (e) => e.tagName.toLowerCase()).join(' '),
    images: document.querySelectorAll('#notes-section img, #refusal img').length,
    injected: window.injected === undefined ? 'none' : window.injected,
  }));
  // The title, the rest of its paragraph, then a paragraph of its own, its lines kept.
  assert.deepEqual(notes, { paragraphs: ['<img src=x onerror="window.injected=1"> & <b>bold</b>',
    '<script>window.injected=2</script>', '  indented\n- a list'], elements: 'p p p', images: 0, injected: 'none' });
  assert.deepEqual(sheetParts(['--lesson', writeLesson('x.lesson', text)], []).worksheet, notes.paragraphs.map(words));
  // Dropped: the new lesson's notes replace them; none without a header.
  await page.evaluate(() => {
    const data = new DataTransfer();
    data.items.add(new File(['cycles 2\n'], 'plain.lesson', { type: 'text/plain' }));
    document.getElementById('frame').dispatchEvent(new DragEvent('drop', { dataTransfer: data, bubbles: true, cancelable: true }));
  });
  await page.waitForFunction(() => temporaPage.setting('name') === 'plain.lesson' && temporaPage.state === 'waiting');
  assert.equal(await shown(page, 'notes'), false);
  await errors.check();
  await page.close();
});

test('saved lesson, chart and summary are tempora-script\'s for the same keys, byte for byte; the picture is the shot', async (t) => {
  const cases = [
    // Unchanged since it loaded: the lesson as written.
    { what: 'a prepared lesson, run', lesson: '3-repaus.lesson', words: run, unchanged: true },
    // Changed: the save form under the teacher's header.
    { what: 'a prepared lesson changed, then run', lesson: '2-base-process.lesson', words: [...sleepOne, ...run] },
    // No lesson: the same configuration under the page's own header.
    { what: 'no lesson', words: [...sleepOne, 'F5', 'Down', 'Enter', ...run] },
  ];
  for (const c of cases) {
    await t.test(c.what, async () => {
      const { page, errors } = await openPage(pageUrl + '#speed=16');
      // (A lesson started while the program runs loads the page again.)
      if (c.lesson) await startPrepared(page, c.lesson);
      await keepDownloads(page);
      await typeWords(page, c.words);
      await waitUntilSettled(page, { timeoutMs: 120000, settleMs: 1500 });
      const want = scriptFiles(c.lesson ? ['--lesson', lessonPath(c.lesson)] : [], c.words);
      const stem = c.lesson ? c.lesson.replace(/\.lesson$/, '') : 'tempora';
      const dated = '-\\d{4}-\\d\\d-\\d\\d-\\d{6}';

      const chart = await save(page, '#save-chart');
      assert.match(chart.name, new RegExp(`^${stem}${dated}-chart\\.svg$`));
      assert.equal(chart.bytes.toString(), want.chart.toString());
      await page.waitForFunction(() => temporaClassroom.shownChart() !== '' && document.querySelector('#chart svg'));
      const live = await page.evaluate(() => temporaClassroom.shownChart());
      assert.equal(live, want.chart.toString(), 'the live chart is the saved one');
      await keptLabelsOnlyWhileScrolling(page);
      const summary = await save(page, '#save-summary');
      assert.match(summary.name, new RegExp(`^${stem}${dated}-summary\\.csv$`));
      assert.deepEqual(summary.bytes, want.summary);

      const lesson = await save(page, '#save-lesson');
      assert.match(lesson.name, new RegExp(`^${stem}${dated}\\.lesson$`));
      if (c.lesson) {
        const own = fs.readFileSync(lessonPath(c.lesson), 'utf8');
        if (c.unchanged) {
          assert.equal(lesson.bytes.toString(), own, 'unchanged: the lesson as written');
        } else {
          assert.equal(lesson.bytes.toString(), want.lesson.toString());
          // Changed: the title, notes and task kept, the Watch for and the answer dropped.
          const saved = lesson.bytes.toString();
          assert.ok(saved.startsWith(own.slice(0, own.indexOf('\n') + 1)), 'the title is kept');
          assert.ok(!/^# (Watch for|Answer):/m.test(saved), 'no Watch for or answer of the lesson as loaded');
        }
      } else {
        // The headers name their program; the configurations are the same.
        const body = (b) => b.toString().split('\n').filter((l) => !l.startsWith('#')).join('\n');
        assert.equal(body(lesson.bytes), body(want.lesson));
        assert.match(lesson.bytes.toString(), /^# Made on the TEMPORA page\n/);
      }

      assert.equal(comparePictures(await readCanvas(page), want.shot), '');
      await page.select('#picture-scale', '2');
      const picture = await save(page, '#save-picture');
      assert.match(picture.name, new RegExp(`^${stem}${dated}-2x\\.png$`));
      // Decoded by the browser: every pixel a 2x2 block, the blocks the shot's pixels.
      const decoded = await page.evaluate(async (b64) => {
        const bytes = Uint8Array.from(atob(b64), (ch) => ch.charCodeAt(0));
        const bitmap = await createImageBitmap(new Blob([bytes], { type: 'image/png' }));
        const c = document.createElement('canvas');
        c.width = bitmap.width;
        c.height = bitmap.height;
        const g = c.getContext('2d');
        g.drawImage(bitmap, 0, 0);
        const d = g.getImageData(0, 0, c.width, c.height).data;
        const corners = new Uint8Array(640 * 480 * 4);
        let notBlocks = 0;
        for (let y = 0; y < c.height; ++y) {
          for (let x = 0; x < c.width; ++x) {
            const at = (y * c.width + x) * 4, corner = ((y & ~1) * c.width + (x & ~1)) * 4;
            for (let k = 0; k < 4; ++k) if (d[at + k] !== d[corner + k]) { ++notBlocks; break; }
            if (!(x & 1) && !(y & 1)) corners.set(d.subarray(at, at + 4), ((y >> 1) * 640 + (x >> 1)) * 4);
          }
        }
        let s = '';
        for (let i = 0; i < corners.length; i += 8192) s += String.fromCharCode(...corners.subarray(i, i + 8192));
        return { width: c.width, height: c.height, notBlocks, corners: btoa(s) };
      }, picture.bytes.toString('base64'));
      assert.deepEqual([decoded.width, decoded.height, decoded.notBlocks], [1280, 960, 0]);
      assert.equal(comparePictures(pictureOf(decoded.corners), want.shot), '', 'the saved picture differs from the shot');
      await errors.check();
      await page.close();
    });
  }
});

test('the live chart grows quantum by quantum, and can be turned off', async () => {
  const { page, errors } = await openPage(pageUrl + '#speed=16');
  await startPrepared(page, '1-one-cycle.lesson');
  assert.ok(await shown(page, 'chart'));
  const live = () => page.evaluate(() => temporaClassroom.shownChart());
  const want = scriptFiles(['--lesson', lessonPath('1-one-cycle.lesson')], run).chart.toString();
  // Four quanta: the chart of none, then one more for each.
  const seen = new Set([await live()]);
  await typeWords(page, run);
  const end = Date.now() + 60000;
  while (Date.now() < end && !seen.has(want)) {
    seen.add(await live());
    await new Promise((r) => setTimeout(r, 20));
  }
  assert.ok(seen.has(want), 'the chart reached tempora-script\'s of the whole Run');
  assert.ok(seen.size >= 4, `the chart grew quantum by quantum (${seen.size} charts seen)`);
  await page.click('#chart-shown');
  assert.equal(await shown(page, 'chart'), false);
  assert.equal(await page.evaluate(() => document.activeElement.id), 'screen');
  await errors.check();
  await page.close();
});

test('a refused lesson is shown over the canvas with a start without it; warnings start the program', async () => {
  const faulty = 'cycles 1\nquanta 2\ncycle 0: 1/1 2/1\nrepause 3\n';
  const { page, errors } = await openPage(pageUrl + '#lesson=' + encodeURIComponent(faulty) + '&name=bad.lesson');
  const panel = await page.evaluate(() => {
    const r = document.getElementById('refusal').getBoundingClientRect();
    const c = document.getElementById('screen').getBoundingClientRect();
    return { state: temporaPage.state, lines: document.getElementById('refusal-lines').textContent,
      messages: document.getElementById('messages').textContent, covers: r.left <= c.left && r.top <= c.top &&
        r.right >= c.right && r.bottom >= c.bottom };
  });
  assert.equal(panel.state, 'refused');
  assert.match(panel.lines, /^bad\.lesson:4: /);
  assert.equal(panel.lines, panel.messages);
  assert.ok(panel.covers, 'the panel stands where the picture would');
  assert.ok(await shown(page, 'refusal-start'));
  await page.click('#refusal-start');
  await page.waitForFunction(() => temporaPage.state === 'waiting');
  await waitUntilSettled(page);
  assert.equal(await shown(page, 'refusal'), false);
  assert.equal(await page.evaluate(() => temporaPage.setting('lesson')), '');
  const want = scriptFiles([], []).shot;
  assert.equal(comparePictures(await readCanvas(page), want), '', 'the program started without the lesson');

  // A lesson with a warning starts, the warning under the canvas, no panel.
  await startPrepared(page, '5-uneven-table.lesson');
  assert.equal(await page.evaluate(() => temporaPage.state), 'waiting');
  assert.equal(await shown(page, 'refusal'), false);
  assert.match(await page.evaluate(() => document.getElementById('messages').textContent), /warning/);
  await errors.check();
  await page.close();
});

test('the guide closes, stays closed after a reload, and opens again', async () => {
  const { page, errors } = await openPage(pageUrl);
  await page.evaluate(() => localStorage.removeItem('tempora.guide'));
  await reload(page);
  assert.ok(await shown(page, 'guide'));
  const words = await page.evaluate(() => document.getElementById('guide').textContent);
  for (const w of ['Comenzi', 'Selectie procese', 'Prioritati', 'Mod de lucru', 'Repaus', 'Gata de executie',
    'Executie', 'cuanta', 'ciclu', 'SCIP', 'WAIT', 'REACTIV', 'EXIT', 'ACTIV', 'F2', 'Space', 'Esc']) {
    assert.ok(words.includes(w), `the guide explains ${w}`);
  }
  const width = () => page.evaluate(() => document.getElementById('screen').getBoundingClientRect().width);
  await page.click('#guide-close');
  assert.equal(await shown(page, 'guide'), false);
  assert.equal(await page.evaluate(() => document.activeElement.id), 'screen');
  await reload(page);
  assert.equal(await shown(page, 'guide'), false, 'closed after a reload');
  const alone = await width();
  await page.click('#guide-open');
  assert.ok(await shown(page, 'guide'));
  assert.ok(await width() <= alone, 'the canvas makes room for the guide');
  await reload(page);
  assert.ok(await shown(page, 'guide'), 'open after a reload');
  await errors.check();
  await page.close();
});

test('the touch keys type what the keyboard types, into the same queue', async () => {
  // Every key of the row at least once (F1 to F5, arrows, Enter, Esc, Space, the digits):
  // the menus, the two sizes, the activation table's editor, then the state display.
  const words = ['F1', 'Esc', 'F3', 'Esc', 'F4', 'Esc', 'F5', 'Esc', 'Right', 'Left', 'Esc',
    'F2', 'Enter', '2', 'Enter', 'F2', 'Down', 'Enter', '3', 'Enter',
    'F2', 'Up', 'Down', 'Down', 'Down', 'Down', 'Enter', '1', 'Enter', '4', 'Enter',
    '0', '9', '8', '7', '6', '5', 'Enter', 'Esc', 'Space', 'F2', 'Up', 'Up', 'Enter'];
  // A key typed ahead of a dialog is taken otherwise than one typed into it: each key
  // waits for the program to take the one before, here and in tempora-script.
  const gapMs = 300;
  const labels = { Left: '\u2190', Up: '\u2191', Down: '\u2193', Right: '\u2192' };
  // Touch is emulated where the driver can (Chromium); elsewhere the keys are asked for
  // and clicked.
  const touch = browser.name === 'chromium';
  const { page: touched, errors } = await openPage(pageUrl, { touch });
  if (touch) assert.ok(await shown(touched, 'touch'), 'the keys are shown on a touch device');
  else await touched.click('#touch-shown');
  assert.ok(await shown(touched, 'touch'));
  const codes = await touched.evaluate(() => Array.from(document.querySelectorAll('#touch button'), (b) => b.textContent));
  for (const w of words) {
    const at = codes.indexOf(labels[w] || w);
    assert.ok(at >= 0, `a button for ${w}`);
    const selector = `#touch button:nth-child(${at + 1})`;
    if (touch) await (await touched.puppeteer.$(selector)).tap();
    else await touched.click(selector);
    await sleep(gapMs);
  }
  await waitUntilSettled(touched);
  assert.equal(await touched.evaluate(() => document.activeElement.id), 'screen', 'the canvas keeps the keyboard');
  const want = scriptFiles([], words.map((w) => `${w} wait ${gapMs}`)).shot;
  assert.equal(comparePictures(await readCanvas(touched), want), '', 'touched: the canvas differs from tempora-script');
  await errors.check();
  await touched.close();

  const { page: typed, errors: typedErrors } = await openPage(pageUrl);
  assert.equal(await shown(typed, 'touch'), false, 'no keys without touch');
  await typed.click('#touch-shown');
  assert.ok(await shown(typed, 'touch'), 'shown on request');
  await typeWords(typed, words, gapMs);
  await waitUntilSettled(typed);
  assert.equal(comparePictures(await readCanvas(typed), want), '', 'typed: the canvas differs from tempora-script');
  await typedErrors.check();
  await typed.close();
});

test('Save lesson never saves a refused lesson as a configuration; a 3,000-character name leaves every save working', async (t) => {
  const dated = '-\\d{4}-\\d\\d-\\d\\d-\\d{6}';
  await t.test('a refused lesson gives the teacher\'s own text back', async () => {
    const text = '# My notes, kept.\ncycles 2\nquanta 9\n';
    const { page, errors } = await openPage(pageUrl + '#lesson=' + encodeURIComponent(text) + '&name=mine.lesson');
    assert.equal(await page.evaluate(() => temporaPage.state), 'refused');
    await keepDownloads(page);
    const lesson = await save(page, '#save-lesson');
    assert.match(lesson.name, new RegExp(`^mine${dated}\\.lesson$`));
    assert.equal(lesson.bytes.toString(), text);
    await errors.check();
    await page.evaluate(() => localStorage.clear());
    await page.close();
  });
  await t.test('nothing started (a speed refused): Save lesson is off, and says why', async () => {
    const { page, errors } = await openPage(pageUrl + '#speed=100');
    assert.equal(await page.evaluate(() => temporaPage.state), 'refused');
    assert.deepEqual(await page.evaluate(() => [document.getElementById('save-lesson').disabled,
      document.getElementById('save-note').textContent]), [true, 'No lesson started: nothing to save.']);
    await errors.check();
    await page.close();
  });
  await t.test('a name of 3,000 characters', async () => {
    const name = 'a'.repeat(3000) + '.lesson';
    const { page, errors } = await openPage(pageUrl + lessonLink('1-one-cycle.lesson') + '&name=' + name);
    await keepDownloads(page);
    for (const [button, ending] of [['#save-lesson', '\\.lesson'], ['#save-chart', '-chart\\.svg'],
      ['#save-summary', '-summary\\.csv'], ['#save-picture', '-2x\\.png']]) {
      const file = await save(page, button);
      assert.match(file.name, new RegExp(`^a{80}${dated}${ending}$`), button);
      assert.ok(file.bytes.length > 0, button);
    }
    await errors.check();
    await page.close();
  });
});

// Nine Runs of 15 quanta: past the first tiles of the shown chart's columns (they are drawn
// 128 at a time); the chart is still tempora-script's, and the columns either side of a
// tile's edge say their quanta's sentences under the pointer and the keyboard.
test('the live chart over more than one tile of columns: tempora-script\'s chart, the columns at a tile\'s edge said and marked', async () => {
  const text = '# Nine Runs\ncycles 5\nquanta 3\ncycle 0: 5/3\ncycle 1: 1/1 2/2\ncycle 2: 3/3\ncycle 3: 5/3\ncycle 4: 4/1 5/2\n' +
    'repaus 7\npriority 10\nmode automatic\n';
  const { file, page, errors } = await openChartPage('nine-runs.lesson', text);
  const again = ['Esc', 'F2', 'Enter', 'Space'];
  const runs = [...run];
  for (let r = 1; r < 9; ++r) runs.push('wait 100000', ...again);
  for (const word of runs) {
    if (word.startsWith('wait')) await waitUntilSettled(page, { timeoutMs: 120000, settleMs: 1500 });
    else await typeWords(page, [word]);
  }
  await waitUntilSettled(page, { timeoutMs: 120000, settleMs: 1500 });
  const want = scriptFiles(['--lesson', file], runs);
  await page.waitForFunction((svg) => temporaClassroom.shownChart() === svg, {}, want.chart.toString());
  assert.match(want.chart.toString(), /\(135 quanta, 45 cycles, 9 Runs\)/);
  // The last Run's list holds columns 120 to 134: 127 and 128 are its items 7 and 8.
  const items = await page.evaluate(() => Array.from(document.querySelectorAll('#run-list li'), (li) => li.textContent));
  assert.equal(items.length, 15);
  const marked = () => page.evaluate(() => {
    const r = document.querySelector('#chart rect[stroke="#AA5500"]');
    return { x: r && r.getAttribute('x'), sentence: document.getElementById('chart-sentence').textContent };
  });
  for (const k of [127, 128]) {
    // Under the pointer, the chart scrolled to it.
    await page.evaluate((k) => {
      const chart = document.getElementById('chart');
      chart.scrollLeft = 180 + k * 20 - 300;
      const svg = chart.querySelector('svg:not(.labels)');
      const box = svg.getBoundingClientRect();
      const x = box.left + (180 + k * 20 + 10) * box.width / Number(svg.getAttribute('width'));
      chart.dispatchEvent(new PointerEvent('pointermove', { clientX: x, clientY: box.top + 150, bubbles: true }));
    }, k);
    assert.deepEqual(await marked(), { x: String(180 + k * 20), sentence: items[k - 120] }, `column ${k} under the pointer`);
  }
  // From the last column, Left to 128 and to 127.
  await page.evaluate(() => document.getElementById('chart').focus());
  await typeWords(page, ['End']);
  for (let k = 134; k > 128; --k) await typeWords(page, ['ArrowLeft']);
  assert.deepEqual(await marked(), { x: String(180 + 128 * 20), sentence: items[8] }, 'column 128 by the keys');
  await typeWords(page, ['ArrowLeft']);
  assert.deepEqual(await marked(), { x: String(180 + 127 * 20), sentence: items[7] }, 'column 127 by the keys');
  await errors.check();
  await page.close();
});

test('the live chart: the lesson\'s states and levels before the first quantum, its figures as a table, its row labels in view while the quanta scroll', async () => {
  const text = '# Three Runs\ncycles 5\nquanta 3\ncycle 0: 5/3\ncycle 1: 5/3\ncycle 2: 5/3\ncycle 3: 5/3\ncycle 4: 5/3\n' +
    'repaus 7\npriority 10\nmode automatic\n';
  const { file, page, errors } = await openChartPage('three-runs.lesson', text);
  const figures = () => page.evaluate(() => Array.from(document.querySelectorAll('#figures-rows tr'),
    (tr) => Array.from(tr.cells, (c) => c.textContent).join(',')));
  // Before the first quantum: tempora-script's chart and summary of no quanta, which show the lesson's.
  const none = scriptFiles(['--lesson', file], []);
  assert.equal(await page.evaluate(() => temporaClassroom.shownChart()), none.chart.toString());
  assert.match(none.chart.toString(), />P10 asincron 1</);
  const rows = (csv) => csv.toString().trim().split('\n').slice(1).map((r) => {
    const f = r.split(',');
    return [f[0], f[1], f[2], (Number(f[3]) * 100).toFixed(1) + ' %', f[4], f[5]].join(',');
  });
  assert.deepEqual(await figures(), rows(none.summary));
  assert.ok((await figures())[6].endsWith(',sleeping'), 'process 7 in Repaus');
  await keptLabelsOnlyWhileScrolling(page);
  // Three Runs of 15 quanta: wider than the panel, the chart scrolls; its labels stay.
  // (The menu opens again on its Run row; a Run takes 81 s of tempora-script's time.)
  const again = ['Esc', 'F2', 'Enter', 'Space'];
  const runs = [...run, 'wait 100000', ...again, 'wait 100000', ...again];
  for (const word of runs) {
    if (word.startsWith('wait')) await waitUntilSettled(page, { timeoutMs: 120000, settleMs: 1500 });
    else await typeWords(page, [word]);
  }
  await waitUntilSettled(page, { timeoutMs: 120000, settleMs: 1500 });
  const want = scriptFiles(['--lesson', file], runs);
  await page.waitForFunction((svg) => temporaClassroom.shownChart() === svg, {}, want.chart.toString());
  assert.deepEqual(await figures(), rows(want.summary));
  const view = await page.evaluate(() => {
    const chart = document.getElementById('chart');
    chart.scrollLeft = chart.scrollWidth;
    const c = chart.getBoundingClientRect();
    const labels = document.querySelector('#chart svg.labels');
    const whole = document.querySelector('#chart svg:not(.labels)');
    return { scrolls: chart.scrollWidth > chart.clientWidth + 100, chartLeft: c.left,
      labels: labels && labels.getBoundingClientRect().left, whole: whole.getBoundingClientRect().left,
      name: whole.getAttribute('aria-label'), labelsWidth: labels && labels.getBoundingClientRect().width };
  });
  assert.ok(view.scrolls, 'the chart does not scroll');
  assert.ok(view.whole < view.chartLeft - 100, 'the chart was not scrolled');
  assert.ok(view.labels !== null && Math.abs(view.labels - view.chartLeft) <= 1, `the labels stand at ${view.labels}, the chart at ${view.chartLeft}`);
  assert.ok(view.labelsWidth >= 150, 'the labels are cut');
  assert.match(view.name, /^Schedule chart: three-runs: cycles 5, quanta 3, repaus 7, priority 10, mode automatic \(45 quanta, 15 cycles, 3 Runs\)$/);
  await errors.check();
  await page.close();
});
