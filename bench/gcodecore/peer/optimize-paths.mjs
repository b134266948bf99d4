// The peer of the path order benchmark: reads strokes (JSON, a list of
// polylines, each a list of [x, y]), joins nearby ends with a 0.3 mm
// tolerance and orders them with the npm package optimize-paths, and prints
// {"travel": pen-up millimetres, "ms": time of join and order, "paths": count}.
// Install with `npm ci` in this folder; the benchmark runs it when it can.

import { readFileSync } from 'node:fs';
import { performance } from 'node:perf_hooks';
import { merge, reorder } from 'optimize-paths';

const file = process.argv[2];
if (!file) {
  console.error('usage: node optimize-paths.mjs strokes.json');
  process.exit(2);
}
const strokes = JSON.parse(readFileSync(file, 'utf8')).map((line) => line.map(([x, y]) => ({ x, y })));

const started = performance.now();
const ordered = reorder(merge(strokes, 0.3));
const ms = performance.now() - started;

let travel = 0;
for (let i = 1; i < ordered.length; ++i) {
  const from = ordered[i - 1][ordered[i - 1].length - 1];
  const to = ordered[i][0];
  travel += Math.hypot(to.x - from.x, to.y - from.y);
}
console.log(JSON.stringify({ travel, ms, paths: ordered.length }));
