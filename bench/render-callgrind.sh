#!/bin/sh
# Instructions per drawn frame of RenderBench's engine frame and of its feature floor, counted by
# callgrind on a single-threaded rasteriser (LP_NUM_THREADS=1, so the count does not depend on
# how the rasteriser's threads are scheduled):
#
#   bench/render-callgrind.sh [BUILD_DIR] [FRAMES]      (defaults: build, 20)
#
# Prints per frame: the total, the program's own part (the engine and the benchmark, which is
# statically linked: instructions in the executable itself, not in the GL driver, the shaders it
# compiled, the C library), and the engine's total over the floor's. Needs valgrind.
set -eu
build=${1:-build}
frames=${2:-20}
bin=$(cd "$build/bench" && pwd)/bench_RenderBench
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
for which in engine floor; do
    LP_NUM_THREADS=1 valgrind --tool=callgrind --collect-atstart=no \
        --callgrind-out-file="$out/$which.out" "$bin" --callgrind "$frames" "$which" \
        >"$out/$which.log" 2>&1 || { cat "$out/$which.log"; exit 1; }
    grep -E '^(engine|floor):' "$out/$which.log"
done
for which in engine floor; do
    callgrind_annotate --threshold=100 "$out/$which.out" 2>/dev/null >"$out/$which.txt"
done
python3 - "$out" "$bin" "$frames" <<'PY'
import re, sys
out, binary, frames = sys.argv[1], sys.argv[2], int(sys.argv[3])
def figures(which):
    total = own = 0
    for line in open(f"{out}/{which}.txt"):
        m = re.match(r"\s*([\d,]+) .*PROGRAM TOTALS", line)
        if m:
            total = int(m.group(1).replace(",", ""))
        m = re.match(r"\s*([\d,]+) \(.*?\)\s+.* \[(.*)\]\s*$", line)
        if m and m.group(2) == binary:
            own += int(m.group(1).replace(",", ""))
    return total / frames, own / frames
engine, floor = figures("engine"), figures("floor")
print(f"engine: {engine[0] / 1e6:.2f} M instructions per frame, {engine[1] / 1e6:.3f} M of them its own")
print(f"floor:  {floor[0] / 1e6:.2f} M instructions per frame, {floor[1] / 1e6:.3f} M of them its own")
print(f"engine / floor: {engine[0] / floor[0]:.3f}")
PY
