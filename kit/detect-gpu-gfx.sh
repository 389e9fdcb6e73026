#!/usr/bin/env bash
# Prints one line per GPU: product name, device id (hex, no 0x), short code and
# architecture, separated by tabs. Usage: detect-gpu-gfx.sh --output all [--unique]
#
# ORIM_GPU_FIXTURE names a file whose lines are printed instead of looking at the
# machine, so demos and tests can show any set of GPUs.
set -u

unique=0
while [[ $# -gt 0 ]]; do
  case "$1" in
    --output) shift; [[ "${1:-}" == all ]] || { echo "only --output all is known" >&2; exit 2; } ;;
    --unique) unique=1 ;;
    *) echo "unknown option: $1" >&2; exit 2 ;;
  esac
  shift
done

if [[ -n "${ORIM_GPU_FIXTURE:-}" ]]; then
  if [[ ! -r "$ORIM_GPU_FIXTURE" ]]; then
    echo "fixture not readable: $ORIM_GPU_FIXTURE" >&2
    exit 1
  fi
  cat -- "$ORIM_GPU_FIXTURE"
  exit 0
fi

here=$(cd "$(dirname "$0")" && pwd)
table="$here/gpu-device-table.txt"
[[ -r "$table" ]] || { echo "device table missing: $table" >&2; exit 1; }

declare -A seen=()
found=0
for device in /sys/bus/pci/devices/*; do
  [[ -r "$device/class" && -r "$device/vendor" && -r "$device/device" ]] || continue
  class=$(<"$device/class")
  [[ "$class" == 0x03* ]] || continue # display controllers only
  vendor=$(<"$device/vendor"); vendor=${vendor#0x}
  id=$(<"$device/device"); id=${id#0x}
  while IFS=$'\t' read -r t_vendor t_id name code arch; do
    [[ -z "$t_vendor" || "$t_vendor" == \#* ]] && continue
    if [[ "$t_vendor" == "$vendor" && "$t_id" == "$id" ]]; then
      if [[ $unique -eq 1 && -n "${seen[$id]:-}" ]]; then
        continue
      fi
      seen[$id]=1
      found=1
      printf '%s\t%s\t%s\t%s\n' "$name" "$id" "$code" "$arch"
    fi
  done <"$table"
done
[[ $found -eq 1 ]] || exit 1
exit 0
