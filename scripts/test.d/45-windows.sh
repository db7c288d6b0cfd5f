#!/usr/bin/env bash
# Windows: cross-builds the core, the simulation, orvanta-cli.exe and the test suites with
# MinGW-w64 (preset windows-cross), runs every test under Wine through CTest (the preset's
# CMAKE_CROSSCOMPILING_EMULATOR, with a fresh Wine prefix in the build folder), and checks the
# zip that CPack makes for download. hidapi's source, fetched once into build/_hidapi for every
# build folder, is kept between runs.
set -euo pipefail
started=$SECONDS
preset=windows-cross
build=build/$preset
jobs="$(nproc)"

rm -rf "$build"
mkdir -p "$build"

# One Wine server, with Wine's own services, for the whole stage, so the test processes do not
# each start them; stopped however the stage ends. The services are started here, away from
# the build's and CTest's output pipes, which they would otherwise hold open.
export WINEPREFIX="$PWD/$build/wine-prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wineserver=/usr/lib/wine/wineserver64
trap '"$wineserver" -k 2>/dev/null || true' EXIT
mkdir -p "$WINEPREFIX"
"$wineserver" -p
/usr/lib/wine/wine64 cmd /c exit 0 </dev/null >/dev/null 2>&1

cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j "$jobs"
# A test that fails is run once more: under a loaded machine Wine now and then fails to start
# a process at all, which says nothing of the tool; a real fault fails both times.
ctest --preset "$preset" -j "$jobs" --repeat until-pass:2 | tee "$build/ctest.log" |
  grep -E '^[0-9]+% tests passed|^Total Test time|\*\*\*|Not Run' || true
grep -q '^100% tests passed' "$build/ctest.log" || { cat "$build/ctest.log"; exit 1; }

(cd "$build" && cpack -G ZIP >/dev/null)
zip="$build/orvanta-cli-1.2-win64.zip"
listing="$(cmake -E tar tf "$zip")"
# The licences of all it carries, and every document and picture README links to but for the
# developers' documents, which stay out.
developer_documents="$(grep -v '^#' packaging/windows/developer-documents.txt)"
readme_links="$(grep -o '](\([^)#: ]*\)' README.md | sed 's/^](//' | sort -u |
  grep -vxF -e "$developer_documents")"
for path in orvanta-cli.exe README.md LICENSE.txt licenses/hidapi.txt licenses/CLI11.txt \
            licenses/nlohmann-json.txt licenses/mingw-w64-runtime.txt $readme_links; do
  grep -qx "orvanta-cli-1.2-win64/$path" <<<"$listing" || { echo "missing from $zip: $path"; exit 1; }
done
for path in $developer_documents; do
  if grep -qx "orvanta-cli-1.2-win64/$path" <<<"$listing"; then
    echo "$zip holds the developers' $path"; exit 1
  fi
done
# The test-side HID DLLs never travel, nor the installer's PATH edit.
if grep -qiE '(^|/)((hid|cfgmgr32)\.dll|orvanta-path-entry\.exe)$' <<<"$listing"; then
  echo "$zip holds the tests' HID DLLs or the installer's orvanta-path-entry.exe"; exit 1
fi
# Static: the program needs nothing beside it but Windows' own DLLs (the synch API set holds
# WaitOnAddress, Windows 8 and later; bcrypt the SHA-256 of the trace header).
imports="$(x86_64-w64-mingw32-objdump -p "$build/cli/orvanta-cli.exe" | sed -n 's/^\s*DLL Name: //p')"
if grep -viE '^(kernel32|msvcrt|shell32|user32|advapi32|bcrypt|api-ms-win-core-synch-l1-2-0)\.dll$' \
     <<<"$imports"; then
  echo "orvanta-cli.exe needs DLLs that Windows does not have"; exit 1
fi
tests="$(sed -n 's/.*tests failed out of \([0-9]*\).*/\1/p' "$build/ctest.log")"
skipped="$(grep -c '\*\*\*Skipped' "$build/ctest.log" || true)"
echo "windows: $tests tests under Wine, none failed, $skipped skipped; $zip checked;" \
  "stage took $((SECONDS - started)) s"
