#!/usr/bin/env bash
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
set -u

here=$(cd "$(dirname "$0")" && pwd)
log_dir="$here/logs"
log_file="$log_dir/orim-installer.log"
deps_dir="$here/component-orim/deps"
list_file="deps_list.txt"

record_call() {
  if ! mkdir -p "$log_dir" 2>/dev/null; then
    echo "orim-installer: cannot create $log_dir; this call is not recorded" >&2
    return
  fi
  {
    printf '# %s call with %d argument(s)\n' "$(date -u +%Y-%m-%dT%H:%M:%SZ)" "$#"
    local word
    for word in "$@"; do
      printf '[%s]\n' "$word"
    done
  } >>"$log_file" 2>/dev/null || echo "orim-installer: cannot write $log_file" >&2
}

note() {
  printf '%s\n' "$*"
  printf '  %s\n' "$*" >>"$log_file" 2>/dev/null || true
}

usage_error() {
  echo "orim-installer: $*" >&2
  printf '  usage error: %s\n' "$*" >>"$log_file" 2>/dev/null || true
  exit 2
}

# Ends the run with status 1 when the action is named in ORIM_KIT_FAIL.
fail_if_asked() {
  local action=$1 named
  local IFS=,
  for named in ${ORIM_KIT_FAIL:-}; do
    if [[ "$named" == "$action" ]]; then
      note "failing $action as ORIM_KIT_FAIL asks"
      exit 1
    fi
  done
}

# deb for the Debian family, rpm for every other host.
package_family() {
  local release=${ORIM_KIT_OS_RELEASE:-/etc/os-release} id="" like="" key value
  if [[ -r "$release" ]]; then
    while IFS='=' read -r key value || [[ -n "$key" ]]; do
      value=${value%\"}
      value=${value#\"}
      case "$key" in
        ID) id=$value ;;
        ID_LIKE) like=$value ;;
      esac
    done <"$release"
  fi
  case " $id $like " in
    *" debian "* | *" ubuntu "*) echo deb ;;
    *) echo rpm ;;
  esac
}

# Packages of the chosen categories, each once, in category order.
category_packages() {
  local family=$1 category package
  shift
  declare -A listed=()
  for category in orim vazire graphics; do
    [[ " $* " == *" $category "* ]] || continue
    local list="$deps_dir/$category.$family.list"
    if [[ ! -r "$list" ]]; then
      echo "orim-installer: package list missing: $list" >&2
      return 1
    fi
    # "|| [[ -n ... ]]" keeps a last line that has no line end.
    while read -r package || [[ -n "$package" ]]; do
      [[ -z "$package" || "$package" == \#* || -n "${listed[$package]:-}" ]] && continue
      listed[$package]=1
      printf '%s\n' "$package"
    done <"$list"
  done
}

# Read-only question to the package database.
package_installed() {
  local family=$1 package=$2 status
  if [[ "$family" == deb ]]; then
    status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null) || return 1
    [[ "$status" == *" installed" ]]
  else
    rpm -q --quiet "$package" >/dev/null 2>&1
  fi
}

deps_action() {
  local action=$1
  shift
  local categories=() word
  for word in "$@"; do
    case "$word" in
      orim | vazire | graphics) categories+=("$word") ;;
      *) usage_error "unknown dependency category: $word" ;;
    esac
  done
  [[ ${#categories[@]} -gt 0 ]] || usage_error "$action needs at least one category"
  fail_if_asked "$action"

  local family packages
  family=$(package_family)
  packages=$(category_packages "$family" "${categories[@]}") || exit 1
  case "$action" in
    deps=list)
      printf '%s\n' "$packages" | sed '/^$/d' >"$list_file" || exit 1
      note "listed $(grep -c . "$list_file") $family package(s) in $list_file"
      ;;
    deps=validate)
      local missing=() package
      while read -r package; do
        [[ -z "$package" ]] && continue
        package_installed "$family" "$package" || missing+=("$package")
      done <<<"$packages"
      if [[ ${#missing[@]} -eq 0 ]]; then
        rm -f -- "$list_file"
        note "all dependencies installed"
      else
        printf '%s\n' "${missing[@]}" >"$list_file" || exit 1
        note "${#missing[@]} dependenc(ies) missing, written to $list_file"
      fi
      ;;
    deps=install-only)
      note "would install the $family packages: ${packages//$'\n'/ }"
      ;;
  esac
  exit 0
}

install_action() {
  local orim=0 vazire=0 start=0 target="" word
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
  [[ $start -eq 0 || $vazire -eq 1 ]] || usage_error "vazire-start needs vazire"
  [[ $orim -eq 0 || -n "$target" ]] || usage_error "orim needs target="
  fail_if_asked install
  [[ $orim -eq 1 ]] && note "would install the Orim stack into $target"
  [[ $vazire -eq 1 ]] && note "would install the vazire driver$([[ $start -eq 1 ]] && echo ' and start it')"
  for word in "$@"; do
    case "$word" in
      gfx=* | compo=* | nopostorim | gpu-access=*) note "with $word" ;;
    esac
  done
  exit 0
}

uninstall_orim_action() {
  local target="" word
  for word in "$@"; do
    case "$word" in
      target=*) target=${word#target=} ;;
      gfx=* | uninstall-orim) ;;
      *) usage_error "unknown uninstall word: $word" ;;
    esac
  done
  [[ -n "$target" ]] || usage_error "uninstall-orim needs target="
  fail_if_asked uninstall-orim
  note "would remove the Orim stack installed under $target"
  exit 0
}

record_call "$@"
[[ $# -gt 0 ]] || usage_error "no action given"

case "$1" in
  deps=list | deps=validate | deps=install-only) deps_action "$@" ;;
  deps=*) usage_error "unknown dependency action: $1" ;;
esac
for word in "$@"; do
  case "$word" in
    uninstall-orim) uninstall_orim_action "$@" ;;
    uninstall-vazire)
      [[ $# -eq 1 ]] || usage_error "uninstall-vazire takes no other word"
      fail_if_asked uninstall-vazire
      note "would remove the runfile copy of the vazire driver"
      exit 0
      ;;
  esac
done
install_action "$@"
