#!/usr/bin/env bash
# Installs a build into a staging folder under /usr, as the Debian package does, and checks that every
# installed file is there and that the desktop's own tools accept the launcher, the metainfo and the manual page.
# Usage: install_test.sh <cmake> <build folder>
set -euo pipefail
cmake=$1
build=$2
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
DESTDIR=$stage "$cmake" --install "$build" --prefix /usr >/dev/null
usr=$stage/usr
id=io.github.quillory.Quillory
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

sizes=(16 24 32 48 64 128 256)
expected=(bin/quillory share/quillory/QUILRY.HLP share/quillory/tags.mdb share/applications/$id.desktop
    share/metainfo/$id.metainfo.xml share/icons/hicolor/scalable/apps/$id.svg share/man/man1/quillory.1.gz
    share/doc/quillory/copyright)
for size in "${sizes[@]}"; do
    expected+=("share/icons/hicolor/${size}x${size}/apps/$id.png")
done
for file in "${expected[@]}"; do
    [[ -f $usr/$file ]] || fail "not installed: $file"
done
[[ -x $usr/bin/quillory ]] || fail "bin/quillory is not executable"

# An icon theme takes a PNG's size from its folder's name; the PNG's header (width, height at byte 16) must agree.
for size in "${sizes[@]}"; do
    png=$usr/share/icons/hicolor/${size}x${size}/apps/$id.png
    [[ -f $png ]] || continue
    read -r width height < <(od -An -tu4 --endian=big -j16 -N8 "$png")
    [[ $width == "$size" && $height == "$size" ]] || fail "$id.png in ${size}x${size} is ${width}x${height}"
done

# Warnings count too: the validators' warnings are what software centres and menus trip over.
check_quiet() { # what command...
    local what=$1 out
    shift
    if ! out=$("$@" 2>&1) || [[ -n $out ]]; then
        fail "$what"
        echo "$out" >&2
    fi
}
desktop=$usr/share/applications/$id.desktop
check_quiet "desktop-file-validate" desktop-file-validate "$desktop"
# validate-tree also checks that the metainfo's launchable names an installed desktop file.
if ! out=$(appstreamcli validate-tree --no-net "$stage" 2>&1); then
    fail "appstreamcli validate-tree"
    echo "$out" >&2
fi
# Neither validator looks for what the desktop file names.
if [[ -f $desktop ]]; then
    icon=$(sed -n 's/^Icon=//p' "$desktop")
    [[ -f $usr/share/icons/hicolor/scalable/apps/$icon.svg ]] || fail "Icon=$icon names no installed icon"
    exec=$(sed -n 's/^Exec=//p' "$desktop")
    [[ -x $usr/bin/${exec%% *} ]] || fail "Exec=$exec names no installed executable"
fi
check_quiet "groff on quillory.1" bash -c 'zcat "$1" | groff -man -Tutf8 -z -ww' - "$usr/share/man/man1/quillory.1.gz"

# TO ADD with the data-folder work: start the installed $usr/bin/quillory with a fresh HOME (--version,
# --help, and a first start offscreen) and check that ~/.local/share/Quillory is made and seeded with tags.mdb.

((failures == 0)) || exit 1
echo "installed files and their validation: all good"
