#!/bin/sh
# Runs examples/ansible/orim_install.yml with ansible-core against localhost on
# a scratch copy of the sample kit: good answers install (the kit's script
# records exactly the expected call and the session log is fetched); answers
# naming a device code the kit does not list fail the host with the
# installer's own line, and the kit's script is never called.
#
#   run_playbook.sh ORIM_UI SOURCE_DIR
set -u
orim_ui=$1
source_dir=$2
command -v ansible-playbook >/dev/null 2>&1 || { echo "ansible-playbook is not installed"; exit 77; }

scratch=$(mktemp -d "${TMPDIR:-/tmp}/orim-ansible.XXXXXX") || exit 1
trap 'rm -rf "$scratch"' EXIT
export ANSIBLE_HOME="$scratch/ansible-home" ANSIBLE_LOCAL_TEMP="$scratch/ansible-tmp"
export ANSIBLE_NOCOLOR=1 ANSIBLE_RETRY_FILES_ENABLED=0 ANSIBLE_DEPRECATION_WARNINGS=0

failures=0
fail() {
  printf 'FAIL: %s\n' "$*"
  failures=$((failures + 1))
}

# play NAME ANSWERS_TEXT: a fresh kit, the answers on the "controller", one run.
play() {
  name=$1
  kit="$scratch/$name/kit"
  mkdir -p "$scratch/$name/target stack" && cp -R "$source_dir/kit" "$kit" || exit 1
  printf '%s' "$2" >"$scratch/$name/answers"
  ansible-playbook -i localhost, -c local \
    -e ansible_python_interpreter=/usr/bin/python3 \
    -e "orim_kit_dir=$kit" -e "orim_ui_command=$orim_ui" \
    -e "orim_answers=$scratch/$name/answers" -e "orim_logs_dest=$scratch/$name/fetched" \
    -e orim_serial=1 \
    "$source_dir/examples/ansible/orim_install.yml" >"$scratch/$name/output" 2>&1
  status=$?
  cat "$scratch/$name/output"
}

target="$scratch/good/target stack"
play good "orim.install = yes
orim.devices = gfx1210
orim.components = orim-runtime,orim-math-libs
orim.path = $target
"
[ "$status" -eq 0 ] || fail "good answers: ansible-playbook ended with $status"
expected="[orim]
[target=$target]
[gfx=gfx1210]
[compo=orim-runtime,orim-math-libs]"
recorded=$(grep '^\[' "$kit/logs/orim-installer.log" 2>/dev/null)
[ "$recorded" = "$expected" ] || fail "good answers: the kit's script recorded:
$recorded
instead of:
$expected"
grep -q 'end: dry run; would run: ./orim-installer.sh orim' "$scratch/good/fetched/localhost/orim_ui.log" ||
  fail "good answers: the fetched session log has no pre-flight"
grep -q 'end: install ran: ./orim-installer.sh orim .*; status 0$' "$scratch/good/fetched/localhost/orim_ui.log" ||
  fail "good answers: the fetched session log has no install"

play unknown_device "orim.install = yes
orim.devices = gfx4242
orim.components = orim-runtime
orim.path = /
"
[ "$status" -ne 0 ] || fail "unknown device: ansible-playbook succeeded"
line="orim_ui: controller.answers:2: orim.devices: 'gfx4242' is not a device code this kit lists"
grep -F "\"msg\": \"$line\"" "$scratch/unknown_device/output" >/dev/null ||
  fail "unknown device: the host did not fail with the installer's line"
grep -q 'failed=1' "$scratch/unknown_device/output" || fail "unknown device: the host did not fail"
grep -q 'Run orim_ui --answers]' "$scratch/unknown_device/output" &&
  fail "unknown device: the install play ran"
[ ! -e "$kit/logs/orim-installer.log" ] || fail "unknown device: the kit's script was called"
[ -s "$scratch/unknown_device/fetched/localhost/orim_ui.log" ] ||
  fail "unknown device: the session log was not fetched"

[ "$failures" -eq 0 ] && echo "playbook: both runs as expected"
[ "$failures" -eq 0 ]
