#!/usr/bin/env bash
# Copies the sample kit to a temporary folder and runs the installer front end in it.
# Beside the kit it prepares a sample install target holding two installed copies
# of the stack (one of the kit's own version, one older), so the status check and
# the uninstall menu can be tried without touching the host.
set -euo pipefail
program=$(realpath "$1")
top=$(cd "$(dirname "$0")/.." && pwd)
scratch=$(mktemp -d /tmp/orim-demo.XXXXXX)
trap 'rm -rf "$scratch"' EXIT
cp -a "$top/kit/." "$scratch/"
cd "$scratch"

# Line 2 of VERSION is the stack version the installer looks for.
kit_version=$(sed -n 2p VERSION)
sample_target="$scratch/sample target"
mkdir -p "$sample_target/orim/core-$kit_version" "$sample_target/older/orim/core-6.4.2"

show_sample_target() {
  echo "Sample install target with two installed copies (Orim $kit_version and 6.4.2):"
  echo "  $sample_target"
}
show_sample_target
echo "In Orim Options, switch Install Orim on and set Orim Install Path to it."
if [[ -t 0 ]]; then
  read -r -p "Press Enter to start the installer. " _
fi

status=0
"$program" || status=$?
show_sample_target
if [[ -f logs/orim-installer.log ]]; then
  echo "The kit's script recorded:"
  cat logs/orim-installer.log
fi
# orim_ui names its session log as it ends, but the scratch kit goes with the
# demo: show what the log holds before it does.
if [[ -f logs/orim_ui.log ]]; then
  echo "The session log (removed with the scratch kit):"
  cat logs/orim_ui.log
fi
exit "$status"
