#!/usr/bin/env bash
# Installs every Debian package the build, the demo and the tests use.
# Idempotent: asks dpkg first and only calls apt-get when something is missing.
set -euo pipefail

packages=(
  make cmake ninja-build g++ clang libclang-rt-14-dev pkg-config
  libncurses-dev libvterm-dev
  libgtest-dev libgmock-dev libbenchmark-dev libcli11-dev nlohmann-json3-dev
  dbus-daemon dbus-bin libdbus-1-3 libdbus-1-dev fwupd
  util-linux procps
  debhelper dpkg-dev fakeroot lintian abigail-tools scdoc bash-completion # packages, ABI, manual
  python3-jsonschema jq # the tool tests check its JSON against schema/ and read it back
  dialog # only the start-up benchmark runs it, as its yardstick
  ansible-core # the example playbook's test runs it against localhost
)

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$package")
done

if ((${#missing[@]} == 0)); then
  exit 0
fi

echo "Installing: ${missing[*]}"
as_root=()
if [[ $(id -u) -ne 0 ]]; then
  as_root=(sudo)
fi
"${as_root[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
