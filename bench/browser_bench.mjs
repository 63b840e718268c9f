// The page's figures in headless chromium, one per line as "NAME VALUE...", for bench/run.sh:
//   node bench/browser_bench.mjs WEB_DIR REPEATS
// The page is observed from outside: a script added before the page's own records when the
// canvas gets a picture (putImageData) and the frame after it, and when a key went down.
import fs from 'node:fs';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import zlib from 'node:zlib';
import { launchBrowser, servePage, sleep, typeWords, waitUntilSettled } from '../tests/web/browser.mjs';

const [webDir, repeatsText] = process.argv.slice(2);
const repeats = Number(repeatsText || 5);
const out = (...fields) => console.log(fields.join(' '));

for (const files of [['tempora.html'], ['index.html', 'tempora.js', 'tempora.wasm']]) {
  const bytes = Buffer.concat(files.map((f) => fs.readFileSync(path.join(webDir, f))));
  const gzip = files.reduce((n, f) => n + zlib.gzipSync(fs.readFileSync(path.join(webDir, f)), { level: 9 }).length, 0);
  out('size', files.length === 1 ? 'single' : 'served', bytes.length, gzip);
}

// Before the page's scripts: every putImageData, the frame that follows each, every keydown.
function observe() {
  const seen = { presents: [], frames: [], keys: [] };
  window.temporaBench = seen;
  const put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function (...args) {
    const at = performance.now();
    seen.presents.push(at);
    requestAnimationFrame(() => seen.frames.push({ present: at, frame: performance.now() }));
    return put.apply(this, args);
  };
  window.addEventListener('keydown', (e) => seen.keys.push({ code: e.code, at: e.timeStamp }), true);
}

const server = await servePage(webDir);
const browser = (await launchBrowser({ name: 'chromium' })).puppeteer;
const forms = { single: pathToFileURL(path.join(webDir, 'tempora.html')).href, served: `${server.url}index.html` };
const reference = pathToFileURL(path.join(path.dirname(new URL(import.meta.url).pathname), 'browser_reference.html')).href;

async function open(url) {
  const page = await browser.newPage();
  await page.setViewport({ width: 1400, height: 1000 });
  await page.evaluateOnNewDocument(observe);
  await page.goto(url, { waitUntil: 'load' });
  return page;
}

try {
  // Navigation start (time 0 of performance.now) to the frame after the first picture.
  for (const [form, url] of [...Object.entries(forms), ['reference', reference]]) {
    for (let i = 0; i < Math.max(7, repeats); ++i) {
      const page = await open(url);
      if (form === 'reference') await sleep(300);
      else await waitUntilSettled(page);
      const first = await page.evaluate(() => temporaBench.frames[0].frame);
      out('first_frame_ms', form, first.toFixed(3));
      await page.close();
    }
  }

  // keydown to the frame after the last picture it caused (the finished menu): F2, then Esc.
  {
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
        const presents = await page.evaluate((n) => temporaBench.presents.slice(n), started);
        for (let k = 1; k < presents.length; ++k) {
          const interval = presents[k] - presents[k - 1];
          const nominal = interval > 150 ? 200 : 100;
          out('delay_error_ms', nominal, (interval - nominal).toFixed(3));
        }
      }
      await page.close();
    }
  }
} finally {
  await browser.close();
  server.close();
}
