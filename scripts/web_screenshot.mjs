// The README's picture of the page: node scripts/web_screenshot.mjs [WEB_DIR] [OUT.png]
// Loads the single file in headless chromium at 1024x768 CSS pixels (the canvas filling the
// height above the key line), opens the Comenzi menu and takes the page's screenshot.
import fs from 'node:fs';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { launchBrowser, typeWords, waitUntilSettled } from '../tests/web/browser.mjs';

const [webDir = 'build-web', out = 'docs/web.png'] = process.argv.slice(2);
const browser = await launchBrowser({ name: 'chromium' });
try {
  const page = await browser.newPage({ width: 1024, height: 768 });
  await page.goto(pathToFileURL(path.resolve(webDir, 'tempora.html')).href);
  await waitUntilSettled(page);
  await typeWords(page, ['F2', 'Down', 'Down']);
  await waitUntilSettled(page);
  const temporary = path.join(path.dirname(out), `.${path.basename(out)}.tmp`);
  fs.writeFileSync(temporary, await page.screenshot());
  fs.renameSync(temporary, out);
} finally {
  await browser.close();
}
