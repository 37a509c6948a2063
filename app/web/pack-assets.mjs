// Copies the content for the page's data file: JSON without its indentation (the page parses
// the same values), the designers' notes left out. A file that does not parse is copied as it
// is, so the game reports it with its own line and column.
//   node pack-assets.mjs ASSETS_DIR OUT_DIR
import { mkdirSync, readdirSync, readFileSync, rmSync, writeFileSync, copyFileSync } from 'node:fs';
import { join } from 'node:path';

const [from, to] = process.argv.slice(2);
if (!from || !to) {
  console.error('usage: node pack-assets.mjs ASSETS_DIR OUT_DIR');
  process.exit(2);
}
rmSync(to, { recursive: true, force: true });

function pack(dir, out) {
  mkdirSync(out, { recursive: true });
  for (const entry of readdirSync(dir, { withFileTypes: true })) {
    const src = join(dir, entry.name), dst = join(out, entry.name);
    if (entry.isDirectory()) pack(src, dst);
    else if (!entry.isFile() || entry.name.endsWith('.md')) continue;
    else if (entry.name.endsWith('.json')) {
      const text = readFileSync(src, 'utf8');
      let packed = text;
      try { packed = JSON.stringify(JSON.parse(text)); } catch { /* left for the game to report */ }
      writeFileSync(dst, packed);
    } else copyFileSync(src, dst);
  }
}
pack(from, to);
writeFileSync(join(to, '.packed'), '');
