// The Run's section of the panel, after web/chart.js: each quantum's sentence as it runs
// and the list of them for the Run; Predict, which asks before each quantum which process
// runs next and says right or wrong when it has run, with the score and the results to
// save; Back, a step back in a manual Run; Compare, the Run just made kept as the reference
// for the next; and "paused" in the bar. Everything it says of a quantum comes from the
// module's record of it ("quantum": its process, its reason); a prediction is checked
// against the quantum that then runs, and nothing of a quantum is shown before it has run.
//
// The program's keys stay the program's: the answers are buttons of the panel (and a row
// over the keys for touch), Space on the canvas still runs the quantum. In automatic mode
// the Run is held before each quantum until the student answers or skips; a key typed on
// the canvas meanwhile lets it go, as a skip.
(function (page, classroom) {
  'use strict';
  const byId = page.byId;
  const canvas = byId('screen');
  const said = byId('said');
  const predictOn = byId('predict-on');
  const predictBox = byId('predict');
  const predictButtons = byId('predict-buttons');
  const predictTouch = byId('predict-touch');
  const predictSaid = byId('predict-said');
  const predictScore = byId('predict-score');
  const missedBox = byId('predict-missed');
  const missedList = byId('predict-missed-list');
  const saveResults = byId('save-results');
  const runSentence = byId('run-sentence');
  const runList = byId('run-list');
  const back = byId('back');
  const compare = byId('compare');
  const compareNote = byId('compare-note');
  const compareSection = byId('compare-section');
  const compareImage = byId('compare-image');
  const differencesList = byId('differences');
  const saveComparison = byId('save-comparison');
  const touch = byId('touch');
  const PredictKey = 'tempora.predict';
  const ReferenceKey = 'tempora.reference';

  // The Run as the module tells it.
  const run = { open: false, automatic: false, ended: false, started: null, wait: null };
  let quanta = []; // the Run's quanta so far, by their place in it
  let answers = []; // Predict's, by quantum: {predicted} (null: skipped)
  let asked = -1; // the quantum the question is about, -1 none

  // ---- Predict -----------------------------------------------------------------------------
  function answerButtons(parent) {
    const made = [];
    for (let p = 1; p <= 10; ++p) {
      const b = document.createElement('button');
      b.type = 'button';
      b.textContent = String(p);
      b.setAttribute('aria-label', `Process ${p}`);
      b.addEventListener('click', () => answer(p));
      made.push(b);
    }
    const skip = document.createElement('button');
    skip.type = 'button';
    skip.textContent = 'Skip';
    skip.addEventListener('click', () => answer(null));
    made.push(skip);
    parent.replaceChildren(...made);
  }
  answerButtons(predictButtons);
  const touchQuestion = document.createElement('span');
  touchQuestion.textContent = 'Which process runs next?';
  answerButtons(predictTouch);
  predictTouch.prepend(touchQuestion);
  // Touched, the canvas keeps the focus, as the keys for touch keep it.
  for (const b of predictTouch.querySelectorAll('button')) b.addEventListener('pointerdown', (e) => e.preventDefault());

  function showQuestion() {
    const open = asked >= 0;
    predictBox.hidden = !open;
    predictTouch.hidden = !open || touch.hidden;
    page.fit();
  }

  // The verdict on the quantum before stays in view beside the question.
  function ask(k) {
    asked = k;
    showQuestion();
    // (The first quantum waits for Space anyway.)
    if (run.automatic && !(run.wait && run.wait.first)) page.holdRun();
  }

  function stopAsking() {
    asked = -1;
    showQuestion();
    page.letGo();
  }

  // An answer (null: skipped) for the quantum asked about; the Run goes on in automatic
  // mode, and the keys go back to the canvas, where Space runs the quantum.
  function answer(p) {
    if (asked < 0) return;
    const k = asked;
    answers[k] = { predicted: p };
    stopAsking();
    predictSaid.className = '';
    predictSaid.textContent = p === null ? 'Skipped.' : `You said ${p}.` + (run.automatic ? '' : ' Space runs the quantum.');
    predictSaid.hidden = false;
    canvas.focus();
  }

  // Right or wrong, once the quantum has run, with its reason.
  function verdict(q) {
    const a = answers[q.k];
    if (!a || a.predicted === null) return '';
    return a.predicted === q.process ? `Right: ${q.process}.` : `Wrong: you said ${a.predicted}, ${q.process} ran.`;
  }

  function score() {
    let right = 0, total = 0, skipped = 0;
    answers.forEach((a, k) => {
      if (!a || !quanta[k]) return;
      if (a.predicted === null) ++skipped;
      else {
        ++total;
        if (a.predicted === quanta[k].process) ++right;
      }
    });
    return { right, total, skipped };
  }

  function showScore() {
    const s = score();
    const any = s.total + s.skipped > 0;
    predictScore.hidden = !any;
    predictScore.textContent = any ? `Score: ${s.right} of ${s.total}` + (s.skipped ? ` (${s.skipped} skipped)` : '') : '';
    saveResults.hidden = !any;
    // At the end, the quanta missed with their reasons.
    const missed = run.ended ? answers.map((a, k) => ({ a, q: quanta[k] }))
      .filter((m) => m.a && m.q && m.a.predicted !== null && m.a.predicted !== m.q.process) : [];
    missedList.replaceChildren(...missed.map((m) => {
      const li = document.createElement('li');
      li.textContent = `You said ${m.a.predicted}, ${m.q.process} ran. ${m.q.sentence}`;
      return li;
    }));
    missedBox.hidden = !run.ended || !any;
    if (run.ended && any && missed.length === 0) {
      const li = document.createElement('li');
      li.textContent = 'None: every answer was right.';
      missedList.appendChild(li);
    }
  }

  // A small CSV to hand in: the lesson, the time, each quantum's prediction, what ran, and why.
  function resultsCsv() {
    const field = (t) => (/[",\n\r]/.test(t) ? '"' + t.replace(/"/g, '""') + '"' : t);
    const lesson = page.setting('name') || (page.setting('lesson') ? 'lesson' : 'TEMPORA');
    const time = run.started ? run.started.toISOString() : '';
    let csv = 'lesson,time,cycle,quantum,predicted,actual,right,why\n';
    quanta.forEach((q, k) => {
      const a = answers[k];
      const predicted = a && a.predicted !== null ? String(a.predicted) : '';
      const right = predicted === '' ? '' : (a.predicted === q.process ? 'yes' : 'no');
      csv += [field(lesson), time, q.cycle, q.quantum, predicted, q.process, right, q.why].join(',') + '\n';
    });
    return csv;
  }

  predictOn.checked = page.remembered(PredictKey) === '1';
  predictOn.addEventListener('change', (e) => {
    page.remember(PredictKey, predictOn.checked ? '1' : '0');
    const w = run.wait;
    if (predictOn.checked && run.open && w && !w.last && !run.automatic) ask(w.k);
    else if (!predictOn.checked) stopAsking();
    classroom.holdAnswer(predictOn.checked && run.open && !run.ended);
    page.afterUse(e);
  });
  // A key of the program's typed on the canvas while the Run is held lets it go, as a skip.
  page.listen('key', () => { if (page.holds()) answer(null); });

  // ---- the Run -----------------------------------------------------------------------------
  function listItem(q) {
    const li = document.createElement('li');
    li.textContent = (verdict(q) ? verdict(q) + ' ' : '') + q.sentence;
    const a = answers[q.k];
    if (a && a.predicted !== null && a.predicted !== q.process) li.className = 'missed';
    return li;
  }

  function quantumRan(q) {
    quanta[q.k] = q;
    if (asked === q.k) { // Space without an answer
      answers[q.k] = { predicted: null };
      stopAsking();
    }
    const v = verdict(q);
    runSentence.textContent = q.sentence;
    if (answers[q.k]) {
      predictSaid.className = v.startsWith('Right') ? 'right' : v ? 'wrong' : '';
      predictSaid.textContent = (v || 'Skipped.') + ' ' + q.sentence;
      predictSaid.hidden = false;
    }
    const atEnd = runList.scrollTop + runList.clientHeight >= runList.scrollHeight - 2;
    runList.appendChild(listItem(q));
    if (atEnd) runList.scrollTop = runList.scrollHeight;
    // The live region said the quantum as the screen showed it; its reason follows by
    // itself (the region is read whole: the screen's words again would be said twice).
    said.textContent = (v ? v + ' ' : '') + q.sentence;
    showScore();
  }

  // Back: the Run waits before quantum k again; what came after it goes.
  function steppedBack(k) {
    const q = quanta[k];
    quanta = quanta.slice(0, k);
    answers = answers.slice(0, k);
    while (runList.children.length > k) runList.lastElementChild.remove();
    const last = quanta[k - 1];
    runSentence.textContent = last ? last.sentence : '';
    predictSaid.hidden = true;
    run.ended = false;
    said.textContent = q ? `Back: before cycle ${q.cycle}, quantum ${q.quantum} again.` : 'Back.';
    showScore();
  }

  function waits(w) {
    run.wait = w;
    // Off under the keyboard's focus (Back to the first quantum), Back gives the keys to
    // the canvas, not to the document.
    if (!w.back && document.activeElement === back) canvas.focus();
    back.disabled = !w.back;
    if (w.event === 'back') steppedBack(w.k);
    if (!w.last && predictOn.checked) ask(w.k);
    else if (w.last) stopAsking();
  }

  function runEvent(r) {
    if (r.event === 'opened') {
      Object.assign(run, { open: true, automatic: r.automatic, ended: false, started: new Date(), wait: null });
      quanta = [];
      answers = [];
      runList.replaceChildren();
      runSentence.textContent = '';
      predictSaid.hidden = true;
      classroom.holdAnswer(predictOn.checked);
    } else if (r.event === 'last') {
      run.ended = true;
      classroom.holdAnswer(false);
    } else if (r.event === 'closed') {
      run.open = false;
      run.wait = null;
      if (document.activeElement === back) canvas.focus();
      back.disabled = true;
      stopAsking();
      classroom.holdAnswer(false);
    }
    showScore();
  }

  back.addEventListener('click', (e) => {
    page.queueRequest('back');
    page.afterUse(e);
  });
  // Backspace is the page's while a manual Run is open: the program takes no key there but
  // Space and Esc.
  page.backKeyTaken = () => run.open && !run.automatic;
  saveResults.addEventListener('click', (e) => {
    page.afterUse(e);
    classroom.download(new Blob([resultsCsv()], { type: 'text/csv' }), classroom.fileStem() + '-results.csv');
  });

  // ---- Compare -----------------------------------------------------------------------------
  let reference = null; // {title, quanta} as the module keeps it
  let comparisonUrl = null;

  function showReference() {
    compare.setAttribute('aria-pressed', String(reference !== null));
    compareNote.textContent = reference
      ? `Reference: ${reference.title}, ${reference.quanta} quanta. The next Run is shown against it; Compare again drops it.`
      : 'Compare keeps the Run just made as the reference for the next one.';
    if (!reference) {
      compareSection.hidden = true;
      page.fit();
    }
  }
  // The reference kept by this tab across the page's reloads: its first lines, as the
  // module wrote them (its mark, then its title).
  function storedReference() {
    const text = page.stored(ReferenceKey);
    if (!text) return null;
    const lines = text.split('\n');
    return { title: lines[1] || '', quanta: Math.max(0, lines.length - 3) };
  }

  compare.addEventListener('click', async (e) => {
    page.afterUse(e);
    if (reference) {
      reference = null;
      page.store(ReferenceKey, null);
      showReference();
      await page.ask('compare-drop');
    } else {
      const text = await page.ask('compare-keep');
      if (!page.store(ReferenceKey, text)) compareNote.textContent = 'The browser has no room to keep the reference.';
    }
  });

  function showComparison(c) {
    if (comparisonUrl) URL.revokeObjectURL(comparisonUrl);
    comparisonUrl = URL.createObjectURL(new Blob([c.svg], { type: 'image/svg+xml' }));
    compareImage.src = comparisonUrl;
    compareImage.alt = `The Run of ${c.before} (the reference) above the Run of ${c.now}, each quantum that differs framed`;
    differencesList.replaceChildren(...(c.differences.length ? c.differences : ['No quantum differs.']).map((t) => {
      const li = document.createElement('li');
      li.textContent = t;
      return li;
    }));
    compareSection.hidden = false;
    page.fit();
  }
  saveComparison.addEventListener('click', async (e) => {
    page.afterUse(e);
    const svg = await page.ask('comparison');
    if (svg) classroom.download(new Blob([svg], { type: 'image/svg+xml' }), classroom.fileStem() + '-comparison.svg');
  });

  // ---- the module's events -----------------------------------------------------------------
  page.listen('given', (e) => {
    const what = e.detail.what;
    if (what === 'quantum') quantumRan(JSON.parse(e.detail.text));
    else if (what === 'wait') waits(JSON.parse(e.detail.text));
    else if (what === 'run') runEvent(JSON.parse(e.detail.text));
    else if (what === 'reference') {
      reference = JSON.parse(e.detail.text);
      showReference();
    } else if (what === 'comparison') showComparison(JSON.parse(e.detail.text));
  });
  page.listen('messages', (e) => { compare.disabled = e.detail.refused; });
  page.listen('paused', (e) => {
    byId('paused').hidden = !e.detail.paused;
    page.fit();
  });
  // The tab's storage is not opened before the first picture.
  page.afterFirstPicture(() => {
    if (reference === null) reference = storedReference();
    showReference();
  });
  showScore();

  Object.assign(classroom, {
    results: resultsCsv,
  });
})(temporaPage, temporaClassroom);
// The classroom is in place: it hears what the program told before it came.
temporaPage.caughtUp();
