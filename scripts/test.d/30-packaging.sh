#!/usr/bin/env bash
# The desktop files validate (AppStream pedantically), and CPack's .deb holds the programs, the
# udev rule, the desktop entry, the metainfo, the icons, the manual pages, the completion and
# the samples and the user documentation, with dependencies found from the libraries; lintian
# finds no error or warning, no installed program carries a path of the build machine, every
# document a program's message names is in the package, and the maintainer scripts stay quiet
# where udevd does not run. The test tools orvanta-uhid and orvanta-usb-gadget stay out of the
# package.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
cd "$root"
build=build/ci
cmake --preset ci >/dev/null && cmake --build --preset ci -j "$(nproc)" >/dev/null
id=com.orvanta.tool
fail() { echo "packaging: $*"; exit 1; }

appstreamcli validate --pedantic --no-net --explain "packaging/$id.metainfo.xml"
desktop-file-validate "packaging/$id.desktop"
# The one application id: file names, metainfo, launchable, icon, and the program's own.
grep -q "<id>$id</id>" "packaging/$id.metainfo.xml" || fail "metainfo id is not $id"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "packaging/$id.metainfo.xml" ||
  fail "metainfo does not launch $id.desktop"
grep -qx "Icon=$id" "packaging/$id.desktop" || fail "the desktop entry's icon is not $id"
grep -q "^set(ORVANTA_APP_ID $id)" CMakeLists.txt || fail "ORVANTA_APP_ID is not $id"
# Docks match the window's WM_CLASS (the window class name) to the entry.
grep -qx "StartupWMClass=OrvantaToolMainWindow" "packaging/$id.desktop" ||
  fail "the desktop entry has no StartupWMClass=OrvantaToolMainWindow"
# Every instrument of the udev rule is offered by its modalias (the HalfKay bootloader is
# PJRC's generic one, not ours).
while read -r vendor product; do
  modalias="usb:v${vendor^^}p${product^^}d*"
  grep -qF "<modalias>$modalias</modalias>" "packaging/$id.metainfo.xml" ||
    fail "the metainfo does not provide $modalias"
done < <(sed -n 's/^ATTRS{idVendor}=="\([0-9a-f]*\)", ATTRS{idProduct}=="\([0-9a-f]*\)".*/\1 \2/p' \
           packaging/70-orvanta.rules | grep -v '^16c0 0478$')

rm -f "$build"/orvanta-tool*.deb
(cd "$build" && cpack -G DEB >/dev/null)
debs=("$build"/orvanta-tool*.deb)
[ "${#debs[@]}" -eq 1 ] || fail "more than one package: ${debs[*]}"
deb="${debs[0]}"
listing="$(dpkg-deb -c "$deb")"
gui=0
grep -q '^ORVANTA_BUILD_GUI:BOOL=ON' "$build/CMakeCache.txt" && gui=1
wanted=(
  ./usr/bin/orvanta-cli
  ./usr/lib/udev/rules.d/70-orvanta.rules
  "./usr/share/applications/$id.desktop"
  "./usr/share/metainfo/$id.metainfo.xml"
  ./usr/share/orvanta-tool/samples/brio-demo.hex
  ./usr/share/orvanta-tool/samples/nimbusWavetables.orvanta
  ./usr/share/doc/orvanta-tool/copyright
  ./usr/share/doc/orvanta-tool/changelog.gz
  ./usr/share/doc/orvanta-tool/README.md
  ./usr/share/doc/orvanta-tool/docs/install.md
  ./usr/share/doc/orvanta-tool/docs/cli.md
  ./usr/share/doc/orvanta-tool/docs/troubleshooting.md
  ./usr/share/man/man1/orvanta-cli.1.gz
  ./usr/share/bash-completion/completions/orvanta-cli
)
if [ "$gui" -eq 1 ]; then
  wanted+=(./usr/bin/orvanta-tool ./usr/bin/orvanta-tool-demo
           ./usr/share/doc/orvanta-tool/docs/window.md
           ./usr/share/doc/orvanta-tool/docs/screenshot-found.png
           ./usr/share/man/man1/orvanta-tool.1.gz
           "./usr/share/icons/hicolor/scalable/apps/$id.svg")
  for size in 16 24 32 48 64 128 256; do
    wanted+=("./usr/share/icons/hicolor/${size}x${size}/apps/$id.png")
  done
fi
for path in "${wanted[@]}"; do
  grep -q " $path\$" <<<"$listing" || fail "missing from $deb: $path"
done
grep -q ' ./usr/share/man/man1/orvanta-tool-demo.1.gz -> orvanta-tool.1.gz$' <<<"$listing" ||
  [ "$gui" -eq 0 ] || fail "missing from $deb: the manual page link of orvanta-tool-demo"
if grep -q 'orvanta-uhid' <<<"$listing"; then fail "$deb holds the test bridge orvanta-uhid"; fi
if grep -q 'orvanta-usb-gadget' <<<"$listing"; then fail "$deb holds the test tool orvanta-usb-gadget"; fi

depends="$(dpkg-deb -f "$deb" Depends)"
# hidapi is compiled in (patched): the system's library must not be what the programs load.
if grep -q libhidapi <<<"$depends"; then fail "$deb depends on the system's hidapi: $depends"; fi
needed=(libudev1 libstdc++6)
if [ "$gui" -eq 1 ]; then needed+=(libqt6widgets6); fi
for package in "${needed[@]}"; do
  grep -q "$package" <<<"$depends" || fail "$deb does not depend on $package: $depends"
done

# The installed files name no folder of this machine: not the sources, not the build.
unpacked="$(mktemp -d)"
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked"
appstreamcli validate-tree --pedantic --no-net "$unpacked"
while IFS= read -r -d '' file; do
  if strings -a "$file" | grep -qF -e "$root" -e "$(cd "$build" && pwd -P)"; then
    fail "${file#"$unpacked"} names a path of the build machine: $(strings -a "$file" | grep -F "$root" | head -3)"
  fi
done < <(find "$unpacked" -type f -print0)

# A document a program's message points to is named by a path the package installs.
while IFS= read -r -d '' program; do
  if strings -a "$program" | grep -qE '\(see [A-Za-z0-9_-]+\.md\)'; then
    fail "${program#"$unpacked"} names a document without its installed path"
  fi
  while read -r document; do
    grep -q " .$document\$" <<<"$listing" ||
      fail "${program#"$unpacked"} points to $document, which the package does not install"
  done < <(strings -a "$program" | grep -oE '/usr/share/doc/orvanta-tool/[A-Za-z0-9_./-]*[A-Za-z0-9_]' | sort -u)
done < <(find "$unpacked/usr/bin" -type f -print0)

# Without udevd (as here, in a container or a chroot) the maintainer scripts say nothing; a
# udevadm that would complain is put first on the PATH.
if [ ! -S /run/udev/control ]; then
  control="$(mktemp -d)"
  trap 'rm -rf "$unpacked" "$control"' EXIT
  dpkg-deb -e "$deb" "$control/DEBIAN"
  mkdir "$control/bin"
  printf '#!/bin/sh\necho "Failed to send reload request: No such file or directory" >&2\nexit 1\n' \
    >"$control/bin/udevadm"
  chmod +x "$control/bin/udevadm"
  for run in "postinst configure" "postrm remove"; do
    said="$(PATH="$control/bin:$PATH" sh "$control/DEBIAN/${run%% *}" "${run#* }" 2>&1)" ||
      fail "${run%% *} failed without udevd: $said"
    [ -z "$said" ] || fail "${run%% *} is not quiet without udevd: $said"
  done
fi

# Any error or warning of lintian fails; what it only notes (I:) is shown.
status=0
report="$(lintian --fail-on error,warning --display-level '>=info' "$deb" 2>&1)" || status=$?
grep -v '^running with root privileges' <<<"$report" || true
[ "$status" -eq 0 ] || fail "lintian reports errors or warnings on $deb"
echo "$deb: ${#wanted[@]} files checked, lintian clean; Depends: $depends"
