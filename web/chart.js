// The live chart beside the canvas, after web/classroom.js: the chart tempora-script's
// `chart` writes, given by the program after every quantum and drawn again, its row labels
// standing while the quanta scroll under them; its figures as a table beside it, from the
// summary; both kept for the classroom's saves. Before the first quantum the rows show the
// lesson's states and levels (the module writes them so).
(function (page, classroom) {
  'use strict';
  const byId = page.byId;
  const section = byId('chart-section');
  const chart = byId('chart');
  const shownChoice = byId('chart-shown');
  const figureRows = byId('figures-rows');
  let chartSvg = '';
  let summaryCsv = '';
  let onScreen = ''; // the SVG of the picture shown
  let urls = [];

  // The row labels' box of the chart in its own units (x, y, width, height), which stays
  // in view: the module gives it ("chart-labels") before its first chart.
  let labels = null;
  const labelsBox = () => labels;

  // The same SVG cut to box: its root's size and view box set to it.
  function cut(svg, box) {
    return svg.replace(/<svg[^>]*>/, (root) => root.replace(/ width="\d+"/, ` width="${box[2]}"`)
      .replace(/ height="\d+"/, ` height="${box[3]}"`).replace(/ viewBox="[^"]*"/, ` viewBox="${box.join(' ')}"`));
  }

  function titleOf(svg) {
    const m = /<title>([^<]*)<\/title>/.exec(svg);
    return m ? m[1].replace(/&lt;/g, '<').replace(/&gt;/g, '>').replace(/&amp;/g, '&') : '';
  }

  function imageOf(svg) {
    const image = new Image();
    const url = URL.createObjectURL(new Blob([svg], { type: 'image/svg+xml' }));
    image.src = url;
    return { image, url, loaded: new Promise((resolve) => { image.onload = resolve; image.onerror = resolve; }) };
  }

  async function show() {
    section.hidden = !shownChoice.checked;
    page.fit();
    if (section.hidden || !chartSvg) return;
    const svg = chartSvg;
    const atEnd = chart.scrollLeft + chart.clientWidth >= chart.scrollWidth - 2;
    const box = labelsBox();
    const whole = imageOf(svg);
    const kept = box ? imageOf(cut(svg, box)) : null;
    await Promise.all([whole.loaded, kept ? kept.loaded : null]);
    if (svg !== chartSvg) { // a newer one came meanwhile
      URL.revokeObjectURL(whole.url);
      if (kept) URL.revokeObjectURL(kept.url);
      return;
    }
    const strip = document.createElement('div');
    strip.className = 'strip';
    whole.image.alt = 'Schedule chart: ' + titleOf(svg);
    // A short chart fits the panel; a long one keeps its size and scrolls.
    const fits = whole.image.naturalWidth <= 1.6 * chart.clientWidth;
    strip.style.width = fits ? '100%' : '';
    whole.image.style.width = fits ? '100%' : whole.image.naturalWidth + 'px';
    strip.appendChild(whole.image);
    const scale = fits ? chart.clientWidth / whole.image.naturalWidth : 1;
    if (kept && !fits) {
      kept.image.alt = '';
      kept.image.className = 'labels';
      kept.image.style.width = box[2] * scale + 'px';
      kept.image.style.marginTop = box[1] * scale + 'px';
      strip.appendChild(kept.image);
    }
    chart.replaceChildren(strip);
    for (const url of urls) URL.revokeObjectURL(url);
    urls = kept ? [whole.url, kept.url] : [whole.url];
    onScreen = svg;
    if (atEnd) chart.scrollLeft = chart.scrollWidth;
  }

  // The summary's rows (process,kind,quanta,share,longestGap,state) as the table's.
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
  page.addEventListener('given', (e) => {
    if (e.detail.what === 'chart-labels') {
      labels = e.detail.text.split(' ').map(Number);
    } else if (e.detail.what === 'chart') {
      chartSvg = e.detail.text;
      if (shownChoice.checked) page.afterFirstPicture(show);
    } else if (e.detail.what === 'summary') {
      summaryCsv = e.detail.text;
      page.afterFirstPicture(() => showFigures(summaryCsv));
    }
  });
  shownChoice.addEventListener('change', (e) => {
    show();
    page.afterUse(e);
  });
  show();

  Object.assign(classroom, {
    chartSvg: () => chartSvg,
    summaryCsv: () => summaryCsv,
    shownChart: () => onScreen,
  });
})(temporaPage, temporaClassroom);
