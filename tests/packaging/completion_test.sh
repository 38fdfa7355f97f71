#!/usr/bin/env bash
# The bash completion of orvandel-cli, driven as bash drives it: the words of a command line in
# COMP_WORDS, the completion function called, its answers read from COMPREPLY. Its options and
# locale names are checked against what the built orvandel-cli accepts, so neither goes stale.
# usage: completion_test.sh COMPLETION_FILE ORVANDEL_CLI
set -uo pipefail
completion=$1
cli=$2
fail() { echo "FAIL: $*" >&2; exit 1; }
# shellcheck source=/dev/null
source "$completion" || fail "the completion does not load"
complete -p orvandel-cli >/dev/null 2>&1 || fail "no completion registered for orvandel-cli"

# Completes LINE (the cursor at its end; a trailing blank starts a new word); prints the answers
# sorted, one per line.
answers() {
  local line=$1
  read -r -a COMP_WORDS <<<"$line"
  [[ $line == *' ' ]] && COMP_WORDS+=('')
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  _orvandel_cli orvandel-cli "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
  printf '%s\n' "${COMPREPLY[@]}" | sort
}
expect() {
  local line=$1 want got
  want=$(printf '%s\n' "${@:2}" | sort)
  got=$(answers "$line")
  [ "$got" = "$want" ] || fail "'$line': got [$(echo $got)], want [$(echo $want)]"
}

expect 'orvandel-cli ' show convert list undo runs --help --version
expect 'orvandel-cli c' convert
expect 'orvandel-cli convert --sc' --scope
expect 'orvandel-cli convert --scope ' workbook sheet
expect 'orvandel-cli show --locale de' de_DE
expect 'orvandel-cli list --extension xl' 'xl\*' xlsx xlsm xltx xltm xls
expect 'orvandel-cli undo --' --dry-run --help
# The five pickers after --parts: parts and separators in turn, then options again.
expect 'orvandel-cli convert --parts mm' mm mmm mmmm
expect 'orvandel-cli convert --parts dd ' Space - / '\|' . ,
expect 'orvandel-cli convert --parts dd - m' m mm mmm mmmm
expect 'orvandel-cli convert --parts dd - mm - yyyy --dr' --dry-run

# Every option `convert --help` names, and every locale the program knows, is offered.
want=$("$cli" convert --help | grep -o -- '--[a-z][a-z-]*' | sort -u)
got=$(answers 'orvandel-cli convert --' | sort -u)
[ "$got" = "$(printf '%s\n' $want --help | sort -u)" ] ||
  fail "convert's options: completion [$(echo $got)], --help [$(echo $want)]"
known=$("$cli" show --locale none 2>&1 | sed -n 's/.*known: //p' | tr -d ',' | tr ' ' '\n' | sort)
[ -n "$known" ] || fail "orvandel-cli names no locales"
[ "$(answers 'orvandel-cli convert --locale ')" = "$known" ] || fail "locales differ from the program's"

# PATHs are file names, blanks and leading dashes included.
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mkdir "$dir/Reports"
touch "$dir/My Book.xlsx" "$dir/--odd.xlsx"
cd "$dir" || fail "no temporary folder"
expect 'orvandel-cli convert My' 'My Book.xlsx'
expect 'orvandel-cli list Rep' Reports
expect 'orvandel-cli list -- --o' --odd.xlsx
expect 'orvandel-cli runs ' ''
echo "completion OK"
