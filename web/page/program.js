// What the program calls (src/platform/web/web_backend.cpp): its start and stop, the
// waits that hand the browser its thread, its restart after Exit or a refused lesson, the
// lesson's messages and the texts it gives; and the end message, or a fault of the module
// shown as a message instead of a black canvas.
//
// Adds to temporaPage: start, stop, waitForKey, sleep, yieldNow, waitForRestart,
// showMessages, given (the program's); wake, restart, waitingForRestart, askWhileWaiting.
(function (page) {
  'use strict';
  const canvas = page.byId('screen');
  const ended = page.byId('ended');
  const endedText = page.byId('ended-text');
  const again = page.byId('again');
  const messages = page.byId('messages');
  let wake = null; // ends the program's wait at once
  let restart = null; // starts a program waiting for a restart
  let ask = null; // tells a program waiting for a restart that the page wants something
  // A module that aborted is gone, whatever its timers still resolve.
  const setState = (state) => { if (page.state !== 'aborted') page.state = state; };
  const channel = new MessageChannel();
  const yielded = [];
  channel.port1.onmessage = () => { const resume = yielded.shift(); if (resume) resume(); };

  // An abort of the module (out of memory, say) is told to Module.onAbort, then throws a
  // RuntimeError "Aborted(...)" out of whatever call was running; a trap (a memory access
  // out of bounds) throws a RuntimeError of its own. Either way the program is gone, and
  // the page says so.
  function stoppedBy(error) {
    const what = error && (error.message || String(error));
    if (!(error instanceof WebAssembly.RuntimeError) && !/^Aborted\(/.test(what || '')) return;
    if (page.state === 'aborted') return;
    page.state = 'aborted';
    page.firstFit();
    endedText.textContent = `TEMPORA stopped: ${what}.`;
    again.textContent = 'Load the page again';
    ended.hidden = false;
    again.focus();
    page.tell('stopped');
  }
  Module['onAbort'] = (what) => stoppedBy(`Aborted(${what})`);
  window.addEventListener('error', (e) => stoppedBy(e.error || e.message));
  window.addEventListener('unhandledrejection', (e) => stoppedBy(e.reason));

  again.addEventListener('click', () => {
    if (page.state === 'aborted') location.reload();
    else if (restart) restart();
  });

  Object.assign(page, {
    start() {
      if (!page.canDraw()) return -1;
      ended.hidden = true;
      setState('busy');
      if (page.hasPicture()) canvas.focus();
      return 0;
    },
    stop() {
      setState('ended');
    },
    waitForKey(ms) {
      if (page.queuedKeys()) return Promise.resolve();
      setState('waiting');
      return new Promise((resolve) => {
        const timer = setTimeout(done, ms);
        function done() {
          clearTimeout(timer);
          wake = null;
          setState('busy');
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
      page.firstFit(); // a refused lesson: nothing was drawn
      setState(hasEnded ? 'ended' : 'refused');
      if (hasEnded) {
        endedText.textContent = 'TEMPORA has ended.';
        again.textContent = 'Start again';
        ended.hidden = false;
        again.focus();
        page.tell('stopped');
      }
      page.clearKeys();
      return new Promise((resolve) => {
        const done = (answer) => { restart = ask = null; resolve(answer); };
        restart = () => { page.clearKeys(); done(0); }; // nothing typed meanwhile is the new run's
        ask = () => { if (page.wantsConfiguration()) done(1); };
        ask();
      });
    },
    // The lesson's faults (refused) or warnings, under the canvas.
    showMessages(text, refused) {
      messages.textContent = text;
      messages.hidden = text === '';
      messages.className = refused ? 'refused' : '';
      page.fit();
      page.tell('messages', { text, refused });
    },
    // A text the program gives: "chart" or "summary", after every quantum.
    given(what, text) {
      page.tell('given', { what, text });
    },
    wake() {
      if (wake) wake();
    },
    // Starts the program waiting after Exit or a refusal; false when none waits.
    restart() {
      if (!restart) return false;
      restart();
      return true;
    },
    waitingForRestart: () => restart !== null,
    askWhileWaiting() {
      if (ask) ask();
    },
  });
})(temporaPage);
