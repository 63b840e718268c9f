// Full screen: F11, Alt+Enter or the button under the canvas; the frame alone fills it.
//
// In full screen the browser takes Esc to leave it, and Esc is the program's most used key:
// the page asks for it (Keyboard Lock) and leaves full screen on F11 or the button. Where
// the browser does not give it, the line under the canvas says how full screen is left.
//
// Adds to temporaPage: toggleFullScreen.
(function (page) {
  'use strict';
  const canvas = page.byId('screen');
  const frame = page.byId('frame');
  const fullNote = page.byId('fullnote');

  function toggleFullScreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else if (frame.requestFullscreen) frame.requestFullscreen().catch(() => {});
    canvas.focus();
  }

  function showFullNote(shown) {
    fullNote.hidden = !shown;
    page.fit();
  }

  function onFullScreenChange() {
    const full = document.fullscreenElement === frame;
    const lock = navigator.keyboard && navigator.keyboard.lock;
    if (full && lock) {
      navigator.keyboard.lock(['Escape']).then(() => {
        page.escapeKept = document.fullscreenElement === frame;
      }, () => showFullNote(true));
    } else if (!full && lock) {
      navigator.keyboard.unlock();
      page.escapeKept = false;
    }
    showFullNote(full && !lock);
  }

  document.addEventListener('fullscreenchange', onFullScreenChange);
  page.byId('full').addEventListener('click', toggleFullScreen);
  page.toggleFullScreen = toggleFullScreen;
})(temporaPage);
