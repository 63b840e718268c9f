// The page around the canvas, in small parts run before the program starts, each a file
// of web/page/, bundled in this order into the module's script (web/CMakeLists.txt):
//   core.js          temporaPage, the one object the program and the parts speak through
//   canvas.js        the canvas's size and drawing, the steady cursor
//   side.js          the classroom's panel beside the canvas, or its tab
//   keys.js          the key queue, the focus, taps on the menu titles
//   full_screen.js   full screen and Esc in it
//   address.js       the lesson and speed of the address, a file chosen or dropped
//   link.js          the configuration asked of the program, Copy link
//   program.js       what the program calls: start, stop, the waits, restart, messages
//   screen_words.js  what the screen shows, in words, for a screen reader
// The program calls in through temporaPage only (docs/web.md lists every call); nothing
// here calls the program but the canvas's scaler and the speed. The page around it
// (classroom.js) listens to temporaPage's events:
//   beforefit   the canvas is about to be fitted (what stands beside it is placed first)
//   presented   the program's first picture is painted: the rest may be laid out
//   messages    detail {text, refused}: a start or a refusal, with the lesson's messages
//   given       detail {what, text}: a text the program gives ("chart", "summary")
//   screen      detail {texts, removed}: the texts the screen shows, when they changed
//   stopped     the program ended (Exit) or was stopped by a fault of the module
// The classroom's scripts may come after the program has started (the single file puts
// them after the module's, so that the first picture does not wait for them): they listen
// with listen, and once all are in place (caughtUp) they hear what was told before.
var temporaPage = (function () {
  'use strict';
  const page = new EventTarget();
  const byId = (id) => document.getElementById(id);
  const canvas = byId('screen');
  const notice = byId('notice');
  let early = []; // [type, detail] told before the classroom caught up; null after
  const late = []; // [type, listener, how many of early it heard live]

  Object.assign(page, {
    // 'loading', 'busy', 'waiting' (an idle poll with no key queued), 'ended', 'refused'
    // (a lesson or speed with faults: nothing started), 'aborted' (a fault of the module).
    state: 'loading',
    presents: 0, // pictures sent to the canvas, so a watcher knows when the picture settled
    escapeKept: false, // in full screen with Esc the program's (Keyboard Lock)
    byId,
    tell(type, detail) {
      if (early) early.push([type, detail]);
      page.dispatchEvent(new CustomEvent(type, { detail }));
    },
    // A listener of the classroom's: it hears too what was told before it came.
    listen(type, listener) {
      page.addEventListener(type, listener);
      if (early) late.push([type, listener, early.length]);
    },
    caughtUp() {
      const told = early || [];
      early = null;
      told.forEach(([type, detail], i) => {
        for (const [t, listener, from] of late) if (t === type && i < from) listener(new CustomEvent(type, { detail }));
      });
      late.length = 0;
    },
    // A line of the page's own under the canvas (the program's messages are below it).
    say(text) {
      notice.textContent = text;
      notice.hidden = text === '';
      page.fit();
    },
    // The browser's storage, which may be refused (a private window, some file:// pages):
    // then a choice lasts as long as the page.
    remembered(key) {
      try {
        return localStorage.getItem(key);
      } catch (e) {
        return null;
      }
    },
    remember(key, value) {
      try {
        localStorage.setItem(key, value);
      } catch (e) { /* for this page only */ }
    },
    // The tab's storage (a lesson too long for an address); false when refused or full.
    stored(key) {
      try {
        return sessionStorage.getItem(key);
      } catch (e) {
        return null;
      }
    },
    store(key, value) {
      try {
        if (value === null) sessionStorage.removeItem(key);
        else sessionStorage.setItem(key, value);
        return true;
      } catch (e) {
        return false;
      }
    },
    // After a control did its work: used by a pointer (a click, a tap), it gives the keys
    // back to the canvas; used by the keyboard, it keeps the focus, as web controls do.
    afterUse(e) {
      if (byPointer || (e && e.detail > 0)) canvas.focus();
    },
  });

  // Whether the last input was a pointer's rather than a key's.
  let byPointer = false;
  window.addEventListener('pointerdown', () => { byPointer = true; }, true);
  window.addEventListener('keydown', () => { byPointer = false; }, true);
  // Every script has run by the page's load: nothing more is kept for a late listener.
  window.addEventListener('load', () => { if (early) page.caughtUp(); });
  return page;
})();
