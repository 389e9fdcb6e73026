#!/usr/bin/env bash
# A C-only project takes this source tree in with add_subdirectory: it must
# configure, build the library and the tool, and link C programs to the shared
# library and to the static archive, which then run.
# Usage: c_parent_subdirectory.sh SOURCE_DIR C_COMPILER CXX_COMPILER
set -euo pipefail
source_dir=$1
cc=$2
cxx=$3

work=$(mktemp -d "${TMPDIR:-/tmp}/kavsmi-c-parent.XXXXXX")
trap 'rm -rf "$work"' EXIT

if ! cmake -S "$source_dir/tests/install/consumers/c_only" -B "$work/build" -G Ninja \
     -DKAVSMI_SOURCE_DIR="$source_dir" -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" \
     -DCMAKE_BUILD_TYPE=Release >"$work/configure.log" 2>&1; then
  cat "$work/configure.log" >&2
  echo "a C-only parent project cannot configure with this tree as a subdirectory" >&2
  exit 1
fi
if ! cmake --build "$work/build" >"$work/build.log" 2>&1; then
  tail -n 40 "$work/build.log" >&2
  echo "a C-only parent project cannot build with this tree as a subdirectory" >&2
  exit 1
fi
version=$(sed -n 's/^#define KAVSMI_VERSION_STRING "\(.*\)"/\1/p' \
  "$work/build/kavsmi/kavsmi_include/kavsmi/version.h")
"$work/build/consumer_c_shared" "$version"
"$work/build/consumer_c_static" "$version"
if readelf -d "$work/build/consumer_c_static" | grep -q 'NEEDED.*libkavsmi'; then
  echo "the static consumer still needs the shared library" >&2
  exit 1
fi
[[ -x $work/build/kavsmi/tools/kavsmi/kavsmi ]] || { echo "the tool was not built" >&2; exit 1; }
echo "C-only parent: configured, built, both consumers ran"
