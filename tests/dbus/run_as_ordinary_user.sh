#!/usr/bin/env bash
# Runs the bus suite as an ordinary user, the way a package build runs it: the
# private bus must let that user own the daemon's name, and the daemon must
# answer it. Run by root, the suite is copied to a folder every user can reach
# and run as nobody; run by anyone else, it already is such a run.
# Usage: run_as_ordinary_user.sh TEST_PROGRAM STANDIN_PROGRAM
set -euo pipefail
test_program=$1
standin=$2

if [[ $(id -u) -ne 0 ]]; then
  CARVEOUT_STANDIN=$standin exec "$test_program"
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/kavsmi-ordinary.XXXXXX")
trap 'rm -rf "$work"' EXIT
chmod 0755 "$work"
cp "$test_program" "$work/bus_suite"
cp "$standin" "$work/standin"
mkdir -m 0700 "$work/tmp"
chown nobody:nogroup "$work/tmp"

echo "as $(setpriv --reuid=nobody --regid=nogroup --clear-groups id -un):"
CARVEOUT_STANDIN=$work/standin TMPDIR=$work/tmp HOME=$work/tmp \
  setpriv --reuid=nobody --regid=nogroup --clear-groups --inh-caps=-all -- "$work/bus_suite"
