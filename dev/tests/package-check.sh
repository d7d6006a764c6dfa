#!/usr/bin/env bash
# package-check.sh BUILD: the .deb that the build folder BUILD made (cpack),
# unpacked with `dpkg-deb -x` into a throwaway root and checked there; it is
# never installed, so an installed copy of Fenwa is not touched. One line of
# the table below per check; each runs in the scratch folder, where root/ is
# the unpacked package and home/ a scratch home. Prints (and appends to
# FENWA_CHECKS_REPORT) "ok NAME" or "fail NAME" per check.
set -uo pipefail
build=$(realpath -m "$1")
report=${FENWA_CHECKS_REPORT:-/dev/null}
id=com.quelmint.fenwa
debs=("$build"/fenwa_*.deb)
[[ -f ${debs[0]} ]] || { echo "no fenwa_*.deb in $build (the release preset's build makes it)"; exit 1; }
deb=${debs[0]}
scratch=$(mktemp -d "${TMPDIR:-/tmp}/fenwa-package-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
dpkg-deb -x "$deb" "$scratch/root" || { echo "dpkg-deb -x $deb failed"; exit 1; }
mkdir -p "$scratch/home"
# The scratch home, and the unpacked package as the only system data folder
# and the first place programs are looked up.
in_home=(env PATH="$scratch/root/usr/bin:$PATH" HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/home/config" XDG_DATA_HOME="$scratch/home/data"
  XDG_CACHE_HOME="$scratch/home/cache" XDG_DATA_DIRS="$scratch/root/usr/share" XDG_CONFIG_DIRS="$scratch/home/system"
  ASAN_OPTIONS=detect_leaks=0)

failures=0
check() {  # check NAME COMMAND...
  if (cd "$scratch" && "${@:2}") >"$scratch/out" 2>&1; then
    echo "ok $1" | tee -a "$report"
  else
    echo "fail $1" | tee -a "$report"
    failures=$((failures + 1))
    sed 's/^/    /' "$scratch/out" | tail -20
  fi
}

check "package is named fenwa" bash -c "dpkg-deb -f '$deb' Package | grep -qx fenwa"
check "package depends on both engines' libraries" bash -c "dpkg-deb -f '$deb' Depends | grep -q libqt6webenginecore6 && dpkg-deb -f '$deb' Depends | grep -q libwebkit2gtk"
check "binary at /usr/bin/fenwa" test -x root/usr/bin/fenwa
check "desktop entry is valid" desktop-file-validate root/usr/share/applications/$id.desktop
check "desktop entry starts fenwa with the link" grep -qx 'Exec=fenwa %u' root/usr/share/applications/$id.desktop
check "metainfo is valid" appstreamcli validate --no-net root/usr/share/metainfo/$id.metainfo.xml
check "scalable icon" test -s root/usr/share/icons/hicolor/scalable/apps/$id.svg
check "256 px icon" test -s root/usr/share/icons/hicolor/256x256/apps/$id.png
check "binary answers --invoke" bash -c "[[ \$(${in_home[*]} root/usr/bin/fenwa --invoke db_get_history '{}') == '[]' ]]"
# What the desktop-file-utils trigger does on installation, then the lookup a desktop makes.
check "links cache" update-desktop-database root/usr/share/applications
check "handles fenwa: links" bash -c "${in_home[*]} gio mime x-scheme-handler/fenwa | grep -q '$id.desktop'"

((failures == 0))
