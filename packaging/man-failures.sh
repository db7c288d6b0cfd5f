#!/bin/sh
# Writes the FAILURE TEXTS section of orvanta-cli(1) for help2man --include: the table of
# failure texts and what they mean, as docs/cli.md keeps them between its markers (the
# update's and presets' table, then the bench commands').
# Usage: man-failures.sh CLI_MD FILE
set -eu
exec >"$2"
echo "[FAILURE TEXTS]"
echo "After a failure text (exit status 1) one line on standard error says what it means and"
echo "what to do. The texts, the commands that show them, and their meaning:"
awk '
  function esc(s) {
    gsub(/\\/, "\\e", s)
    gsub(/-/, "\\-", s)
    gsub(/`/, "", s)
    if (s ~ /^[.'\'']/) s = "\\&" s
    return s
  }
  /failure explanations: begin -->/ { on = 1; next }
  /failure explanations: end -->/ { on = 0 }
  on && /^\| / && !/^\| Status text/ && !/^\| ---/ {
    n = split($0, cell, /[ ]*\|[ ]*/)
    print ".TP"
    print ".B " esc(cell[2]) " \\fR(" esc(cell[3]) ")"
    print esc(cell[4])
  }' "$1"
