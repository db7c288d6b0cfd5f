#!/usr/bin/env bash
# The desktop files validate, and CPack's .deb holds the programs, the udev rule, the desktop
# entry, the metainfo, the icons and the samples, with dependencies found from the libraries.
set -euo pipefail
build=build/ci
[ -d "$build" ] || { cmake --preset ci >/dev/null && cmake --build --preset ci -j "$(nproc)"; }

appstreamcli validate --no-net --explain packaging/com.orvanta.OrvantaTool.metainfo.xml
desktop-file-validate packaging/com.orvanta.OrvantaTool.desktop

rm -f "$build"/orvanta-tool_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb="$(ls "$build"/orvanta-tool_*.deb)"
listing="$(dpkg-deb -c "$deb")"
wanted=(
  ./usr/bin/orvanta-cli
  ./usr/lib/udev/rules.d/70-orvanta.rules
  ./usr/share/applications/com.orvanta.OrvantaTool.desktop
  ./usr/share/metainfo/com.orvanta.OrvantaTool.metainfo.xml
  ./usr/share/orvanta-tool/samples/brio-demo.hex
  ./usr/share/orvanta-tool/samples/nimbusWavetables.orvanta
)
if grep -q '^ORVANTA_BUILD_GUI:BOOL=ON' "$build/CMakeCache.txt"; then
  wanted+=(./usr/bin/orvanta-tool ./usr/bin/orvanta-tool-demo)
  for size in 16 24 32 48 64 128 256; do
    wanted+=("./usr/share/icons/hicolor/${size}x${size}/apps/com.orvanta.OrvantaTool.png")
  done
fi
for path in "${wanted[@]}"; do
  grep -q " $path\$" <<<"$listing" || { echo "missing from $deb: $path"; exit 1; }
done
depends="$(dpkg-deb -f "$deb" Depends)"
needed=(libhidapi-hidraw0 libstdc++6)
if grep -q '^ORVANTA_BUILD_GUI:BOOL=ON' "$build/CMakeCache.txt"; then needed+=(libqt6widgets6); fi
for package in "${needed[@]}"; do
  grep -q "$package" <<<"$depends" || { echo "$deb does not depend on $package: $depends"; exit 1; }
done
echo "$deb: ${#wanted[@]} files checked; Depends: $depends"
