// The page around the canvas, run before the program starts: canvas size and focus, full
// screen, the key queue the web backend takes from, the end-of-program message.
// The program calls in through temporaPage only; nothing here calls the program.
var temporaPage = (function () {
  'use strict';
  const canvas = document.getElementById('screen');
  const frame = document.getElementById('frame');
  const bar = document.getElementById('bar');
  const ended = document.getElementById('ended');
  const again = document.getElementById('again');
  const context = canvas.getContext('2d', { alpha: false });
  const keys = [];
  const KeyQueueCapacity = 256;
  // The bits of webmod in src/platform/web_keys.h.
  const Modifier = { Shift: 1, Ctrl: 2, Alt: 4, Meta: 8, AltGraph: 16 };
  let picture = null;
  let wake = null;
  let restart = null;

  // The largest whole multiple of device pixels that fits; the rest stays black.
  function fit() {
    const ratio = window.devicePixelRatio || 1;
    const full = document.fullscreenElement === frame;
    const width = full ? frame.clientWidth : window.innerWidth;
    const height = full ? frame.clientHeight : window.innerHeight - bar.offsetHeight;
    const scale = Math.max(1, Math.floor(Math.min(width * ratio / 640, height * ratio / 480)));
    canvas.style.width = (640 * scale / ratio) + 'px';
    canvas.style.height = (480 * scale / ratio) + 'px';
  }

  function toggleFullScreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else if (frame.requestFullscreen) frame.requestFullscreen().catch(() => {});
    canvas.focus();
  }

  function modifiersOf(e) {
    const altGraph = e.getModifierState && e.getModifierState('AltGraph');
    return (e.shiftKey ? Modifier.Shift : 0) | (e.ctrlKey ? Modifier.Ctrl : 0) |
           (e.altKey ? Modifier.Alt : 0) | (e.metaKey ? Modifier.Meta : 0) |
           (altGraph ? Modifier.AltGraph : 0);
  }

  function onKeyDown(e) {
    if (e.code === 'F11' || (e.altKey && e.key === 'Enter')) {
      e.preventDefault();
      if (!e.repeat) toggleFullScreen();
      return;
    }
    if (!ended.hidden) return;
    const modifiers = modifiersOf(e);
    // Ctrl and Command shortcuts stay the browser's (close the tab, zoom); every other key
    // is the program's, so F1, F3, F5, Tab, Space and the arrows do nothing else.
    const shortcut = (modifiers & (Modifier.Ctrl | Modifier.Meta)) && !(modifiers & Modifier.AltGraph);
    if (!shortcut) e.preventDefault();
    if (keys.length < KeyQueueCapacity) keys.push({ code: e.code, key: e.key, modifiers });
    if (wake) wake();
  }

  window.addEventListener('keydown', onKeyDown);
  window.addEventListener('resize', fit);
  document.addEventListener('fullscreenchange', fit);
  frame.addEventListener('click', () => canvas.focus());
  document.getElementById('full').addEventListener('click', toggleFullScreen);
  again.addEventListener('click', () => { if (restart) restart(); });

  const channel = new MessageChannel();
  const yielded = [];
  channel.port1.onmessage = () => { const resume = yielded.shift(); if (resume) resume(); };

  fit();
  canvas.focus();

  return {
    // 'loading', 'busy', 'waiting' (an idle poll with no key queued), 'ended'.
    state: 'loading',
    presents: 0, // pictures sent to the canvas, so a watcher knows when the picture settled
    start() {
      if (!context) return -1;
      ended.hidden = true;
      this.state = 'busy';
      canvas.focus();
      return 0;
    },
    stop() {
      this.state = 'ended';
    },
    // The picture is the backend's own RGBA buffer in the module's memory, which never
    // grows, so the canvas takes the changed rectangle straight from it.
    present(heap, address, x, y, w, h) {
      if (!picture || picture.data.buffer !== heap.buffer || picture.address !== address) {
        picture = new ImageData(new Uint8ClampedArray(heap.buffer, address, 640 * 480 * 4), 640, 480);
        picture.address = address;
      }
      context.putImageData(picture, 0, 0, x, y, w, h);
      this.presents += 1;
    },
    queuedKeys() {
      return keys.length;
    },
    takeKey() {
      return keys.shift();
    },
    waitForKey(ms) {
      if (keys.length) return Promise.resolve();
      this.state = 'waiting';
      return new Promise((resolve) => {
        const timer = setTimeout(done, ms);
        const page = this;
        function done() {
          clearTimeout(timer);
          wake = null;
          page.state = 'busy';
          resolve();
        }
        wake = done;
      });
    },
    sleep(ms) {
      return new Promise((resolve) => setTimeout(resolve, ms));
    },
    // A message to itself comes back sooner than a timer, which browsers hold to 4 ms.
    yieldNow() {
      return new Promise((resolve) => { yielded.push(resolve); channel.port2.postMessage(0); });
    },
    waitForRestart() {
      ended.hidden = false;
      again.focus();
      keys.length = 0;
      return new Promise((resolve) => { restart = () => { restart = null; resolve(); }; });
    },
  };
})();
