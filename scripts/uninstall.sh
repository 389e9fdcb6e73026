#!/usr/bin/env bash
# Removes what the last `make install` put in place, as its install manifest
# lists it (paths under the prefix; DESTDIR from the environment goes in front),
# and the folders of its own it made that are now empty.
# Usage: [DESTDIR=...] uninstall.sh INSTALL_MANIFEST
set -euo pipefail
manifest=$1

if [[ ! -f $manifest ]]; then
  echo "make uninstall: $manifest is missing: nothing was installed from this tree" \
       "(make install writes it)" >&2
  exit 1
fi

removed=0
folders=()
destdir=${DESTDIR:-}
# The manifest has no line end after its last path.
while IFS= read -r listed || [[ -n $listed ]]; do
  [[ -n $listed ]] || continue
  file=$destdir$listed
  if [[ -e $file || -L $file ]]; then
    rm -f -- "$file"
    removed=$((removed + 1))
  fi
  folders+=("$(dirname -- "$file")")
done <"$manifest"

# Folders of our own only (include/kavsmi, lib/cmake/kavsmi, share/doc/kavsmi,
# ...): a shared folder such as lib or bin stays even when empty.
for folder in $(printf '%s\n' "${folders[@]}" | sort -ru); do
  case $folder in
    */kavsmi | */kavsmi/*) rmdir --ignore-fail-on-non-empty -- "$folder" 2>/dev/null || true ;;
  esac
done
echo "make uninstall: removed $removed files listed in $manifest"
