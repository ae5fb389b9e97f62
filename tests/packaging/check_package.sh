#!/usr/bin/env bash
# Builds the Debian package from a built tree into a temporary folder and
# checks it as a user and Debian's tools meet it: the files it installs, its
# dependencies, lintian without errors, and the program run from the unpacked
# tree (no build/bin around), where it must find what it reads in
# usr/share/tavohz. Nothing is installed on this machine.
# Usage: check_package.sh BUILD_DIR VERSION
set -euo pipefail
build="$1"
version="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

for tool in cpack dpkg-deb lintian desktop-file-validate; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/setup.sh installs it)"
done

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 \
  || { cat "$work/cpack.log" >&2; fail "cpack did not make the package"; }
deb="$work/out/tavohz_${version}_amd64.deb"
[ -f "$deb" ] || fail "no $deb (made: $(ls "$work/out"))"

# The files a user's system gets.
dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./||' >"$work/contents"
expected=(
  usr/bin/tavohz usr/bin/tavohz-cli
  usr/share/tavohz/hz.sHZ usr/share/tavohz/demo.cfz
  usr/share/tavohz/template_letter.ss6 usr/share/tavohz/template_bletter.ss6
  usr/share/tavohz/template_bletter2.ss6 usr/share/tavohz/template_env.ss6
  usr/share/tavohz/help/index.html usr/share/tavohz/pictures/BANNER.png
  usr/share/applications/tavohz.desktop
  usr/share/mime/packages/tavohz-cfz.xml
  usr/share/icons/hicolor/scalable/apps/tavohz.svg
  usr/share/man/man1/tavohz-cli.1.gz usr/share/man/man1/tavohz.1.gz
  usr/share/doc/tavohz/copyright usr/share/doc/tavohz/changelog.gz
)
for size in 16 32 48 64 128 256; do
  expected+=("usr/share/icons/hicolor/${size}x${size}/apps/tavohz.png")
done
for f in "${expected[@]}"; do
  grep -qx "$f" "$work/contents" || fail "the package does not install $f"
done
# Nothing of the build tree's own: tests, benchmarks, tools.
if grep -E '(^|/)(tst_|bench_)|tavohz-templates' "$work/contents"; then
  fail "the package carries files of the build tree"
fi

[ "$(dpkg-deb -f "$deb" Package)" = tavohz ] || fail "package name"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version"
depends="$(dpkg-deb -f "$deb" Depends)"
[ -n "$depends" ] || fail "no Depends"
for lib in libqt6widgets6 libqt6printsupport6 libsqlite3-0 libxlsxwriter4 libfreexl1 libssl3; do
  [[ "$depends" == *"$lib"* ]] || fail "Depends lacks $lib: $depends"
done
[[ "$(dpkg-deb -f "$deb" Recommends)" == *fonts-arphic-uming* ]] || fail "the letters' fonts are not recommended"

# Debian's checks: errors fail, warnings are shown.
lintian --fail-on error "$deb" 2>&1 | grep -v 'running with root privileges' || true
lintian --fail-on error "$deb" >/dev/null 2>&1 || fail "lintian reports errors"

# Unpacked into a folder of its own, as dpkg would lay it out.
root="$work/root"
dpkg-deb -x "$deb" "$root"
desktop-file-validate "$root/usr/share/applications/tavohz.desktop" || fail "desktop entry"
[ -x "$root/usr/bin/tavohz-cli" ] || fail "tavohz-cli not executable"
[ ! -e "$root/usr/bin/hz.sHZ" ] || fail "the blank account set lies beside the executables"

export QT_QPA_PLATFORM=offscreen
export XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime"
mkdir -p -m 700 "$work/runtime"
cd "$work"
"$root/usr/bin/tavohz-cli" --help | grep -q 'carry-forward' || fail "tavohz-cli --help"
# The letters need the installed templates, a new year's account set the
# installed blank one: both are found from usr/bin through ../share/tavohz.
"$root/usr/bin/tavohz-cli" letters "$root/usr/share/tavohz/demo.cfz" --kind receivable --out "$work/letters.pdf" \
  || fail "letters from the unpacked package"
[ "$(head -c 5 "$work/letters.pdf")" = "%PDF-" ] || fail "letters.pdf is not a PDF"
"$root/usr/bin/tavohz-cli" envelopes "$root/usr/share/tavohz/demo.cfz" --kind bank --out "$work/envelopes.txt" \
  || fail "envelopes from the unpacked package"
"$root/usr/bin/tavohz-cli" carry-forward "$root/usr/share/tavohz/demo.cfz" "$work/next.cfz" \
  || fail "carry-forward from the unpacked package (blank account set)"
[ -s "$work/next.cfz" ] || fail "no new account set"
# Running it changed nothing in the installed tree.
dpkg-deb -x "$deb" "$work/pristine"
diff -r "$work/pristine" "$root" || fail "running the program changed the installed files"
echo "package ok: $deb"
