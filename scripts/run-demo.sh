#!/usr/bin/env bash
# Copies the sample kit to a temporary folder and runs the installer front end in it.
set -euo pipefail
program=$(realpath "$1")
top=$(cd "$(dirname "$0")/.." && pwd)
scratch=$(mktemp -d /tmp/orim-demo.XXXXXX)
trap 'rm -rf "$scratch"' EXIT
cp -a "$top/kit/." "$scratch/"
cd "$scratch"
status=0
"$program" || status=$?
if [[ -d logs ]]; then
  echo "The kit's script recorded:"
  cat logs/*.log 2>/dev/null || true
fi
exit "$status"
