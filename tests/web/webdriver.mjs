// WebKitGTK for the browser tests: Debian's WebKitWebDriver (webkit2gtk-driver) driving its
// MiniBrowser under an Xvfb of the tests' own, spoken to over the W3C WebDriver HTTP protocol.
// Only what the suites use: pages (one driver and one session each, as a WebKitWebDriver
// holds one session), load, evaluate, keys, clicks, a file chosen, the window's size and a
// screenshot. browser.mjs puts the same face on Chromium and Firefox.
import { spawn } from 'node:child_process';
import net from 'node:net';
import os from 'node:os';

// The W3C key values of the key names the suites use (puppeteer's names).
const KeyValues = {
  Backspace: '\uE003', Tab: '\uE004', Enter: '\uE007', Shift: '\uE008', Control: '\uE009',
  Alt: '\uE00A', Escape: '\uE00C', PageUp: '\uE00E', PageDown: '\uE00F', End: '\uE010',
  Home: '\uE011', ArrowLeft: '\uE012', ArrowUp: '\uE013', ArrowRight: '\uE014',
  ArrowDown: '\uE015', Insert: '\uE016', Delete: '\uE017', Meta: '\uE03D', Space: ' ',
};
for (let i = 1; i <= 12; ++i) KeyValues[`F${i}`] = String.fromCharCode(0xE030 + i);

const ElementKey = 'element-6066-11e4-a52e-4f735466cecf';

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.on('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

// An X server of our own on a free display; its number is written on fd 3 once it listens.
function startXvfb() {
  return new Promise((resolve, reject) => {
    const xvfb = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '3840x2400x24', '-nolisten', 'tcp'],
      { stdio: ['ignore', 'ignore', 'pipe', 'pipe'] });
    let stderr = '';
    xvfb.stderr.on('data', (d) => { stderr += d; });
    xvfb.on('error', reject);
    xvfb.on('exit', (code) => reject(new Error(`Xvfb ended (${code}): ${stderr}`)));
    xvfb.stdio[3].once('data', (d) => resolve({ process: xvfb, display: `:${String(d).trim()}` }));
  });
}

// Errors of the page, kept in the page from the moment the adapter first looks at it (the
// driver reports none by itself).
function collectErrors() {
  if (window.temporaTestErrors) return false;
  const errors = window.temporaTestErrors = [];
  window.addEventListener('error', (e) => errors.push(`page error: ${e.message}`));
  window.addEventListener('unhandledrejection', (e) =>
    errors.push(`page error: ${(e.reason && e.reason.message) || e.reason}`));
  const error = console.error;
  console.error = function (...args) {
    errors.push(`console: ${args.join(' ')}`);
    return error.apply(this, args);
  };
  return true;
}

class WebDriverPage {
  constructor(driver, base, sessionId) {
    this.driver = driver;
    this.base = `${base}/session/${sessionId}`;
    this.earlier = []; // the errors of the documents before this one
    this.current = [];
    this.loads = 0;
    this.chrome = null; // the window's size less the page's
    this.puppeteer = null;
  }

  async call(method, path, body) {
    const response = await fetch(this.base + path, {
      method, headers: { 'Content-Type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const answer = await response.json();
    if (!response.ok) {
      const v = answer.value || {};
      throw new Error(`WebDriver ${method} ${path}: ${v.error}: ${v.message}`);
    }
    return answer.value;
  }

  async goto(url) {
    await this.call('POST', '/url', { url });
    await this.watch();
  }

  // Errors and loads: a document without the collector is a new one.
  async watch() {
    const found = await this.call('POST', '/execute/sync', {
      script: `return [(${collectErrors})(), window.temporaTestErrors.slice()]`, args: [],
    });
    if (found[0]) {
      ++this.loads;
      this.earlier.push(...this.current);
    }
    this.current = found[1];
  }

  // WebKit's driver now and then answers "Could not parse script result" when a busy page
  // is slow to hand the result back (seen under load, never twice in a row): asked again.
  async evaluate(fn, ...args) {
    const script = typeof fn === 'function' ? `return (${fn}).apply(null, arguments);` : `return (${fn});`;
    for (let attempt = 1; ; ++attempt) {
      try {
        return await this.call('POST', '/execute/sync', { script, args });
      } catch (e) {
        if (attempt >= 3 || !/Could not parse script result/.test(e.message)) throw e;
        await sleep(50);
      }
    }
  }

  async waitForFunction(fn, { timeout = 30000 } = {}, ...args) {
    const end = Date.now() + timeout;
    for (;;) {
      const value = await this.evaluate(fn, ...args);
      if (value) return value;
      if (Date.now() > end) throw new Error(`waitForFunction timed out: ${fn}`);
      await sleep(20);
    }
  }

  async press(name) {
    const value = KeyValues[name] || name;
    if ([...value].length !== 1) throw new Error(`no W3C key value for ${name}`);
    await this.call('POST', '/actions', {
      actions: [{ type: 'key', id: 'keyboard', actions: [{ type: 'keyDown', value }, { type: 'keyUp', value }] }],
    });
  }

  async pressWith(modifier, name) {
    const held = KeyValues[modifier], value = KeyValues[name] || name;
    await this.call('POST', '/actions', {
      actions: [{ type: 'key', id: 'keyboard', actions: [{ type: 'keyDown', value: held }, { type: 'keyDown', value },
        { type: 'keyUp', value }, { type: 'keyUp', value: held }] }],
    });
  }

  // A click at CSS pixels of the page (the viewport's).
  async clickAt(x, y) {
    await this.call('POST', '/actions', {
      actions: [{ type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' }, actions: [
        { type: 'pointerMove', x: Math.round(x), y: Math.round(y), origin: 'viewport' },
        { type: 'pointerDown', button: 0 }, { type: 'pointerUp', button: 0 }] }],
    });
  }

  // No touch screen here: a click.
  tapAt(x, y) { return this.clickAt(x, y); }

  // The driver cannot emulate media features.
  async emulateReducedMotion() { return false; }

  async element(selector) {
    const found = await this.call('POST', '/element', { using: 'css selector', value: selector });
    return found[ElementKey];
  }

  async click(selector) {
    await this.call('POST', `/element/${await this.element(selector)}/click`, {});
  }

  // A select's value with its input and change events, as a user's choice gives them.
  async select(selector, value) {
    await this.evaluate((selector, value) => {
      const select = document.querySelector(selector);
      select.value = value;
      select.dispatchEvent(new Event('input', { bubbles: true }));
      select.dispatchEvent(new Event('change', { bubbles: true }));
    }, selector, value);
  }

  async uploadFile(selector, file) {
    await this.call('POST', `/element/${await this.element(selector)}/value`, { text: file });
  }

  // The page's own size in CSS pixels; the window is the page's plus the browser's frame.
  async setViewport({ width, height, deviceScaleFactor = 1 }) {
    if (deviceScaleFactor !== 1) throw new Error('WebKitWebDriver cannot set the device pixel ratio');
    // The page takes its new size a moment after the window (longer on a busy machine).
    const settled = async () => {
      let last = null;
      for (let i = 0; i < 40; ++i) {
        const now = await this.evaluate(() => [window.innerWidth, window.innerHeight]);
        if (now[0] === width && now[1] === height) return now;
        if (last && now[0] === last[0] && now[1] === last[1] && i >= 10) return now;
        last = now;
        await sleep(50);
      }
      return last;
    };
    for (let i = 0; i < 5; ++i) {
      const chrome = this.chrome || { width: 0, height: 0 };
      await this.call('POST', '/window/rect', { x: 0, y: 0, width: width + chrome.width, height: height + chrome.height });
      const [w, h] = await settled();
      if (w === width && h === height) return;
      const rect = await this.call('GET', '/window/rect');
      this.chrome = { width: rect.width - w, height: rect.height - h };
    }
    throw new Error(`WebKit: the page could not be made ${width}x${height}`);
  }

  async screenshot() {
    return Buffer.from(await this.call('GET', '/screenshot'), 'base64');
  }

  async errors() {
    await this.watch();
    return [...this.earlier, ...this.current];
  }

  async navigations() {
    await this.watch();
    return this.loads;
  }

  async close() {
    try {
      await this.call('DELETE', '');
    } finally {
      this.driver.kill();
    }
  }
}

// The browser: an Xvfb, and a WebKitWebDriver with a MiniBrowser of its own for each page.
// env: more of the browser's environment (WEBKIT_DISABLE_COMPOSITING_MODE=1, say).
export async function launchWebKit({ env = {} } = {}) {
  const xvfb = await startXvfb();
  const drivers = new Set();
  const endAll = () => {
    for (const d of drivers) d.kill();
    xvfb.process.removeAllListeners('exit');
    xvfb.process.kill();
  };
  process.on('exit', endAll);
  // A runner that stops this file (its time-out, Ctrl+C) must not leave the server and the
  // drivers behind.
  for (const signal of ['SIGINT', 'SIGTERM', 'SIGHUP']) {
    process.once(signal, () => { endAll(); process.exit(128 + os.constants.signals[signal]); });
  }
  let version = '';
  return {
    name: 'webkit',
    can: { deviceScaleFactor: false, readClipboard: false },
    get version() { return version; },
    // The processes of the browser, for the measurements.
    pids: () => [...drivers].map((d) => d.pid),
    async newPage(viewport = { width: 1400, height: 1000 }) {
      const port = await freePort();
      const driver = spawn('WebKitWebDriver', [`--port=${port}`, '--host=127.0.0.1'], {
        // Its errors through a pipe of ours, not our own stderr: a driver outliving this
        // process must not hold the test runner's pipe open.
        env: { ...process.env, ...env, DISPLAY: xvfb.display }, stdio: ['ignore', 'ignore', 'pipe'],
      });
      driver.stderr.on('data', (d) => process.stderr.write(d));
      drivers.add(driver);
      driver.on('exit', () => drivers.delete(driver));
      const base = `http://127.0.0.1:${port}`;
      const end = Date.now() + 20000;
      for (;;) {
        try {
          const status = await (await fetch(`${base}/status`)).json();
          if (status.value && status.value.ready) break;
        } catch { /* not listening yet */ }
        if (Date.now() > end) throw new Error('WebKitWebDriver did not start');
        await sleep(50);
      }
      const answer = await (await fetch(`${base}/session`, {
        method: 'POST', headers: { 'Content-Type': 'application/json' },
        body: JSON.stringify({ capabilities: { alwaysMatch: { 'webkitgtk:browserOptions': { args: ['--automation'] } } } }),
      })).json();
      if (!answer.value || !answer.value.sessionId) {
        driver.kill();
        throw new Error(`WebKitWebDriver: no session: ${JSON.stringify(answer.value)}`);
      }
      version = answer.value.capabilities.browserVersion;
      const page = new WebDriverPage(driver, base, answer.value.sessionId);
      await page.call('POST', '/timeouts', { script: 300000 });
      await page.setViewport(viewport);
      return page;
    },
    async close() {
      process.off('exit', endAll);
      endAll();
    },
  };
}
