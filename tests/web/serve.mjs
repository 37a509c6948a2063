// A small static server for the page, as a plain static host would serve it: its own files
// only, the right types, the .br or .gz copy shipped beside a file when the browser takes it
// (gzip made here for a file without one), validators (ETag, 304), and caching by name: a
// content-hashed file (name.0123456789ab.ext) is kept for a year, the page, its worker and
// anything else are asked again each time. `node serve.mjs DIR [--host H] [--port P]` prints
// its address.
import { createHash } from 'node:crypto';
import { createServer } from 'node:http';
import { readFile, stat } from 'node:fs/promises';
import { extname, join, normalize, resolve, sep } from 'node:path';
import { gzipSync } from 'node:zlib';
import { pathToFileURL } from 'node:url';

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.png': 'image/png',
  '.webmanifest': 'application/manifest+json',
};
const HASHED = /\.[0-9a-f]{12}\.[a-z]+$/;

async function readIfFile(path) {
  try {
    const info = await stat(path);
    return info.isFile() ? { body: await readFile(path), mtime: info.mtimeMs } : null;
  } catch {
    return null;
  }
}

export function startServer(dir, { host = '127.0.0.1', port = 0 } = {}) {
  const root = resolve(dir);
  const cache = new Map();  // path -> { mtime, plain, br, gz, etag }
  const server = createServer(async (req, res) => {
    try {
      if (req.method !== 'GET' && req.method !== 'HEAD') throw Object.assign(new Error('method'), { status: 405 });
      const url = new URL(req.url, 'http://page');
      let rel = decodeURIComponent(url.pathname);
      if (rel.endsWith('/')) rel += 'index.html';
      const file = normalize(join(root, rel));
      if (file !== root && !file.startsWith(root + sep)) throw Object.assign(new Error('outside'), { status: 403 });
      const info = await stat(file);
      if (!info.isFile()) throw Object.assign(new Error('not a file'), { status: 404 });
      let entry = cache.get(file);
      if (!entry || entry.mtime !== info.mtimeMs) {
        const plain = await readFile(file);
        const br = await readIfFile(`${file}.br`);
        const gz = await readIfFile(`${file}.gz`);
        entry = {
          mtime: info.mtimeMs, plain, br: br && br.body,
          gz: gz ? gz.body : /\.(html|js|wasm|data|webmanifest)$/.test(file) ? gzipSync(plain, { level: 9 }) : null,
          etag: `"${createHash('sha256').update(plain).digest('hex').slice(0, 16)}"`,
        };
        cache.set(file, entry);
      }
      const accepts = req.headers['accept-encoding'] || '';
      const encoding = entry.br && /\bbr\b/.test(accepts) ? 'br' : entry.gz && /\bgzip\b/.test(accepts) ? 'gzip' : null;
      const etag = encoding ? entry.etag.replace(/"$/, `-${encoding}"`) : entry.etag;
      const headers = {
        'Content-Type': TYPES[extname(file)] || 'application/octet-stream',
        'Cache-Control': HASHED.test(file) ? 'public, max-age=31536000, immutable' : 'no-cache',
        'ETag': etag,
        'Vary': 'Accept-Encoding',
        'X-Content-Type-Options': 'nosniff',
      };
      if (req.headers['if-none-match'] === etag) {
        res.writeHead(304, headers);
        res.end();
        return;
      }
      if (encoding) headers['Content-Encoding'] = encoding;
      const body = encoding === 'br' ? entry.br : encoding === 'gzip' ? entry.gz : entry.plain;
      headers['Content-Length'] = body.length;
      res.writeHead(200, headers);
      res.end(req.method === 'HEAD' ? undefined : body);
    } catch (e) {
      const status = e.status || (e.code === 'ENOENT' ? 404 : 500);
      res.writeHead(status, { 'Content-Type': 'text/plain' });
      res.end(status === 404 ? 'not found\n' : 'error\n');
    }
  });
  return new Promise((ok, fail) => {
    server.once('error', fail);
    server.listen(port, host, () => {
      const a = server.address();
      ok({ server, url: `http://${a.address.includes(':') ? `[${a.address}]` : a.address}:${a.port}/` });
    });
  });
}

if (import.meta.url === pathToFileURL(process.argv[1]).href) {
  const args = process.argv.slice(2);
  let dir = null, host = '127.0.0.1', port = 8080;
  for (let i = 0; i < args.length; ++i) {
    if (args[i] === '--host') host = args[++i];
    else if (args[i] === '--port') port = Number(args[++i]);
    else dir = args[i];
  }
  if (!dir || !Number.isInteger(port) || port < 0 || port > 65535) {
    console.error('usage: node serve.mjs DIR [--host 127.0.0.1] [--port 8080]');
    process.exit(2);
  }
  const { url } = await startServer(dir, { host, port });
  console.log(`serving ${resolve(dir)} at ${url} (Ctrl-C stops)`);
}
