#!/usr/bin/env bash
# make deb: builds the Debian packages (libkavsmi1, libkavsmi-dev, kavsmi) from
# a clean copy of the tree, as a distribution's build machine would, then
# checks them with lintian and fails on any error or warning. The packages,
# the build log and lintian's report land in OUTPUT_DIR. Installs nothing.
# Usage: build-deb.sh OUTPUT_DIR
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$1"
out=$(cd "$1" && pwd)

missing=()
for need in dpkg-buildpackage:dpkg-dev dh:debhelper lintian:lintian cmake:cmake ninja:ninja-build \
            scdoc:scdoc; do
  command -v "${need%%:*}" >/dev/null || missing+=("${need%%:*} (package ${need#*:})")
done
if ((${#missing[@]} > 0)); then
  printf 'make deb: missing %s\n' "${missing[@]}" >&2
  exit 1
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/kavsmi-deb.XXXXXX")
trap 'rm -rf "$work"' EXIT
copy=$work/kavsmi

# The files the tree holds, never what a build left in it (build/, logs).
mkdir "$copy"
if git -C "$root" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git -C "$root" ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' file; do
      [[ -e $root/$file ]] && printf '%s\0' "$file"
    done | tar -C "$root" --null -T - -cf - | tar -C "$copy" -xf -
else
  tar -C "$root" --exclude=./build --exclude=./.git -cf - . | tar -C "$copy" -xf -
fi

rm -f "$out"/*.deb "$out"/*.changes "$out"/*.buildinfo
echo "make deb: building in a clean copy of the tree (log: $out/build.log)"
if ! (cd "$copy" &&
      DEB_BUILD_OPTIONS="${DEB_BUILD_OPTIONS:-parallel=$(nproc)}" \
        dpkg-buildpackage -us -uc -b) >"$out/build.log" 2>&1; then
  tail -n 40 "$out/build.log" >&2
  echo "make deb: the package build failed; the whole log is $out/build.log" >&2
  exit 1
fi
grep -E '^[0-9]+% tests passed|tests? failed out of' "$out/build.log" || true

changes=$(ls "$work"/kavsmi_*.changes)
cp "$work"/*.deb "$changes" "$work"/*.buildinfo "$out/"

echo "make deb: lintian"
if ! lintian --fail-on error,warning "$changes" >"$out/lintian.log" 2>&1; then
  cat "$out/lintian.log" >&2
  echo "make deb: lintian found errors or warnings (above)" >&2
  exit 1
fi
cat "$out/lintian.log"
for deb in "$out"/*.deb; do
  echo "make deb: $(basename "$deb")"
done
