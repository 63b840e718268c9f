// What the screen shows, in words, for a screen reader: a polite live region (#said)
// says it as it changes. The words are the program's own, as it drew them: the web backend
// tells the page every text the screen still shows, with its place and colours, at each
// present (web_backend.cpp: tellTexts), and they are read here in lines, top to bottom.
//   a menu open       its title and the chosen row: "Menu Comenzi: Run, 7 of 8."
//   a Run             at each quantum, once its process is written: "Ciclu: 0, Cuanta: 1,
//                     Proces: 3."; the whole screen when it opens
//   anything else     a dialog, a display, a help page, a message: its lines when it
//                     appears, then the lines that change (the digit typed)
//   the main screen   the menu bar and the status line
// The field's cursor is left out (it blinks); a line drawn again as it was is not said again.
//
// Adds to temporaPage: screenTexts (the program's); events "screen".
(function (page) {
  'use strict';
  const said = page.byId('said');
  // The program's colours that mean something here (src/screen/screen_state.h): the
  // highlight of the open menu's title and of its chosen row, and the rows' grey.
  const Highlight = 2, PullDown = 7;
  const GlyphWidth = 8;
  // The menu bar's rows and the status line's (src/app/menus.cpp).
  const BarBottom = 16, StatusTop = 465;
  let shown = []; // the texts of the last update
  let body = []; // the lines between the two bars, as last read
  let main = ''; // what the main screen last said

  // "x y colour back drawn text" lines, as tellTexts writes them.
  function parse(told) {
    const texts = [];
    for (const line of told.split('\n')) {
      const f = [];
      let at = 0;
      for (let k = 0; k < 5 && at >= 0; ++k) {
        const next = line.indexOf(' ', at);
        f.push(line.slice(at, next < 0 ? undefined : next));
        at = next < 0 ? -1 : next + 1;
      }
      if (at < 0) continue;
      texts.push({ x: +f[0], y: +f[1], colour: +f[2], back: +f[3], drawn: f[4] === '1', text: line.slice(at) });
    }
    return texts;
  }

  // The texts as lines, top to bottom, each of segments left to right: texts that touch
  // are one segment ("C" and "omenzi" are "Comenzi").
  function linesOf(texts) {
    const lines = [];
    const visible = texts.filter((t) => t.text.trim() !== '' && !/^_+$/.test(t.text.trim()))
      .sort((a, b) => a.y - b.y || a.x - b.x);
    for (const t of visible) {
      let line = lines.find((l) => Math.abs(l.y - t.y) <= 2);
      if (!line) lines.push(line = { y: t.y, texts: [] });
      line.texts.push(t);
    }
    for (const line of lines) {
      line.texts.sort((a, b) => a.x - b.x);
      line.segments = [];
      let s = null;
      for (const t of line.texts) {
        if (s && t.x <= s.end + 1) {
          s.text += t.text;
        } else {
          s = { text: t.text, back: t.back, highlight: false, drawn: false, end: 0 };
          line.segments.push(s);
        }
        s.end = Math.max(s.end, t.x + GlyphWidth * t.text.length);
        s.highlight = s.highlight || t.back === Highlight;
        s.drawn = s.drawn || t.drawn;
      }
      for (const seg of line.segments) seg.words = seg.text.replace(/\s+/g, ' ').trim();
      line.words = line.segments.map((seg) => seg.words).join(' ');
    }
    return lines;
  }

  // Lines as sentences: a line that the next one goes on from (it starts in lower case, as
  // a help page's wrapped lines do) or that ends in a mark of its own runs on.
  function sentence(lines) {
    let out = '';
    lines.forEach((l, i) => {
      const next = lines[i + 1];
      out += l.words + (!next || /[.!?:=,;]$/.test(l.words) || /^[a-z]/.test(next.words) ? ' ' : '. ');
    });
    out = out.trim();
    return /[.!?]$/.test(out) ? out : out + '.';
  }

  // The segment after the one that reads label, on its line.
  function after(lines, label) {
    for (const line of lines) {
      const at = line.segments.findIndex((s) => s.words === label);
      if (at >= 0) return line.segments[at + 1] || null;
    }
    return null;
  }

  // What to say of the screen now, or '' when nothing new is to be said.
  function describe(lines) {
    const bar = lines.filter((l) => l.y < BarBottom);
    const status = lines.filter((l) => l.y >= StatusTop);
    const between = lines.filter((l) => l.y >= BarBottom && l.y < StatusTop);
    const before = body;
    body = between;
    let open = null;
    for (const l of bar) open = open || l.segments.find((s) => s.highlight);
    if (open) {
      const rows = between.filter((l) => l.segments.every((s) => s.back === PullDown || s.back === Highlight));
      const chosen = rows.findIndex((l) => l.segments.some((s) => s.highlight));
      main = '';
      return `Menu ${open.words}` + (chosen >= 0 ? `: ${rows[chosen].words}, ${chosen + 1} of ${rows.length}.` : '.');
    }
    if (between.length === 0) {
      const words = sentence([...bar, ...status]);
      if (words === main) return '';
      main = words;
      return words;
    }
    main = '';
    const seen = new Set(before.map((l) => l.words));
    const inRun = (ls) => ls.some((l) => l.segments.some((s) => s.words === 'Cuanta:'));
    if (inRun(between) && inRun(before)) {
      const process = after(between, 'Proces:');
      if (!process || !process.drawn) return '';
      const value = (label) => { const s = after(between, label); return s ? s.words : ''; };
      // (The quantum's reason follows it: web/run_panel.js.)
      return `Ciclu: ${value('Ciclu:')}, Cuanta: ${value('Cuanta:')}, Proces: ${process.words}.`;
    }
    const changed = between.filter((l) => !seen.has(l.words));
    if (changed.length === 0) return '';
    return sentence(changed.length === between.length || before.length === 0 ? between : changed);
  }

  // The texts of the first picture are read once it is shown: the picture comes first.
  let early = null;
  function readEarly() {
    if (early === null) return;
    const told = early;
    early = null;
    read(told);
  }
  page.screenTexts = function (told) {
    if (!page.hasPicture()) {
      if (early === null) page.afterFirstPicture(readEarly);
      early = told; // a later picture's texts stand for the earlier ones
      return;
    }
    readEarly();
    read(told);
  };
  function read(told) {
    const texts = parse(told);
    const now = new Set(texts.map((t) => `${t.x} ${t.y} ${t.text}`));
    const removed = shown.filter((t) => !now.has(`${t.x} ${t.y} ${t.text}`));
    shown = texts;
    const words = describe(linesOf(texts));
    if (words) said.textContent = words;
    page.tell('screen', { texts, removed });
  }
})(temporaPage);
