// The lesson and speed of the address (#lesson=TEXT&speed=X&name=FILE), a lesson file
// chosen or dropped, the speed selector. A new lesson or speed goes into the address, so
// a reload starts the same.
//
// Adds to temporaPage: setting (the program's), settingsNow, address, startWith,
// openLesson, LongestAddress.
(function (page) {
  'use strict';
  const speedChoice = page.byId('speed');
  const lessonFile = page.byId('file');
  // Browsers refuse addresses of a few MB (Chromium 2 MB) and the places links are pasted
  // cut them sooner: an address is kept within this.
  const LongestAddress = 32768;
  // The programs' bound on a lesson's size.
  const LongestLesson = 1 << 20;
  let settings = readAddress();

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
      const lesson = page.stored('tempora.heldLesson');
      if (lesson !== null) found.lesson = lesson;
      else found.lost = true;
    }
    return found;
  }

  function address(s) {
    return Object.keys(s).filter((k) => s[k] !== undefined && !(k === 'speed' && s[k] === '1'))
      .map((k) => `${k}=${encodeURIComponent(s[k])}`).join('&');
  }

  // The address that starts s: the lesson in it where it fits, else held by this tab.
  function hashFor(s) {
    const hash = '#' + address(s);
    if (s.lesson === undefined || location.href.split('#')[0].length + hash.length <= LongestAddress) {
      page.store('tempora.heldLesson', null);
      return hash;
    }
    if (!page.store('tempora.heldLesson', s.lesson)) return null;
    return '#held&' + address({ name: s.name, speed: s.speed });
  }

  // A program that has ended or was refused starts again at once; a running one has no
  // way out but its Exit, so the page is loaded again with it.
  function startWith(s) {
    const hash = hashFor(s);
    if (hash === null) {
      page.say('The browser has no room to hold this lesson: nothing was changed.');
      return;
    }
    if (location.hash !== hash) location.hash = hash; // hashchange starts it
    else startAgain();
  }

  function startAgain() {
    settings = readAddress();
    sayIfLost();
    showSpeed();
    if (!page.restart()) location.reload();
  }

  // A speed chosen while the program runs applies from its next delay on: nothing restarts.
  function changeSpeed(speed) {
    settings = Object.assign({}, settings, { speed });
    if (!page.waitingForRestart() && typeof _tempora_set_speed === 'function') {
      const hash = hashFor(settings);
      if (hash !== null) history.replaceState(null, '', hash);
      _tempora_set_speed(Number(speed));
    } else {
      startWith(settings);
    }
  }

  function sayIfLost() {
    if (settings.lost) page.say('The lesson of this address was held by the tab it was opened in: open its file again.');
  }

  function showSpeed() {
    const speed = settings.speed || '1';
    if (!Array.from(speedChoice.options).some((o) => o.value === speed)) speedChoice.add(new Option(speed + '\u00d7', speed));
    speedChoice.value = speed;
  }

  // A lesson chosen or dropped replaces the configuration as it stands and starts; one over
  // the programs' bound is refused as they refuse it, and nothing changes.
  function openFile(file) {
    if (!file) return;
    if (file.size > LongestLesson) {
      page.say(`${file.name}: too long for a lesson (more than 1 MiB)`);
      return;
    }
    file.text().then((text) => {
      if (!page.waitingForRestart()) page.store('tempora.replaced', file.name);
      startWith({ lesson: text, name: file.name, speed: settings.speed });
    });
  }

  window.addEventListener('hashchange', startAgain);
  // A pointer's choice hands the keyboard back to the canvas at once; arrows on the
  // selector keep it there.
  let choosing = false;
  speedChoice.addEventListener('pointerdown', () => { choosing = true; });
  speedChoice.addEventListener('keydown', () => { choosing = false; });
  speedChoice.addEventListener('change', () => {
    if (choosing) page.byId('screen').focus();
    changeSpeed(speedChoice.value);
  });
  lessonFile.addEventListener('change', () => {
    openFile(lessonFile.files[0]);
    lessonFile.value = '';
  });
  page.byId('open').addEventListener('click', (e) => {
    lessonFile.click();
    page.afterUse(e);
  });
  document.addEventListener('dragover', (e) => e.preventDefault());
  document.addEventListener('drop', (e) => {
    e.preventDefault();
    openFile(e.dataTransfer.files[0]);
  });

  sayIfLost();
  showSpeed();
  // After the first picture: the tab's storage is not opened before it. The line says what
  // became of the lesson that replaced the configuration.
  page.afterFirstPicture(() => {
    const replaced = page.stored('tempora.replaced');
    if (replaced === null) return;
    page.store('tempora.replaced', null);
    if (page.state === 'refused') page.say(`${replaced} was not started: its faults are shown over the canvas.`);
    else if (page.state !== 'aborted') page.say(`${replaced} replaced the configuration as it stood, and started.`);
  });

  Object.assign(page, {
    LongestAddress,
    // "lesson", "name" or "speed" of the address, '' when not given.
    setting: (what) => settings[what] || '',
    settingsNow: () => settings,
    address,
    startWith,
    // A start with another lesson (text '' for none), as its link would start it.
    openLesson(text, name) {
      startWith({ lesson: text || undefined, name: text ? name : undefined, speed: settings.speed });
    },
  });
})(temporaPage);
