#!/usr/bin/env bash
# The bash completion of orvanta-cli offers the commands, the options of the command being
# typed, the kinds after --device and files for a command's FILE.
# Usage: completion-test.sh COMPLETION_FILE CLI_FOLDER
set -uo pipefail
bash_completion=/usr/share/bash-completion/bash_completion
if [ ! -r "$bash_completion" ]; then
  echo "bash-completion is not installed"
  exit 77
fi
# shellcheck source=/dev/null
source "$bash_completion"
# shellcheck source=/dev/null
source "$1"
PATH="$(cd "$2" && pwd):$PATH"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work" && touch brio-2.0.hex notes.txt

failures=0
# complete LINE WANTED...: every word of WANTED is offered for LINE (completed at its end).
complete_line() {
  local line="$1"
  shift
  read -r -a COMP_WORDS <<<"$line"
  [[ $line == *' ' ]] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMP_LINE="$line"
  COMP_POINT=${#line}
  COMPREPLY=()
  _orvanta_cli
  local offered=" ${COMPREPLY[*]} " wanted
  for wanted in "$@"; do
    if [[ $offered != *" $wanted "* ]]; then
      echo "FAIL: '$line' does not offer '$wanted' (offers:$offered)"
      failures=$((failures + 1))
    fi
  done
}
refuse_line() {  # refuse_line LINE WORD: WORD is not offered
  local line="$1" word="$2"
  read -r -a COMP_WORDS <<<"$line"
  [[ $line == *' ' ]] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMP_LINE="$line"
  COMP_POINT=${#line}
  COMPREPLY=()
  _orvanta_cli
  if [[ " ${COMPREPLY[*]} " == *" $word "* ]]; then
    echo "FAIL: '$line' offers '$word'"
    failures=$((failures + 1))
  fi
}

complete_line "orvanta-cli " list update save save-bank-b load load-bank-b load-wavetables inspect
complete_line "orvanta-cli lo" load load-bank-b load-wavetables
complete_line "orvanta-cli --" --device --simulate --sim-state --help --version
complete_line "orvanta-cli --device " brio dyad-1 nimbus pike
complete_line "orvanta-cli --device nimbus " list update
complete_line "orvanta-cli inspect --" --bin --device
refuse_line "orvanta-cli update --" --bin
complete_line "orvanta-cli update " brio-2.0.hex notes.txt
complete_line "orvanta-cli --device quill update b" brio-2.0.hex
complete_line "orvanta-cli " reset erase read verify backup restore
complete_line "orvanta-cli update --a" --all
complete_line "orvanta-cli restore --" --firmware --force
refuse_line "orvanta-cli update --jobs " brio-2.0.hex
complete_line "orvanta-cli read --" --bin --range --wait
complete_line "orvanta-cli verify " brio-2.0.hex
complete_line "orvanta-cli " identify
complete_line "orvanta-cli identify --" --releases --wait
mkdir releases
complete_line "orvanta-cli identify --releases " releases
refuse_line "orvanta-cli identify --releases " notes.txt
for option in --serial --path --wait; do
  refuse_line "orvanta-cli update $option " brio-2.0.hex
  refuse_line "orvanta-cli --device brio save x $option " notes.txt
done
[ "$failures" -eq 0 ] && echo "completion: all cases passed"
exit $((failures > 0))
