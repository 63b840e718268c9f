// What the browser tests and the browser measurements share: Debian's chromium driven by
// puppeteer-core, a static server for the built page on 127.0.0.1, the pictures of
// tempora-script for the same keys, and the canvas read back.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import puppeteer from 'puppeteer-core';

export const Palette = [0x000000, 0x0000aa, 0x00aa00, 0x00aaaa, 0xaa0000, 0xaa00aa, 0xaa5500,
  0xaaaaaa, 0x555555, 0x5555ff, 0x55ff55, 0x55ffff, 0xff5555, 0xff55ff, 0xffff55, 0xffffff];

// The settings every run shares: where the page and the script driver are.
export function settings() {
  const webDir = process.env.TEMPORA_WEB_DIR;
  const script = process.env.TEMPORA_SCRIPT_BINARY;
  if (!webDir || !script) throw new Error('TEMPORA_WEB_DIR and TEMPORA_SCRIPT_BINARY must be set');
  return { webDir: path.resolve(webDir), script: path.resolve(script) };
}

// chromium from PATH, with a profile of its own that is removed at close.
export async function launchBrowser(extraArgs = []) {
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

// The key names of the script words, as puppeteer's keyboard knows them.
const keyNames = { Esc: 'Escape', Up: 'ArrowUp', Down: 'ArrowDown', Left: 'ArrowLeft',
  Right: 'ArrowRight', Space: 'Space', PgUp: 'PageUp', PgDn: 'PageDown', Ins: 'Insert',
  Del: 'Delete' };

export async function typeWords(page, words, gapMs = 30) {
  for (const word of words) {
    await page.keyboard.press(keyNames[word] || word);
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

// The canvas as 640x480 0xRRGGBB values.
export async function readCanvas(page) {
  const data = await page.evaluate(() => {
    const c = document.getElementById('screen');
    const rgba = c.getContext('2d').getImageData(0, 0, 640, 480).data;
    let s = '';
    for (let i = 0; i < rgba.length; i += 8192) s += String.fromCharCode(...rgba.subarray(i, i + 8192));
    return btoa(s);
  });
  const rgba = Buffer.from(data, 'base64');
  const rgb = new Uint32Array(640 * 480);
  for (let i = 0; i < rgb.length; ++i) rgb[i] = (rgba[i * 4] << 16) | (rgba[i * 4 + 1] << 8) | rgba[i * 4 + 2];
  return rgb;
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
  let at = 8;
  let width = 0, height = 0, palette = [];
  const idat = [];
  while (at < bytes.length) {
    const length = bytes.readUInt32BE(at);
    const type = bytes.toString('latin1', at + 4, at + 8);
    const body = bytes.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      if (body[8] !== 8 || body[9] !== 3) throw new Error('not an 8-bit palette PNG');
    } else if (type === 'PLTE') {
      for (let i = 0; i < length; i += 3) palette.push((body[i] << 16) | (body[i + 1] << 8) | body[i + 2]);
    } else if (type === 'IDAT') {
      idat.push(body);
    }
    at += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const out = new Uint32Array(width * height);
  let previous = new Uint8Array(width);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (width + 1)];
    const row = Uint8Array.from(raw.subarray(y * (width + 1) + 1, (y + 1) * (width + 1)));
    for (let x = 0; x < width; ++x) {
      const a = x > 0 ? row[x - 1] : 0, b = previous[x], c = x > 0 ? previous[x - 1] : 0;
      let add = 0;
      if (filter === 1) add = a;
      else if (filter === 2) add = b;
      else if (filter === 3) add = (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        add = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      row[x] = (row[x] + add) & 255;
      out[y * width + x] = palette[row[x]];
    }
    previous = row;
  }
  return out;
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
