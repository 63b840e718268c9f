// The page's figures in headless chromium, one per line as "NAME VALUE...", for bench/run.sh:
//   node bench/browser_bench.mjs WEB_DIR REPEATS [PART]
// PART is first (first frames), keys (key latency) or cpu (processor use and delay errors),
// all in chromium; browsers (first frame, idle and digit dialog in each of the three
// browsers); none: all four. The page is observed from outside: a script added before the page's own
// records when the canvas gets a picture (putImageData), the frame after it, when a key went
// down, and when the module was compiled and instantiated.
//
// Every page figure is held against a reference: the page's own shell (the same control bar
// and styles), whose script only puts the same picture on the canvas with putImageData, and
// in the processor figures changes the area the digit dialog's cursor changes, as often. The
// first picture has a second floor, the same-payload reference: the same page carrying the
// single file's module (its base64, as large) and decoding it as the page does before the
// picture is put, so that what the module's size costs the browser is in the floor too.
// performance.now() is navigation start based, and rounded to 0.1 ms by chromium here.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import zlib from 'node:zlib';
import { launchBrowser, readCanvas, servePage, sleep, typeWords, waitUntilSettled } from '../tests/web/browser.mjs';

const [webDir, repeatsText, part] = process.argv.slice(2);
const repeats = Number(repeatsText || 5);
const wants = (p) => !part || part === p;
const out = (...fields) => console.log(fields.join(' '));
const here = path.dirname(new URL(import.meta.url).pathname);

if (wants('first')) {
  for (const files of [['tempora.html'], ['index.html', 'tempora.js', 'tempora.wasm']]) {
    const bytes = Buffer.concat(files.map((f) => fs.readFileSync(path.join(webDir, f))));
    const gzip = files.reduce((n, f) => n + zlib.gzipSync(fs.readFileSync(path.join(webDir, f)), { level: 9 }).length, 0);
    out('size', files.length === 1 ? 'single' : 'served', bytes.length, gzip);
  }
}

// Before the page's scripts: every putImageData (its time, how long it took, its area), the
// frame that follows each, every keydown, the first canvas context asked for (the page's
// script has started), and the module's compilation and instantiation, in either form.
function observe() {
  const seen = { presents: [], frames: [], keys: [], marks: {} };
  window.temporaBench = seen;
  const mark = (name) => { if (!(name in seen.marks)) seen.marks[name] = performance.now(); };
  const put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function (...args) {
    const at = performance.now();
    const result = put.apply(this, args);
    const rect = args.length >= 7 ? args.slice(3, 7) : [0, 0, args[0].width, args[0].height];
    seen.presents.push({ at, took: performance.now() - at, rect });
    requestAnimationFrame(() => seen.frames.push({ present: at, frame: performance.now() }));
    return result;
  };
  const getContext = HTMLCanvasElement.prototype.getContext;
  HTMLCanvasElement.prototype.getContext = function (...args) {
    mark('script_start');
    return getContext.apply(this, args);
  };
  const W = WebAssembly;
  const timed = (name, f) => function (...args) {
    mark(name + '_start');
    const r = f.apply(this, args);
    if (r && typeof r.then === 'function') return r.then((v) => { mark(name + '_end'); return v; });
    mark(name + '_end');
    return r;
  };
  W.compile = timed('compile', W.compile);
  W.instantiate = timed('instantiate', W.instantiate);
  if (W.instantiateStreaming) W.instantiateStreaming = timed('instantiate', W.instantiateStreaming);
  const wrapClass = (name, C) => new Proxy(C, {
    construct(target, args) {
      mark(name + '_start');
      const r = Reflect.construct(target, args);
      mark(name + '_end');
      return r;
    },
  });
  W.Module = wrapClass('compile', W.Module);
  W.Instance = wrapClass('instantiate', W.Instance);
  window.addEventListener('keydown', (e) => seen.keys.push({ code: e.code, at: e.timeStamp }), true);
}

const server = await servePage(webDir);
const browser = (await launchBrowser({ name: 'chromium' })).puppeteer;
const forms = { single: pathToFileURL(path.join(webDir, 'tempora.html')).href, served: `${server.url}index.html` };
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'tempora-reference-'));

async function open(url) {
  const page = await browser.newPage();
  await page.setViewport({ width: 1400, height: 1000 });
  await page.evaluateOnNewDocument(observe);
  await page.goto(url, { waitUntil: 'load' });
  return page;
}

// The reference page: the shell of the page with a script that decodes the picture the page
// shows (palette indices, run-length coded), scales it to the canvas's size the page ends
// with and puts it on the canvas, and, every 150 ms, puts the area the digit dialog's cursor
// changes (the mean of its 100 and 200 ms phases) from the other of its two pictures.
async function makeReference() {
  const page = await open(forms.single);
  await waitUntilSettled(page);
  const main = await readCanvas(page);
  const size = await page.evaluate(() => {
    const c = document.getElementById('screen');
    return { width: c.width, height: c.height, style: c.style.cssText };
  });
  const before = await page.evaluate(() => temporaBench.presents.length);
  await typeWords(page, ['F2', 'Enter']);
  await sleep(1500);
  const cursor = await page.evaluate((n) => {
    const p = temporaBench.presents.slice(n);
    return p.length ? p[p.length - 1].rect : [0, 0, 8, 8];
  }, before);
  await page.close();
  const colours = [];
  const runs = [];
  for (let i = 0; i < main.length;) {
    let j = i;
    while (j < main.length && main[j] === main[i] && j - i < 65535) ++j;
    let c = colours.indexOf(main[i]);
    if (c < 0) c = colours.push(main[i]) - 1;
    runs.push(c, j - i);
    i = j;
  }
  const shell = fs.readFileSync(path.join(here, '..', 'web', 'shell.html'), 'utf8');
  const script = `<script>
  (function () {
    'use strict';
    const colours = ${JSON.stringify(colours)};
    const runs = ${JSON.stringify(runs)};
    const cursor = ${JSON.stringify(cursor)};
    const canvas = document.getElementById('screen');
    const W = ${size.width}, H = ${size.height};
    canvas.width = W;
    canvas.height = H;
    canvas.style.cssText = ${JSON.stringify(size.style)};
    const context = canvas.getContext('2d', { alpha: false });
    const indices = new Uint8Array(640 * 480);
    for (let i = 0, at = 0; i < runs.length; i += 2, at += runs[i - 1]) indices.fill(runs[i], at, at + runs[i + 1]);
    const abgr = colours.map((c) => (0xff000000 | ((c & 0xff) << 16) | (c & 0xff00) | (c >> 16)) >>> 0);
    // The program's picture at the canvas's size, each pixel the nearest of the 640x480.
    const picture = new ImageData(W, H);
    const px = new Uint32Array(picture.data.buffer);
    const column = new Int32Array(W);
    for (let x = 0; x < W; ++x) column[x] = Math.floor((x + 0.5) * 640 / W);
    for (let y = 0; y < H; ++y) {
      const row = Math.floor((y + 0.5) * 480 / H) * 640;
      for (let x = 0; x < W; ++x) px[y * W + x] = abgr[indices[row + column[x]]];
    }
    context.putImageData(picture, 0, 0);
    const other = new ImageData(W, H);
    new Uint32Array(other.data.buffer).fill(0xffffffff);
    let on = false;
    setInterval(() => {
      on = !on;
      context.putImageData(on ? other : picture, 0, 0, cursor[0], cursor[1], cursor[2], cursor[3]);
    }, 150);
  })();
</script>`;
  const file = path.join(scratch, 'reference.html');
  const text = shell.replace('{{{ SCRIPT }}}', () => script);
  fs.writeFileSync(file, text);
  if (wants('first')) out('size', 'reference', Buffer.byteLength(text), zlib.gzipSync(text, { level: 9 }).length);
  // The same-payload reference: the single file's module text (the same base64, the same
  // size) in the same script, decoded by the page's own decoder after the canvas's context
  // is asked for and before the picture is made and put, as the page's order is.
  const single = fs.readFileSync(path.join(webDir, 'tempora.html'), 'utf8');
  const module = /"(data:application\/octet-stream;base64,[A-Za-z0-9+/=]+)"/.exec(single);
  if (!module) throw new Error('no module in base64 in tempora.html');
  const decoder = fs.readFileSync(path.join(here, '..', 'web', 'module_decode.js'), 'utf8');
  const payloadScript = script
    .replace("const context = canvas.getContext('2d', { alpha: false });", () => `const context = canvas.getContext('2d', { alpha: false });
    ${decoder}
    const payload = ${JSON.stringify(module[1])};
    window.temporaPayload = intArrayFromBase64(payload.slice(payload.indexOf(',') + 1));`);
  if (payloadScript === script) throw new Error('the reference has no canvas context to decode after');
  const payloadFile = path.join(scratch, 'reference-payload.html');
  const payloadText = shell.replace('{{{ SCRIPT }}}', () => payloadScript);
  fs.writeFileSync(payloadFile, payloadText);
  if (wants('first')) {
    out('size', 'payload', Buffer.byteLength(payloadText), zlib.gzipSync(payloadText, { level: 9 }).length);
    out('payload_module_bytes', module[1].length);
  }
  return { reference: pathToFileURL(file).href, payload: pathToFileURL(payloadFile).href };
}

// The processor time, in seconds, of the processes pids and all their descendants.
function processTree(pids) {
  const children = new Map();
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8');
      const parent = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      if (!children.has(parent)) children.set(parent, []);
      children.get(parent).push(Number(entry));
    } catch { /* gone */ }
  }
  const all = new Set(pids);
  for (const stack = [...pids]; stack.length;) {
    for (const c of children.get(stack.pop()) || []) if (!all.has(c)) { all.add(c); stack.push(c); }
  }
  return [...all];
}
function cpuSeconds(pids) {
  let ticks = 0;
  for (const pid of pids) {
    try {
      const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
      const f = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      ticks += Number(f[11]) + Number(f[12]);
    } catch { /* ended */ }
  }
  return ticks / 100; // USER_HZ
}

// The same three figures in each browser, measured the same way in all: the single file's
// first frame (its copy with the observer as its first script, as no WebDriver adds one), and
// the processor time of the whole browser, every process, over 10 s idle and in the digit
// dialog. WebKit twice: as it starts (its compositor on OpenGL, here Mesa's llvmpipe in
// software, no GPU) and with compositing off, software drawing as chromium --disable-gpu.
async function measureBrowsers() {
  const observed = path.join(scratch, 'tempora-observed.html');
  const html = fs.readFileSync(path.join(webDir, 'tempora.html'), 'utf8');
  fs.writeFileSync(observed, html.replace('<head>', () => `<head>\n<script>(${observe})();</script>`));
  const url = pathToFileURL(observed).href;
  const kinds = [['chromium', {}], ['firefox', {}], ['webkit', {}],
    ['webkit-software', { name: 'webkit', env: { WEBKIT_DISABLE_COMPOSITING_MODE: '1' } }]];
  for (const [kind, options] of kinds) {
    const b = await launchBrowser({ name: kind, ...options });
    try {
      for (let i = 0; i < Math.max(5, repeats); ++i) {
        const page = await b.newPage({ width: 1400, height: 1000 });
        await page.goto(url);
        await waitUntilSettled(page);
        out('browsers_first_frame_ms', kind, (await page.evaluate(() => temporaBench.frames[0].frame)).toFixed(3));
        await page.close();
      }
      out('browsers_version', kind, b.version.replace(/\s+/g, '_'));
      for (let i = 0; i < repeats; ++i) {
        for (const [state, words] of [['idle', []], ['dialog', ['F2', 'Enter']]]) {
          const page = await b.newPage({ width: 1400, height: 1000 });
          await page.goto(url);
          await waitUntilSettled(page);
          await typeWords(page, words);
          await sleep(1000);
          const pids = processTree(b.pids());
          const from = cpuSeconds(pids), t0 = Date.now();
          await sleep(10000);
          const seconds = (Date.now() - t0) / 1000;
          out('browsers_cpu_percent', kind, state, ((cpuSeconds(pids) - from) / seconds * 100).toFixed(3));
          await page.close();
        }
      }
    } finally {
      await b.close();
    }
  }
}

try {
  const { reference, payload } = await makeReference();
  if (wants('first')) {
    // Navigation start (time 0 of performance.now) to the first picture on the canvas and
    // to the frame after it; the loads of the four pages take turns.
    const all = [...Object.entries(forms), ['reference', reference], ['payload', payload]];
    for (let i = 0; i < Math.max(9, repeats) && !process.env.BENCH_NO_LOADS; ++i) {
      for (const [form, url] of all) {
        const page = await open(url);
        if (form === 'reference' || form === 'payload') await sleep(300);
        else await waitUntilSettled(page);
        const seen = await page.evaluate(() => {
          const nav = performance.getEntriesByType('navigation')[0];
          return { ...temporaBench, responseEnd: nav.responseEnd, domInteractive: nav.domInteractive };
        });
        out('first_draw_ms', form, seen.presents[0].at.toFixed(3));
        out('first_frame_ms', form, seen.frames[0].frame.toFixed(3));
        // Where the time to the first picture went: the file loaded, its script parsed and
        // begun, the module compiled and instantiated, the program's start to its first
        // present, the present itself.
        const m = seen.marks;
        const f = (v) => (v === undefined ? '-' : v.toFixed(3));
        out('first_parts_ms', form, 'loaded', f(seen.responseEnd), 'script', f(m.script_start),
          'compile', f(m.compile_start), f(m.compile_end), 'instantiate', f(m.instantiate_start),
          f(m.instantiate_end), 'draw', f(seen.presents[0].at), f(seen.presents[0].took),
          'presents', seen.presents.filter((p) => p.at < seen.frames[0].frame).length);
        await page.close();
      }
    }
  }

  if (wants('keys')) {
    // keydown to the frame after the last picture it caused (the finished menu): F2, then Esc.
    // The frame is the requestAnimationFrame callback, before the browser composites it.
    const page = await open(forms.single);
    await waitUntilSettled(page);
    for (let i = 0; i < 20; ++i) {
      await typeWords(page, ['F2'], 250);
      await typeWords(page, ['Escape'], 250);
    }
    const lat = await page.evaluate(() => {
      const b = temporaBench;
      const res = [];
      b.keys.forEach((k, i) => {
        if (k.code !== 'F2') return;
        const next = i + 1 < b.keys.length ? b.keys[i + 1].at : Infinity;
        const mine = b.frames.filter((f) => f.present > k.at && f.present < next);
        if (mine.length) res.push(mine[mine.length - 1].frame - k.at);
      });
      return res;
    });
    for (const v of lat) out('key_to_frame_ms', v.toFixed(3));
    await page.close();
  }

  if (wants('browsers')) await measureBrowsers();

  if (wants('cpu')) {
    // The processor time of the page's main thread and of its whole renderer process over
    // 10 s (CDP's ThreadTime, ProcessTime), idle and in a digit dialog, beside the reference
    // page; in the dialog the cursor's phases (100 and 200 ms of delays) give the delay errors.
    const states = { idle: [forms.single, []], dialog: [forms.single, ['F2', 'Enter']], reference: [reference, null] };
    for (let i = 0; i < repeats; ++i) {
      for (const [state, [url, words]] of Object.entries(states)) {
        const page = await open(url);
        if (words) {
          await waitUntilSettled(page);
          await typeWords(page, words);
        }
        await sleep(1000);
        const cdp = await page.createCDPSession();
        await cdp.send('Performance.enable');
        const metrics = async () => Object.fromEntries((await cdp.send('Performance.getMetrics')).metrics
          .map((m) => [m.name, m.value]));
        const from = await metrics();
        const started = await page.evaluate(() => temporaBench.presents.length);
        const t0 = Date.now();
        await sleep(10000);
        const to = await metrics();
        const seconds = (Date.now() - t0) / 1000;
        const percent = (name) => ((to[name] - from[name]) / seconds * 100).toFixed(4);
        out('cpu_percent', state, percent('ThreadTime'), percent('ProcessTime'));
        if (state === 'dialog') {
          const presents = await page.evaluate((n) => temporaBench.presents.slice(n).map((p) => p.at), started);
          for (let k = 1; k < presents.length; ++k) {
            const interval = presents[k] - presents[k - 1];
            const nominal = interval > 150 ? 200 : 100;
            out('delay_error_ms', nominal, (interval - nominal).toFixed(3));
          }
        }
        await page.close();
      }
    }
  }
} finally {
  await browser.close();
  server.close();
  fs.rmSync(scratch, { recursive: true, force: true });
}
