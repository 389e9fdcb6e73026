#!/bin/sh
# Prints one line per GPU: product name, device id (hex, no 0x), short code and
# architecture, separated by tabs. Usage: detect-gpu-gfx.sh --output all [--unique]
#
# ORIM_GPU_FIXTURE names a file whose lines are printed instead of looking at the
# machine, so demos and tests can show any set of GPUs.
#
# The installer waits for this script before it draws its first screen. The
# shell's read takes one byte per system call, so the device files and the
# device table are read by one awk instead: the table once, each device's files
# in one read each. No subshell, and no other outside program.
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

# ARGV[1] is the table, the rest the PCI device folders in bus order. The
# table is read as the shell's read with IFS=<tab> would: tabs at the ends
# dropped, a run of tabs one separator, the fifth column the rest of the line.
exec awk -v unique="$unique" '
function first_line(path,    line) {
  if ((getline line < path) <= 0)
    return "\001" # unreadable or empty
  close(path)
  gsub(/^[ \t]+|[ \t]+$/, "", line)
  return line
}
BEGIN {
  rows = 0
  while ((getline line < ARGV[1]) > 0) {
    sub(/^\t+/, "", line)
    sub(/\t+$/, "", line)
    for (k = 1; k <= 4; k++) {
      if (match(line, /\t+/)) {
        column[k] = substr(line, 1, RSTART - 1)
        line = substr(line, RSTART + RLENGTH)
      } else {
        column[k] = line
        line = ""
      }
    }
    if (column[1] == "" || substr(column[1], 1, 1) == "#")
      continue
    rows++
    t_vendor[rows] = column[1]; t_id[rows] = column[2]
    t_name[rows] = column[3]; t_code[rows] = column[4]; t_arch[rows] = line
  }
  close(ARGV[1])
  found = 0
  for (i = 2; i < ARGC; i++) {
    class = first_line(ARGV[i] "/class")
    if (class !~ /^0x03/) # display controllers only
      continue
    vendor = first_line(ARGV[i] "/vendor")
    id = first_line(ARGV[i] "/device")
    if (vendor == "\001" || id == "\001")
      continue
    sub(/^0x/, "", vendor)
    sub(/^0x/, "", id)
    for (r = 1; r <= rows; r++) {
      if (t_vendor[r] != vendor || t_id[r] != id)
        continue
      if (unique && (id in seen))
        continue
      seen[id] = 1
      found = 1
      printf "%s\t%s\t%s\t%s\n", t_name[r], id, t_code[r], t_arch[r]
    }
  }
  exit found ? 0 : 1
}' "$table" /sys/bus/pci/devices/*
