// The canvas: its size, the program's picture drawn on it, the steady cursor.
//
// The picture fills the frame as far as 4:3 allows, drawn at the canvas's own size in
// device pixels, so the browser only copies it. The module fits it (tempora_picture_fit)
// and scales it (CanvasScaler: blocks at a whole scale, between them one colour of the
// program's or a blend of two neighbours where a pixel straddles their edge, the same in
// every browser) a band of rows at a time into its memory; the rows are copied into the
// canvas's pixels here. "Whole pixels only" keeps the largest whole multiple. A ring of
// RingWidth CSS pixels is kept free around it for the focus ring (shell.html's #screen).
//
// Adds to temporaPage: present (the program's), fit, picture, afterFirstPicture.
(function (page) {
  'use strict';
  const canvas = page.byId('screen');
  const frame = page.byId('frame');
  const wholeChoice = page.byId('whole');
  const steadyChoice = page.byId('steady');
  const fullNote = page.byId('fullnote');
  const context = canvas.getContext('2d', { alpha: false });
  const Width = 640, Height = 480;
  const RingWidth = 2;
  let source = null; // the program's picture, 640x480 RGBA in the module's memory
  let words = null, ints = null; // the module's memory, as pixels and as numbers
  let target = null; // the canvas's pixels
  let targetWords = null;
  let wholeOnly = page.remembered('tempora.wholePixels') === '1';
  wholeChoice.checked = wholeOnly;

  // Until the program's first picture the page is not laid out: the first fit is done
  // then, once, with the classroom's panel in place (beforefit) but its content not yet
  // shown (body.starting); that, and what waits for it (presented), comes after the first
  // frame is painted.
  let presented = false;
  let revealed = false;

  let unshown = 0; // the timer that lays the page out if no picture comes
  function firstFit() {
    presented = true;
    clearTimeout(unshown); // an idle page has no timer left to wake it
    fit();
    // The keys go to the canvas from the start, unless the refused lesson's panel took them.
    if (!document.activeElement || document.activeElement === document.body) canvas.focus();
    requestAnimationFrame(() => setTimeout(() => {
      revealed = true;
      document.body.classList.remove('starting');
      page.tell('presented');
    }));
  }

  // The module's numbers: the memory never grows, so one view serves.
  function numbers() {
    if (!ints) ints = new Int32Array(HEAP32.buffer);
    return ints;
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
    pending = null;
    draw(0, 0, Width, Height);
  }

  // The picture's size and place in a frame of FW x FH device pixels, as the module's
  // scaler fits it (the window's fit, the same code).
  function pictureFit(FW, FH) {
    const at = _tempora_picture_fit(FW, FH, wholeOnly ? 1 : 0) >> 2;
    const n = numbers();
    return { width: n[at], height: n[at + 1], left: n[at + 2], top: n[at + 3] };
  }

  // The canvas as large as the frame allows less the ring, at whole device pixels.
  function fit() {
    if (!presented) return;
    page.tell('beforefit');
    const ratio = window.devicePixelRatio || 1;
    const box = frame.getBoundingClientRect();
    const note = fullNote.hidden ? 0 : fullNote.getBoundingClientRect().height;
    const ring = Math.ceil(RingWidth * ratio);
    const FW = Math.max(1, Math.floor(box.width * ratio + 0.01) - 2 * ring);
    const FH = Math.max(1, Math.floor((box.height - note) * ratio + 0.01) - 2 * ring);
    const f = pictureFit(FW, FH);
    canvas.style.width = (f.width / ratio) + 'px';
    canvas.style.height = (f.height / ratio) + 'px';
    canvas.style.left = ((f.left + ring) / ratio) + 'px';
    canvas.style.top = ((f.top + ring) / ratio) + 'px';
    resize(f.width, f.height);
  }

  // The steady cursor: the digit field's cursor blinks, a phase drawn and a phase erased,
  // each 100 ms of the program's. Where a steady one is asked for (prefers-reduced-motion,
  // or the choice under the canvas) the erased phase is not put on the canvas: the
  // program's timing stays, and its next picture is drawn with what was held back.
  const reduced = window.matchMedia && matchMedia('(prefers-reduced-motion: reduce)');
  const steadyKept = page.remembered('tempora.steadyCursor');
  let steady = steadyKept !== null ? steadyKept === '1' : !!(reduced && reduced.matches);
  steadyChoice.checked = steady;
  page.byId('steady-why').hidden = !(reduced && reduced.matches);
  let cursorGone = null; // the cell of a cursor the texts just told of as erased
  let pending = null; // the area held back: x1, y1, x2, y2
  page.addEventListener('screen', (e) => {
    const gone = e.detail.removed;
    cursorGone = gone.length === 1 && gone[0].text === '_' && !e.detail.texts.some((t) => t.drawn) ? gone[0] : null;
  });

  // The picture is the backend's own RGBA buffer in the module's memory, which never
  // grows, so the canvas is drawn from it straight, the changed rectangle only.
  page.present = function (heap, address, x, y, w, h) {
    if (!source || source.buffer !== heap.buffer || source.byteOffset !== address) {
      source = new Uint32Array(heap.buffer, address, Width * Height);
      words = new Uint32Array(heap.buffer);
      ints = new Int32Array(heap.buffer);
    }
    page.presents += 1;
    if (!presented) {
      firstFit(); // draws the whole picture
      return;
    }
    const c = cursorGone;
    cursorGone = null;
    if (steady && c && x >= c.x - 2 && y >= c.y - 2 && x + w <= c.x + 10 && y + h <= c.y + 10) {
      pending = pending ? [Math.min(pending[0], x), Math.min(pending[1], y), Math.max(pending[2], x + w - 1), Math.max(pending[3], y + h - 1)]
        : [x, y, x + w - 1, y + h - 1];
      return;
    }
    if (pending) {
      const p = pending;
      pending = null;
      draw(p[0], p[1], p[2] - p[0] + 1, p[3] - p[1] + 1);
    }
    draw(x, y, w, h);
  };

  function keepSteady(on) {
    steady = on;
    page.remember('tempora.steadyCursor', on ? '1' : '0');
    if (!on && pending) {
      const p = pending;
      pending = null;
      draw(p[0], p[1], p[2] - p[0] + 1, p[3] - p[1] + 1);
    }
  }

  // Runs f once the program's first picture is painted (at once after that).
  page.afterFirstPicture = function (f) {
    if (revealed) f();
    else page.addEventListener('presented', f, { once: true });
  };
  page.fit = fit;
  page.firstFit = () => { if (!presented) firstFit(); };
  page.hasPicture = () => presented;
  // The program's picture as 640x480 ImageData (null before the first).
  page.picture = function () {
    if (!source) return null;
    return new ImageData(new Uint8ClampedArray(source.buffer.slice(source.byteOffset, source.byteOffset + Width * Height * 4)), Width, Height);
  };
  // The picture's pixel under a point of the window, or null off the canvas.
  page.pictureAt = function (clientX, clientY) {
    const r = canvas.getBoundingClientRect();
    const x = Math.floor((clientX - r.left) * Width / r.width);
    const y = Math.floor((clientY - r.top) * Height / r.height);
    return x >= 0 && y >= 0 && x < Width && y < Height ? { x, y } : null;
  };
  page.canDraw = () => !!context;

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
  wholeChoice.addEventListener('change', (e) => {
    wholeOnly = wholeChoice.checked;
    page.remember('tempora.wholePixels', wholeOnly ? '1' : '0');
    fit();
    page.afterUse(e);
  });
  steadyChoice.addEventListener('change', (e) => {
    keepSteady(steadyChoice.checked);
    page.afterUse(e);
  });
  // The ring shows where the keys go. It follows the focus events rather than :focus,
  // which WebKit does not match in a window that is not the active one.
  canvas.addEventListener('focus', () => canvas.classList.add('keys-here'));
  canvas.addEventListener('blur', () => canvas.classList.remove('keys-here'));
  frame.addEventListener('click', (e) => { if (e.target === canvas || e.target === frame) canvas.focus(); });
  // A module that never draws (refused by the browser, say) leaves the page laid out all the same.
  window.addEventListener('load', () => {
    if (!presented) unshown = setTimeout(() => { if (!presented) firstFit(); }, 3000);
  });
})(temporaPage);
