// The page's figures in headless chromium, one per line as "NAME VALUE...", for bench/run.sh:
//   node bench/browser_bench.mjs WEB_DIR REPEATS [PART]
// PART is first (first frames), keys (key latency), cpu (processor use and delay errors) or
// chart (the live chart's work per quantum over a thousand quanta), all in chromium; browsers
// (first frame, idle beside the idle reference with the page's wake-ups, and digit dialog in
// each of the three browsers); browsers_first (the first picture in parts beside its
// references, as first, in each of the three browsers); none: all six. The page is observed
// from outside: a script added before the page's own records when the canvas gets a picture
// (putImageData), the frame after it, when a key went down, when the module was compiled and
// instantiated, and what woke the page's scripts.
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
import { fileURLToPath, pathToFileURL } from 'node:url';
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
// The page's wake-ups too: every timer, frame callback and message that runs a script of
// the page, by kind (the observer's own frames are not counted).
function observe() {
  const seen = { presents: [], frames: [], keys: [], marks: {}, wakeups: {} };
  window.temporaBench = seen;
  const mark = (name) => { if (!(name in seen.marks)) seen.marks[name] = performance.now(); };
  const frame = window.requestAnimationFrame.bind(window);
  const woken = (kind, f) => (typeof f !== 'function' ? f : function (...args) {
    seen.wakeups[kind] = (seen.wakeups[kind] || 0) + 1;
    return f.apply(this, args);
  });
  for (const [name, kind] of [['setTimeout', 'timer'], ['setInterval', 'timer'], ['requestAnimationFrame', 'frame']]) {
    const original = window[name];
    window[name] = function (f, ...rest) { return original.call(window, woken(kind, f), ...rest); };
  }
  const onmessage = Object.getOwnPropertyDescriptor(MessagePort.prototype, 'onmessage');
  Object.defineProperty(MessagePort.prototype, 'onmessage', {
    configurable: true, get: onmessage.get, set(f) { onmessage.set.call(this, woken('message', f)); },
  });
  const listen = EventTarget.prototype.addEventListener;
  EventTarget.prototype.addEventListener = function (type, f, ...rest) {
    return listen.call(this, type, type === 'message' && this instanceof MessagePort ? woken('message', f) : f, ...rest);
  };
  const put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function (...args) {
    const at = performance.now();
    const result = put.apply(this, args);
    const rect = args.length >= 7 ? args.slice(3, 7) : [0, 0, args[0].width, args[0].height];
    seen.presents.push({ at, took: performance.now() - at, rect });
    frame(() => seen.frames.push({ present: at, frame: performance.now() }));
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

async function open(url, viewport = { width: 1400, height: 1000 }) {
  const page = await browser.newPage();
  await page.setViewport(viewport);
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
  const blink = `const other = new ImageData(W, H);
    new Uint32Array(other.data.buffer).fill(0xffffffff);
    let on = false;
    setInterval(() => {
      on = !on;
      context.putImageData(on ? other : picture, 0, 0, cursor[0], cursor[1], cursor[2], cursor[3]);
    }, 150);`;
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
    ${blink}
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
  // The idle reference: the picture put once and nothing after, the observer its first
  // script (as in measureBrowsers), for the idle page's wake-ups and processor time.
  const idleFile = path.join(scratch, 'reference-idle.html');
  const idleText = shell.replace('{{{ SCRIPT }}}', () => script.replace(blink, ''))
    .replace('<head>', () => `<head>\n<script>(${observe})();</script>`);
  fs.writeFileSync(idleFile, idleText);
  return { reference: pathToFileURL(file).href, payload: pathToFileURL(payloadFile).href,
    idle: pathToFileURL(idleFile).href };
}

// Whether a program is on PATH: a browser that is not installed is skipped.
function onPath(name) {
  return (process.env.PATH || '').split(path.delimiter).some((dir) => {
    try {
      fs.accessSync(path.join(dir, name), fs.constants.X_OK);
      return true;
    } catch {
      return false;
    }
  });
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

// body(kind, browser) in each of the browsers measured, each launched afresh and closed
// after; one that is not installed is said to be missing. firefoxPrefs: Firefox's profile.
async function inEachBrowser(firefoxPrefs, body) {
  const kinds = [['chromium', {}], ['firefox', firefoxPrefs ? { firefoxPrefs } : {}], ['webkit', {}],
    ['webkit-software', { name: 'webkit', env: { WEBKIT_DISABLE_COMPOSITING_MODE: '1' } }]];
  for (const [kind, options] of kinds) {
    const program = { firefox: 'firefox-esr', webkit: 'WebKitWebDriver' }[options.name || kind];
    if (program && !onPath(program)) {
      out('browsers_missing', kind, program);
      continue;
    }
    const b = await launchBrowser({ name: kind, ...options });
    try {
      await body(kind, b);
    } finally {
      await b.close();
    }
  }
}

// The same three figures in each browser, measured the same way in all: the single file's
// first frame (its copy with the observer as its first script, as no WebDriver adds one), and
// the processor time of the whole browser, every process, over 10 s idle and in the digit
// dialog. WebKit twice: as it starts (its compositor on OpenGL, here Mesa's llvmpipe in
// software, no GPU) and with compositing off, software drawing as chromium --disable-gpu.
// Idle, beside the idle reference in turns, the page's wake-ups over the same 10 s: an idle
// page has nothing due, so nothing should run a script of it.
async function measureBrowsers(idleReference) {
  const url = observedCopy(path.join(webDir, 'tempora.html'), 'tempora-observed.html');
  await inEachBrowser(null, async (kind, b) => {
    for (let i = 0; i < Math.max(5, repeats); ++i) {
      const page = await b.newPage({ width: 1400, height: 1000 });
      await page.goto(url);
      await waitUntilSettled(page);
      out('browsers_first_frame_ms', kind, (await page.evaluate(() => temporaBench.frames[0].frame)).toFixed(3));
      await page.close();
    }
    out('browsers_version', kind, b.version.replace(/\s+/g, '_'));
    const wakeups = () => page.evaluate(() => ({ ...temporaBench.wakeups }));
    let page = null;
    for (let i = 0; i < repeats; ++i) {
      for (const [state, words] of [['idle', []], ['idle-reference', null], ['dialog', ['F2', 'Enter']]]) {
        page = await b.newPage({ width: 1400, height: 1000 });
        await page.goto(words ? url : idleReference);
        if (words) {
          await waitUntilSettled(page);
          await typeWords(page, words);
        }
        await sleep(1000);
        const pids = processTree(b.pids());
        const woke = await wakeups();
        const from = cpuSeconds(pids), t0 = Date.now();
        await sleep(10000);
        const seconds = (Date.now() - t0) / 1000;
        out('browsers_cpu_percent', kind, state, ((cpuSeconds(pids) - from) / seconds * 100).toFixed(3));
        // In the dialog too, where the cursor's delays wake it: the count's own check.
        const now = await wakeups();
        const kinds = Object.keys(now).map((k) => `${k}=${now[k] - (woke[k] || 0)}`);
        const all = Object.keys(now).reduce((n, k) => n + now[k] - (woke[k] || 0), 0);
        out('browsers_wakeups', kind, state, all, seconds.toFixed(2), ...kinds);
        await page.close();
      }
    }
  });
}

// A copy of a page with the observer as its first script (no WebDriver adds one before the
// page's), written whole beside the references. The time it runs is the mark head: the
// parser has reached the file's head.
function observedCopy(file, name) {
  const copy = path.join(scratch, name);
  const first = `{ const head = performance.now(); (${observe})(); temporaBench.marks.head = head; }`;
  const text = fs.readFileSync(file, 'utf8').replace('<head>', () => `<head>\n<script>${first}</script>`);
  fs.writeFileSync(`${copy}.tmp`, text);
  fs.renameSync(`${copy}.tmp`, copy);
  return pathToFileURL(copy).href;
}

// The first picture in Firefox and WebKit (and chromium the same way, to hold the method
// against the part first), broken down as the part first does: the single file, the
// reference and the same-payload reference in turns, each with the observer as its first
// script, a fresh page for each load. Firefox's timers at full precision
// (privacy.reduceTimerPrecision off); WebKit's performance.now() is in whole ms.
async function measureBrowsersFirst(reference, payload) {
  const forms = [['single', observedCopy(path.join(webDir, 'tempora.html'), 'tempora-first.html')],
    ['reference', observedCopy(fileURLToPath(reference), 'reference-first.html')],
    ['payload', observedCopy(fileURLToPath(payload), 'reference-payload-first.html')]];
  await inEachBrowser({ 'privacy.reduceTimerPrecision': false }, async (kind, b) => {
    for (let i = 0; i < Math.max(9, repeats); ++i) {
      for (const [form, url] of forms) {
        const page = await b.newPage({ width: 1400, height: 1000 });
        await page.goto(url);
        if (form === 'single') await waitUntilSettled(page);
        else await sleep(300);
        // Only what the lines need: Firefox's driver is slow with large results.
        const seen = await page.evaluate(() => {
          const nav = performance.getEntriesByType('navigation')[0];
          const b = temporaBench;
          return { marks: b.marks, present: b.presents[0], frame: b.frames[0] && b.frames[0].frame,
            before: b.frames[0] ? b.presents.filter((p) => p.at < b.frames[0].frame).length : 0,
            responseEnd: nav && nav.responseEnd > 0 ? nav.responseEnd : undefined }; // Firefox: 0 for file://
        });
        await page.close();
        const name = `${kind}:${form}`;
        if (!seen.present || seen.frame === undefined) {
          out('browsers_first_missing', name, i);
          continue;
        }
        const f = (v) => (v === undefined || v === null ? '-' : v.toFixed(3));
        const m = seen.marks;
        out('first_draw_ms', name, f(seen.present.at));
        out('first_frame_ms', name, f(seen.frame));
        out('first_parts_ms', name, 'loaded', f(seen.responseEnd), 'script', f(m.script_start),
          'compile', f(m.compile_start), f(m.compile_end), 'instantiate', f(m.instantiate_start),
          f(m.instantiate_end), 'draw', f(seen.present.at), f(seen.present.took), 'presents', seen.before,
          'head', f(m.head));
      }
    }
    out('browsers_first_version', kind, b.version.replace(/\s+/g, '_'));
  });
}

// The live chart as it grows: Runs of the README's lesson (15 quanta each) at speed 16, one
// after another in one page, until the chart holds BENCH_CHART_QUANTA quanta (1000 by
// default), the panel open beside the canvas (1800x1000) with the chart shown. For each Run:
// the main thread's time over it (CDP's TaskDuration; of it the scripts', the layouts' and
// the style recalculations'), its quanta, the chart's columns and the page's nodes after it.
async function measureChart() {
  const lesson = fs.readFileSync(path.join(here, '..', 'lessons', '6-everything-at-once.lesson'), 'utf8');
  const quanta = Number(process.env.BENCH_CHART_QUANTA || 1000);
  const page = await open(`${forms.single}#lesson=${encodeURIComponent(lesson)}&speed=16`, { width: 1800, height: 1000 });
  await waitUntilSettled(page);
  await page.evaluate(() => {
    window.benchRun = { quanta: 0, ended: 0 };
    temporaPage.addEventListener('given', (e) => {
      if (e.detail.what === 'quantum') ++window.benchRun.quanta;
      else if (e.detail.what === 'run' && JSON.parse(e.detail.text).event === 'last') ++window.benchRun.ended;
    });
  });
  const shown = await page.evaluate(() => !document.getElementById('side-content').hidden &&
    document.getElementById('chart-shown').checked);
  if (!shown) throw new Error('the live chart is not shown beside the canvas');
  const cdp = await page.createCDPSession();
  await cdp.send('Performance.enable');
  const metrics = async () => Object.fromEntries((await cdp.send('Performance.getMetrics')).metrics
    .map((m) => [m.name, m.value]));
  const first = ['F2', 'Down', 'Down', 'Down', 'Down', 'Down', 'Down', 'Enter', 'Space'];
  let before = 0;
  for (let run = 1; before < quanta; ++run) {
    const from = await metrics();
    const t0 = Date.now();
    await typeWords(page, run === 1 ? first : ['Esc', 'F2', 'Enter', 'Space']);
    await page.waitForFunction((r) => window.benchRun.ended >= r, { timeout: 60000, polling: 100 }, run);
    const to = await metrics();
    const seen = await page.evaluate(() => ({ quanta: window.benchRun.quanta,
      columns: document.querySelectorAll('#chart .cells > g').length }));
    const ms = (name) => ((to[name] - from[name]) * 1000).toFixed(3);
    out('chart_run', run, seen.quanta - before, seen.quanta, seen.columns, ms('TaskDuration'), ms('ScriptDuration'),
      ms('LayoutDuration'), ms('RecalcStyleDuration'), to.Nodes, Date.now() - t0);
    before = seen.quanta;
  }
  await page.close();
}

try {
  const { reference, payload, idle } = await makeReference();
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

  if (wants('browsers')) await measureBrowsers(idle);
  if (wants('browsers_first')) await measureBrowsersFirst(reference, payload);
  if (wants('chart')) await measureChart();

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
