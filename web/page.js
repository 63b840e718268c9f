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
  const wholeChoice = document.getElementById('whole');
  const fullNote = document.getElementById('fullnote');
  const notice = document.getElementById('notice');
  const context = canvas.getContext('2d', { alpha: false });
  const keys = [];
  const KeyQueueCapacity = 256;
  // The bits of webmod in src/platform/web/web_keys.h.
  const Modifier = { Shift: 1, Ctrl: 2, Alt: 4, Meta: 8, AltGraph: 16 };
  let wake = null;
  let restart = null;
  let ask = null; // tells a program waiting for a restart that the page wants something
  const wanted = []; // who waits for the program's configuration
  let settings = readAddress();

  // The picture fills the frame as far as 4:3 allows, drawn at the canvas's own size in
  // device pixels, so the browser only copies it. The module scales it (CanvasScaler:
  // blocks at a whole scale, between them one colour of the program's or a blend of two
  // neighbours where a pixel straddles their edge, the same in every browser) a band of
  // rows at a time into its memory, and the rows are copied into the canvas's pixels here.
  // "Whole pixels only" keeps the largest whole multiple.
  const Width = 640, Height = 480;
  let source = null; // the program's picture, 640x480 RGBA in the module's memory
  let words = null, ints = null; // the module's memory, as pixels and as numbers
  let target = null; // the canvas's pixels
  let targetWords = null;
  let wholeOnly = readWholeOnly();
  wholeChoice.checked = wholeOnly;
  // Until the program's first picture the page is not laid out: the first fit is done
  // then, once, with the classroom's panel in place (beforeFit) but its content not yet
  // shown (body.starting); that, and what waits for it (afterFirstPicture), comes after
  // the first frame is painted.
  let presented = false;
  let revealed = false;
  const afterFirst = [];

  function firstFit() {
    presented = true;
    fit();
    canvas.focus();
    requestAnimationFrame(() => setTimeout(() => {
      revealed = true;
      document.body.classList.remove('starting');
      for (const f of afterFirst.splice(0)) f();
    }));
  }

  function readWholeOnly() {
    try {
      return localStorage.getItem('tempora.wholePixels') === '1';
    } catch (e) {
      return false; // storage refused (a private window, file:// in some browsers)
    }
  }

  function keepWholeOnly(on) {
    wholeOnly = on;
    try {
      localStorage.setItem('tempora.wholePixels', on ? '1' : '0');
    } catch (e) { /* remembered for this page only */ }
    fit();
  }

  // The canvas's pixels for the source rectangle x, y, w, h, put on the canvas.
  function draw(x, y, w, h) {
    if (!source || !target) return;
    _tempora_canvas_resize(target.width, target.height); // nothing to do when unchanged
    const at = _tempora_canvas_reach(x, y, w, h) >> 2;
    const x1 = ints[at], y1 = ints[at + 1], x2 = ints[at + 2], y2 = ints[at + 3];
    if (x1 > x2 || y1 > y2) return;
    const W = target.width, width = x2 - x1 + 1;
    for (let ty = y1; ty <= y2;) {
      const n = _tempora_canvas_rows(source.byteOffset, ty, y2);
      if (n <= 0) break;
      const band = _tempora_canvas_band() >> 2;
      if (width === W) {
        targetWords.set(words.subarray(band, band + n * W), ty * W);
      } else {
        for (let i = 0; i < n; ++i) targetWords.set(words.subarray(band + i * width, band + (i + 1) * width), (ty + i) * W + x1);
      }
      ty += n;
    }
    context.putImageData(target, 0, 0, x1, y1, width, y2 - y1 + 1);
  }

  // The canvas at W x H device pixels, drawn again whole.
  function resize(W, H) {
    if (target && target.width === W && target.height === H) return;
    canvas.width = W;
    canvas.height = H;
    target = context.createImageData(W, H);
    targetWords = new Uint32Array(target.data.buffer);
    draw(0, 0, Width, Height);
  }

  // The canvas as large as the frame allows, at whole device pixels and centred on them.
  function fit() {
    if (!presented) return;
    if (api.beforeFit) api.beforeFit();
    const ratio = window.devicePixelRatio || 1;
    const box = frame.getBoundingClientRect();
    const note = fullNote.hidden ? 0 : fullNote.getBoundingClientRect().height;
    const FW = Math.max(1, Math.floor(box.width * ratio + 0.01));
    const FH = Math.max(1, Math.floor((box.height - note) * ratio + 0.01));
    let W, H;
    if (wholeOnly) {
      const scale = Math.max(1, Math.floor(Math.min(FW / Width, FH / Height)));
      W = Width * scale;
      H = Height * scale;
    } else if (FW * Height >= FH * Width) {
      H = FH;
      W = Math.min(FW, Math.round(FH * Width / Height));
    } else {
      W = FW;
      H = Math.min(FH, Math.round(FW * Height / Width));
    }
    canvas.style.width = (W / ratio) + 'px';
    canvas.style.height = (H / ratio) + 'px';
    canvas.style.left = (Math.floor((FW - W) / 2) / ratio) + 'px';
    canvas.style.top = (Math.max(0, Math.floor((FH - H) / 2)) / ratio) + 'px';
    resize(W, H);
  }

  function toggleFullScreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else if (frame.requestFullscreen) frame.requestFullscreen().catch(() => {});
    canvas.focus();
  }

  // In full screen the browser takes Esc to leave it, and Esc is the program's most used key:
  // the page asks for it (Keyboard Lock) and leaves full screen on F11 or the button. Where
  // the browser does not give it, the line under the canvas says how full screen is left.
  function onFullScreenChange() {
    const full = document.fullscreenElement === frame;
    const lock = navigator.keyboard && navigator.keyboard.lock;
    if (full && lock) {
      navigator.keyboard.lock(['Escape']).then(() => {
        api.escapeKept = document.fullscreenElement === frame;
      }, () => showFullNote(true));
    } else if (!full && lock) {
      navigator.keyboard.unlock();
      api.escapeKept = false;
    }
    showFullNote(full && !lock);
  }

  function showFullNote(shown) {
    fullNote.hidden = !shown;
    fit();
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
  // "#held&name=FILE" is a lesson too long for an address, held by this tab (sessionStorage).
  function readAddress() {
    const found = {};
    let held = false;
    for (const part of location.hash.slice(1).split('&')) {
      if (part === 'held') held = true;
      const at = part.indexOf('=');
      const name = part.slice(0, at);
      if (at < 0 || !['lesson', 'speed', 'name'].includes(name)) continue;
      try {
        found[name] = decodeURIComponent(part.slice(at + 1));
      } catch (e) {
        found[name] = '\uFFFD'; // not URL-encoded: the program says what it cannot read
      }
    }
    if (held) {
      const lesson = stored('tempora.heldLesson');
      if (lesson !== null) found.lesson = lesson;
      else found.lost = true;
    }
    return found;
  }

  function stored(key) {
    try {
      return sessionStorage.getItem(key);
    } catch (e) {
      return null;
    }
  }

  function store(key, value) {
    try {
      if (value === null) sessionStorage.removeItem(key);
      else sessionStorage.setItem(key, value);
      return true;
    } catch (e) {
      return false; // storage refused or full
    }
  }

  // Browsers refuse addresses of a few MB (Chromium 2 MB) and the places links are pasted
  // cut them sooner: an address is kept within this.
  const LongestAddress = 32768;
  // The programs' bound on a lesson's size.
  const LongestLesson = 1 << 20;

  function address(s) {
    return Object.keys(s).filter((k) => s[k] !== undefined && !(k === 'speed' && s[k] === '1'))
      .map((k) => `${k}=${encodeURIComponent(s[k])}`).join('&');
  }

  // The address that starts s: the lesson in it where it fits, else held by this tab.
  function hashFor(s) {
    const hash = '#' + address(s);
    if (s.lesson === undefined || location.href.split('#')[0].length + hash.length <= LongestAddress) {
      store('tempora.heldLesson', null);
      return hash;
    }
    if (!store('tempora.heldLesson', s.lesson)) return null;
    return '#held&' + address({ name: s.name, speed: s.speed });
  }

  // A new lesson or speed goes into the address, so a reload starts the same. A program that
  // has ended or was refused starts again at once; a running one has no way out but its
  // Exit, so the page is loaded again with it.
  function startWith(s) {
    const hash = hashFor(s);
    if (hash === null) {
      say('The browser has no room to hold this lesson: nothing was changed.');
      return;
    }
    if (location.hash !== hash) location.hash = hash; // hashchange starts it
    else startAgain();
  }

  function startAgain() {
    settings = readAddress();
    sayIfLost();
    showSpeed();
    if (restart) restart();
    else location.reload();
  }

  // A speed chosen while the program runs applies from its next delay on: nothing restarts.
  function changeSpeed(speed) {
    settings = Object.assign({}, settings, { speed });
    if (!restart && typeof _tempora_set_speed === 'function') {
      const hash = hashFor(settings);
      if (hash !== null) history.replaceState(null, '', hash);
      _tempora_set_speed(Number(speed));
    } else {
      startWith(settings);
    }
  }

  function sayIfLost() {
    if (settings.lost) say('The lesson of this address was held by the tab it was opened in: open its file again.');
  }

  // A line of the page's own under the canvas (the program's messages are below it).
  function say(text) {
    notice.textContent = text;
    notice.hidden = text === '';
    fit();
  }

  function showSpeed() {
    const speed = settings.speed || '1';
    if (!Array.from(speedChoice.options).some((o) => o.value === speed)) speedChoice.add(new Option(speed + '\u00d7', speed));
    speedChoice.value = speed;
  }

  // A lesson chosen or dropped replaces the configuration as it stands and starts; one over
  // the programs' bound is refused as they refuse it, and nothing changes.
  function openLesson(file) {
    if (!file) return;
    if (file.size > LongestLesson) {
      say(`${file.name}: too long for a lesson (more than 1 MiB)`);
      return;
    }
    file.text().then((text) => {
      if (restart === null) store('tempora.replaced', file.name);
      startWith({ lesson: text, name: file.name, speed: settings.speed });
    });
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
    if (link.length > LongestAddress) {
      say(`The configuration makes a link of ${link.length} characters, more than the ${LongestAddress} a link carries safely: no link was made.`);
      return;
    }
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
  // Where the browser says how many device pixels the canvas covers, the canvas has as many.
  if (window.ResizeObserver) {
    try {
      new ResizeObserver((entries) => {
        // Only to mend a rounding: an emulated device pixel ratio is not in this box.
        const box = entries[0].devicePixelContentBoxSize;
        if (!box || !box[0] || !target) return;
        const W = box[0].inlineSize, H = box[0].blockSize;
        if (Math.abs(W - target.width) <= 2 && Math.abs(H - target.height) <= 2) resize(W, H);
      }).observe(canvas, { box: 'device-pixel-content-box' });
    } catch (e) { /* not this box: the canvas's own size stands */ }
  }
  wholeChoice.addEventListener('change', () => {
    keepWholeOnly(wholeChoice.checked);
    canvas.focus();
  });
  document.addEventListener('fullscreenchange', onFullScreenChange);
  frame.addEventListener('click', () => canvas.focus());
  document.getElementById('full').addEventListener('click', toggleFullScreen);
  again.addEventListener('click', () => { if (restart) restart(); });
  // The page's own controls hand the keyboard back to the canvas at once.
  speedChoice.addEventListener('change', () => {
    canvas.focus();
    changeSpeed(speedChoice.value);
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

  sayIfLost();
  // A module that never draws (refused by the browser, say) leaves the page laid out all the same.
  window.addEventListener('load', () => setTimeout(() => { if (!presented) firstFit(); }, 3000));
  // After the first picture: the tab's storage is not opened before it.
  afterFirst.push(() => {
    const replaced = stored('tempora.replaced');
    if (replaced !== null) {
      store('tempora.replaced', null);
      say(`${replaced} replaced the configuration as it stood, and started.`);
    }
  });
  showSpeed();

  const api = {
    // 'loading', 'busy', 'waiting' (an idle poll with no key queued), 'ended', 'refused'
    // (a lesson or speed with faults: nothing started).
    state: 'loading',
    presents: 0, // pictures sent to the canvas, so a watcher knows when the picture settled
    escapeKept: false, // in full screen with Esc the program's (Keyboard Lock)
    start() {
      if (!context) return -1;
      ended.hidden = true;
      this.state = 'busy';
      if (presented) canvas.focus();
      return 0;
    },
    stop() {
      this.state = 'ended';
    },
    // The picture is the backend's own RGBA buffer in the module's memory, which never
    // grows, so the canvas is drawn from it straight, the changed rectangle only.
    present(heap, address, x, y, w, h) {
      if (!source || source.buffer !== heap.buffer || source.byteOffset !== address) {
        source = new Uint32Array(heap.buffer, address, Width * Height);
        words = new Uint32Array(heap.buffer);
        ints = new Int32Array(heap.buffer);
      }
      if (!presented) firstFit(); // draws the whole picture
      else draw(x, y, w, h);
      this.presents += 1;
    },
    // Runs f once the program's first picture is painted (at once after that).
    afterFirstPicture(f) {
      if (revealed) f();
      else if (!afterFirst.includes(f)) afterFirst.push(f);
    },
    beforeFit: null, // the classroom's panel placed before the canvas is fitted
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
      if (!presented) firstFit(); // a refused lesson: nothing was drawn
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
    // What the page around the canvas (web/classroom.js) uses: the configuration as a
    // lesson, a start with another lesson (text '' for none), the canvas fitted again, the
    // program's picture as 640x480 ImageData (null before the first), and the texts the
    // program gives (receivers[what](text)).
    configuration,
    openLesson(text, name) {
      startWith({ lesson: text || undefined, name: text ? name : undefined, speed: settings.speed });
    },
    fit,
    picture() {
      if (!source) return null;
      return new ImageData(new Uint8ClampedArray(source.buffer.slice(source.byteOffset, source.byteOffset + Width * Height * 4)), Width, Height);
    },
    receivers: {},
    given(what, text) {
      const receive = this.receivers[what];
      if (receive) receive(text);
    },
  };
  return api;
})();
