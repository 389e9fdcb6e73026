#!/usr/bin/env bash
# Runs every benchmark binary of a build folder, one after the other.
set -euo pipefail
build=${1:-build/default}
found=0
for bench in "$build"/bench/*/bench_*; do
  [[ -x "$bench" ]] || continue
  found=1
  echo "== $bench"
  "$bench" --benchmark_min_time=0.2 --benchmark_color=false
done
((found)) || echo "no benchmarks built in $build"
