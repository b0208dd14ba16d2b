#!/bin/sh
# Builds the Debian package from the build tree, unpacks it into a temporary
# root (dpkg -x) and checks that every file is where Debian and the desktop
# look for it, that the programs run from there, and that lintian finds no
# error or warning.
#   check_package.sh BUILD_DIR [hardened|unhardened]
# A build without hardening (the sanitizers') is not checked for its tags.
set -eu

build=$1
hardening=${2:-hardened}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fails=0
fail() {
    echo "FAIL: $*"
    fails=$((fails + 1))
}

cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 || {
    cat "$work/cpack.log"
    exit 1
}
deb=$(ls "$work"/out/torvex-pilot_*_*.deb)
echo "package: $(basename "$deb")"

# The control data: name, section, and dependencies from the shared libraries
# plus the fonts the screens need.
control=$(dpkg-deb -f "$deb")
echo "$control" | grep -qx 'Package: torvex-pilot' || fail "package name"
depends=$(dpkg-deb -f "$deb" Depends)
for dep in fonts-noto-cjk libqt6sql6-sqlite libqt6core6 libqt6widgets6 libqt6serialport6 libxlsxwriter4 libc6; do
    echo "$depends" | grep -q "\\b$dep\\b" || fail "Depends lacks $dep: $depends"
done

root=$work/root
dpkg -x "$deb" "$root"
doc=$root/usr/share/doc/torvex-pilot

for prog in torvex_pilot torvex torvex-sim; do
    [ -x "$root/usr/bin/$prog" ] || fail "program $prog"
done
for page in torvex_pilot torvex torvex-sim; do
    f=$root/usr/share/man/man1/$page.1.gz
    if [ -f "$f" ]; then
        # Renders without a warning from groff.
        warnings=$(gzip -dc "$f" | LC_ALL=C.UTF-8 groff -k -man -Tutf8 -ww -z 2>&1 || true)
        [ -z "$warnings" ] || fail "man page $page: $warnings"
    else
        fail "man page $page"
    fi
done
docs=$(dirname "$0")/../../docs
for manual in "ja TORVEX_Pilot取扱説明書.pdf" "en TORVEX_Pilot_Manual_en.pdf"; do
    lang=${manual%% *}
    f=$doc/${manual#* }
    if [ -f "$f" ] && [ "$(head -c 5 "$f")" = "%PDF-" ]; then
        pages=$(pdfinfo "$f" | sed -n 's/^Pages: *//p')
        [ "${pages:-0}" -ge 10 ] || fail "manual $manual has ${pages:-no} pages"
        # Its text keeps every number of the source: copying, searching and
        # screen readers see what the page shows.
        pdftotext "$f" "$work/manual.txt"
        grep -o '[0-9][0-9]*' "$docs/manual.$lang.md" | sort -u >"$work/numbers.md"
        grep -o '[0-9][0-9]*' "$work/manual.txt" | sort -u >"$work/numbers.pdf"
        lost=$(comm -23 "$work/numbers.md" "$work/numbers.pdf" | tr '\n' ' ')
        [ -z "$lost" ] || fail "manual $manual loses the numbers $lost"
        grep -q 'TORVEX-K2' "$work/manual.txt" || fail "manual $manual lacks the text TORVEX-K2"
    else
        fail "manual $manual"
    fi
done
for f in copyright changelog.gz README.md examples/three_steps.tvx examples/two_tests.tvxs; do
    [ -f "$doc/$f" ] || fail "documentation file $f"
done
gzip -t "$doc/changelog.gz" || fail "changelog.gz"
head -n 1 "$doc/copyright" | grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
    fail "copyright is not DEP-5"

desktop=$root/usr/share/applications/torvex_pilot.desktop
if [ -f "$desktop" ]; then
    for key in 'Name=' 'Name\[ja\]=' 'Exec=torvex_pilot %f' 'Icon=torvex_pilot' \
        'MimeType=application/x-torvex-data;application/x-torvex-sequence;'; do
        grep -q "^$key" "$desktop" || fail "desktop entry lacks $key"
    done
else
    fail "desktop entry"
fi
metainfo=$root/usr/share/metainfo/com.kelvora.torvex_pilot.metainfo.xml
[ -f "$metainfo" ] || fail "AppStream metainfo"
grep -q '<launchable type="desktop-id">torvex_pilot.desktop</launchable>' "$metainfo" ||
    fail "metainfo does not launch the desktop entry"
appstreamcli validate --no-net "$metainfo" >"$work/appstream.log" 2>&1 || {
    cat "$work/appstream.log"
    fail "metainfo does not validate"
}
mime=$root/usr/share/mime/packages/torvex-pilot-mime.xml
xmllint --noout "$mime" || fail "MIME types"
[ -f "$root/usr/share/icons/hicolor/scalable/apps/torvex_pilot.svg" ] || fail "scalable icon"
for size in 16 22 24 32 48 64 128 256; do
    png=$root/usr/share/icons/hicolor/${size}x$size/apps/torvex_pilot.png
    [ "$(file -b "$png" 2>/dev/null | cut -d, -f2)" = " $size x $size" ] || fail "icon $size: $(file -b "$png" 2>&1)"
done
# Completion of the three programs in bash (as bash-completion loads it, with
# extglob), zsh and fish.
bash_completes() { # PROGRAM WORDS...: what bash offers for the last word
    prog=$1
    shift
    bash -c 'shopt -s extglob; . "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); cd "$0"
             f=$(complete -p "${COMP_WORDS[0]}" | sed "s/.*-F \([^ ]*\).*/\1/"); $f; echo "${COMPREPLY[*]}"' \
        "$work/files" "$root/usr/share/bash-completion/completions/$prog" "$prog" "$@"
}
mkdir "$work/files"
touch "$work/files/a.tvx" "$work/files/B.TVX" "$work/files/c.tvxs" "$work/files/d.txt"
expect_completion() { # EXPECTED PROGRAM WORDS...
    expected=$1
    shift
    got=$(bash_completes "$@" 2>&1) || true
    got=$(echo "$got" | tr ' ' '\n' | sort | tr '\n' ' ')
    [ "$got" = "$expected " ] || fail "bash completion of '$*': '$got', not '$expected '"
}
expect_completion "--help --lang --quiet --version -V help history ports report resave run sim steps" torvex ""
expect_completion "K1 K2" torvex run x.tvx --model ""
expect_completion "en ja" torvex --lang ""
expect_completion "show" torvex history ""
expect_completion "csv json tsv" torvex history --format ""
expect_completion "B.TVX a.tvx c.tvxs" torvex steps ""
expect_completion "B.TVX a.tvx c.tvxs" torvex_pilot ""
expect_completion "--simulate" torvex_pilot --sim
expect_completion "--bad-bcc --baud" torvex-sim --ba
expect_completion "--bad-bcc --baud" torvex run x.tvx --simulate --ba
[ -f "$root/usr/share/zsh/vendor-completions/_torvex" ] || fail "zsh completion"
head -n 1 "$root/usr/share/zsh/vendor-completions/_torvex" | grep -qx '#compdef torvex torvex_pilot torvex-sim' ||
    fail "zsh completion does not name the three programs"
for prog in torvex torvex_pilot torvex-sim; do
    [ -f "$root/usr/share/fish/vendor_completions.d/$prog.fish" ] || fail "fish completion of $prog"
done

# The unpacked programs run; the port list of an empty search says so.
"$root/usr/bin/torvex" --version | grep -q '^torvex [0-9]' || fail "torvex --version"
status=0
TORVEX_PORTS_ONLY=1 "$root/usr/bin/torvex" ports >/dev/null || status=$?
[ "$status" -eq 1 ] || fail "torvex ports without ports exits $status"
"$root/usr/bin/torvex" steps "$doc/examples/three_steps.tvx" >/dev/null || fail "torvex steps"

# lintian as Debian's archive would run it: no error and no warning; and
# pedantic, no tag of the hardening the programs must be built with.
lintian --fail-on error,warning --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1 || {
    grep -v 'root privileges' "$work/lintian.log"
    fail "lintian"
}
lintian --pedantic --display-info --tag-display-limit 0 "$deb" >"$work/lintian-pedantic.log" 2>&1 || true
tags='appstream'
[ "$hardening" = unhardened ] || tags='hardening|appstream'
if grep -E " ($tags)-" "$work/lintian-pedantic.log"; then
    fail "lintian --pedantic: $tags tags"
fi

if [ "$fails" -ne 0 ]; then
    echo "$fails check(s) failed"
    exit 1
fi
echo "package checked: $(dpkg-deb -c "$deb" | wc -l) entries"
