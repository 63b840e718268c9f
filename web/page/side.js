// The classroom's panel beside the canvas, or the tab that opens it: placed each time the
// canvas is fitted, the first time included, so it is part of the page from the start even
// where the classroom's own script comes after the program's (web/classroom.js).
//
// Adds to temporaPage: closeSide, sideOpenedByTab.
(function (page) {
  'use strict';
  const byId = page.byId;
  const canvas = byId('screen');
  const side = byId('side');
  const sideContent = byId('side-content');
  const sideOpen = byId('side-open');
  const touch = byId('touch');
  const stage = byId('stage');
  const SideKey = 'tempora.side';
  // The panel stands beside the canvas when the canvas, filling the height, leaves it this
  // much of the width; else a tab opens it. Opened by hand it is never wider than the window.
  const SideLeast = 240, SideMost = 640, SideChosen = 416;
  let openedByTab = false;

  // The panel beside the canvas takes the width the canvas leaves when it fills the height;
  // where that is too little, a tab stands in for it, unless it was opened by hand.
  function placeSide() {
    const chosen = page.remembered(SideKey); // 'open', 'closed' or none
    // The keys for touch beside the canvas (a phone on its side) take their width too.
    const beside = !touch.hidden && getComputedStyle(byId('main')).flexDirection === 'row' ? touch.offsetWidth : 0;
    const room = window.innerWidth - Math.floor(stage.clientHeight * 4 / 3) - beside;
    const open = chosen === 'open' || (chosen !== 'closed' && room >= SideLeast);
    openedByTab = open && room < SideLeast;
    sideContent.hidden = !open;
    sideOpen.hidden = open;
    sideOpen.setAttribute('aria-expanded', String(open));
    side.style.width = open ? Math.min(SideMost, window.innerWidth,
      Math.max(room, chosen === 'open' ? SideChosen : SideLeast)) + 'px' : '';
  }
  page.addEventListener('beforefit', placeSide);
  // (A resize and full screen fit the canvas already: canvas.js, full_screen.js.)
  sideOpen.addEventListener('click', (e) => {
    page.remember(SideKey, 'open');
    page.fit();
    page.afterUse(e);
    if (document.activeElement !== canvas) byId('side-close').focus();
  });
  function closeSide(e) {
    page.remember(SideKey, 'closed');
    page.fit();
    page.afterUse(e);
    if (document.activeElement !== canvas) (sideOpen.hidden ? canvas : sideOpen).focus();
  }
  byId('side-close').addEventListener('click', closeSide);
  Object.assign(page, { closeSide, sideOpenedByTab: () => openedByTab });
})(temporaPage);
