// The classroom around the canvas, after web/page/ and the prepared lessons (temporaLessons,
// written at build time from lessons/): the panel beside the canvas or behind its tab,
// the list that starts the lessons, the notes of the lesson in use, the refused lesson's
// panel, the saves (lesson, chart, summary, picture), the guide and the keys for touch.
// The live chart is web/chart.js's.
// It speaks to the program only through temporaPage and listens to its events (web/page/
// core.js lists them); every text of a lesson is shown as text (textContent), never as
// markup.
var temporaClassroom = (function (page) {
  'use strict';
  const byId = page.byId;
  const canvas = byId('screen');
  const side = byId('side');
  const sideContent = byId('side-content');
  const notesSection = byId('notes-section');
  const notes = byId('notes');
  const notesTitle = byId('notes-title');
  const guide = byId('guide');
  const guideOpen = byId('guide-open');
  const refusal = byId('refusal');
  const refusalLines = byId('refusal-lines');
  const touch = byId('touch');
  const touchShown = byId('touch-shown');
  const stage = byId('stage');
  const sideOpen = byId('side-open');
  const saveLesson = byId('save-lesson');
  const saveNote = byId('save-note');
  const GuideKey = 'tempora.guide';
  const SideKey = 'tempora.side';
  // The panel stands beside the canvas when the canvas, filling the height, leaves it this
  // much of the width; else a tab opens it. Opened by hand it is never wider than the window.
  const SideLeast = 240, SideMost = 640, SideChosen = 416;
  // A saved file's name keeps this much of the lesson's (browsers refuse long names).
  const LongestStem = 80;
  let openedByTab = false;

  // The panel beside the canvas takes the width the canvas leaves when it fills the height;
  // where that is too little, a tab stands in for it, unless it was opened by hand. Placed
  // each time the page fits the canvas.
  function placeSide() {
    const chosen = page.remembered(SideKey); // 'open', 'closed' or none
    // The keys for touch beside the canvas (a phone on its side) take their width too.
    const beside = !touch.hidden && getComputedStyle(byId('main')).flexDirection === 'row' ? touch.offsetWidth : 0;
    const room = window.innerWidth - Math.floor(stage.clientHeight * 4 / 3) - beside;
    const open = chosen === 'open' || (chosen !== 'closed' && room >= SideLeast);
    openedByTab = open && room < SideLeast;
    sideContent.hidden = !open;
    sideOpen.hidden = open;
    sideOpen.setAttribute('aria-expanded', String(open));
    side.style.width = open ? Math.min(SideMost, window.innerWidth,
      Math.max(room, chosen === 'open' ? SideChosen : SideLeast)) + 'px' : '';
  }
  page.addEventListener('beforefit', placeSide);
  const layout = () => page.fit();
  window.addEventListener('resize', layout);
  document.addEventListener('fullscreenchange', layout);
  sideOpen.addEventListener('click', (e) => {
    page.remember(SideKey, 'open');
    layout();
    page.afterUse(e);
    if (document.activeElement !== canvas) byId('side-close').focus();
  });
  function closeSide(e) {
    page.remember(SideKey, 'closed');
    layout();
    page.afterUse(e);
    if (document.activeElement !== canvas) (sideOpen.hidden ? canvas : sideOpen).focus();
  }
  byId('side-close').addEventListener('click', closeSide);
  // Esc in the panel closes what the panel opened: the guide when in it, else the panel
  // when its tab opened it; else the keys go back to the canvas.
  side.addEventListener('keydown', (e) => {
    if (e.key !== 'Escape' || e.defaultPrevented) return;
    e.preventDefault();
    if (!guide.hidden && guide.contains(document.activeElement)) {
      showGuide(false);
      guideOpen.focus();
    } else if (openedByTab) {
      closeSide();
    } else {
      canvas.focus();
    }
  });

  // The comment lines at the head of a lesson, without their '#' (and one space after it);
  // blank lines among them kept, those after the last dropped.
  function headerOf(text) {
    const lines = text.replace(/^\uFEFF/, '').split(/\r\n|\r|\n/);
    const header = [];
    let blanks = 0;
    for (const line of lines) {
      const trimmed = line.trim();
      if (trimmed === '') {
        ++blanks;
        continue;
      }
      if (!trimmed.startsWith('#')) break;
      for (; blanks > 0; --blanks) header.push('');
      header.push(trimmed.slice(1).replace(/^ /, ''));
    }
    while (header.length && header[0] === '') header.shift();
    while (header.length && header[header.length - 1] === '') header.pop();
    return header.join('\n');
  }

  // The notes as paragraphs: a teacher's lines are cut for a file at about 88 columns, the
  // panel is narrower. Lines join; a blank line, an indented line or a list item (-, *, 1.)
  // starts anew.
  function paragraphsOf(header) {
    let out = '';
    for (const line of header.split('\n')) {
      if (out === '' || out.endsWith('\n') || line === '' || /^(\s|[-*\u2022]|\d+[.)]\s)/.test(line)) {
        if (out !== '' && !out.endsWith('\n')) out += '\n';
        out += line === '' ? '\n' : line;
      } else {
        out += ' ' + line;
      }
    }
    return out.replace(/\n\n+/g, '\n\n');
  }

  function lessonName() {
    return page.setting('name') || (page.setting('lesson') ? 'lesson' : '');
  }

  function showNotes() {
    const text = page.setting('lesson');
    const header = text ? headerOf(text) : '';
    notes.textContent = paragraphsOf(header);
    notesTitle.textContent = 'Notes: ' + (lessonName() || 'lesson');
    notesSection.hidden = header === '';
    for (const b of document.querySelectorAll('#prepared button'))
      b.setAttribute('aria-pressed', String(b.dataset.name === page.setting('name') && b.dataset.text === text));
    layout();
  }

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
  }

  // Every start and every refusal passes here: the notes follow the lesson in use.
  let starts = 0; // starts and refusals seen, so a watcher knows a new one came
  page.addEventListener('messages', (e) => {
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

  const saves = {
    'save-lesson': async () => download(new Blob([await page.configuration()],
      { type: 'text/plain' }), fileStem() + '.lesson'),
    'save-chart': () => download(new Blob([temporaClassroom.chartSvg()], { type: 'image/svg+xml' }), fileStem() + '-chart.svg'),
    'save-summary': () => download(new Blob([temporaClassroom.summaryCsv()], { type: 'text/csv' }), fileStem() + '-summary.csv'),
    'save-picture': async () => {
      const scale = Number(byId('picture-scale').value);
      download(await picture(scale), `${fileStem()}-${scale}x.png`);
    },
  };
  for (const id of Object.keys(saves)) {
    byId(id).addEventListener('click', (e) => {
      page.afterUse(e);
      saves[id]();
    });
  }

  // The prepared lessons, started as their link would start them.
  for (const lesson of temporaLessons) {
    const b = document.createElement('button');
    b.type = 'button';
    b.textContent = lesson.name.replace(/\.lesson$/, '').replace(/-/g, ' ');
    b.title = headerOf(lesson.text).split('\n')[0];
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
  return { headerOf, paragraphsOf, starts: () => starts };
})(temporaPage);
