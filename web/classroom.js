// The classroom around the canvas, after web/page.js and the prepared lessons
// (temporaLessons, written at build time from lessons/): the list that starts them, the
// notes of the lesson in use, the refused lesson's panel, the saves (lesson, chart,
// summary, picture), the live chart, the guide and the keys for touch.
// It speaks to the program only through temporaPage; every text of a lesson is shown as
// text (textContent), never as markup.
var temporaClassroom = (function () {
  'use strict';
  const byId = (id) => document.getElementById(id);
  const canvas = byId('screen');
  const side = byId('side');
  const notesSection = byId('notes-section');
  const notes = byId('notes');
  const notesTitle = byId('notes-title');
  const chartSection = byId('chart-section');
  const chart = byId('chart');
  const chartShown = byId('chart-shown');
  const guide = byId('guide');
  const refusal = byId('refusal');
  const refusalLines = byId('refusal-lines');
  const touch = byId('touch');
  const touchShown = byId('touch-shown');
  const main = byId('main');
  const sideOpen = byId('side-open');
  const GuideKey = 'tempora.guide';
  const SideKey = 'tempora.side';
  // The panel stands beside the canvas when the canvas, filling the height, leaves it this
  // much of the width; else a tab opens it.
  const SideLeast = 240, SideMost = 640, SideChosen = 416;
  let chartSvg = '';
  let summaryCsv = '';
  let chartUrl = null;
  let chartOnScreen = ''; // the SVG of the picture shown

  function remembered(key) {
    try {
      return localStorage.getItem(key);
    } catch (e) {
      return null; // storage refused (a private window, some file:// pages)
    }
  }

  function remember(key, value) {
    try {
      localStorage.setItem(key, value);
    } catch (e) { /* the choice then lasts as long as the page */ }
  }

  // The panel beside the canvas takes the width the canvas leaves when it fills the height;
  // where that is too little, a tab stands in for it, unless it was opened by hand. Placed
  // each time the page fits the canvas.
  function placeSide() {
    const chosen = remembered(SideKey); // 'open', 'closed' or none
    const room = window.innerWidth - Math.floor(main.clientHeight * 4 / 3);
    const open = chosen === 'open' || (chosen !== 'closed' && room >= SideLeast);
    side.hidden = !open;
    sideOpen.hidden = open;
    if (open) side.style.width = Math.min(SideMost, Math.max(room, chosen === 'open' ? SideChosen : SideLeast)) + 'px';
  }
  temporaPage.beforeFit = placeSide;
  const layout = () => temporaPage.fit();
  window.addEventListener('resize', layout);
  document.addEventListener('fullscreenchange', layout);
  sideOpen.addEventListener('click', () => {
    remember(SideKey, 'open');
    layout();
    canvas.focus();
  });
  byId('side-close').addEventListener('click', () => {
    remember(SideKey, 'closed');
    layout();
    canvas.focus();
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
    return temporaPage.setting('name') || (temporaPage.setting('lesson') ? 'lesson' : '');
  }

  function showNotes() {
    const text = temporaPage.setting('lesson');
    const header = text ? headerOf(text) : '';
    notes.textContent = paragraphsOf(header);
    notesTitle.textContent = 'Notes: ' + (lessonName() || 'lesson');
    notesSection.hidden = header === '';
    for (const b of document.querySelectorAll('#prepared button'))
      b.setAttribute('aria-pressed', String(b.dataset.name === temporaPage.setting('name') &&
        b.dataset.text === text));
    layout();
  }

  function showRefusal(text, refused) {
    refusalLines.textContent = refused ? text : '';
    refusal.hidden = !refused;
    if (refused) byId('refusal-start').focus();
  }

  // Every start and every refusal passes here: the notes follow the lesson in use.
  const showMessages = temporaPage.showMessages;
  let starts = 0; // starts and refusals seen, so a watcher knows a new one came
  temporaPage.showMessages = function (text, refused) {
    ++starts;
    showMessages.call(temporaPage, text, refused);
    showRefusal(text, refused);
    showNotes();
  };

  function showChart() {
    chartSection.hidden = !chartShown.checked;
    if (!chartSection.hidden && chartSvg) {
      const svg = chartSvg;
      const atEnd = chart.scrollLeft + chart.clientWidth >= chart.scrollWidth - 2;
      const image = new Image();
      const url = URL.createObjectURL(new Blob([svg], { type: 'image/svg+xml' }));
      image.alt = 'Schedule chart';
      image.onload = () => {
        // A short chart fits the panel; a long one keeps its size and scrolls.
        image.style.maxWidth = image.naturalWidth <= 1.6 * chart.clientWidth ? '100%' : 'none';
        chart.replaceChildren(image);
        if (chartUrl) URL.revokeObjectURL(chartUrl);
        chartUrl = url;
        chartOnScreen = svg;
        if (atEnd) chart.scrollLeft = chart.scrollWidth;
      };
      image.src = url;
    }
    layout();
  }

  // The chart shown only after the program's first picture, which it must not delay.
  temporaPage.receivers.chart = (svg) => {
    chartSvg = svg;
    if (chartShown.checked) temporaPage.afterFirstPicture(showChart);
  };
  temporaPage.receivers.summary = (csv) => { summaryCsv = csv; };
  chartShown.addEventListener('change', () => {
    showChart();
    canvas.focus();
  });

  // "3-repaus" and the local time, for the names of saved files.
  function fileStem() {
    const name = lessonName().replace(/\.[^.]*$/, '').replace(/[^\w.-]+/g, '_') || 'tempora';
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
    const shot = temporaPage.picture();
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
    'save-lesson': async () => download(new Blob([await temporaPage.configuration()],
      { type: 'text/plain' }), fileStem() + '.lesson'),
    'save-chart': () => download(new Blob([chartSvg], { type: 'image/svg+xml' }), fileStem() + '-chart.svg'),
    'save-summary': () => download(new Blob([summaryCsv], { type: 'text/csv' }), fileStem() + '-summary.csv'),
    'save-picture': async () => {
      const scale = Number(byId('picture-scale').value);
      download(await picture(scale), `${fileStem()}-${scale}x.png`);
    },
  };
  for (const id of Object.keys(saves)) {
    byId(id).addEventListener('click', () => {
      canvas.focus();
      saves[id]();
    });
  }
  byId('picture-scale').addEventListener('change', () => canvas.focus());

  // The prepared lessons, started as their link would start them.
  for (const lesson of temporaLessons) {
    const b = document.createElement('button');
    b.type = 'button';
    b.textContent = lesson.name.replace(/\.lesson$/, '').replace(/-/g, ' ');
    b.title = headerOf(lesson.text).split('\n')[0];
    b.dataset.name = lesson.name;
    b.dataset.text = lesson.text;
    b.addEventListener('click', () => {
      canvas.focus();
      temporaPage.openLesson(lesson.text, lesson.name);
    });
    byId('prepared').appendChild(b);
  }

  byId('refusal-start').addEventListener('click', () => {
    refusal.hidden = true;
    canvas.focus();
    temporaPage.openLesson('', '');
  });

  function showGuide(shown) {
    guide.hidden = !shown;
    remember(GuideKey, shown ? 'open' : 'closed');
    layout();
    canvas.focus();
  }
  byId('guide-close').addEventListener('click', () => showGuide(false));
  byId('guide-open').addEventListener('click', () => showGuide(guide.hidden));
  guide.hidden = remembered(GuideKey) === 'closed';

  // The keys for touch: each button types its key as the keyboard does, through the
  // page's own keydown handler, so it lands in the same queue in the same order.
  const touchKeys = [
    ['F1', 'F1'], ['F2', 'F2'], ['F3', 'F3'], ['F4', 'F4'], ['F5', 'F5'],
    ['\u2190', 'ArrowLeft', 'ArrowLeft'], ['\u2191', 'ArrowUp', 'ArrowUp'],
    ['\u2193', 'ArrowDown', 'ArrowDown'], ['\u2192', 'ArrowRight', 'ArrowRight'],
    ['Enter', 'Enter'], ['Esc', 'Escape'], ['Space', 'Space', ' '],
    ...Array.from({ length: 10 }, (_, d) => [String(d), 'Digit' + d, String(d)]),
  ];
  // (No destructuring in this loop: the build's minifier drops it.)
  for (const touchKey of touchKeys) {
    const label = touchKey[0], code = touchKey[1], key = touchKey[2];
    const b = document.createElement('button');
    b.type = 'button';
    b.textContent = label;
    b.dataset.code = code;
    // The canvas keeps the focus, so a keyboard typed after a touch still reaches it.
    b.addEventListener('pointerdown', (e) => e.preventDefault());
    b.addEventListener('click', () => {
      canvas.focus();
      window.dispatchEvent(new KeyboardEvent('keydown', { code, key: key || code, bubbles: true, cancelable: true }));
    });
    touch.appendChild(b);
  }
  function showTouch(shown) {
    touch.hidden = !shown;
    touchShown.setAttribute('aria-pressed', String(shown));
    layout();
  }
  touchShown.addEventListener('click', () => {
    showTouch(touch.hidden);
    canvas.focus();
  });
  const hasTouch = (window.matchMedia && matchMedia('(pointer: coarse)').matches) ||
    navigator.maxTouchPoints > 0 || 'ontouchstart' in window;
  showTouch(hasTouch);

  showNotes();
  showChart();
  return { headerOf, paragraphsOf, shownChart: () => chartOnScreen, starts: () => starts };
})();
