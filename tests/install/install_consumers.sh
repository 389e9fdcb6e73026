#!/usr/bin/env bash
# Installs the build into a temporary prefix and builds programs against it as
# users would: C through pkg-config (shared, and static when the archive was
# installed), C++ through find_package. Runs them and the installed tool.
# Usage: install_consumers.sh BUILD_DIR SOURCE_DIR C_COMPILER CXX_COMPILER [EXTRA_FLAGS
#        [C_EXTRA_LIBRARIES]]
set -euo pipefail
build=$1
here=$2
cc=$3
cxx=$4
extra_flags=${5:-}
c_extra_libraries=${6:-}

work=$(mktemp -d "${TMPDIR:-/tmp}/kavsmi-install.XXXXXX")
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix

cmake --install "$build" --prefix "$prefix" >"$work/install.log"
pcfile=$(find "$prefix" -name kavsmi.pc)
[[ -n $pcfile ]] || { echo "no kavsmi.pc installed" >&2; exit 1; }
export PKG_CONFIG_PATH=$(dirname "$pcfile")
libdir=$(pkg-config --variable=libdir kavsmi)
version=$(pkg-config --modversion kavsmi)

soname=$(readelf -d "$libdir/libkavsmi.so" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
if [[ $soname != "libkavsmi.so.${version%%.*}" ]]; then
  echo "soname is '$soname', expected libkavsmi.so.${version%%.*}" >&2
  exit 1
fi

# shellcheck disable=SC2086 # the flag lists are meant to split
"$cc" -std=c11 -pedantic -Wall -Wextra -Werror $extra_flags "$here/consumers/consumer.c" \
  $(pkg-config --cflags --libs kavsmi) $c_extra_libraries -o "$work/consumer_c"
LD_LIBRARY_PATH=$libdir "$work/consumer_c" "$version"

if [[ -f $libdir/libkavsmi.a ]]; then
  # shellcheck disable=SC2086
  "$cc" -std=c11 -pedantic -Wall -Wextra -Werror $extra_flags "$here/consumers/consumer.c" \
    $(pkg-config --cflags kavsmi) "$libdir/libkavsmi.a" $(pkg-config --static --libs-only-l kavsmi |
      sed 's/-lkavsmi//') $c_extra_libraries -o "$work/consumer_c_static"
  if readelf -d "$work/consumer_c_static" | grep -q libkavsmi; then
    echo "the static consumer still needs the shared library" >&2
    exit 1
  fi
  "$work/consumer_c_static" "$version"
fi

# The licence travels with the package: its file, and named by the pc file and
# the CMake package (checked by the C-only consumer below).
if ! grep -qx 'License: MIT' "$pcfile" || [[ ! -f $prefix/share/doc/kavsmi/LICENSE ]]; then
  echo "the installed package does not name its MIT licence" >&2
  exit 1
fi
if grep -q 'pcfiledir' "$pcfile"; then
  echo "kavsmi.pc holds paths relative to itself; distributions expect plain ones" >&2
  exit 1
fi

# A project with only C enabled, through find_package, shared and static.
cmake -S "$here/consumers/c_only" -B "$work/consumer_c_only" -G Ninja \
  -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_C_COMPILER="$cc" -DCMAKE_C_FLAGS="$extra_flags" \
  -DCMAKE_EXE_LINKER_FLAGS="$extra_flags $c_extra_libraries" >"$work/consumer_c_only.log"
cmake --build "$work/consumer_c_only" >>"$work/consumer_c_only.log"
"$work/consumer_c_only/consumer_c_shared" "$version"
if [[ -f $libdir/libkavsmi.a ]]; then
  "$work/consumer_c_only/consumer_c_static" "$version"
fi

cmake -S "$here/consumers/cxx" -B "$work/consumer_cxx" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" \
  -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_CXX_FLAGS="$extra_flags" \
  -DCMAKE_EXE_LINKER_FLAGS="$extra_flags" >"$work/consumer_cxx.log"
cmake --build "$work/consumer_cxx" >>"$work/consumer_cxx.log"
"$work/consumer_cxx/consumer_cxx"

# make uninstall takes away everything the install put there.
uninstall_everything() {
  DESTDIR="" bash "$here/../../scripts/uninstall.sh" "$build/install_manifest.txt" >/dev/null
  left=$(find "$prefix" -type f -o -type l)
  if [[ -n $left ]]; then
    printf 'left behind by uninstall: %s\n' "$left" >&2
    exit 1
  fi
  echo "uninstall: nothing left under the prefix"
}

# The installed tool finds the library of its own prefix.
if [[ ! -x $prefix/bin/kavsmi ]]; then
  echo "no tool installed (KAVSMI_TOOL off)"
  uninstall_everything
  exit 0
fi
id=$("$prefix/bin/kavsmi" decode --id 0xA080000000050000 0x1234 0x000000C400150001 0x55)
if [[ $id != 21 ]]; then
  echo "installed kavsmi decoded id '$id', expected 21" >&2
  exit 1
fi
echo "installed tool: id $id"

# Its manual page and bash completion where man and bash-completion look.
[[ -f $prefix/share/man/man1/kavsmi.1 || -z $(command -v scdoc) ]] || {
  echo "no kavsmi(1) installed under share/man/man1" >&2
  exit 1
}
[[ -f $prefix/share/bash-completion/completions/kavsmi ]] || {
  echo "no bash completion installed under share/bash-completion/completions" >&2
  exit 1
}
uninstall_everything
