#!/usr/bin/env bash
# Compares the shared library of a build with the ABI baseline of its SONAME,
# abi/libkavsmi.so.<major>.abi (abidw of a -g build). A change that breaks
# programs built against the baseline needs a new SONAME; one that only adds
# needs a new baseline. Either way the test fails and says what changed.
# Exported data (error_catalog, energymon_path) has its size in the ABI: a
# program holds a copy of it, so a change of size breaks it as well.
#
# Usage: check_abi.sh LIBRARY BASELINE_DIR GENERATED_HEADERS
#        check_abi.sh --write LIBRARY BASELINE_DIR GENERATED_HEADERS   (new baseline)
set -euo pipefail
write=0
if [[ ${1:-} == --write ]]; then
  write=1
  shift
fi
library=$1
baseline_dir=$2
generated_headers=$3
source_headers=$(cd "$baseline_dir/.." && pwd)/include/kavsmi

if ! command -v abidiff >/dev/null; then
  reason="abidiff is missing (package abigail-tools)"
  if [[ ${CI:-} == true ]]; then
    echo "CI=true, so this cannot be skipped: $reason" >&2
    exit 1
  fi
  echo "Skipped: $reason"
  exit 77
fi

soname=$(readelf -d "$library" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
baseline=$baseline_dir/$soname.abi
# Only what the public headers declare is the interface: types private to the
# library's own sources change freely.
headers=(--headers-dir "$source_headers" --headers-dir "$generated_headers")

if ((write)); then
  abidw --no-corpus-path --no-comp-dir-path --short-locs --drop-private-types \
        --drop-undefined-syms "${headers[@]}" "$library" >"$baseline"
  echo "wrote $baseline"
  exit 0
fi

if [[ ! -f $baseline ]]; then
  echo "no ABI baseline for $soname: a new SONAME needs its own baseline," \
       "written with: $0 --write $library $baseline_dir $generated_headers" >&2
  exit 1
fi

status=0
report=$(abidiff --no-unreferenced-symbols --drop-private-types \
                 --headers-dir2 "$source_headers" --headers-dir2 "$generated_headers" \
                 "$baseline" "$library" 2>&1) || status=$?
if ((status == 0)); then
  echo "$soname: the ABI is that of $(basename "$baseline")"
  exit 0
fi
echo "$report" >&2
if ((status & 1 || status & 2)); then
  echo "abidiff could not compare $library with $baseline (status $status)" >&2
  exit 1
fi
# abidiff calls only some changes incompatible (status bit 8); a changed size
# of exported data is not among them, yet a program's copy of it no longer
# fits. Anything removed or changed breaks programs; only additions do not.
removed_or_changed=$(sed -n 's/.*summary: \([0-9]*\) Removed, \([0-9]*\) Changed.*/\1 \2/p;
                              s/.*summary: \([0-9]*\) Removed, [0-9]* Added.*/\1/p' <<<"$report" |
                     tr ' ' '\n' | awk '{n += $1} END {print n + 0}')
if ((status & 8 || removed_or_changed > 0)) || grep -q 'SONAME changed' <<<"$report"; then
  echo "$soname: the change above breaks programs built against $(basename "$baseline")." \
       "The SONAME must change with it: raise KAVSMI_VERSION_MAJOR in CMakeLists.txt," \
       "rename the package libkavsmi<major>, and write the new SONAME's baseline" \
       "($0 --write ...)." >&2
else
  echo "$soname: the ABI grew (above) without breaking programs built against" \
       "$(basename "$baseline"). The SONAME stays; record the addition: write the baseline" \
       "again ($0 --write ...), add the names to debian/libkavsmi1.symbols and" \
       "tests/install/exported_symbols.txt, and raise KAVSMI_VERSION_MINOR." >&2
fi
exit 1
