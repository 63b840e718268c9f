// The keys: the queue the web backend takes from, filled while the canvas has the focus;
// taps on the menu titles of the canvas.
//
// Keys reach the program only while the canvas has the focus (it has it at the start and
// after a click or tap on it; a ring shows it): then every key is the program's but Tab,
// which has no job in the program and moves to the page's controls, and the shortcuts with
// Ctrl or Command, which stay the browser's. Elsewhere the page's controls take their keys
// as every web control does. F11 and Alt+Enter switch full screen wherever the focus is.
//
// Adds to temporaPage: queuedKeys, takeKey (the program's), typeKey, clearKeys.
(function (page) {
  'use strict';
  const canvas = page.byId('screen');
  const ended = page.byId('ended');
  const keys = [];
  const KeyQueueCapacity = 256;
  // The bits of webmod in src/platform/web/web_keys.h.
  const Modifier = { Shift: 1, Ctrl: 2, Alt: 4, Meta: 8, AltGraph: 16 };
  // The menu titles on the canvas, as the picture's columns of the menu bar (its rows 0
  // to 15, a little more for a finger), and the key that opens each: the page's own
  // mapping, split halfway between two titles.
  const TitleRows = 24;
  const Titles = [{ key: 'F2', right: 112 }, { key: 'F3', right: 290 }, { key: 'F4', right: 407 },
    { key: 'F5', right: 522 }, { key: 'F1', right: 640 }];

  function modifiersOf(e) {
    const altGraph = e.getModifierState && e.getModifierState('AltGraph');
    return (e.shiftKey ? Modifier.Shift : 0) | (e.ctrlKey ? Modifier.Ctrl : 0) |
           (e.altKey ? Modifier.Alt : 0) | (e.metaKey ? Modifier.Meta : 0) |
           (altGraph ? Modifier.AltGraph : 0);
  }

  function queue(code, key, modifiers) {
    if (keys.length < KeyQueueCapacity) keys.push({ code, key, modifiers });
    page.wake();
  }

  function onKeyDown(e) {
    if (e.code === 'F11' || (e.altKey && e.key === 'Enter')) {
      e.preventDefault();
      if (!e.repeat) page.toggleFullScreen();
      return;
    }
    if (document.activeElement !== canvas || !ended.hidden) return;
    const modifiers = modifiersOf(e);
    if (e.key === 'Tab' && !(modifiers & (Modifier.Ctrl | Modifier.Alt | Modifier.Meta))) return;
    // Ctrl and Command shortcuts stay the browser's (close the tab, zoom); every other key
    // is the program's, so F1, F3, F5, Space and the arrows do nothing else.
    const shortcut = (modifiers & (Modifier.Ctrl | Modifier.Meta)) && !(modifiers & Modifier.AltGraph);
    if (!shortcut) e.preventDefault();
    queue(e.code, e.key, modifiers);
  }

  // A tap or click on a menu title types the key of its menu.
  function onTitleTap(e) {
    const at = page.pictureAt(e.clientX, e.clientY);
    if (!at || at.y >= TitleRows || !ended.hidden) return;
    const title = Titles.find((t) => at.x < t.right);
    queue(title.key, title.key, 0);
  }

  window.addEventListener('keydown', onKeyDown);
  canvas.addEventListener('click', onTitleTap);
  Object.assign(page, {
    queuedKeys: () => keys.length,
    takeKey: () => keys.shift(),
    // A key typed by the page's own buttons (the keys for touch), as the keyboard types it.
    typeKey(code, key) {
      queue(code, key, 0);
    },
    clearKeys() {
      keys.length = 0;
    },
  });
})(temporaPage);
