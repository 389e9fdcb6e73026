#!/usr/bin/env bash
# The shared library must export what the public headers declare and nothing
# else. Usage: check_exports.sh LIBRARY EXPECTED_LIST
set -euo pipefail
library=$1
expected=$2

# Symbol versions (name@@KAVSMI_1) and the version node itself are not names
# of the interface; a C++ destructor appears once per variant, hence -u.
actual=$(nm -D --defined-only "$library" | awk '{print $3}' | sed 's/@.*//' | c++filt |
         grep -vx 'KAVSMI_1' | LC_ALL=C sort -u)
if ! diff -u "$expected" <(printf '%s\n' "$actual"); then
  echo "exports of $library differ from $expected (- expected, + exported)" >&2
  exit 1
fi
echo "$(wc -l <"$expected") symbols, as listed"
