// The page's icon, drawn at build time in the game's look: the green track running to the
// horizon under a blue sky, red and white kerbs, the white centre line, a gold coin ahead and
// the player's blue runner in front of it.
// `maskable`: the whole square is filled and the drawing keeps to the middle 80 % (a launcher
// cuts it to its own shape); otherwise the square has rounded, see-through corners.
import { deflateSync } from 'node:zlib';

const SKY_TOP = [38, 112, 232], SKY_LOW = [196, 228, 255], GRASS = [96, 186, 84];
const TRACK = [166, 240, 134], LINE = [255, 255, 255], KERB = [222, 44, 44];
const COIN = [255, 204, 28], COIN_IN = [226, 160, 10], RUNNER = [40, 110, 240], HEAD = [244, 214, 186];

function inRoundedSquare(x, y, r) {
  const cx = Math.min(Math.max(x, r), 1 - r), cy = Math.min(Math.max(y, r), 1 - r);
  return (x - cx) ** 2 + (y - cy) ** 2 <= r * r;
}
const inEllipse = (x, y, cx, cy, rx, ry) => ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1;

// The colour at (x, y) in the unit square of the drawing (y down).
function paint(x, y) {
  const horizon = 0.42;
  if (y < horizon) return SKY_TOP.map((v, i) => v + (SKY_LOW[i] - v) * (y / horizon));
  const t = (y - horizon) / (1 - horizon);  // 0 at the horizon, 1 at the bottom
  const half = 0.04 + 0.56 * t, d = Math.abs(x - 0.5);
  let c = GRASS;
  if (d < half) c = TRACK;
  if (d >= half && d < half + 0.012 + 0.05 * t) c = Math.floor(t * 10) % 2 === 0 ? KERB : LINE;
  if (d < 0.004 + 0.014 * t) c = LINE;
  // A coin far ahead, the runner near: body, head, two legs.
  if (inEllipse(x, y, 0.62, 0.5, 0.055, 0.065)) c = inEllipse(x, y, 0.62, 0.5, 0.03, 0.038) ? COIN_IN : COIN;
  if (inEllipse(x, y, 0.4, 0.86, 0.045, 0.14) || inEllipse(x, y, 0.5, 0.86, 0.045, 0.14)) c = RUNNER;
  if (inEllipse(x, y, 0.45, 0.68, 0.12, 0.13)) c = RUNNER;
  if (inEllipse(x, y, 0.45, 0.47, 0.08, 0.085)) c = HEAD;
  return c;
}

function crc32(data) {
  let c = ~0;
  for (const b of data) {
    c ^= b;
    for (let k = 0; k < 8; ++k) c = c & 1 ? (c >>> 1) ^ 0xedb88320 : c >>> 1;
  }
  return ~c >>> 0;
}
function chunk(type, body) {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(body.length, 0);
  head.write(type, 4, 'latin1');
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), body])), 0);
  return Buffer.concat([head, body, crc]);
}

/// A PNG file (RGBA) of the icon, `size` pixels square.
export function drawIcon(size, { maskable = false } = {}) {
  const SAMPLES = 4;
  const rows = Buffer.alloc(size * (size * 4 + 1));
  for (let py = 0; py < size; ++py) {
    rows[py * (size * 4 + 1)] = 0;  // no filter
    for (let px = 0; px < size; ++px) {
      const sum = [0, 0, 0, 0];
      for (let sy = 0; sy < SAMPLES; ++sy) {
        for (let sx = 0; sx < SAMPLES; ++sx) {
          const u = (px + (sx + 0.5) / SAMPLES) / size, v = (py + (sy + 0.5) / SAMPLES) / size;
          if (!maskable && !inRoundedSquare(u, v, 0.18)) continue;
          // A maskable icon draws its picture in the middle 80 % and fills the rest with sky.
          const s = maskable ? 0.8 : 1;
          const x = (u - 0.5) / s + 0.5, y = (v - 0.5) / s + 0.5;
          const c = x < 0 || x > 1 || y < 0 || y > 1 ? (y < 0.5 ? SKY_TOP : GRASS) : paint(x, y);
          sum[0] += c[0]; sum[1] += c[1]; sum[2] += c[2]; sum[3] += 255;
        }
      }
      const n = SAMPLES * SAMPLES, at = py * (size * 4 + 1) + 1 + px * 4;
      const a = sum[3] / n;
      for (let i = 0; i < 3; ++i) rows[at + i] = a > 0 ? Math.round((sum[i] / n) * (255 / a)) : 0;
      rows[at + 3] = Math.round(a);
    }
  }
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(size, 0);
  ihdr.writeUInt32BE(size, 4);
  ihdr.set([8, 6, 0, 0, 0], 8);
  return Buffer.concat([Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]), chunk('IHDR', ihdr),
                        chunk('IDAT', deflateSync(rows, { level: 9 })), chunk('IEND', Buffer.alloc(0))]);
}
