// Writes the single file: the module's page (IN, emscripten's) with the classroom's script
// (SCRIPT) in a script of its own after the module's, at the end of the body; whole or not
// at all. The file is all ASCII: a character beyond it in a script is written as a \u
// escape (the optimizer writes escapes out as characters), as the browser reads a page
// with none in 8-bit strings, which is faster to read the module's text from.
//   node web/single_file.mjs IN SCRIPT OUT
import fs from 'node:fs';

const [input, script, output] = process.argv.slice(2);
const page = fs.readFileSync(input, 'utf8');
const classroom = fs.readFileSync(script, 'utf8');
const at = page.lastIndexOf('</body>');
if (at < 0) throw new Error(`${input} has no </body>`);
const joined = `${page.slice(0, at)}<script>\n${classroom}</script>\n${page.slice(at)}`;

// Inside a script every character beyond ASCII stands in a string, a regular expression or a
// template, where a \u escape of each UTF-16 unit means the same; elsewhere the page has none.
let text = '';
let from = 0;
for (const m of joined.matchAll(/<script>[^]*?<\/script>/g)) {
  text += outside(joined.slice(from, m.index)) + m[0].replace(/[^\x00-\x7f]/g,
    (c) => '\\u' + c.charCodeAt(0).toString(16).padStart(4, '0'));
  from = m.index + m[0].length;
}
text += outside(joined.slice(from));

function outside(html) {
  const c = /[^\x00-\x7f]/.exec(html);
  if (c) throw new Error(`${input}: "${c[0]}" outside the scripts (web/shell.html writes such a character as an entity)`);
  return html;
}

fs.writeFileSync(output + '.tmp', text);
fs.renameSync(output + '.tmp', output);
