#!/usr/bin/env bash
# Installs a build into a staging folder under /usr, as the Debian package does, and checks that every
# installed file is there and that the desktop's own tools accept the launcher, the metainfo and the manual page.
# With lintian installed and a build made with Debian's hardening flags, the Debian package is built and
# must pass lintian without an error or a warning.
# Usage: install_test.sh <cmake> <build folder> [hardened: ON or OFF]
set -euo pipefail
cmake=$1
build=$2
hardened=${3:-OFF}
stage=$(mktemp -d)
# Every install rewrites the build's install_manifest.txt, which lists what the user's own install put in
# place (and so how to remove it): it is put back afterwards.
manifest=$build/install_manifest.txt
[[ ! -f $manifest ]] || cp "$manifest" "$stage/manifest"
restore() {
    if [[ -f $stage/manifest ]]; then cp "$stage/manifest" "$manifest"; else rm -f "$manifest"; fi
    rm -rf "$stage"
}
trap restore EXIT
DESTDIR=$stage "$cmake" --install "$build" --prefix /usr >/dev/null
usr=$stage/usr
id=io.github.quillory.Quillory
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

sizes=(16 24 32 48 64 128 256)
expected=(bin/quillory bin/quillory-sig share/man/man1/quillory-sig.1.gz share/quillory/QUILRY.HLP share/quillory/tags.mdb share/applications/$id.desktop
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
# desktop-file-validate before 0.27 does not know SingleMainWindow (Desktop Entry 1.5) and calls it an error.
validate_launcher() {
    desktop-file-validate "$1" 2>&1 | grep -v 'key "SingleMainWindow" in group "Desktop Entry", but keys extending' ||
        true
}
check_quiet "desktop-file-validate" validate_launcher "$desktop"
# validate-tree also checks that the metainfo's launchable names an installed desktop file.
if ! out=$(appstreamcli validate-tree --no-net "$stage" 2>&1); then
    fail "appstreamcli validate-tree"
    echo "$out" >&2
fi
# Neither validator looks for what the desktop file names.
if [[ -f $desktop ]]; then
    icon=$(sed -n 's/^Icon=//p' "$desktop")
    [[ -f $usr/share/icons/hicolor/scalable/apps/$icon.svg ]] || fail "Icon=$icon names no installed icon"
    for line in StartupNotify=true SingleMainWindow=true; do
        grep -qx "$line" "$desktop" || fail "the launcher lacks $line"
    done
    # The installed path itself: a menu hides an entry whose command is not on the session's PATH.
    for key in Exec TryExec; do
        value=$(sed -n "s/^$key=//p" "$desktop")
        [[ $value == /usr/bin/quillory ]] || fail "$key=$value is not the installed /usr/bin/quillory"
    done
fi
# Installed under a home whose name has a space: Exec quotes the path, TryExec holds it as it is.
home_prefix="$stage/my home/.local"
"$cmake" --install "$build" --prefix "$home_prefix" >/dev/null
launcher="$home_prefix/share/applications/$id.desktop"
[[ $(sed -n 's/^Exec=//p' "$launcher") == "\"$home_prefix/bin/quillory\"" ]] ||
    fail "Exec in $launcher does not quote the installed path: $(grep ^Exec= "$launcher")"
[[ $(sed -n 's/^TryExec=//p' "$launcher") == "$home_prefix/bin/quillory" ]] ||
    fail "TryExec in $launcher is not the installed path: $(grep ^TryExec= "$launcher")"
check_quiet "desktop-file-validate under a home with a space" validate_launcher "$launcher"
grep -qxF "$launcher" "$manifest" || fail "install_manifest.txt does not list the launcher"
for page in quillory quillory-sig; do
    check_quiet "groff on $page.1" bash -c 'zcat "$1" | groff -man -Tutf8 -z -ww' - "$usr/share/man/man1/$page.1.gz"
done

# The installed programs as a new user runs them: a prefix no one writes and a fresh home. The first start
# makes and seeds the data folder; the signature goes there; a second start keeps the user's files.
home=$stage/home
mkdir -p "$home"
chmod -R a-w "$usr"
run() { env -i HOME="$home" PATH=/usr/bin:/bin QT_QPA_PLATFORM=offscreen "$@"; }
for option in --help --version; do
    run "$usr/bin/quillory" "$option" >/dev/null || fail "quillory $option"
    run "$usr/bin/quillory-sig" "$option" >/dev/null || fail "quillory-sig $option"
done
data=$home/.local/share/Quillory
# Before the first start: the default settings and the installed taglines, and nothing made.
[[ -n $(run "$usr/bin/quillory-sig" 2>/dev/null) ]] || fail "quillory-sig printed nothing before the first start"
[[ -n $(run "$usr/bin/quillory-sig" --tagline 2>/dev/null) ]] ||
    fail "quillory-sig --tagline printed no tagline before the first start"
[[ ! -e $data ]] || fail "quillory-sig made the data folder"
start() { # the window for a moment, then closed as a session ends it
    run timeout -s TERM 3 "$usr/bin/quillory" >/dev/null 2>&1 || true
}
start
cmp -s "$data/tags.mdb" "$usr/share/quillory/tags.mdb" || fail "the data folder was not seeded with tags.mdb"
[[ -f $data/sig.dat ]] || fail "no sig.dat in the data folder"
run "$usr/bin/quillory-sig" --write || fail "quillory-sig --write"
[[ -s $data/SIGNATURE.SIG ]] || fail "no signature written in the data folder"
run "$usr/bin/quillory-sig" --tagline >/dev/null || fail "quillory-sig --tagline read no tagline"
sqlite3 "$data/tags.mdb" "INSERT INTO Taglines(Tagline, Key) VALUES('mine', 1)" 2>/dev/null ||
    fail "the seeded store cannot be written"
start
[[ $(sqlite3 "$data/tags.mdb" "SELECT count(*) FROM Taglines WHERE Tagline = 'mine'") == 1 ]] ||
    fail "a second start replaced the user's store"
chmod -R u+w "$usr"

if [[ $hardened == ON ]] && command -v lintian >/dev/null; then
    cpack=$(dirname "$(command -v "$cmake")")/cpack
    if "$cpack" -G DEB -B "$stage/deb" --config "$build/CPackConfig.cmake" >"$stage/cpack.log" 2>&1; then
        if ! out=$(lintian --fail-on error,warning "$stage"/deb/quillory_*.deb 2>&1); then
            fail "lintian on the package"
            echo "$out" >&2
        fi
    else
        fail "cpack -G DEB"
        cat "$stage/cpack.log" >&2
    fi
fi

((failures == 0)) || exit 1
echo "installed files and their validation: all good"
