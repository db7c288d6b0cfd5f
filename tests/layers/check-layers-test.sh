#!/usr/bin/env bash
# scripts/check-layers on the tree itself and on small repositories that break the layer order
# once each: it must pass the first and name every broken include and link of the others.
# Usage: check-layers-test.sh SOURCE_DIR [PYTHON]
set -euo pipefail
source_dir="$1"
python="${2:-python3}"
check="$source_dir/scripts/check-layers"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# A repository holding the real layer table and the given files (path=content).
make_repo() {
  local repo="$work/$1"; shift
  mkdir -p "$repo/docs"
  cp "$source_dir/docs/architecture.md" "$repo/docs/"
  git -C "$repo" init -q
  local entry path
  for entry in "$@"; do
    path="${entry%%=*}"
    mkdir -p "$repo/$(dirname "$path")"
    printf '%b' "${entry#*=}" >"$repo/$path"
  done
  git -C "$repo" add -A
  echo "$repo"
}

# expect NAME STATUS [TEXT...]: check-layers on repository NAME ends with STATUS and its report
# holds every TEXT.
expect() {
  local repo="$1" status="$2"; shift 2
  local got=0
  "$python" "$check" "$repo" 2>"$work/report" || got=$?
  [ "$got" -eq "$status" ] || fail "$(basename "$repo"): status $got, wanted $status: $(cat "$work/report")"
  local text
  for text in "$@"; do
    grep -qF -- "$text" "$work/report" || fail "$(basename "$repo"): no '$text' in: $(cat "$work/report")"
  done
}

# The tree itself, when it is a git checkout (the script reads what git tracks).
if git -C "$source_dir" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  expect "$source_dir" 0
fi

ordered="$(make_repo ordered \
  'devices/Link.h=#pragma once\n' \
  'firmware/Client.cpp=#include "firmware/Client.h"\n#include "devices/Link.h"\n#include "hid.c"\n' \
  'app/qt/Window.cpp=#include "app/Handler.h"\n#include "sim/Bus.h"\n' \
  'tests/devices/LinkTest.cpp=#include "app/qt/Window.h"\n' \
  'firmware/CMakeLists.txt=orvanta_add_layer(orvanta_firmware orvanta_devices\n  orvanta_files)\n')"
expect "$ordered" 0

upward="$(make_repo upward \
  'devices/Link.cpp=#include "devices/Link.h"\n\n#include "firmware/Client.h"\n' \
  'firmware/Client.cpp=  #  include "app/Handler.h"\n' \
  'presets/Transfer.cpp=#include "firmware/Client.h"\n' \
  'sim/Bus.cpp=#include "firmware/Frames.h"\n' \
  'cli/Run.cpp=#include "app/qt/Window.h"\n' \
  'app/Handler.cpp=#include "tests/support/ToolFixture.h"\n#include "nowhere/File.h"\n')"
expect "$upward" 1 \
  'devices/Link.cpp:3: includes "firmware/Client.h": devices/ may not use firmware/' \
  'firmware/Client.cpp:1: includes "app/Handler.h": firmware/ may not use app/' \
  'presets/Transfer.cpp:1: includes "firmware/Client.h": presets/ may not use firmware/' \
  'sim/Bus.cpp:1: includes "firmware/Frames.h": sim/ may not use firmware/' \
  'cli/Run.cpp:1: includes "app/qt/Window.h": cli/ may not use app/qt/' \
  'app/Handler.cpp:1: includes "tests/support/ToolFixture.h": app/ may not use tests/' \
  'app/Handler.cpp:2: includes "nowhere/File.h", in no layer' \
  'check-layers: 7 against the layer order'

links="$(make_repo links \
  'devices/CMakeLists.txt=orvanta_add_layer(orvanta_devices)\n\ntarget_link_libraries(orvanta_devices PUBLIC\n  orvanta_firmware)\n' \
  'sim/CMakeLists.txt=target_link_libraries(orvanta_sim PUBLIC orvanta_app orvanta_test_support)\n')"
expect "$links" 1 \
  'devices/CMakeLists.txt:3: links orvanta_firmware: devices/ may not use firmware/' \
  'sim/CMakeLists.txt:1: links orvanta_app: sim/ may not use app/' \
  'sim/CMakeLists.txt:1: links orvanta_test_support: sim/ may not use tests/'

stray="$(make_repo stray 'tools/Helper.cpp=int main() { return 0; }\n')"
expect "$stray" 1 'tools/Helper.cpp: lies in no folder of the layer table'

no_table="$(make_repo no-table 'files/File.cpp=\n')"
printf '# How the tool is layered\n' >"$no_table/docs/architecture.md"
expect "$no_table" 2 'has no heading'

[ "$failures" -eq 0 ] || exit 1
echo "check-layers: every case as expected"
