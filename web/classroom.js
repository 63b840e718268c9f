// The classroom around the canvas, after web/page/ and the prepared lessons (temporaLessons,
// written at build time from lessons/): the panel beside the canvas or behind its tab,
// the list that starts the lessons, the notes of the lesson in use (its header in parts,
// as the module reads it: title, notes and task; Watch for and the answer behind Show
// answer), the refused lesson's panel, the saves (lesson, chart, summary, picture,
// worksheet, answers), the guide and the keys for touch. The live chart is web/chart.js's,
// the Run's section web/run_panel.js's.
// It speaks to the program only through temporaPage and listens to its events (web/page/
// core.js lists them); every text of a lesson is shown as text (textContent), never as
// markup.
var temporaClassroom = (function (page) {
  'use strict';
  const byId = page.byId;
  const canvas = byId('screen');
  const side = byId('side');
  const notesSection = byId('notes-section');
  const notes = byId('notes');
  const notesTitle = byId('notes-title');
  const notesChanged = byId('notes-changed');
  const notesAnswer = byId('notes-answer');
  const answerShown = byId('answer-shown');
  const guide = byId('guide');
  const guideOpen = byId('guide-open');
  const refusal = byId('refusal');
  const refusalLines = byId('refusal-lines');
  const touch = byId('touch');
  const touchShown = byId('touch-shown');
  const saveLesson = byId('save-lesson');
  const saveNote = byId('save-note');
  const GuideKey = 'tempora.guide';
  // A saved file's name keeps this much of the lesson's (browsers refuse long names).
  const LongestStem = 80;
  const layout = () => page.fit();
  // Esc in the panel closes what the panel opened: the guide when in it, else the panel
  // when its tab opened it; else the keys go back to the canvas.
  side.addEventListener('keydown', (e) => {
    if (e.key !== 'Escape' || e.defaultPrevented) return;
    e.preventDefault();
    if (!guide.hidden && guide.contains(document.activeElement)) {
      showGuide(false);
      guideOpen.focus();
    } else if (page.sideOpenedByTab()) {
      page.closeSide();
    } else {
      canvas.focus();
    }
  });

  function lessonName() {
    return page.setting('name') || (page.setting('lesson') ? 'lesson' : '');
  }

  // The lesson's header in its parts, as the module read it ("header"); whether the
  // configuration is still the lesson's ("changed"); whether the answer is shown.
  let header = null;
  let changed = false;
  let answerOpen = false;
  let answerHeld = false; // Predict keeps it back while a Run is asked about (run_panel.js)

  // A paragraph's lines run on in the panel, narrower than a teacher's file; a list item
  // or an indented line keeps its own.
  function shownLines(paragraph) {
    return paragraph.replace(/\n(?![ \t]|[-*\u2022] |\d+[.)] )/g, ' ');
  }

  function paragraph(parent, text, word, className) {
    const p = document.createElement('p');
    if (className) p.className = className;
    if (word) {
      const b = document.createElement('b');
      b.textContent = word + ' ';
      p.appendChild(b);
    }
    p.appendChild(document.createTextNode(shownLines(text)));
    parent.appendChild(p);
  }

  function showNotes() {
    const text = page.setting('lesson');
    const h = header || { title: '', notes: [], task: '', watchFor: '', answer: '' };
    notes.replaceChildren();
    if (h.title) paragraph(notes, h.title, '', 'title');
    for (const note of h.notes) paragraph(notes, note);
    if (h.task) paragraph(notes, h.task, 'Task:');
    notesAnswer.replaceChildren();
    if (h.watchFor) paragraph(notesAnswer, h.watchFor, 'Watch for:');
    if (h.answer) paragraph(notesAnswer, h.answer, 'Answer:');
    const hasAnswer = notesAnswer.childNodes.length > 0;
    // Once the configuration is not the lesson's, its answer would be wrong.
    notesChanged.hidden = !changed;
    answerShown.hidden = !hasAnswer || changed;
    answerShown.disabled = answerHeld;
    answerShown.title = answerHeld ? 'Predict is on: the answer waits until the Run has ended' : '';
    const open = hasAnswer && !changed && answerOpen && !answerHeld;
    notesAnswer.hidden = !open;
    answerShown.textContent = open ? 'Hide answer' : 'Show answer';
    answerShown.setAttribute('aria-expanded', String(open));
    notesTitle.textContent = 'Notes: ' + (lessonName() || 'lesson');
    notesSection.hidden = notes.childNodes.length === 0 && !hasAnswer;
    for (const b of document.querySelectorAll('#prepared button'))
      b.setAttribute('aria-pressed', String(b.dataset.name === page.setting('name') && b.dataset.text === text));
    layout();
  }
  answerShown.addEventListener('click', (e) => {
    answerOpen = !answerOpen;
    showNotes();
    page.afterUse(e);
  });
  page.listen('given', (e) => {
    const what = e.detail.what;
    if (what === 'header') {
      header = JSON.parse(e.detail.text);
      changed = false;
      answerOpen = false;
    } else if (what === 'changed') {
      changed = e.detail.text === '1';
    } else if (what === 'run') {
      // Watch for and the answer shown by themselves once a Run has ended.
      if (JSON.parse(e.detail.text).event === 'last') answerOpen = true;
    } else {
      return;
    }
    page.afterFirstPicture(showNotes);
  });

  function showRefusal(text, refused) {
    refusalLines.textContent = refused ? text : '';
    refusal.hidden = !refused;
    if (refused) byId('refusal-start').focus();
  }

  // A refused lesson's Save gives the teacher's own text back; with no lesson (a speed
  // refused) nothing started and there is nothing to save.
  function showSaveLesson(refused) {
    const none = refused && page.setting('lesson') === '';
    saveLesson.disabled = none;
    saveNote.hidden = !none;
    saveNote.textContent = none ? 'No lesson started: nothing to save.' : '';
    refusedNow = refused;
    showHandouts();
  }

  // The handouts need the program; the answers wait while Predict asks about a Run.
  let refusedNow = false;
  function showHandouts() {
    byId('save-worksheet').disabled = refusedNow;
    byId('save-answers').disabled = refusedNow || answerHeld;
    const note = byId('handout-note');
    note.textContent = refusedNow ? 'Worksheet and answers need a lesson that starts.'
      : answerHeld ? 'Answers wait until the Run has ended (Predict).' : '';
    note.hidden = note.textContent === '';
  }

  // Every start and every refusal passes here: the notes follow the lesson in use.
  let starts = 0; // starts and refusals seen, so a watcher knows a new one came
  page.listen('messages', (e) => {
    ++starts;
    showRefusal(e.detail.text, e.detail.refused);
    showSaveLesson(e.detail.refused);
    showNotes();
  });

  // "3-repaus" and the local time, for the names of saved files.
  function fileStem() {
    const name = lessonName().replace(/\.[^.]*$/, '').replace(/[^\w.-]+/g, '_').slice(0, LongestStem) || 'tempora';
    const t = new Date();
    const two = (n) => String(n).padStart(2, '0');
    return `${name}-${t.getFullYear()}-${two(t.getMonth() + 1)}-${two(t.getDate())}-` +
      `${two(t.getHours())}${two(t.getMinutes())}${two(t.getSeconds())}`;
  }

  function download(blob, name) {
    const url = URL.createObjectURL(blob);
    const a = document.createElement('a');
    a.href = url;
    a.download = name;
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(url), 60000);
  }

  // The program's picture, each pixel a block of scale x scale (whatever the canvas's size).
  function picture(scale) {
    const small = document.createElement('canvas');
    small.width = 640;
    small.height = 480;
    const shot = page.picture();
    if (shot) small.getContext('2d').putImageData(shot, 0, 0);
    const big = document.createElement('canvas');
    big.width = 640 * scale;
    big.height = 480 * scale;
    const c = big.getContext('2d', { alpha: false });
    c.imageSmoothingEnabled = false;
    c.drawImage(small, 0, 0, big.width, big.height);
    return new Promise((resolve) => big.toBlob(resolve, 'image/png'));
  }

  // A handout's SVG pages (the module's layout, the PDF's) as one page the browser prints
  // to paper or to PDF, an A4 sheet each.
  function printable(handout, kind) {
    const escaped = (t) => t.replace(/&/g, '&amp;').replace(/</g, '&lt;');
    return '<!doctype html>\n<html lang="en">\n<head>\n<meta charset="utf-8">\n' +
      `<title>${escaped(handout.name)} (${kind})</title>\n` +
      '<style>@page { size: A4; margin: 0; } html, body { margin: 0; background: #888; }\n' +
      '.sheet { width: 210mm; height: 297mm; margin: 8mm auto; background: #fff; break-after: page; }\n' +
      '.sheet svg { display: block; width: 100%; height: 100%; }\n' +
      '#print { position: fixed; top: 8px; right: 8px; font: 16px sans-serif; }\n' +
      '@media print { html, body { background: #fff; } .sheet { margin: 0; } #print { display: none; } }</style>\n' +
      '</head>\n<body>\n<button id="print" type="button" onclick="print()">Print</button>\n' +
      handout.pages.map((svg) => `<div class="sheet">\n${svg}</div>\n`).join('') + '</body>\n</html>\n';
  }

  async function saveHandout(kind) {
    const handout = JSON.parse(await page.ask(kind));
    download(new Blob([printable(handout, kind)], { type: 'text/html' }), `${fileStem()}-${kind}.html`);
  }

  const saves = {
    'save-lesson': async () => download(new Blob([await page.configuration()],
      { type: 'text/plain' }), fileStem() + '.lesson'),
    'save-chart': async () => download(new Blob([await page.ask('chart')], { type: 'image/svg+xml' }), fileStem() + '-chart.svg'),
    'save-summary': () => download(new Blob([temporaClassroom.summaryCsv()], { type: 'text/csv' }), fileStem() + '-summary.csv'),
    'save-picture': async () => {
      const scale = Number(byId('picture-scale').value);
      download(await picture(scale), `${fileStem()}-${scale}x.png`);
    },
    'save-worksheet': () => saveHandout('worksheet'),
    'save-answers': () => saveHandout('answers'),
  };
  for (const id of Object.keys(saves)) {
    byId(id).addEventListener('click', (e) => {
      page.afterUse(e);
      saves[id]();
    });
  }

  // The prepared lessons, started as their link would start them; each one's title, as
  // the module reads it, on its button once the program has started.
  for (const lesson of temporaLessons) {
    const b = document.createElement('button');
    b.type = 'button';
    b.textContent = lesson.name.replace(/\.lesson$/, '').replace(/-/g, ' ');
    page.afterFirstPicture(() => page.ask('title\n' + lesson.text).then((title) => { b.title = title; }));
    b.dataset.name = lesson.name;
    b.dataset.text = lesson.text;
    b.addEventListener('click', (e) => {
      page.afterUse(e);
      page.openLesson(lesson.text, lesson.name);
    });
    byId('prepared').appendChild(b);
  }

  byId('refusal-start').addEventListener('click', () => {
    refusal.hidden = true;
    canvas.focus();
    page.openLesson('', '');
  });

  function showGuide(shown, e) {
    guide.hidden = !shown;
    guideOpen.setAttribute('aria-expanded', String(shown));
    page.remember(GuideKey, shown ? 'open' : 'closed');
    layout();
    page.afterUse(e);
  }
  byId('guide-close').addEventListener('click', (e) => {
    showGuide(false, e);
    if (document.activeElement !== canvas) guideOpen.focus();
  });
  guideOpen.addEventListener('click', (e) => showGuide(guide.hidden, e));
  guide.hidden = page.remembered(GuideKey) === 'closed';
  guideOpen.setAttribute('aria-expanded', String(!guide.hidden));

  // The keys for touch: each button types its key as the keyboard does, into the same
  // queue in the same order.
  const touchKeys = [
    ['F1', 'F1'], ['F2', 'F2'], ['F3', 'F3'], ['F4', 'F4'], ['F5', 'F5'],
    ['\u2190', 'ArrowLeft', 'ArrowLeft', 'Left'], ['\u2191', 'ArrowUp', 'ArrowUp', 'Up'],
    ['\u2193', 'ArrowDown', 'ArrowDown', 'Down'], ['\u2192', 'ArrowRight', 'ArrowRight', 'Right'],
    ['Enter', 'Enter'], ['Esc', 'Escape'], ['Space', 'Space', ' '],
    ...Array.from({ length: 10 }, (_, d) => [String(d), 'Digit' + d, String(d)]),
  ];
  // (No destructuring in this loop: the build's minifier drops it.)
  for (const touchKey of touchKeys) {
    const label = touchKey[0], code = touchKey[1], key = touchKey[2], name = touchKey[3];
    const b = document.createElement('button');
    b.type = 'button';
    b.textContent = label;
    b.dataset.code = code;
    if (name) b.setAttribute('aria-label', name);
    // Touched, the canvas keeps the focus, so a keyboard typed after still reaches it.
    b.addEventListener('pointerdown', (e) => e.preventDefault());
    b.addEventListener('click', () => page.typeKey(code, key || code));
    touch.appendChild(b);
  }
  function showTouch(shown) {
    touch.hidden = !shown;
    touchShown.setAttribute('aria-pressed', String(shown));
    layout();
  }
  touchShown.addEventListener('click', (e) => {
    showTouch(touch.hidden);
    page.afterUse(e);
  });
  const hasTouch = (window.matchMedia && matchMedia('(pointer: coarse)').matches) ||
    navigator.maxTouchPoints > 0 || 'ontouchstart' in window;
  showTouch(hasTouch);

  showNotes();
  return {
    starts: () => starts,
    fileStem,
    download,
    // Predict keeps the answer back while it asks about a Run.
    holdAnswer(on) {
      answerHeld = on;
      showNotes();
      showHandouts();
    },
  };
})(temporaPage);
