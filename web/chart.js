// The live chart beside the canvas, after web/classroom.js: the chart tempora-script's
// `chart` writes, kept in the page as SVG that grows a column per quantum, in tiles. The module
// gives its pieces ("chart": the head, lines and tail that do not grow with the Run, the new
// columns and the lines that changed; src/schedule/schedule_chart.h), so a quantum costs the
// same at the thousandth as at the first; joined they are the chart's text byte for byte. The
// row labels stand while the quanta scroll under them; the column under the pointer or the
// keyboard's focus says its quantum's sentence; the figures are a table beside it, from the
// summary. Before the first quantum the rows show the lesson's states and levels.
(function (page, classroom) {
  'use strict';
  const byId = page.byId;
  const section = byId('chart-section');
  const chart = byId('chart');
  const shownChoice = byId('chart-shown');
  const figureRows = byId('figures-rows');
  const sentenceLine = byId('chart-sentence');
  const NS = 'http://www.w3.org/2000/svg';
  let summaryCsv = '';

  // The chart as the module's pieces; joined in order, they are the chart's text.
  const pieces = { top: '', root: '', title: '', head: '', pairsLabel: '', lines: '', tail: '' };
  const columns = []; // {repaus, cell, pair} a column
  const columnLines = []; // the line left of each column, and the end's
  const sentences = []; // each column's quantum, in words
  let given = false;
  let marked = -1; // the column whose sentence is said, -1 none

  // The row labels' box of the chart in its own units (x, y, width, height), which stays
  // in view, and the grid's left edge and column width: the module gives them first.
  let labels = null;
  let grid = null;

  // ---- the chart on the page ----------------------------------------------------------
  // The shown chart is a stack of SVGs of the same size and scale: the back holds the head
  // (and its accessible name), then a tile per Tile columns with their cells, pairs, rows'
  // lines and column lines, then the front with the tail and the highlight. A quantum
  // changes the last tile only (and the back's and front's few elements), so the browser's
  // style, layout and paint of a quantum do not grow with the Run. The page's own groups
  // around the pieces (wrappers), its highlight, the rows' lines cut to each tile and its
  // attributes on the roots are the page's alone, and serialized() leaves them out: it writes
  // the module's elements in the order of its text.
  const parser = new DOMParser();
  let dom = null; // the SVG elements shown, built from the pieces
  let wrappers = new WeakSet();
  let own = new WeakSet();
  const LabelPrefix = 'Schedule chart: ';
  const Tile = 128; // columns a tile
  // A tile is this many units wider than its columns: a column line's text runs on.
  const TilePad = 60;

  // SVG markup as nodes of this document.
  function nodes(markup) {
    const doc = parser.parseFromString(`<svg xmlns="${NS}">${markup}</svg>`, 'image/svg+xml');
    return Array.from(doc.documentElement.childNodes, (n) => document.importNode(n, true));
  }
  // A group of the module's (attributes), or a wrapper of the page's around a piece.
  function group(parent, attributes, markup) {
    const g = document.createElementNS(NS, 'g');
    if (attributes) for (const name of Object.keys(attributes)) g.setAttribute(name, attributes[name]);
    else wrappers.add(g);
    if (markup) g.append(...nodes(markup));
    if (parent) parent.appendChild(g);
    return g;
  }
  // A group is filled again only when its piece changed: most pieces stand from one quantum
  // to the next.
  const filled = new WeakMap();
  function refill(g, markup) {
    if (filled.get(g) === markup) return;
    filled.set(g, markup);
    g.replaceChildren(...nodes(markup));
  }
  function rootAttributes(root) {
    const out = {};
    for (const a of Array.from(parser.parseFromString(root + '</svg>', 'image/svg+xml').documentElement.attributes))
      if (a.name !== 'xmlns') out[a.name] = a.value;
    return out;
  }
  function setAttributes(element, attributes) {
    for (const name of Object.keys(attributes))
      if (element.getAttribute(name) !== attributes[name]) element.setAttribute(name, attributes[name]);
  }
  function setStyle(element, name, value) {
    if (element.style[name] !== value) element.style[name] = value;
  }
  const titleText = () => (nodes(pieces.title)[0] || { textContent: '' }).textContent;
  // A long chart's root is given room for this many units more at a time, the strip around
  // it cut to the chart's own width: the root's size, by which every element in it is laid
  // out, then changes once in many quanta rather than at each, and a quantum costs the same
  // at the thousandth as at the first.
  const Room = 1024;

  // An SVG of the stack over the back, which alone is named to assistive technology.
  function layer(className) {
    const svg = document.createElementNS(NS, 'svg');
    svg.setAttribute('class', className);
    svg.setAttribute('aria-hidden', 'true');
    return svg;
  }

  // The tile of column k and of the line on its left; all in one until the grid is known.
  const tileOf = (k) => (grid ? Math.floor(k / Tile) : 0);
  function tile(t) {
    while (dom.tiles.length <= t) {
      const svg = layer('tile');
      const tl = { svg, columns: [], lines: [] }; // the columns' groups, the lines' wrappers
      tl.repaus = group(svg);
      tl.cells = group(svg);
      tl.cells.setAttribute('class', 'cells');
      tl.pairs = group(svg);
      tl.pairs.setAttribute('font-size', '9');
      tl.rows = group(svg);
      own.add(tl.rows);
      tl.columnLines = group(svg);
      dom.tiles.push(tl);
      dom.strip.insertBefore(svg, dom.front);
      if (dom.rootAttributes) placeTile(dom.tiles.length - 1);
    }
    return dom.tiles[t];
  }

  function build() {
    wrappers = new WeakSet();
    own = new WeakSet();
    const svg = document.createElementNS(NS, 'svg');
    svg.setAttribute('role', 'img');
    const d = { svg, tiles: [] };
    d.head = group(svg);
    // The request pairs' label, left out while no column has a pair.
    d.pairsLabel = group(svg);
    // The rows' lines as the module gives them, not shown: each tile draws its part of them.
    d.lines = group(svg);
    d.lines.style.display = 'none';
    const front = layer('front');
    d.front = front;
    d.tail = group(front);
    d.marked = group(front);
    own.add(d.marked);
    // The labels again, kept in view over the grid: the head alone, cut to the labels' box.
    const kept = layer('labels');
    d.kept = kept;
    d.keptHead = group(kept);
    d.keptPairs = group(kept);
    const strip = document.createElement('div');
    strip.className = 'strip';
    strip.append(svg, front, kept);
    d.strip = strip;
    dom = d;
    for (let k = 0; k < columns.length; ++k) addColumn(k);
    for (let k = 0; k < columnLines.length; ++k) setColumnLine(k);
    showPieces();
    chart.replaceChildren(strip);
  }

  // The shown chart written as the module writes SVG: its elements and text as they stand
  // in the page, its title the chart's accessible name; '' while it is not shown.
  function serialized() {
    if (!dom) return '';
    const text = (t) => t.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;');
    const attribute = (t) => t.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/"/g, '&quot;');
    const attributes = (e) => Array.from(e.attributes).map((a) => ` ${a.name}="${attribute(a.value)}"`).join('');
    function markup(n) {
      if (n.nodeType === Node.TEXT_NODE) return text(n.data);
      if (n.nodeType !== Node.ELEMENT_NODE || own.has(n)) return '';
      const inner = Array.from(n.childNodes, markup).join('');
      if (wrappers.has(n)) return inner;
      const name = n.localName;
      return inner || name === 'text' || name === 'title' ? `<${name}${attributes(n)}>${inner}</${name}>`
        : `<${name}${attributes(n)}/>`;
    }
    // The module's groups around the columns, with what each tile holds of them.
    const columnGroup = (tag, part) => `${tag}\n${dom.tiles.map((t) => markup(t[part])).join('')}</g>\n`;
    const svg = dom.svg;
    const label = svg.getAttribute('aria-label') || '';
    // The root's size as the module gave it: the page gives a long chart room to grow.
    const root = Object.keys(dom.rootAttributes).map((n) => ` ${n}="${attribute(dom.rootAttributes[n])}"`).join('');
    const pairsLabel = markup(dom.pairsLabel);
    return pieces.top + `<svg xmlns="${NS}"${root}>\n` +
      `<title>${text(label.startsWith(LabelPrefix) ? label.slice(LabelPrefix.length) : label)}</title>\n` +
      markup(dom.head) + columnGroup('<g id="repaus">', 'repaus') + columnGroup('<g id="cells">', 'cells') +
      (pairsLabel ? pairsLabel + columnGroup('<g id="pairs" font-size="9">', 'pairs') : '') +
      markup(dom.lines) + dom.tiles.map((t) => markup(t.columnLines)).join('') + markup(dom.tail) + '</svg>\n';
  }

  function addColumn(k) {
    const c = columns[k];
    const t = tile(tileOf(k));
    t.columns.push([group(t.repaus, null, c.repaus), group(t.cells, null, c.cell), group(t.pairs, null, c.pair)]);
  }
  function setColumnLine(k) {
    const t = tile(tileOf(k));
    const i = grid ? k - tileOf(k) * Tile : k;
    for (let j = t.lines.length; j <= i; ++j) t.lines[j] = group(t.columnLines);
    refill(t.lines[i], columnLines[k]);
  }
  // Columns n on and lines n + 1 on dropped, and the tiles left with neither.
  function dropColumns(n) {
    const last = tileOf(n);
    for (const t of dom.tiles.splice(last + 1)) t.svg.remove();
    const t = dom.tiles[last];
    if (!t) return;
    const first = grid ? last * Tile : 0;
    for (const c of t.columns.splice(n - first)) for (const g of c) g.remove();
    for (const g of t.lines.splice(n + 1 - first)) g.remove();
  }

  // Tile t's size and its part of the rows' lines; the same scale as the back's.
  function placeTile(t) {
    const d = dom;
    const tl = d.tiles[t];
    const root = d.rootAttributes;
    const room = Number(d.svg.getAttribute('width'));
    const height = root.height;
    // A tile reaches from the chart's left edge to its own columns' right, so that every
    // layer is laid over the others at the same place and scale.
    const right = grid ? Math.min(room, grid[0] + (t + 1) * Tile * grid[1] + TilePad) : room;
    setAttributes(tl.svg, { width: String(right), height, viewBox: `0 0 ${right} ${height}`,
      'font-family': root['font-family'], 'font-size': root['font-size'], fill: root.fill });
    // Its height from its own ratio, not its content's: a tile out of view is not laid out.
    setStyle(tl.svg, 'width', d.fits ? right / room * 100 + '%' : right + 'px');
    setStyle(tl.svg, 'aspectRatio', `${right} / ${height}`);
    let rows = pieces.lines;
    if (grid) {
      const from = grid[0] + t * Tile * grid[1];
      const to = Math.min(grid[0] + columns.length * grid[1], from + Tile * grid[1]);
      rows = to > from ? rows.replace(/ x1="-?\d+"/g, ` x1="${from}"`).replace(/ x2="-?\d+"/g, ` x2="${to}"`) : '';
    }
    refill(tl.rows, rows);
  }

  function showPieces() {
    const d = dom;
    if (d.root !== pieces.root) {
      d.root = pieces.root;
      d.rootAttributes = rootAttributes(pieces.root);
    }
    if (d.title !== pieces.title) {
      d.title = pieces.title;
      d.svg.setAttribute('aria-label', LabelPrefix + titleText());
    }
    refill(d.head, pieces.head);
    refill(d.pairsLabel, pieces.pairsLabel);
    refill(d.lines, pieces.lines);
    refill(d.tail, pieces.tail);
    const root = d.rootAttributes;
    const width = Number(root.width);
    const height = Number(root.height);
    // A short chart fits the panel; a long one keeps its size and scrolls.
    const fits = width <= 1.6 * chart.clientWidth;
    const room = fits ? width : Math.ceil(width / Room) * Room;
    const scale = fits && width ? chart.clientWidth / width : 1;
    const whole = Object.assign({}, root, { width: String(room), viewBox: `0 0 ${room} ${height}` });
    setAttributes(d.svg, whole);
    delete whole.version;
    setAttributes(d.front, whole);
    setStyle(d.strip, 'width', fits ? '100%' : width + 'px');
    setStyle(d.strip, 'overflow', fits ? '' : 'clip'); // not a scroller: the labels stick in the chart's
    setStyle(d.svg, 'width', fits ? '100%' : room + 'px');
    setStyle(d.front, 'width', fits ? '100%' : room + 'px');
    // A tile's size follows the chart's scale and room; the rows' lines the last tile's.
    const again = d.fits !== fits || d.room !== room;
    d.scale = scale;
    d.fits = fits;
    d.room = room;
    for (let t = again ? 0 : Math.max(0, d.tiles.length - 2); t < d.tiles.length; ++t) placeTile(t);
    // (An SVG element has no hidden property: its display says it.)
    d.kept.style.display = fits || !labels ? 'none' : '';
    if (labels && !fits) {
      refill(d.keptHead, pieces.head);
      refill(d.keptPairs, pieces.pairsLabel);
      d.kept.setAttribute('viewBox', labels.join(' '));
      d.kept.setAttribute('width', String(labels[2]));
      d.kept.setAttribute('height', String(labels[3]));
      d.kept.setAttribute('font-family', root['font-family']);
      d.kept.setAttribute('font-size', root['font-size']);
      d.kept.style.width = labels[2] * scale + 'px';
      d.kept.style.marginTop = labels[1] * scale + 'px';
    }
    d.height = height;
  }

  // One update of the module's: the columns from `from` on, the lines that changed, the
  // pieces; drawn on the page when it is shown.
  function update(u) {
    for (const name of Object.keys(pieces)) pieces[name] = u[name];
    columns.length = u.from;
    columns.push(...u.columns);
    columnLines.length = Math.min(columnLines.length, u.n + 1);
    // (No destructuring in these loops: the build's minifier drops it.)
    for (const kl of u.columnLines) columnLines[kl[0]] = kl[1];
    sentences.length = Math.min(sentences.length, u.n);
    given = true;
    if (!dom || section.hidden) return;
    // Read only where the chart is shown: before the first picture it would lay out the page.
    const atEnd = chart.scrollLeft + chart.clientWidth >= chart.scrollWidth - 2;
    dropColumns(u.from);
    for (let k = u.from; k < u.n; ++k) addColumn(k);
    for (const kl of u.columnLines) setColumnLine(kl[0]);
    showPieces();
    if (marked >= u.n) mark(-1);
    if (atEnd) chart.scrollLeft = chart.scrollWidth;
  }

  function show() {
    section.hidden = !shownChoice.checked;
    page.fit();
    if (section.hidden || !given) return;
    build();
    chart.scrollLeft = chart.scrollWidth;
  }

  // ---- a column's sentence, under the pointer or the keyboard's focus -----------------
  function mark(k) {
    marked = k;
    if (!dom) return;
    dom.marked.replaceChildren();
    if (k < 0 || !grid) {
      sentenceLine.textContent = '';
      return;
    }
    const r = document.createElementNS(NS, 'rect');
    r.setAttribute('x', String(grid[0] + k * grid[1]));
    r.setAttribute('y', String(grid[2]));
    r.setAttribute('width', String(grid[1]));
    r.setAttribute('height', String(grid[3]));
    r.setAttribute('fill', 'none');
    r.setAttribute('stroke', '#AA5500');
    r.setAttribute('stroke-width', '2');
    dom.marked.appendChild(r);
    sentenceLine.textContent = sentences[k] || '';
  }
  function columnAt(clientX) {
    if (!dom || !grid) return -1;
    const box = dom.svg.getBoundingClientRect();
    const width = Number(dom.svg.getAttribute('width'));
    const x = (clientX - box.left) * width / box.width;
    const k = Math.floor((x - grid[0]) / grid[1]);
    return k >= 0 && k < columns.length ? k : -1;
  }
  chart.addEventListener('pointermove', (e) => mark(columnAt(e.clientX)));
  chart.addEventListener('pointerleave', () => { if (document.activeElement !== chart) mark(-1); });
  chart.addEventListener('blur', () => mark(-1));
  chart.addEventListener('focus', () => { if (marked < 0 && columns.length) mark(columns.length - 1); });
  // Left and Right (Home, End) go from column to column, the chart scrolling to it.
  chart.addEventListener('keydown', (e) => {
    const n = columns.length;
    if (!n) return;
    const to = { ArrowLeft: marked - 1, ArrowRight: marked + 1, Home: 0, End: n - 1 }[e.key];
    if (to === undefined) return;
    e.preventDefault();
    mark(Math.max(0, Math.min(n - 1, to)));
    if (dom && grid && labels) {
      const x = (grid[0] + marked * grid[1]) * dom.scale;
      if (x < chart.scrollLeft + labels[2] * dom.scale || x > chart.scrollLeft + chart.clientWidth - grid[1])
        chart.scrollLeft = x - chart.clientWidth / 2;
    }
  });

  // The summary's rows (process,kind,quanta,share,longestGap,state) as the table's; the
  // share is written in thousandths ("133E-3").
  function showFigures(csv) {
    const rows = [];
    for (const line of csv.split('\n').slice(1)) {
      const f = line.split(',');
      if (f.length < 6) continue;
      const tr = document.createElement('tr');
      const cells = [f[0], f[1], f[2], (Number(f[3]) * 100).toFixed(1) + ' %', f[4], f[5]];
      cells.forEach((text, i) => {
        const cell = document.createElement(i === 0 ? 'th' : 'td');
        if (i === 0) cell.scope = 'row';
        cell.textContent = text;
        tr.appendChild(cell);
      });
      rows.push(tr);
    }
    figureRows.replaceChildren(...rows);
  }

  // The chart shown only after the program's first picture, which it must not delay.
  let built = false;
  page.listen('given', (e) => {
    const what = e.detail.what;
    if (what === 'chart-labels') {
      labels = e.detail.text.split(' ').map(Number);
    } else if (what === 'chart-grid') {
      grid = e.detail.text.split(' ').map(Number);
      if (dom) build(); // the tiles follow the grid
    } else if (what === 'chart') {
      update(JSON.parse(e.detail.text));
      if (!built && shownChoice.checked) {
        built = true;
        page.afterFirstPicture(show);
      }
    } else if (what === 'quantum') {
      const q = JSON.parse(e.detail.text);
      sentences[q.n] = q.sentence;
    } else if (what === 'summary') {
      summaryCsv = e.detail.text;
      page.afterFirstPicture(() => showFigures(summaryCsv));
    }
  });
  shownChoice.addEventListener('change', (e) => {
    if (!shownChoice.checked) {
      dom = null;
      chart.replaceChildren();
    }
    show();
    page.afterUse(e);
  });
  show();

  Object.assign(classroom, {
    summaryCsv: () => summaryCsv,
    // The chart on the page, written back as SVG text; '' while it is not shown.
    shownChart: serialized,
  });
})(temporaPage, temporaClassroom);
