// The page's teaching features, driven with keys and clicks as a student or a teacher drives
// them and read back from the canvas and the panel: each quantum's sentence, Predict, Back,
// Compare, Pause, the worksheet and the answers, each held against what tempora-script
// writes for the same keys (explain, the trace, shots, compare, the handout PDFs).
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { fileURLToPath, pathToFileURL } from 'node:url';
import {
  comparePictures, keepDownloads, launchBrowser, readCanvas, readPalettePng, save, settings, sleep, typeWords,
  waitUntilSettled,
} from './browser.mjs';

const { webDir, script } = settings();
const lessons = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../lessons');
const lessonPath = (name) => path.join(lessons, name);
const prepared = fs.readdirSync(lessons).filter((n) => n.endsWith('.lesson')).sort();
const pageUrl = pathToFileURL(path.join(webDir, 'tempora.html')).href;

// The Run screen from the main screen (F2, row Run), waiting for Space.
const openRun = ['F2', 'Down', 'Down', 'Down', 'Down', 'Down', 'Down', 'Enter'];
const run = [...openRun, 'Space'];
// Manual mode (F5, row Manual), and process 7 to Repaus (F3, row Proces7, digit 0).
const manual = ['F5', 'Enter'];
const sevenAsleep = ['F3', 'Down', 'Down', 'Down', 'Down', 'Down', 'Down', 'Enter', '0', 'Enter'];
const spaces = (n) => Array(n).fill('Space');

let browser, tmp;

before(async () => {
  tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'tempora-teach-'));
  browser = await launchBrowser();
});

after(async () => {
  if (browser) await browser.close();
  if (tmp) fs.rmSync(tmp, { recursive: true, force: true });
});

// tempora-script after the keys, from the lesson: the files its words wrote after them
// (tail: words such as 'explain e.txt'), by name, and the trace's rows. A Space waits for
// the quantum it runs; the keys end with the Run's end.
function scriptAfter(lesson, words, tail = [], { args = [] } = {}) {
  const dir = fs.mkdtempSync(path.join(tmp, 'script-'));
  const keys = words.flatMap((w) => (w === 'Space' ? ['Space', 'wait', '20000'] : [w]));
  fs.writeFileSync(path.join(dir, 's.txt'), `${keys.join(' ')}\nwait 120000\n${tail.join(' ')}\n`);
  execFileSync(script, [...(lesson ? ['--lesson', lessonPath(lesson)] : []), '--trace', path.join(dir, 'trace.csv'),
    ...args, '--out', dir, path.join(dir, 's.txt')], { stdio: ['ignore', 'ignore', 'inherit'] });
  const files = {};
  for (const name of fs.readdirSync(dir)) files[name] = fs.readFileSync(path.join(dir, name));
  const trace = files['trace.csv'].toString().trim().split('\n').slice(1).map((row) => {
    const f = row.replace(/"[^"]*"/g, 'label').split(',');
    return { cycle: Number(f[1]), quantum: Number(f[2]), process: Number(f[4]), why: f[6] };
  });
  return { files, trace, dir };
}

const sentencesOf = (explained) => explained.toString().split('\n').filter((l) => l !== '');

// A fresh page, the program on its main screen, with a prepared lesson started from the
// list (a start while the program runs loads the page again), Predict as asked.
async function openLesson(name, { speed = 16, predict = false } = {}) {
  const page = await browser.newPage({ width: 1600, height: 1000 });
  await page.goto(pageUrl + `#speed=${speed}`);
  await waitUntilSettled(page);
  if (name) {
    const before = await page.evaluate(() => { window.startedBefore = true; return temporaClassroom.starts(); });
    await page.click(`#prepared button[data-name="${name}"]`);
    const end = Date.now() + 20000;
    for (;;) {
      try {
        if (await page.evaluate((n, before) => document.readyState === 'complete' &&
          typeof temporaClassroom === 'object' && temporaPage.setting('name') === n && temporaPage.state !== 'loading' &&
          (window.startedBefore ? temporaClassroom.starts() > before : temporaClassroom.starts() > 0), name, before)) break;
      } catch { /* the old page went while asked */ }
      if (Date.now() > end) throw new Error(`${name} did not start`);
      await sleep(50);
    }
    await waitUntilSettled(page);
  }
  if (await page.evaluate(() => document.getElementById('predict-on').checked) !== predict) await page.click('#predict-on');
  await page.click('#screen'); // the keys go to the program again
  return page;
}

// What the Run's section shows now.
function panel(page) {
  return page.evaluate(() => {
    const text = (id) => document.getElementById(id).textContent;
    const shown = (id) => { const e = document.getElementById(id); return !e.hidden && e.offsetParent !== null; };
    return {
      list: Array.from(document.querySelectorAll('#run-list li'), (li) => li.textContent),
      sentence: text('run-sentence'),
      asked: shown('predict'),
      said: shown('predict-said') ? text('predict-said') : null,
      score: shown('predict-score') ? text('predict-score') : null,
      missed: shown('predict-missed') ? Array.from(document.querySelectorAll('#predict-missed-list li'), (li) => li.textContent) : null,
      back: document.getElementById('back').disabled ? 'off' : 'on',
      live: text('said'),
      side: document.getElementById('side').innerText,
      state: temporaPage.state,
    };
  });
}

// Types the words on the canvas as tempora-script types them: after each Space until the
// Run waits again or has ended; 'wait run', tempora-script's wait for the Run's end, waits
// as long here.
async function drive(page, words) {
  for (const w of words) {
    if (w === 'wait') continue;
    if (w === 'run' || w === 'Space') {
      if (w === 'Space') await typeWords(page, ['Space']);
      await waitUntilSettled(page, { timeoutMs: 120000, settleMs: 1500 });
    } else {
      await typeWords(page, [w]);
    }
  }
  await waitUntilSettled(page, { timeoutMs: 120000, settleMs: 1500 });
}

// Presses Space on the canvas in a manual Run and waits until the Run waits again.
async function space(page) {
  await typeWords(page, ['Space']);
  await waitUntilSettled(page, { timeoutMs: 60000 });
}

// Back by its key or its button; the Run waits again.
async function stepBack(page, by) {
  if (by === 'button') {
    await page.click('#back');
    await page.click('#screen');
  } else {
    await page.press('Backspace');
  }
  await waitUntilSettled(page, { timeoutMs: 60000 });
}

test('each quantum\'s sentence: the Run\'s list holds what explain writes for the same keys', async (t) => {
  const cases = [
    ...prepared.map((lesson) => ({ what: `${lesson}, automatic`, lesson, words: run })),
    { what: '7-requests.lesson in manual mode, a Space a quantum', lesson: '7-requests.lesson',
      words: [...manual, ...openRun, ...spaces(6)] },
    { what: '6-everything-at-once.lesson with 7 in Repaus', lesson: '6-everything-at-once.lesson',
      words: [...sevenAsleep, ...run] },
    // A second Run: the list is that Run's, under explain's line "Run 2".
    { what: '4-three-cycles.lesson run twice', lesson: '4-three-cycles.lesson', second: true,
      words: [...run, 'wait', 'run', 'Esc', 'F2', 'Enter', 'Space'] },
  ];
  for (const c of cases) {
    await t.test(c.what, async () => {
      const page = await openLesson(c.lesson);
      await drive(page, c.words);
      const want = scriptAfter(c.lesson, c.words, ['explain e.txt', 'chart c.svg']);
      let sentences = sentencesOf(want.files['e.txt']);
      if (c.second) {
        assert.ok(sentences.includes('Run 2'));
        sentences = sentences.slice(sentences.indexOf('Run 2') + 1);
      }
      assert.ok(sentences.length > 0);
      const got = await panel(page);
      assert.deepEqual(got.list, sentences);
      assert.equal(got.sentence, sentences.at(-1), 'the sentence of the quantum just run');
      assert.equal(await page.evaluate(() => temporaClassroom.shownChart()), want.files['c.svg'].toString(), 'the live chart');
      assert.deepEqual(await page.errors(), []);
      await page.close();
    });
  }
});

// Predict's answer to quantum k: a process, 'Skip', or none (Space at once).
async function predict(page, answer) {
  if (answer === 'Skip') await page.click('#predict-buttons button:last-child');
  else await page.click(`#predict-buttons button[aria-label="Process ${answer}"]`);
}

test('Predict asks before each quantum, says right or wrong with the reason, keeps the score and saves the results', async (t) => {
  // Lesson 7 runs 1 3 2 2 6 7.
  const cases = [
    // typed: a digit typed on the canvas, the program's key: in manual mode no answer (Space
    // then runs the quantum unanswered), in automatic mode it lets the held Run go on unanswered.
    { what: 'manual mode', keys: [...manual, ...openRun], answers: [1, 1, 'Skip', null, 'typed', 7] },
    { what: 'automatic mode, held before each quantum', keys: openRun, answers: [1, 2, 'Skip', 2, 'typed', 6] },
  ];
  const lesson = '7-requests.lesson';
  for (const c of cases) {
    await t.test(c.what, async () => {
      const automatic = !c.keys.includes('F5');
      const page = await openLesson(lesson, { predict: true });
      await keepDownloads(page);
      // The notes' answer, opened before the Run, is kept back while it is asked about.
      await page.click('#answer-shown');
      assert.ok((await panel(page)).side.includes('Answer: code 1'));
      await page.click('#screen');
      await typeWords(page, c.keys);
      await waitUntilSettled(page);
      const want = scriptAfter(lesson, [...c.keys, ...(automatic ? ['Space'] : spaces(7))], ['explain e.txt', 'shot p.png']);
      const sentences = sentencesOf(want.files['e.txt']);
      const ran = want.trace.map((q) => q.process);
      assert.deepEqual(ran, [1, 3, 2, 2, 6, 7]);
      let right = 0, total = 0, skipped = 0;
      for (let k = 0; k < ran.length; ++k) {
        const a = c.answers[k];
        if (k > 0 && automatic) {
          // Held: nothing moves until the answer.
          await page.waitForFunction((k) => temporaPage.state === 'held' &&
            document.querySelectorAll('#run-list li').length === k, { timeout: 60000 }, k);
          const held = await readCanvas(page);
          await sleep(800);
          assert.equal(comparePictures(await readCanvas(page), held), '', `quantum ${k}: unchanged while held`);
        }
        const before = await panel(page);
        assert.equal(before.asked, true, `quantum ${k}: asked`);
        assert.equal(before.list.length, k);
        // Nothing of the quantum before it has run.
        for (const where of ['side', 'live']) {
          assert.ok(!before[where].includes(sentences[k]), `quantum ${k}: its sentence shown before it ran (${where})`);
        }
        assert.ok(!before.side.includes('Answer:'), `quantum ${k}: the notes' answer shown`);
        if (a === 'typed') {
          await typeWords(page, ['3']);
          if (!automatic) {
            await waitUntilSettled(page);
            assert.equal((await panel(page)).asked, true, 'a key of the program\'s is no answer');
          }
        } else if (a !== null) {
          await predict(page, a);
          const answered = await panel(page);
          assert.equal(answered.asked, false, 'asked no more once answered');
          assert.equal(answered.said, a === 'Skip' ? 'Skipped.' : `You said ${a}.` + (automatic ? '' : ' Space runs the quantum.'));
          assert.equal(await page.evaluate(() => document.activeElement.id), 'screen', 'the keys are the program\'s again');
        }
        if (!automatic || k === 0) await typeWords(page, ['Space']);
        await page.waitForFunction((n) => document.querySelectorAll('#run-list li').length === n, { timeout: 60000 }, k + 1);
        const verdict = typeof a !== 'number' ? '' : a === ran[k] ? `Right: ${ran[k]}.` : `Wrong: you said ${a}, ${ran[k]} ran.`;
        if (verdict === '') ++skipped;
        else ++total;
        if (a === ran[k]) ++right;
        const got = await panel(page);
        assert.equal(got.said, (verdict || 'Skipped.') + ' ' + sentences[k]);
        assert.equal(got.list[k], (verdict ? verdict + ' ' : '') + sentences[k]);
        assert.ok(got.live.includes((verdict ? verdict + ' ' : '') + sentences[k]), `the live region says it: ${got.live}`);
        assert.equal(got.score, `Score: ${right} of ${total}` + (skipped ? ` (${skipped} skipped)` : ''));
        if (!automatic) await waitUntilSettled(page, { timeoutMs: 60000 });
      }
      if (!automatic) await space(page); // the Run's last Space
      await waitUntilSettled(page, { timeoutMs: 120000, settleMs: 1500 });
      const end = await panel(page);
      assert.equal(end.asked, false);
      // Once the Run has ended the answer is shown, unless the configuration is no longer the
      // lesson's (manual mode here), for which it was not written.
      assert.equal(end.side.includes('Answer: code 1'), automatic, 'the notes\' answer once the Run has ended');
      assert.equal(end.side.includes('the configuration has changed'), !automatic);
      const missed = c.answers.map((a, k) => ({ a, k })).filter((m) => typeof m.a === 'number' && m.a !== ran[m.k])
        .map((m) => `You said ${m.a}, ${ran[m.k]} ran. ${sentences[m.k]}`);
      assert.deepEqual(end.missed, missed.length ? missed : ['None: every answer was right.']);
      assert.equal(comparePictures(await readCanvas(page), readPalettePng(want.files['p.png'])), '',
        'the canvas differs from tempora-script\'s');

      const results = await save(page, '#save-results');
      assert.match(results.name, /^7-requests-\d{4}-\d\d-\d\d-\d{6}-results\.csv$/);
      const rows = results.bytes.toString().trim().split('\n');
      assert.equal(rows[0], 'lesson,time,cycle,quantum,predicted,actual,right,why');
      assert.deepEqual(rows.slice(1).map((r) => r.split(',').filter((f, i) => i !== 1)), want.trace.map((q, k) => {
        const a = c.answers[k];
        const predicted = typeof a === 'number' ? String(a) : '';
        return [lesson, String(q.cycle), String(q.quantum), predicted, String(q.process),
          predicted === '' ? '' : a === q.process ? 'yes' : 'no', q.why];
      }));
      for (const r of rows.slice(1)) assert.match(r.split(',')[1], /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d/);
      assert.deepEqual(await page.errors(), []);
      await page.close();
    });
  }
});

test('Back in a manual Run: the picture, the list, the live chart and the score as they stood a quantum before', async (t) => {
  const cases = [
    // Forward, back by key and button, forward to the end, back to the first quantum and no
    // further, forward again; Predict answered at each quantum, right but for quanta 1 and 5.
    { lesson: '7-requests.lesson', answers: [1, 2, 2, 2, 6, 6],
      moves: ['Space', 'Space', 'Space', 'Backspace', 'Back', 'Space', 'Space', 'Space', 'Space', 'Space',
        'Back', 'Backspace', 'Back', 'Backspace', 'Back', 'Backspace', 'Backspace', 'Space', 'Space', 'Space',
        'Space', 'Space', 'Space'] },
    // Three cycles, back over the start of a cycle and of the last one; Predict off.
    { lesson: '6-everything-at-once.lesson',
      moves: [...spaces(6), 'Backspace', 'Back', 'Space', 'Space', ...spaces(9), 'Back', 'Back', 'Backspace', 'Backspace',
        'Backspace', 'Backspace', ...spaces(6)] },
  ];
  for (const c of cases) {
    await t.test(c.lesson, async () => {
      const keys = [...manual, ...openRun];
      const finished = scriptAfter(c.lesson, [...keys, ...spaces(99)], ['explain e.txt', 'shot p.png']);
      const sentences = sentencesOf(finished.files['e.txt']);
      const ran = finished.trace.map((q) => q.process);
      const quanta = ran.length;
      // tempora-script after n Spaces, n = 0 to the Run's quanta (after the last the Run waits
      // for the Space that ends it).
      const stood = [];
      for (let n = 0; n <= quanta; ++n) {
        stood.push(scriptAfter(c.lesson, [...keys, ...spaces(n)], ['shot p.png', 'chart c.svg', 'summary s.csv']));
      }
      const { answers } = c;
      const verdict = (k) => (!answers ? '' : answers[k] === ran[k] ? `Right: ${ran[k]}. ` : `Wrong: you said ${answers[k]}, ${ran[k]} ran. `);
      const scoreAfter = (n) => (n === 0 || !answers ? null
        : `Score: ${answers.slice(0, n).filter((a, k) => a === ran[k]).length} of ${n}`);

      const page = await openLesson(c.lesson, { predict: Boolean(answers) });
      await typeWords(page, keys);
      await waitUntilSettled(page);
      let n = 0; // the quanta that stand
      async function check(what) {
        const got = await panel(page);
        assert.deepEqual(got.list, sentences.slice(0, n).map((s, k) => verdict(k) + s), `${what}: the list`);
        assert.equal(got.sentence, n > 0 ? sentences[n - 1] : '', `${what}: the sentence of the quantum before`);
        assert.equal(got.score, scoreAfter(n), `${what}: the score`);
        assert.equal(got.back, n > 0 ? 'on' : 'off', `${what}: Back`);
        assert.equal(got.asked, Boolean(answers) && n < quanta, `${what}: Predict asks about quantum ${n}`);
        assert.equal(comparePictures(await readCanvas(page), readPalettePng(stood[n].files['p.png'])), '',
          `${what}: the canvas differs from tempora-script's after ${n} Spaces`);
        assert.equal(await page.evaluate(() => temporaClassroom.shownChart()), stood[n].files['c.svg'].toString(), `${what}: the live chart`);
        assert.equal(await page.evaluate(() => temporaClassroom.summaryCsv()), stood[n].files['s.csv'].toString(), `${what}: the figures`);
      }
      await check('at the start');
      for (const [i, move] of c.moves.entries()) {
        const what = `move ${i + 1} (${move})`;
        if (move === 'Space') {
          if (answers) await predict(page, answers[n]);
          await space(page);
          ++n;
        } else if (n === 0) {
          // No further than the first quantum: the button is off and the key does nothing.
          assert.equal(move, 'Backspace');
          await stepBack(page, 'key');
        } else {
          await stepBack(page, move === 'Back' ? 'button' : 'key');
          --n;
          assert.match((await panel(page)).live, /^Back/, `${what}: the live region says it`);
        }
        await check(what);
      }
      assert.equal(n, quanta, 'the moves end after the last quantum');
      // The last Space ends the Run as it ends without Back; Back no more.
      await space(page);
      const end = await panel(page);
      assert.deepEqual(end.list, sentences.map((s, k) => verdict(k) + s));
      assert.equal(end.back, 'off');
      await stepBack(page, 'key');
      assert.equal(comparePictures(await readCanvas(page), readPalettePng(finished.files['p.png'])), '',
        'the finished Run differs from tempora-script\'s');
      assert.deepEqual((await panel(page)).list, end.list);
      assert.deepEqual(await page.errors(), []);
      await page.close();
    });
  }
});

test('Back is off in an automatic Run, held or finished', async () => {
  const lesson = '7-requests.lesson';
  const page = await openLesson(lesson, { predict: true });
  await typeWords(page, openRun);
  await waitUntilSettled(page);
  assert.equal((await panel(page)).back, 'off', 'before the first quantum');
  await predict(page, 1);
  await typeWords(page, ['Space']);
  await page.waitForFunction(() => temporaPage.state === 'held' && document.querySelectorAll('#run-list li').length === 1,
    { timeout: 60000 });
  assert.equal((await panel(page)).back, 'off', 'held before the second quantum');
  await page.click('#predict-on'); // Predict off lets the Run go on
  await page.click('#screen');
  // Going on, Backspace is the program's, which ignores it in a Run.
  await page.waitForFunction(() => document.querySelectorAll('#run-list li').length >= 3, { timeout: 60000 });
  await page.press('Backspace');
  await waitUntilSettled(page, { timeoutMs: 120000, settleMs: 1500 });
  const want = scriptAfter(lesson, [...openRun, 'Space'], ['shot p.png', 'explain e.txt']);
  assert.equal((await panel(page)).back, 'off', 'finished');
  await page.press('Backspace');
  await waitUntilSettled(page);
  assert.equal(comparePictures(await readCanvas(page), readPalettePng(want.files['p.png'])), '');
  assert.equal((await panel(page)).list.length, sentencesOf(want.files['e.txt']).length);
  assert.deepEqual(await page.errors(), []);
  await page.close();
});

// The comparison SVG's differences, their lines joined.
function svgText(svg) {
  const unescape = (t) => t.replace(/&lt;/g, '<').replace(/&gt;/g, '>').replace(/&quot;/g, '"').replace(/&apos;/g, "'")
    .replace(/&amp;/g, '&');
  return Array.from(svg.matchAll(/<text[^>]*>([^<]*)<\/text>/g), (m) => unescape(m[1])).join(' ');
}

test('Compare: a Run kept as the reference, the next shown against it with both reasons; Save comparison is tempora-script\'s', async (t) => {
  const six = '6-everything-at-once.lesson';
  const cases = [
    // The lesson's task: 7 in Repaus, run again. tempora-script's compare word after the same
    // keys, and --compare with the lesson the page saves.
    { what: 'lesson 6, then 7 in Repaus', next: ['Esc', ...sevenAsleep, 'F2', 'Enter', 'Space'],
      want: () => scriptAfter(six, [...run, 'wait', 'run', 'Esc', ...sevenAsleep, 'F2', 'Enter', 'Space'],
        [`compare ${lessonPath(six)} c.svg`]).files['c.svg'], differ: true },
    // Another lesson from the list (the page loads again and keeps the reference).
    { what: 'lesson 6, then lesson 2', lesson: '2-base-process.lesson', next: run, differ: true,
      want: () => {
        const dir = fs.mkdtempSync(path.join(tmp, 'compare-'));
        execFileSync(script, ['--compare', lessonPath(six), lessonPath('2-base-process.lesson'), 'c.svg', '--out', dir]);
        return fs.readFileSync(path.join(dir, 'c.svg'));
      } },
    // Kept before any Run: the Run the configuration would make.
    { what: 'lesson 6 kept before its Run, then 7 in Repaus', keepFirst: true, next: [...sevenAsleep, ...run], differ: true,
      want: () => scriptAfter(six, [...sevenAsleep, ...run], [`compare ${lessonPath(six)} c.svg`]).files['c.svg'] },
    // Nothing changed: no quantum differs.
    { what: 'lesson 6 twice', next: ['Esc', 'F2', 'Enter', 'Space'], differ: false,
      want: () => scriptAfter(six, [...run, 'wait', 'run', 'Esc', 'F2', 'Enter', 'Space'], [`compare ${lessonPath(six)} c.svg`]).files['c.svg'] },
  ];
  for (const c of cases) {
    await t.test(c.what, async () => {
      const page = await openLesson(six);
      if (!c.keepFirst) {
        await typeWords(page, run);
        await waitUntilSettled(page, { timeoutMs: 120000, settleMs: 1500 });
      }
      await page.click('#compare');
      await page.waitForFunction(() => document.getElementById('compare').getAttribute('aria-pressed') === 'true');
      assert.match(await page.evaluate(() => document.getElementById('compare-note').textContent),
        /^Reference: 6-everything-at-once, 15 quanta\./);
      assert.equal(await page.evaluate(() => document.getElementById('compare-section').hidden), true, 'no comparison before the next Run');
      if (c.lesson) {
        // A start from the list loads the page again in the same tab.
        const before = await page.evaluate(() => { window.startedBefore = true; return temporaClassroom.starts(); });
        await page.click(`#prepared button[data-name="${c.lesson}"]`);
        const end = Date.now() + 20000;
        for (;;) {
          try {
            if (await page.evaluate((n, before) => document.readyState === 'complete' && typeof temporaClassroom === 'object' &&
              temporaPage.setting('name') === n && temporaPage.state !== 'loading' &&
              (window.startedBefore ? temporaClassroom.starts() > before : temporaClassroom.starts() > 0), c.lesson, before)) break;
          } catch { /* the old page went while asked */ }
          if (Date.now() > end) throw new Error(`${c.lesson} did not start`);
          await sleep(50);
        }
        await waitUntilSettled(page);
      } else {
        await page.click('#screen');
      }
      await keepDownloads(page);
      await typeWords(page, c.next);
      await waitUntilSettled(page, { timeoutMs: 120000, settleMs: 1500 });
      await page.waitForFunction(() => !document.getElementById('compare-section').hidden);
      const want = c.want().toString();
      const differences = await page.evaluate(() => Array.from(document.querySelectorAll('#differences li'), (li) => li.textContent));
      if (c.differ) {
        assert.ok(differences.length > 0);
        const text = svgText(want);
        for (const d of differences) {
          // Both reasons, or the one of the Run that has the quantum.
          assert.match(d, /^Cycle \d, quantum \d: (\d+ before, \d+ now: .* Before: .* Now: |\d+ before, no such quantum now\. Before: |no such quantum before, \d+ now\. Now: )/, 'with the reasons');
          assert.ok(text.includes(d), `the comparison's own words: ${d}`);
        }
        assert.equal(differences.length, (want.match(/Cycle \d, quantum \d: \d+ before/g) || []).length);
      } else {
        assert.deepEqual(differences, ['No quantum differs.']);
      }
      const saved = await save(page, '#save-comparison');
      assert.match(saved.name, /-comparison\.svg$/);
      assert.equal(saved.bytes.toString(), want, 'the saved comparison differs from tempora-script\'s');
      if (c.what.includes('Repaus')) {
        // The page's saved lesson gives the same comparison through --compare.
        const lesson = await save(page, '#save-lesson');
        const dir = fs.mkdtempSync(path.join(tmp, 'now-'));
        fs.writeFileSync(path.join(dir, six), lesson.bytes);
        execFileSync(script, ['--compare', lessonPath(six), path.join(dir, six), 'c.svg', '--out', dir]);
        assert.equal(fs.readFileSync(path.join(dir, 'c.svg')).toString(), want, '--compare with the saved lesson');
      }
      // Compare again drops the reference, and the comparison with it.
      await page.click('#compare');
      assert.deepEqual(await page.evaluate(() => [document.getElementById('compare').getAttribute('aria-pressed'),
        document.getElementById('compare-section').hidden]), ['false', true]);
      assert.deepEqual(await page.errors(), []);
      await page.close();
    });
  }
});

test('Pause: F9 or Pause holds an automatic Run and lets it go on; the Run ends as tempora-script\'s', async (t) => {
  const lesson = '7-requests.lesson';
  const want = scriptAfter(lesson, run, ['explain e.txt', 'shot p.png']);
  const sentences = sentencesOf(want.files['e.txt']);
  // Held after the first quantum and again after the fourth, by either key.
  const cases = [
    { what: 'F9, then F9', holds: [[1, 'F9', 'F9'], [4, 'F9', 'F9']] },
    { what: 'Pause, then F9', holds: [[1, 'Pause', 'F9'], [4, 'F9', 'Pause']] },
  ];
  for (const c of cases) {
    await t.test(c.what, async () => {
      const page = await openLesson(lesson, { speed: 2 });
      await typeWords(page, run);
      const bar = () => page.evaluate(() => {
        const p = document.getElementById('paused');
        return !p.hidden && p.offsetParent !== null ? p.textContent : null;
      });
      for (const [after, hold, release] of c.holds) {
        await page.waitForFunction((n) => document.querySelectorAll('#run-list li').length >= n, { timeout: 60000 }, after);
        await page.press(hold);
        assert.equal(await bar(), 'Paused: F9 or Pause goes on');
        const held = { picture: await readCanvas(page), list: (await panel(page)).list };
        await sleep(1500);
        assert.equal(comparePictures(await readCanvas(page), held.picture), '', 'unchanged while paused');
        assert.deepEqual((await panel(page)).list, held.list, 'no quantum while paused');
        assert.equal(await bar(), 'Paused: F9 or Pause goes on');
        await page.press(release);
        assert.equal(await bar(), null);
      }
      await waitUntilSettled(page, { timeoutMs: 120000, settleMs: 1500 });
      assert.equal(comparePictures(await readCanvas(page), readPalettePng(want.files['p.png'])), '',
        'the Run differs from tempora-script\'s');
      assert.deepEqual((await panel(page)).list, sentences);
      assert.deepEqual(await page.errors(), []);
      await page.close();
    });
  }
});

// A handout's pages as their words, sorted: the page's print-ready page (its SVG pages'
// texts) and tempora-script's PDF (pdftotext, a page at a time). The two lay out the same
// texts, the PDF's reader joins them in an order of its own.
function pageWords(text) {
  return text.split(/\s+/).filter((w) => w !== '').sort();
}
function printedPages(html) {
  const unescape = (t) => t.replace(/&lt;/g, '<').replace(/&gt;/g, '>').replace(/&quot;/g, '"').replace(/&apos;/g, "'")
    .replace(/&#39;/g, "'").replace(/&amp;/g, '&');
  return Array.from(html.matchAll(/<svg[\s\S]*?<\/svg>/g), (m) => Array.from(m[0].matchAll(/<text[^>]*>([^<]*)<\/text>/g),
    (t) => unescape(t[1])).join('\n'));
}
function pdfPages(file) {
  const pages = Number(/^Pages:\s+(\d+)/m.exec(execFileSync('pdfinfo', [file]).toString())[1]);
  return Array.from({ length: pages }, (_, i) =>
    execFileSync('pdftotext', ['-f', String(i + 1), '-l', String(i + 1), '-enc', 'UTF-8', file, '-']).toString());
}

// The header's Watch for and Answer paragraphs, as the lesson writes them.
function spoilers(lessonText) {
  const lines = [];
  for (const l of lessonText.split('\n')) {
    if (!l.startsWith('#')) break;
    lines.push(l.replace(/^# ?/, ''));
  }
  return lines.join('\n').split(/\n\s*\n/).filter((p) => /^(Watch for|Answer):/.test(p));
}

test('Worksheet and Answers from the page hold the texts of tempora-script\'s PDFs; the worksheet keeps the answers back', async (t) => {
  const cases = [
    ...prepared.map((lesson) => ({ what: `${lesson}: as loaded, then run`, lesson, before: [], after: run })),
    // Changed after the Run: the answers are the Run's, the worksheet the configuration's.
    { what: '6-everything-at-once.lesson: 7 put in Repaus after the Run', lesson: '6-everything-at-once.lesson',
      before: [], after: [...run, 'wait', 'run', 'Esc', ...sevenAsleep] },
    // A manual Run not made: the answers from the whole Run to come.
    { what: '7-requests.lesson in manual mode, before any Run', lesson: '7-requests.lesson', before: manual, after: [] },
  ];
  for (const c of cases) {
    await t.test(c.what, async () => {
      const page = await openLesson(c.lesson);
      await keepDownloads(page);
      await drive(page, c.before);
      const worksheet = await save(page, '#save-worksheet');
      await drive(page, c.after);
      const answers = await save(page, '#save-answers');
      const stem = c.lesson.replace(/\.lesson$/, '');
      assert.match(worksheet.name, new RegExp(`^${stem}-\\d{4}-\\d\\d-\\d\\d-\\d{6}-worksheet\\.html$`));
      assert.match(answers.name, new RegExp(`^${stem}-\\d{4}-\\d\\d-\\d\\d-\\d{6}-answers\\.html$`));
      const want = scriptAfter(c.lesson, [...c.before, 'worksheet', 'w.pdf', ...c.after], ['answers a.pdf']);
      for (const [kind, got, pdf] of [['worksheet', worksheet, 'w.pdf'], ['answers', answers, 'a.pdf']]) {
        const printed = printedPages(got.bytes.toString());
        const written = pdfPages(path.join(want.dir, pdf));
        assert.equal(printed.length, written.length, `${kind}: as many pages`);
        printed.forEach((p, i) => assert.deepEqual(pageWords(p), pageWords(written[i]), `${kind}, page ${i + 1}`));
      }
      // The worksheet holds no word of what the student is to find.
      const text = printedPages(worksheet.bytes.toString()).join('\n');
      for (const p of spoilers(fs.readFileSync(lessonPath(c.lesson), 'utf8'))) {
        const first = p.split('\n')[0];
        assert.ok(!text.includes(first.slice(0, first.indexOf(':') + 1)), `the worksheet says ${first}`);
        assert.ok(!text.includes(first.slice(first.indexOf(':') + 2, first.indexOf(':') + 40)), `the worksheet says ${first}`);
      }
      assert.deepEqual(await page.errors(), []);
      await page.close();
    });
  }
});
