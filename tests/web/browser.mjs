// What the browser tests and the browser measurements share: the three browsers behind one
// small face, a static server for the built page on 127.0.0.1, the pictures of
// tempora-script for the same keys, and the canvas read back.
//
// The browsers, all Debian's (scripts/install-deps.sh test), none downloaded:
//   chromium  Debian's chromium, headless, driven by puppeteer-core over CDP
//   firefox   Debian's firefox-esr, headless, driven by puppeteer-core over WebDriver BiDi
//   webkit    Debian's WebKitWebDriver and MiniBrowser under an Xvfb of our own (webdriver.mjs)
// TEMPORA_BROWSER names the one a suite runs in (chromium when unset); ctest runs each
// suite once in each (tests/CMakeLists.txt: tempora_browser_test).
//
// The face every suite uses, the same in the three:
//   const browser = await launchBrowser()        the browser of TEMPORA_BROWSER ({ name })
//   browser.name, browser.version, browser.can.deviceScaleFactor (not WebKit's driver),
//     browser.can.readClipboard (only Chromium lets a test read the clipboard)
//   const page = await browser.newPage({ width, height, deviceScaleFactor })  CSS pixels
//   await page.goto(url)                         resolves once loaded
//   await page.evaluate(fn, ...args)             fn runs in the page; arguments and result
//                                                  as JSON (keep results small: Firefox's
//                                                  driver fails on millions of numbers)
//   await page.waitForFunction(fn, { timeout }, ...args)
//   await page.press(name)                       one key, by puppeteer's name ('F2',
//                                                  'ArrowDown', 'Escape', ' ', 'a');
//                                                  typeWords(page, words) types script words
//   await page.pressWith(modifier, name)         one key with 'Shift' (or 'Control') held
//   await page.clickAt(x, y), page.tapAt(x, y)   a click, or a touch where the driver can
//                                                  (Chromium; a click elsewhere), at CSS
//                                                  pixels of the page
//   await page.emulateReducedMotion()            prefers-reduced-motion: reduce, where the
//                                                  driver can (Chromium); false elsewhere
//   await page.click(selector), page.select(selector, value), page.uploadFile(selector, file)
//   await page.setViewport({ width, height, deviceScaleFactor })
//   await page.screenshot()                      PNG bytes of the page
//   await page.errors()                          page errors and console errors so far
//                                                  (WebKit: from the end of the first load)
//   await page.navigations()                     documents loaded in the page so far
//   page.puppeteer                               the puppeteer Page, null in WebKit
// and for any page: axeViolations(page) (axe-core's serious and critical ones),
// keepDownloads(page) then save(page, button) (a saved file, taken from its download link)
//   browser.pids()                               the browser's own processes (their
//                                                  children are the rest of it)
//   await page.close(); await browser.close()
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import puppeteer from 'puppeteer-core';
import { launchWebKit } from './webdriver.mjs';

export const Palette = [0x000000, 0x0000aa, 0x00aa00, 0x00aaaa, 0xaa0000, 0xaa00aa, 0xaa5500,
  0xaaaaaa, 0x555555, 0x5555ff, 0x55ff55, 0x55ffff, 0xff5555, 0xff55ff, 0xffff55, 0xffffff];

export const Browsers = ['chromium', 'firefox', 'webkit'];

// The settings every run shares: where the page and the script driver are.
export function settings() {
  const webDir = process.env.TEMPORA_WEB_DIR;
  const script = process.env.TEMPORA_SCRIPT_BINARY;
  if (!webDir || !script) throw new Error('TEMPORA_WEB_DIR and TEMPORA_SCRIPT_BINARY must be set');
  return { webDir: path.resolve(webDir), script: path.resolve(script) };
}

export function browserName() {
  const name = process.env.TEMPORA_BROWSER || 'chromium';
  if (!Browsers.includes(name)) throw new Error(`TEMPORA_BROWSER=${name}: not one of ${Browsers.join(', ')}`);
  return name;
}

// The browser of TEMPORA_BROWSER (or name); chromiumArgs are added to Chromium's, env to
// WebKit's environment, firefoxPrefs to Firefox's profile.
export async function launchBrowser({ name = browserName(), chromiumArgs = [], env = {}, firefoxPrefs = {} } = {}) {
  if (name === 'webkit') return launchWebKit({ env });
  const browser = name === 'firefox' ? await launchFirefox(firefoxPrefs) : await launchChromium(chromiumArgs);
  const version = await browser.version();
  return {
    name,
    version,
    can: { deviceScaleFactor: true, readClipboard: name === 'chromium' },
    puppeteer: browser,
    pids: () => [browser.process().pid],
    async newPage(viewport = { width: 1400, height: 1000 }) {
      const page = new PuppeteerPage(await browser.newPage());
      await page.setViewport(viewport);
      return page;
    },
    close: () => browser.close(),
  };
}

// chromium from PATH, with a profile of its own that is removed at close.
async function launchChromium(extraArgs) {
  const userDataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'tempora-chromium-'));
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    `--user-data-dir=${userDataDir}`, ...extraArgs];
  // The sandbox cannot start as root; anyone else keeps it.
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({
    executablePath: findOnPath('chromium'), ignoreDefaultArgs: true, args: [...args, 'about:blank'],
    headless: true, pipe: true,
  });
  const close = browser.close.bind(browser);
  browser.close = async () => {
    await close();
    fs.rmSync(userDataDir, { recursive: true, force: true });
  };
  return browser;
}

// firefox-esr from PATH; puppeteer makes it a profile of its own (prefs added to it) and
// removes it at close.
function launchFirefox(prefs = {}) {
  return puppeteer.launch({ browser: 'firefox', executablePath: findOnPath('firefox-esr'), headless: true,
    extraPrefsFirefox: prefs });
}

class PuppeteerPage {
  constructor(page) {
    this.puppeteer = page;
    this.errorList = [];
    this.loads = 0;
    page.on('pageerror', (e) => this.errorList.push(`page error: ${e.message}`));
    page.on('console', (m) => { if (m.type() === 'error') this.errorList.push(`console: ${m.text()}`); });
    page.on('requestfailed', (r) => this.errorList.push(`request failed: ${r.url()}`));
    page.on('framenavigated', (f) => { if (f === page.mainFrame()) ++this.loads; });
  }

  goto(url) { return this.puppeteer.goto(url, { waitUntil: 'load' }); }
  evaluate(fn, ...args) { return this.puppeteer.evaluate(fn, ...args); }
  waitForFunction(fn, options = {}, ...args) { return this.puppeteer.waitForFunction(fn, options, ...args); }
  press(name) { return this.puppeteer.keyboard.press(name); }
  async pressWith(modifier, name) {
    await this.puppeteer.keyboard.down(modifier);
    await this.puppeteer.keyboard.press(name);
    await this.puppeteer.keyboard.up(modifier);
  }
  clickAt(x, y) { return this.puppeteer.mouse.click(x, y); }
  async tapAt(x, y) {
    try {
      await this.puppeteer.touchscreen.tap(x, y);
    } catch {
      await this.clickAt(x, y); // no touch in this driver (Firefox's)
    }
  }
  async emulateReducedMotion() {
    try {
      await this.puppeteer.emulateMediaFeatures([{ name: 'prefers-reduced-motion', value: 'reduce' }]);
      return await this.puppeteer.evaluate(() => matchMedia('(prefers-reduced-motion: reduce)').matches);
    } catch {
      return false;
    }
  }
  click(selector) { return this.puppeteer.click(selector); }
  select(selector, value) { return this.puppeteer.select(selector, value); }
  async uploadFile(selector, file) { await (await this.puppeteer.$(selector)).uploadFile(file); }
  setViewport(viewport) { return this.puppeteer.setViewport({ deviceScaleFactor: 1, ...viewport }); }
  screenshot() { return this.puppeteer.screenshot({ type: 'png' }); }
  async errors() { return this.errorList.slice(); }
  async navigations() { return this.loads; }
  close() { return this.puppeteer.close(); }
}

function findOnPath(name) {
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    const candidate = path.join(dir, name);
    try {
      fs.accessSync(candidate, fs.constants.X_OK);
      return candidate;
    } catch { /* not here */ }
  }
  throw new Error(`${name} not found on PATH`);
}

// Serves the built page's own files, and nothing else, on 127.0.0.1 at a free port.
export async function servePage(webDir) {
  const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm' };
  const files = new Set(['index.html', 'tempora.js', 'tempora.wasm', 'tempora.html']);
  const server = http.createServer((req, res) => {
    const name = decodeURIComponent(new URL(req.url, 'http://127.0.0.1').pathname).slice(1) || 'index.html';
    if (!files.has(name)) {
      res.writeHead(404).end();
      return;
    }
    fs.readFile(path.join(webDir, name), (err, data) => {
      if (err) {
        res.writeHead(404).end();
        return;
      }
      res.writeHead(200, { 'Content-Type': types[path.extname(name)], 'Cache-Control': 'no-store' });
      res.end(data);
    });
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return { url: `http://127.0.0.1:${server.address().port}/`, close: () => server.close() };
}

// The key names of the script words, as the browsers' drivers know them (Firefox's refuses
// 'Space' and takes ' ', which is the Space key in the other two as well).
const keyNames = { Esc: 'Escape', Up: 'ArrowUp', Down: 'ArrowDown', Left: 'ArrowLeft',
  Right: 'ArrowRight', Space: ' ', PgUp: 'PageUp', PgDn: 'PageDown', Ins: 'Insert',
  Del: 'Delete' };

export async function typeWords(page, words, gapMs = 30) {
  for (const word of words) {
    const name = keyNames[word] || word;
    await (page.press ? page.press(name) : page.keyboard.press(name)); // or a puppeteer Page
    if (gapMs) await sleep(gapMs);
  }
}

export function sleep(ms) {
  return new Promise((resolve) => setTimeout(resolve, ms));
}

// Waits until the program has taken every key and waits in an idle poll with a picture that
// has not changed for settleMs.
export async function waitUntilSettled(page, { timeoutMs = 20000, settleMs = 400 } = {}) {
  const end = Date.now() + timeoutMs;
  let last = null;
  let since = Date.now();
  for (;;) {
    const now = await page.evaluate(() => ({
      state: temporaPage.state, presents: temporaPage.presents, keys: temporaPage.queuedKeys(),
    }));
    const key = `${now.state}/${now.presents}/${now.keys}`;
    if (key !== last) {
      last = key;
      since = Date.now();
    } else if (['waiting', 'ended', 'refused'].includes(now.state) && now.keys === 0 &&
               Date.now() - since >= settleMs) {
      return now.state;
    }
    if (Date.now() > end) throw new Error(`the page did not settle (last: ${key})`);
    await sleep(20);
  }
}

// Runs action, which loads the page again, and waits until the new page has loaded.
export async function afterReload(page, action) {
  await page.evaluate(() => { window.loadedBefore = true; });
  await action();
  const end = Date.now() + 20000;
  for (;;) {
    try {
      if (await page.evaluate(() => !window.loadedBefore && document.readyState === 'complete')) break;
    } catch { /* the old page went while asked */ }
    if (Date.now() > end) throw new Error('the page was not loaded again');
    await sleep(50);
  }
  await waitUntilSettled(page);
}

// The picture on the canvas as 640x480 0xRRGGBB values: the canvas read at the centre of
// each of the program's pixels, whatever its size. One picture per call, as a base64 string.
export async function readCanvas(page) {
  return pictureOf(await page.evaluate(canvasPicture));
}

// In the page: the canvas sampled at the centres of the 640x480 pixels, as base64 RGBA.
export function canvasPicture() {
  const c = document.getElementById('screen');
  const all = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
  const rgba = new Uint8Array(640 * 480 * 4);
  for (let y = 0; y < 480; ++y) {
    const row = Math.floor((y + 0.5) * c.height / 480) * c.width;
    for (let x = 0; x < 640; ++x) {
      const from = (row + Math.floor((x + 0.5) * c.width / 640)) * 4;
      rgba.set(all.subarray(from, from + 4), (y * 640 + x) * 4);
    }
  }
  let s = '';
  for (let i = 0; i < rgba.length; i += 8192) s += String.fromCharCode(...rgba.subarray(i, i + 8192));
  return btoa(s);
}

// canvasPicture's string as 0xRRGGBB values.
export function pictureOf(base64) {
  const rgba = Buffer.from(base64, 'base64');
  const rgb = new Uint32Array(640 * 480);
  for (let i = 0; i < rgb.length; ++i) rgb[i] = (rgba[i * 4] << 16) | (rgba[i * 4 + 1] << 8) | rgba[i * 4 + 2];
  return rgb;
}

// Every pixel of the canvas as { width, height, rgb } (0xRRGGBB values), fetched in bands of
// at most half a million pixels.
export async function readWholeCanvas(page) {
  const [width, height] = await page.evaluate(() => {
    const c = document.getElementById('screen');
    return [c.width, c.height];
  });
  const rgb = new Uint32Array(width * height);
  const band = Math.max(1, Math.floor(500000 / width));
  for (let y = 0; y < height; y += band) {
    const data = await page.evaluate((y, rows) => {
      const c = document.getElementById('screen');
      const rgba = c.getContext('2d').getImageData(0, y, c.width, rows).data;
      let s = '';
      for (let i = 0; i < rgba.length; i += 8192) s += String.fromCharCode(...rgba.subarray(i, i + 8192));
      return btoa(s);
    }, y, Math.min(band, height - y));
    const rgba = Buffer.from(data, 'base64');
    for (let i = 0; i * 4 < rgba.length; ++i) rgb[y * width + i] = (rgba[i * 4] << 16) | (rgba[i * 4 + 1] << 8) | rgba[i * 4 + 2];
  }
  return { width, height, rgb };
}

// '' when every pixel of a canvas ({ width, height, rgb }) at least as large as 640x480 shows
// the 640x480 picture crisply: it is the colour of a picture pixel it covers, or a blend of
// two neighbouring ones it covers (so a blend only where it straddles their edge: no third
// colour, no blur wider than one pixel). Else how many pixels break it and the first ones.
export function crispFault({ width, height, rgb }, picture) {
  const faults = [];
  let count = 0;
  const span = (t, n, size) => [Math.floor(t * n / size), Math.floor(((t + 1) * n - 1) / size)];
  for (let ty = 0; ty < height; ++ty) {
    const [r0, r1] = span(ty, 480, height);
    for (let tx = 0; tx < width; ++tx) {
      const [c0, c1] = span(tx, 640, width);
      const got = rgb[ty * width + tx];
      const at = (c, r) => picture[r * 640 + c];
      const under = [at(c0, r0), at(c1, r0), at(c0, r1), at(c1, r1)];
      if (under.includes(got)) continue;
      const pairs = [[at(c0, r0), at(c1, r0)], [at(c0, r1), at(c1, r1)], [at(c0, r0), at(c0, r1)], [at(c1, r0), at(c1, r1)]];
      if (pairs.some(([p, q]) => isBlend(got, p, q))) continue;
      if (faults.length < 5) faults.push(`(${tx},${ty}) ${hex(got)} over ${[...new Set(under)].map(hex).join(' ')}`);
      ++count;
    }
  }
  return count === 0 ? '' : `${count} pixels are neither a colour under them nor a blend of two neighbours, first ${faults.join('; ')}`;
}

function isBlend(got, p, q) {
  if (p === q) return false;
  const channels = (v) => [v >> 16, (v >> 8) & 255, v & 255];
  const [g, a, b] = [channels(got), channels(p), channels(q)];
  let k = 0;
  for (let i = 1; i < 3; ++i) if (Math.abs(b[i] - a[i]) > Math.abs(b[k] - a[k])) k = i;
  const t = (g[k] - a[k]) / (b[k] - a[k]);
  return t > 0 && t < 1 && g.every((v, i) => Math.abs(v - (a[i] + t * (b[i] - a[i]))) <= 1.5);
}

// tempora-script's pictures for the given scenarios ({name, words}, and args such as
// ['--lesson', FILE]), each from start-up, as 640x480 0xRRGGBB values by name.
export function scriptPictures(script, scenarios) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'tempora-shots-'));
  try {
    const pictures = {};
    for (const s of scenarios) {
      const file = path.join(dir, `${s.name}.txt`);
      fs.writeFileSync(file, `${s.words.join(' ')}\n${s.scriptTail || ''} shot ${s.name}.png\n`);
      execFileSync(script, [...(s.args || []), '--out', dir, file], { stdio: ['ignore', 'ignore', 'inherit'] });
      pictures[s.name] = readPalettePng(fs.readFileSync(path.join(dir, `${s.name}.png`)));
    }
    return pictures;
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

// An 8-bit palette PNG (what tempora-script writes) as 0xRRGGBB values.
export function readPalettePng(bytes) {
  const png = readPng(bytes);
  if (!png.palette) throw new Error('not an 8-bit palette PNG');
  return png.rgb;
}

// An 8-bit PNG, palette, RGB or RGBA (a browser's screenshot), as { width, height, rgb }.
export function readPng(bytes) {
  let at = 8;
  let width = 0, height = 0, type = 0, palette = null;
  const idat = [];
  while (at < bytes.length) {
    const length = bytes.readUInt32BE(at);
    const chunk = bytes.toString('latin1', at + 4, at + 8);
    const body = bytes.subarray(at + 8, at + 8 + length);
    if (chunk === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      type = body[9];
      if (body[8] !== 8 || ![2, 3, 6].includes(type) || body[12] !== 0) throw new Error('not an 8-bit PNG without interlace');
    } else if (chunk === 'PLTE') {
      palette = [];
      for (let i = 0; i < length; i += 3) palette.push((body[i] << 16) | (body[i + 1] << 8) | body[i + 2]);
    } else if (chunk === 'IDAT') {
      idat.push(body);
    }
    at += 12 + length;
  }
  const bpp = type === 3 ? 1 : type === 2 ? 3 : 4;
  const stride = width * bpp;
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const rgb = new Uint32Array(width * height);
  let previous = new Uint8Array(stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const row = Uint8Array.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
    for (let i = 0; i < stride; ++i) {
      const a = i >= bpp ? row[i - bpp] : 0, b = previous[i], c = i >= bpp ? previous[i - bpp] : 0;
      let add = 0;
      if (filter === 1) add = a;
      else if (filter === 2) add = b;
      else if (filter === 3) add = (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        add = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      row[i] = (row[i] + add) & 255;
    }
    for (let x = 0; x < width; ++x) {
      rgb[y * width + x] = type === 3 ? palette[row[x]]
        : (row[x * bpp] << 16) | (row[x * bpp + 1] << 8) | row[x * bpp + 2];
    }
    previous = row;
  }
  return { width, height, rgb, palette };
}

// '' when the two pictures are the same, else how many pixels differ and where the first are.
export function comparePictures(got, want) {
  const differ = [];
  let count = 0;
  for (let i = 0; i < want.length; ++i) {
    if (got[i] !== want[i]) {
      if (differ.length < 5) {
        differ.push(`(${i % 640},${Math.floor(i / 640)}) ${hex(got[i])} instead of ${hex(want[i])}`);
      }
      ++count;
    }
  }
  return count === 0 ? '' : `${count} pixels differ, first ${differ.join('; ')}`;
}

function hex(v) {
  return '#' + v.toString(16).padStart(6, '0');
}

// axe-core's serious and critical violations of the page as it stands, as
// "impact id: targets" lines ([] when none). axe is the lock file's, read from node_modules.
const axeSource = fs.readFileSync(new URL('../../node_modules/axe-core/axe.min.js', import.meta.url), 'utf8');
export async function axeViolations(page) {
  if (!await page.evaluate(() => typeof axe === 'object')) await page.evaluate((source) => { new Function(source)(); }, axeSource);
  return page.evaluate(async () => {
    const result = await axe.run(document, { resultTypes: ['violations'] });
    return result.violations.filter((v) => v.impact === 'serious' || v.impact === 'critical')
      .map((v) => `${v.impact} ${v.id}: ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`);
  });
}

// Every file the page offers for download, kept in the page instead ({name, base64}).
export async function keepDownloads(page) {
  await page.evaluate(() => {
    window.saved = [];
    HTMLAnchorElement.prototype.click = function () {
      if (!this.download) return;
      const name = this.download;
      const entry = { name, base64: null };
      window.saved.push(entry);
      fetch(this.href).then((r) => r.arrayBuffer()).then((b) => {
        let s = '';
        const bytes = new Uint8Array(b);
        for (let i = 0; i < bytes.length; i += 8192) s += String.fromCharCode(...bytes.subarray(i, i + 8192));
        entry.base64 = btoa(s);
      });
    };
  });
}

// Clicks the save button (or presses the key press on it) and returns the file it offers:
// {name, bytes}.
export async function save(page, button, press = null) {
  const before = await page.evaluate(() => window.saved.length);
  if (press) await page.press(press); // the button has the focus
  else await page.click(button);
  await page.waitForFunction((n) => window.saved.length > n && window.saved[n].base64 !== null, {}, before);
  const entry = await page.evaluate((n) => window.saved[n], before);
  return { name: entry.name, bytes: Buffer.from(entry.base64, 'base64') };
}
