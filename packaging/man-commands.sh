#!/bin/sh
# Writes the COMMANDS section of orvanta-cli(1) for help2man --include: every command that
# PROGRAM --help lists, with its usage, its description and its own arguments and options from
# the command's --help, so that a new option shows up in the manual by itself.
# Usage: man-commands.sh PROGRAM FILE
set -eu
program="$1"
exec >"$2"
echo "[COMMANDS]"
"$program" --help | awk '/^Subcommands:/ { on = 1; next } on && /^  [a-z]/ { print $1 }' |
  while read -r command; do
    "$program" "$command" --help | awk '
      # roff: a backslash is written \e, a minus \-, and no line begins with a dot or quote.
      function esc(s) {
        gsub(/\\/, "\\\\e", s)
        gsub(/-/, "\\\\-", s)
        if (s ~ /^[.'\'']/) s = "\\&" s
        return s
      }
      NR == 1 { description = $0; next }
      /^Usage: / {
        sub(/^Usage: /, "")
        print ".TP"; print ".B " esc($0); print esc(description); print ".RS"; next
      }
      /^Options of every command:/ { exit }
      /^  [^ ]/ {
        line = substr($0, 3)
        gap = match(line, /  +/)
        name = gap ? substr(line, 1, gap - 1) : line
        text = gap ? substr(line, gap + RLENGTH) : ""
        if (name == "-h,--help") next
        print ".TP"; print ".B " esc(name); if (text != "") print esc(text); next
      }
      /^   +[^ ]/ { sub(/^ +/, ""); print esc($0); next }
      END { print ".RE" }'
  done
