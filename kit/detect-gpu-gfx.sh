#!/bin/sh
# Prints one line per GPU: product name, device id (hex, no 0x), short code and
# architecture, separated by tabs. Usage: detect-gpu-gfx.sh --output all [--unique]
#
# ORIM_GPU_FIXTURE names a file whose lines are printed instead of looking at the
# machine, so demos and tests can show any set of GPUs.
#
# The installer waits for this script before it draws its first screen, so it
# stays in the shell: no subshell, and no outside program but the fixture's copy.
set -u

unique=0
while [ $# -gt 0 ]; do
  case "$1" in
    --output)
      shift
      [ "${1:-}" = all ] || { echo "only --output all is known" >&2; exit 2; }
      ;;
    --unique) unique=1 ;;
    *) printf 'unknown option: %s\n' "$1" >&2; exit 2 ;;
  esac
  shift
done

if [ -n "${ORIM_GPU_FIXTURE:-}" ]; then
  if [ ! -r "$ORIM_GPU_FIXTURE" ]; then
    printf 'fixture not readable: %s\n' "$ORIM_GPU_FIXTURE" >&2
    exit 1
  fi
  # Byte for byte, as a machine's odd names would come (the shell's read drops NUL).
  exec cat -- "$ORIM_GPU_FIXTURE"
fi

# The folder of this script, absolute, for the device table beside it.
case "$0" in
  */*) here=${0%/*} ;;
  *) here=. ;;
esac
case "$here" in
  '') here=/ ;;
  .) here=$PWD ;;
  /*) ;;
  *) here=$PWD/${here#./} ;;
esac
table="$here/gpu-device-table.txt"
[ -r "$table" ] || { printf 'device table missing: %s\n' "$table" >&2; exit 1; }

tab='	'
seen=' ' # device ids printed so far, each followed by a blank
found=0
for device in /sys/bus/pci/devices/*; do
  [ -r "$device/class" ] && [ -r "$device/vendor" ] && [ -r "$device/device" ] || continue
  read -r class <"$device/class"
  case "$class" in
    0x03*) ;; # display controllers only
    *) continue ;;
  esac
  read -r vendor <"$device/vendor"
  vendor=${vendor#0x}
  read -r id <"$device/device"
  id=${id#0x}
  while IFS=$tab read -r t_vendor t_id name code arch; do
    case "$t_vendor" in
      '' | \#*) continue ;;
    esac
    [ "$t_vendor" = "$vendor" ] && [ "$t_id" = "$id" ] || continue
    if [ $unique -eq 1 ]; then
      case "$seen" in
        *" $id "*) continue ;;
      esac
    fi
    seen="$seen$id "
    found=1
    printf '%s\t%s\t%s\t%s\n' "$name" "$id" "$code" "$arch"
  done <"$table"
done
[ $found -eq 1 ] || exit 1
exit 0
