// The page around the canvas, run before the program starts: canvas size and focus, full
// screen, the key queue the web backend takes from, the end-of-program message, and the
// lesson and speed of the address (#lesson=TEXT&speed=X&name=FILE), from a file chosen
// or dropped, and copied as a link.
// The program calls in through temporaPage only; nothing here calls the program.
var temporaPage = (function () {
  'use strict';
  const canvas = document.getElementById('screen');
  const frame = document.getElementById('frame');
  const bar = document.getElementById('bar');
  const ended = document.getElementById('ended');
  const again = document.getElementById('again');
  const messages = document.getElementById('messages');
  const speedChoice = document.getElementById('speed');
  const lessonFile = document.getElementById('file');
  const copyLink = document.getElementById('copy');
  const linkText = document.getElementById('link');
  const context = canvas.getContext('2d', { alpha: false });
  const keys = [];
  const KeyQueueCapacity = 256;
  // The bits of webmod in src/platform/web/web_keys.h.
  const Modifier = { Shift: 1, Ctrl: 2, Alt: 4, Meta: 8, AltGraph: 16 };
  let picture = null;
  let wake = null;
  let restart = null;
  let ask = null; // tells a program waiting for a restart that the page wants something
  const wanted = []; // who waits for the program's configuration
  let settings = readAddress();

  // Sized at the next frame, when the browser lays the page out anyway: sizing at once would
  // force a layout of the bar (its fonts) before the program has shown its first picture.
  let fitting = false;
  function fit() {
    if (fitting) return;
    fitting = true;
    requestAnimationFrame(() => {
      fitting = false;
      fitNow();
    });
  }

  // The largest whole multiple of device pixels that fits; the rest stays black.
  function fitNow() {
    const ratio = window.devicePixelRatio || 1;
    const full = document.fullscreenElement === frame;
    const width = full ? frame.clientWidth : window.innerWidth;
    const height = full ? frame.clientHeight
      : window.innerHeight - bar.offsetHeight - messages.offsetHeight;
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

  // "#lesson=TEXT&speed=X&name=FILE" as {lesson, speed, name}; an unknown part is left alone.
  function readAddress() {
    const found = {};
    for (const part of location.hash.slice(1).split('&')) {
      const at = part.indexOf('=');
      const name = part.slice(0, at);
      if (at < 0 || !['lesson', 'speed', 'name'].includes(name)) continue;
      try {
        found[name] = decodeURIComponent(part.slice(at + 1));
      } catch (e) {
        found[name] = '\uFFFD'; // not URL-encoded: the program says what it cannot read
      }
    }
    return found;
  }

  function address(s) {
    return Object.keys(s).filter((k) => s[k] !== undefined && !(k === 'speed' && s[k] === '1'))
      .map((k) => `${k}=${encodeURIComponent(s[k])}`).join('&');
  }

  // A new lesson or speed goes into the address, so a reload or a link starts the same. A
  // program that has ended or was refused starts again at once; a running one has no way
  // out but its Exit, so the page is loaded again.
  function startWith(s) {
    const hash = '#' + address(s);
    if (location.hash !== hash) location.hash = hash; // hashchange starts it
    else startAgain();
  }

  function startAgain() {
    settings = readAddress();
    showSpeed();
    if (restart) restart();
    else location.reload();
  }

  function showSpeed() {
    const speed = settings.speed || '1';
    if (!Array.from(speedChoice.options).some((o) => o.value === speed)) speedChoice.add(new Option(speed + '\u00d7', speed));
    speedChoice.value = speed;
  }

  function openLesson(file) {
    if (!file) return;
    file.text().then((text) => startWith({ lesson: text, name: file.name, speed: settings.speed }));
  }

  // The configuration as the program holds it, asked at its next poll or delay.
  function configuration() {
    return new Promise((resolve) => {
      wanted.push(resolve);
      if (wake) wake();
      if (ask) ask();
    });
  }

  async function copyConfiguration() {
    const text = await configuration();
    const link = location.href.split('#')[0] + '#' + address({ lesson: text, speed: settings.speed });
    try {
      await navigator.clipboard.writeText(link);
      linkText.hidden = true;
      copyLink.textContent = 'Link copied';
    } catch (e) {
      // Refused (from file://, say): the link is shown to be copied by hand.
      linkText.value = link;
      linkText.hidden = false;
      copyLink.textContent = 'Copy the link below';
    }
    fit();
    setTimeout(() => { copyLink.textContent = 'Copy link'; }, 2000);
  }

  window.addEventListener('keydown', onKeyDown);
  window.addEventListener('hashchange', startAgain);
  window.addEventListener('resize', fit);
  document.addEventListener('fullscreenchange', fit);
  frame.addEventListener('click', () => canvas.focus());
  document.getElementById('full').addEventListener('click', toggleFullScreen);
  again.addEventListener('click', () => { if (restart) restart(); });
  // The page's own controls hand the keyboard back to the canvas at once.
  speedChoice.addEventListener('change', () => {
    canvas.focus();
    startWith(Object.assign({}, settings, { speed: speedChoice.value }));
  });
  lessonFile.addEventListener('change', () => {
    canvas.focus();
    openLesson(lessonFile.files[0]);
    lessonFile.value = '';
  });
  copyLink.addEventListener('click', () => {
    canvas.focus();
    copyConfiguration();
  });
  linkText.addEventListener('focus', () => linkText.select());
  linkText.addEventListener('copy', () => setTimeout(() => canvas.focus()));
  document.getElementById('open').addEventListener('click', () => {
    lessonFile.click();
    canvas.focus();
  });
  document.addEventListener('dragover', (e) => e.preventDefault());
  document.addEventListener('drop', (e) => {
    e.preventDefault();
    openLesson(e.dataTransfer.files[0]);
  });

  const channel = new MessageChannel();
  const yielded = [];
  channel.port1.onmessage = () => { const resume = yielded.shift(); if (resume) resume(); };

  showSpeed();
  fit();
  canvas.focus();

  return {
    // 'loading', 'busy', 'waiting' (an idle poll with no key queued), 'ended', 'refused'
    // (a lesson or speed with faults: nothing started).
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
    // A request of the page ends a sleep early; the backend sleeps the rest after it.
    sleep(ms) {
      return new Promise((resolve) => {
        const timer = setTimeout(done, ms);
        function done() {
          clearTimeout(timer);
          wake = null;
          resolve();
        }
        wake = done;
      });
    },
    // A message to itself comes back sooner than a timer, which browsers hold to 4 ms.
    yieldNow() {
      return new Promise((resolve) => { yielded.push(resolve); channel.port2.postMessage(0); });
    },
    // Resolves with 0 to start again, 1 when the page wants the configuration first.
    waitForRestart(hasEnded) {
      this.state = hasEnded ? 'ended' : 'refused';
      copyLink.disabled = !hasEnded;
      if (hasEnded) {
        ended.hidden = false;
        again.focus();
      }
      keys.length = 0;
      return new Promise((resolve) => {
        const done = (answer) => { restart = ask = null; resolve(answer); };
        restart = () => { keys.length = 0; done(0); }; // nothing typed meanwhile is the new run's
        ask = () => { if (wanted.length) done(1); };
        ask();
      });
    },
    // "lesson", "name" or "speed" of the address, '' when not given.
    setting(what) {
      return settings[what] || '';
    },
    // The lesson's faults (refused) or warnings, under the canvas.
    showMessages(text, refused) {
      messages.textContent = text;
      messages.hidden = text === '';
      messages.className = refused ? 'refused' : '';
      copyLink.disabled = refused;
      fit();
    },
    wantsConfiguration() {
      return wanted.length > 0;
    },
    giveConfiguration(text) {
      for (const resolve of wanted.splice(0)) resolve(text);
    },
  };
})();
