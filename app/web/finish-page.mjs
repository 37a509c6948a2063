// Puts the page together from emscripten's output: every file but the page and its worker gets
// its content's hash in its name (a returning browser may keep them for ever, and a new build
// never mixes with an old one), the page names them (preload links, the boot script's file
// list), the worker is written with the build's file list, the icons are drawn, and a .gz and a
// .br copy are written beside every compressible file for a static host to send as they are.
//   node finish-page.mjs MODULE_DIR WEB_SOURCE_DIR DIST_DIR
import { createHash } from 'node:crypto';
import { mkdirSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { extname, join, basename } from 'node:path';
import { brotliCompressSync, constants, gzipSync } from 'node:zlib';

import { drawIcon } from './icon.mjs';

const [moduleDir, webDir, dist] = process.argv.slice(2);
if (!moduleDir || !webDir || !dist) {
  console.error('usage: node finish-page.mjs MODULE_DIR WEB_SOURCE_DIR DIST_DIR');
  process.exit(2);
}

function read(path) {
  try {
    return readFileSync(path);
  } catch (e) {
    console.error(`finish-page: cannot read ${path}: ${e.message}`);
    process.exit(1);
  }
}
const hash = (data) => createHash('sha256').update(data).digest('hex').slice(0, 12);

rmSync(dist, { recursive: true, force: true });
mkdirSync(dist, { recursive: true });
const out = new Map();  // name in dist -> bytes
const files = {};       // plain name -> { url, size }
function hashed(name, data) {
  const ext = extname(name);
  const url = `${basename(name, ext)}.${hash(data)}${ext}`;
  out.set(url, data);
  files[name] = { url, size: data.length };
  return url;
}

for (const name of ['gaterunner.wasm', 'gaterunner.data', 'gaterunner.js']) hashed(name, read(join(moduleDir, name)));
const icons = [
  { name: 'icon-192.png', size: 192, maskable: false },
  { name: 'icon-512.png', size: 512, maskable: false },
  { name: 'icon-maskable-512.png', size: 512, maskable: true },
];
for (const icon of icons) icon.url = hashed(icon.name, drawIcon(icon.size, { maskable: icon.maskable }));
const manifest = JSON.parse(read(join(webDir, 'manifest.webmanifest')).toString('utf8'));
manifest.icons = icons.map((i) => ({ src: i.url, sizes: `${i.size}x${i.size}`, type: 'image/png', purpose: i.maskable ? 'maskable' : 'any' }));
const manifestUrl = hashed('manifest.webmanifest', Buffer.from(JSON.stringify(manifest, null, 2) + '\n'));
const bootUrl = hashed('boot.js', read(join(webDir, 'boot.js')));

// The page: its links point at the hashed names; the module's own files are preloaded.
let page = read(join(webDir, 'index.html')).toString('utf8');
const replace = (from, to) => {
  if (!page.includes(from)) {
    console.error(`finish-page: index.html has no ${from}`);
    process.exit(1);
  }
  page = page.split(from).join(to);
};
const list = JSON.stringify(Object.fromEntries(['gaterunner.js', 'gaterunner.wasm', 'gaterunner.data'].map((n) => [n, files[n]])));
const attr = (text) => text.replace(/&/g, '&amp;').replace(/"/g, '&quot;');
replace('href="manifest.webmanifest"', `href="${manifestUrl}"`);
replace('href="icon-192.png"', `href="${files['icon-192.png'].url}"`);
replace('<script src="boot.js"></script>', `<script src="${bootUrl}" data-worker="sw.js" data-files="${attr(list)}"></script>`);
replace('<!--gr:preload-->', [
  `<link rel="preload" href="${files['gaterunner.wasm'].url}" as="fetch" crossorigin>`,
  `<link rel="preload" href="${files['gaterunner.data'].url}" as="fetch" crossorigin>`,
  `<link rel="preload" href="${files['gaterunner.js'].url}" as="script">`,
].join('\n'));
const pageBytes = Buffer.from(page);
out.set('index.html', pageBytes);

// The worker: its build name covers every file, so a new build is a new worker.
const build = hash(Buffer.concat([...out.entries()].sort().map(([n, d]) => Buffer.concat([Buffer.from(n), d]))));
const cached = [...out.keys()].filter((n) => n !== 'index.html').sort();
let worker = read(join(webDir, 'sw.js')).toString('utf8');
worker = worker.replace("'@BUILD@'", JSON.stringify(build)).replace('@FILES@', JSON.stringify(cached));
out.set('sw.js', Buffer.from(worker));

const COMPRESSED = new Set(['.html', '.js', '.wasm', '.data', '.webmanifest']);
for (const [name, data] of out) {
  writeFileSync(join(dist, name), data);
  if (!COMPRESSED.has(extname(name))) continue;
  writeFileSync(join(dist, `${name}.gz`), gzipSync(data, { level: 9 }));
  writeFileSync(join(dist, `${name}.br`), brotliCompressSync(data, {
    params: { [constants.BROTLI_PARAM_QUALITY]: 11, [constants.BROTLI_PARAM_SIZE_HINT]: data.length },
  }));
}
console.log(`finish-page: ${readdirSync(dist).length} files in ${dist} (build ${build})`);
