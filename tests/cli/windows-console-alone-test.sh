#!/usr/bin/env bash
# orvanta-cli.exe started as from Explorer, in a console of its own that closes with it: it
# shows how it is used and stays open until a key is pressed; started from a prompt's console
# it ends as it always has. Needs a display for Wine's console windows.
# Usage: windows-console-alone-test.sh PROBE_EXE CLI_EXE WINE
set -uo pipefail
probe="$1" cli="$2" wine="$3"
failures=0
fail() { echo "windows console: $*"; failures=$((failures + 1)); }

# MODE ARGUMENTS | what the screen must show (fixed strings, ; between) | waited for a key | exit
while IFS='|' read -r run shows waited status; do
  read -r -a arguments <<<"$run"
  report="$("$wine" "$probe" "${arguments[@]:0:1}" "$cli" "${arguments[@]:1}" </dev/null | tr -d '\r')"
  IFS=';' read -r -a texts <<<"$shows"
  for text in "${texts[@]}"; do
    grep -qF -- "$text" <<<"$report" || fail "$run: the console does not show \"$text\": $report"
  done
  grep -qx "waited for a key $waited" <<<"$report" || fail "$run: waited for a key is not $waited"
  grep -qx "exit $status" <<<"$report" || fail "$run: exit is not $status: $(tail -n 1 <<<"$report")"
  if [ "$waited" = 0 ] && grep -qF "Press any key" <<<"$report"; then
    fail "$run: asks for a key in a prompt's console"
  fi
done <<'TABLE'
own|Usage: orvanta-cli [OPTIONS] SUBCOMMAND;orvanta-cli runs from a command prompt|1|0
own list --simulate brio|Brio (brio): running, serial BRIO0001|1|0
shared|A subcommand is required|0|2
shared list --simulate brio|Brio (brio): running, serial BRIO0001|0|0
TABLE
[ "$failures" -eq 0 ] || exit 1
echo "windows console: started alone it shows its use and waits for a key; from a prompt it does not"
