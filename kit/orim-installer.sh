#!/bin/sh
# The kit's installer script as the installer front end calls it. This sample
# kit never changes the host: each call is recorded in logs/orim-installer.log
# beside this script (a time-stamped header, then one argument per line in
# brackets) and the script prints what it would do.
#
#   orim-installer.sh [orim] [vazire [vazire-start]] [target=DIR] [gfx=LIST]
#                     [compo=LIST] [nopostorim] [gpu-access=user|all]
#   orim-installer.sh deps=list|deps=validate|deps=install-only CATEGORY...
#   orim-installer.sh target=DIR gfx=all uninstall-orim
#   orim-installer.sh uninstall-vazire
#
# CATEGORY is orim, vazire or graphics. deps=list writes the packages of the
# chosen categories to deps_list.txt in the working directory; deps=validate
# asks the package database (read-only) and writes the missing ones there, or
# removes the file when none is missing.
#
# Environment, for demos and tests:
#   ORIM_KIT_FAIL        comma-separated actions that fail after being recorded:
#                        deps=list, deps=validate, deps=install-only, install,
#                        uninstall-orim, uninstall-vazire
#   ORIM_KIT_OS_RELEASE  os-release file that decides the package family
#                        (default /etc/os-release)
#
# Plain sh, run by sh or bash: no subshell, and no outside program where the
# shell can do the work itself. Functions hand results back in global variables
# (sh has no local ones); the comment above each function names them.
set -u

nl='
'

# The folder of this script, absolute.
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
log_dir="$here/logs"
log_file="$log_dir/orim-installer.log"
deps_dir="$here/component-orim/deps"
list_file="deps_list.txt"

record_call() {
  if [ ! -d "$log_dir" ] && ! mkdir -p "$log_dir" 2>/dev/null; then
    printf 'orim-installer: cannot create %s; this call is not recorded\n' "$log_dir" >&2
    return
  fi
  {
    date -u "+# %Y-%m-%dT%H:%M:%SZ call with $# argument(s)"
    for record_word in "$@"; do
      printf '[%s]\n' "$record_word"
    done
  } >>"$log_file" 2>/dev/null || printf 'orim-installer: cannot write %s\n' "$log_file" >&2
}

note() {
  printf '%s\n' "$*"
  printf '  %s\n' "$*" >>"$log_file" 2>/dev/null || true
}

usage_error() {
  printf 'orim-installer: %s\n' "$*" >&2
  printf '  usage error: %s\n' "$*" >>"$log_file" 2>/dev/null || true
  exit 2
}

# Ends the run with status 1 when the action is named in ORIM_KIT_FAIL.
fail_if_asked() {
  case ",${ORIM_KIT_FAIL:-}," in
    *",$1,"*)
      note "failing $1 as ORIM_KIT_FAIL asks"
      exit 1
      ;;
  esac
}

# family: deb for the Debian family, rpm for every other host.
package_family() {
  release=${ORIM_KIT_OS_RELEASE:-/etc/os-release}
  id=""
  like=""
  if [ -r "$release" ]; then
    # "|| [ -n ... ]" keeps a last line that has no line end.
    while IFS='=' read -r key value || [ -n "$key" ]; do
      case "$key" in
        ID | ID_LIKE) ;;
        *) continue ;;
      esac
      # Quotes are taken off only where there is one: looking for a prefix or
      # suffix that is not there costs bash a pass per character of the line.
      case "$value" in
        *\") value=${value%\"} ;;
      esac
      case "$value" in
        \"*) value=${value#\"} ;;
      esac
      case "$key" in
        ID) id=$value ;;
        ID_LIKE) like=$value ;;
      esac
    done <"$release"
  fi
  case " $id $like " in
    *" debian "* | *" ubuntu "*) family=deb ;;
    *) family=rpm ;;
  esac
}

# packages: the packages of the chosen categories (second argument, words
# separated by blanks), each once, in category order, one per line;
# package_words: the same separated by blanks; package_count: how many.
category_packages() {
  packages=""
  package_words=""
  package_count=0
  for category in orim vazire graphics; do
    case " $2 " in
      *" $category "*) ;;
      *) continue ;;
    esac
    list="$deps_dir/$category.$1.list"
    if [ ! -r "$list" ]; then
      printf 'orim-installer: package list missing: %s\n' "$list" >&2
      return 1
    fi
    # "|| [ -n ... ]" keeps a last line that has no line end.
    while read -r package || [ -n "$package" ]; do
      case "$package" in
        '' | \#*) continue ;;
      esac
      case "$nl$packages" in
        *"$nl$package$nl"*) continue ;;
      esac
      packages="$packages$package$nl"
      package_words="$package_words${package_words:+ }$package"
      package_count=$((package_count + 1))
    done <"$list"
  done
}

# Read-only question to the package database.
package_installed() {
  if [ "$1" = deb ]; then
    status=$(dpkg-query -W -f='${Status}' "$2" 2>/dev/null) || return 1
    case "$status" in
      *" installed") return 0 ;;
      *) return 1 ;;
    esac
  else
    rpm -q --quiet "$2" >/dev/null 2>&1
  fi
}

deps_action() {
  action=$1
  shift
  categories=""
  for word in "$@"; do
    case "$word" in
      orim | vazire | graphics) categories="$categories $word" ;;
      *) usage_error "unknown dependency category: $word" ;;
    esac
  done
  [ -n "$categories" ] || usage_error "$action needs at least one category"
  fail_if_asked "$action"

  package_family
  category_packages "$family" "$categories" || exit 1
  case "$action" in
    deps=list)
      printf '%s' "$packages" >"$list_file" || exit 1
      note "listed $package_count $family package(s) in $list_file"
      ;;
    deps=validate)
      missing=""
      missing_count=0
      # One package per field: split at line ends only, and no file name patterns.
      set -f
      saved_ifs=$IFS
      IFS=$nl
      for package in $packages; do
        package_installed "$family" "$package" && continue
        missing="$missing$package$nl"
        missing_count=$((missing_count + 1))
      done
      IFS=$saved_ifs
      set +f
      if [ $missing_count -eq 0 ]; then
        if [ -e "$list_file" ] || [ -L "$list_file" ]; then
          rm -f -- "$list_file"
        fi
        note "all dependencies installed"
      else
        printf '%s' "$missing" >"$list_file" || exit 1
        note "$missing_count dependenc(ies) missing, written to $list_file"
      fi
      ;;
    deps=install-only)
      note "would install the $family packages: $package_words"
      ;;
  esac
  exit 0
}

install_action() {
  orim=0
  vazire=0
  start=0
  target=""
  for word in "$@"; do
    case "$word" in
      orim) orim=1 ;;
      vazire) vazire=1 ;;
      vazire-start) start=1 ;;
      target=*) target=${word#target=} ;;
      gfx=* | compo=* | nopostorim | gpu-access=user | gpu-access=all) ;;
      *) usage_error "unknown install word: $word" ;;
    esac
  done
  [ $start -eq 0 ] || [ $vazire -eq 1 ] || usage_error "vazire-start needs vazire"
  [ $orim -eq 0 ] || [ -n "$target" ] || usage_error "orim needs target="
  fail_if_asked install
  [ $orim -eq 1 ] && note "would install the Orim stack into $target"
  if [ $vazire -eq 1 ]; then
    if [ $start -eq 1 ]; then
      note "would install the vazire driver and start it"
    else
      note "would install the vazire driver"
    fi
  fi
  for word in "$@"; do
    case "$word" in
      gfx=* | compo=* | nopostorim | gpu-access=*) note "with $word" ;;
    esac
  done
  exit 0
}

uninstall_orim_action() {
  target=""
  for word in "$@"; do
    case "$word" in
      target=*) target=${word#target=} ;;
      gfx=* | uninstall-orim) ;;
      *) usage_error "unknown uninstall word: $word" ;;
    esac
  done
  [ -n "$target" ] || usage_error "uninstall-orim needs target="
  fail_if_asked uninstall-orim
  note "would remove the Orim stack installed under $target"
  exit 0
}

record_call "$@"
[ $# -gt 0 ] || usage_error "no action given"

case "$1" in
  deps=list | deps=validate | deps=install-only) deps_action "$@" ;;
  deps=*) usage_error "unknown dependency action: $1" ;;
esac
for word in "$@"; do
  case "$word" in
    uninstall-orim) uninstall_orim_action "$@" ;;
    uninstall-vazire)
      [ $# -eq 1 ] || usage_error "uninstall-vazire takes no other word"
      fail_if_asked uninstall-vazire
      note "would remove the runfile copy of the vazire driver"
      exit 0
      ;;
  esac
done
install_action "$@"
