#!/usr/bin/env bash
# What `make install` needs, checked before it builds: it never installs
# packages itself (make deps does). Missing build tools stop it with their
# package names; missing optional ones are named and what they leave out is
# left out (the build says so again).
set -uo pipefail

missing=()
command -v cmake >/dev/null || missing+=("cmake (package cmake)")
command -v ninja >/dev/null || missing+=("ninja (package ninja-build)")
command -v c++ >/dev/null || command -v g++ >/dev/null || missing+=("a C++ compiler (package g++)")
command -v cc >/dev/null || command -v gcc >/dev/null || missing+=("a C compiler (package gcc)")
command -v pkg-config >/dev/null || missing+=("pkg-config (package pkg-config)")
if ((${#missing[@]} > 0)); then
  printf 'make install: missing %s\n' "${missing[@]}" >&2
  echo "make install: install them (make deps does) and run make install again" >&2
  exit 1
fi

if ! command -v scdoc >/dev/null; then
  echo "make install: scdoc is missing: the kavsmi(1) manual page is left out (package scdoc)"
fi
if [[ ! -f /usr/include/CLI/CLI.hpp && ! -f /usr/local/include/CLI/CLI.hpp ]]; then
  echo "make install: CLI11 is missing: the kavsmi tool is left out (package libcli11-dev)"
fi
exit 0
