#!/usr/bin/env bash
# The kavsmi(1) page documents what the tool offers: every command and option
# its --help lists, every exit status, the environment variables the library
# reads, each with an example; and bash completion offers the same commands.
# Usage: check_manual.sh TOOL MAN_PAGE MAN_SOURCE COMPLETION
set -euo pipefail
tool=$1
page=$2
source=$3
completion=$4

if [[ ! -f $page ]]; then
  reason="the manual page was not built (scdoc missing?)"
  if [[ ${CI:-} == true ]]; then
    echo "CI=true, so this cannot be skipped: $reason" >&2
    exit 1
  fi
  echo "Skipped: $reason"
  exit 77
fi

failures=0
missing() {
  echo "kavsmi(1) does not document $1" >&2
  failures=$((failures + 1))
}

# The page as a reader sees it, without hyphenation.
text=$(MANWIDTH=200 man --nh --nj -l "$page" 2>/dev/null | col -b)

commands=$("$tool" --help | sed -n '/^Subcommands:/,/^$/p' | awk '/^  [a-z]/ {print $1}')
[[ -n $commands ]] || { echo "no commands found in kavsmi --help" >&2; exit 1; }
for command in $commands "carveout set"; do
  grep -q "^       $command" <<<"$text" || missing "the command '$command'"
  # shellcheck disable=SC2086 # "carveout set" is two words on purpose
  for option in $("$tool" $command --help | grep -o -- '--[a-z][a-z-]*' | sort -u); do
    grep -q -- "^       $option\b" <<<"$text" || missing "the option $option of '$command'"
  done
done
for option in --help --version; do
  grep -q -- "^       $option\b" <<<"$text" || missing "the option $option"
done
for status in 0 1 2 3 4 5; do
  grep -q "^       $status$" <<<"$text" || missing "the exit status $status"
done
for variable in KAVSMI_DRY_RUN KAVSMI_LOG; do
  grep -q "^       $variable$" <<<"$text" || missing "the environment variable $variable"
done

# Every entry (a bold term at the start of a line, followed by its indented
# text) of the commands, options, exit statuses and environment carries an example.
entries_without_example=$(awk '
  /^# / { section = $2; next }
  section !~ /^(COMMANDS|OPTIONS|EXIT|ENVIRONMENT)$/ { next }
  /^\*/ { if (entry != "" && !example) print entry; entry = $0; example = 0; next }
  /Example:/ { example = 1 }
  END { if (entry != "" && !example) print entry }
' "$source")
if [[ -n $entries_without_example ]]; then
  echo "entries of kavsmi(1) without an example:" >&2
  echo "$entries_without_example" >&2
  failures=$((failures + 1))
fi

# Completion offers the commands, and a command's options.
complete_words() {
  bash -c '
    source /usr/share/bash-completion/bash_completion
    source "$1"; shift
    COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); COMP_LINE="$*"; COMP_POINT=${#COMP_LINE}
    _kavsmi kavsmi "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    printf "%s\n" "${COMPREPLY[@]}"' complete "$completion" "$@"
}
offered=$(complete_words kavsmi "")
for command in $commands; do
  grep -qx "$command" <<<"$offered" || {
    echo "bash completion does not offer '$command'" >&2
    failures=$((failures + 1))
  }
done
grep -qx -- --dry-run <<<"$(complete_words kavsmi carveout set 1 --d)" || {
  echo "bash completion does not offer --dry-run after 'carveout set'" >&2
  failures=$((failures + 1))
}

if ((failures > 0)); then
  exit 1
fi
echo "kavsmi(1): $(wc -w <<<"$commands") commands, their options, 6 exit statuses, 2 variables; completion agrees"
