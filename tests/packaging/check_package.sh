#!/usr/bin/env bash
# The program as a desktop citizen: the build installed into a scratch root, and built into a
# Debian package unpacked with dpkg -x; from both, the command line and the simulated panel answer
# --help; the desktop entry, the AppStream metadata, the icons, the manual pages and the bash
# completion are where the desktop looks for them, and the validators pass.
#   check_package.sh BUILD_DIR
set -euo pipefail
build=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export ASAN_OPTIONS=detect_leaks=0 QT_QPA_PLATFORM=offscreen

fail() { echo "FAIL: $*" >&2; exit 1; }
# Whether a command's whole output holds a text (the output is read to its end first, so that an
# early match cannot break the writer's pipe).
says() { local text=$1; shift; local out; out=$("$@" 2>&1) || return 1; [[ $out == *"$text"* ]]; }

DESTDIR="$scratch/install" cmake --install "$build" --prefix /usr >/dev/null
root="$scratch/install/usr"
for program in delvolite delvolite-cli delvolite-panelsim; do
  [ -x "$root/bin/$program" ] || fail "bin/$program not installed"
done
says "COMMAND --help" "$root/bin/delvolite-cli" --help || fail "delvolite-cli --help"
says "--pty" "$root/bin/delvolite-panelsim" --help || fail "delvolite-panelsim --help"
desktop-file-validate "$root/share/applications/delvolite.desktop" || fail "desktop entry"
appstreamcli validate --no-net --strict "$root/share/metainfo/io.github.delvo.DelvoLite.metainfo.xml" >/dev/null \
  || fail "AppStream metadata"
[ -f "$root/share/icons/hicolor/scalable/apps/delvolite.svg" ] || fail "scalable icon"
for size in 48 128 256; do
  [ -f "$root/share/icons/hicolor/${size}x${size}/apps/delvolite.png" ] || fail "${size} px icon"
done
[ -f "$root/share/bash-completion/completions/delvolite-cli" ] || fail "bash completion"
bash -n "$root/share/bash-completion/completions/delvolite-cli" || fail "bash completion syntax"
for program in delvolite delvolite-cli delvolite-panelsim; do
  page="$root/share/man/man1/$program.1"
  [ -f "$page" ] || fail "manual page of $program"
  says "--help" env MANWIDTH=100 man -l "$page" || fail "manual page of $program shows its options"
done
# The nightly jobs' units: where systemd looks, and valid (run against the installed program).
for unit in delvolite-jobs.service delvolite-jobs.timer; do
  [ -f "$scratch/install/usr/lib/systemd/system/$unit" ] || fail "systemd unit $unit"
done
if command -v systemd-analyze >/dev/null; then
  mkdir "$scratch/units"
  sed "s#/usr/bin/delvolite-cli#$root/bin/delvolite-cli#" "$scratch/install/usr/lib/systemd/system/delvolite-jobs.service" \
    >"$scratch/units/delvolite-jobs.service"
  cp "$scratch/install/usr/lib/systemd/system/delvolite-jobs.timer" "$scratch/units/"
  out=$(systemd-analyze verify --man=no "$scratch/units/delvolite-jobs.service" "$scratch/units/delvolite-jobs.timer" 2>&1) \
    || fail "systemd units: $out"
fi

(cd "$build" && cpack -G DEB -B "$scratch/deb" -D CPACK_DEBIAN_COMPRESSION_TYPE=gzip >/dev/null) || fail "cpack"
deb=$(ls "$scratch"/deb/*.deb)
says "libqt6core6" dpkg-deb --field "$deb" Depends || fail "shared-library dependencies not computed"
says "libqt6sql6-sqlite" dpkg-deb --field "$deb" Depends || fail "SQLite driver dependency"
dpkg-deb --control "$deb" "$scratch/control"
grep -q "dialout" "$scratch/control/postinst" || fail "postinst tells about the dialout group"
dpkg -x "$deb" "$scratch/unpacked"
says "COMMAND --help" "$scratch/unpacked/usr/bin/delvolite-cli" --help || fail "packaged delvolite-cli --help"
says "--pty" "$scratch/unpacked/usr/bin/delvolite-panelsim" --help || fail "packaged delvolite-panelsim --help"
[ -f "$scratch/unpacked/usr/share/doc/delvolite/99-delvolite-modem.rules.example" ] || fail "udev rule example"
[ -f "$scratch/unpacked/usr/lib/systemd/system/delvolite-jobs.timer" ] || fail "packaged jobs timer"
says "libqt6sql6-psql" dpkg-deb --field "$deb" Recommends || fail "PostgreSQL driver recommended"
echo "package and installation pass"
