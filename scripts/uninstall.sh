#!/usr/bin/env bash
# scripts/uninstall.sh LIST PATHS: what `make uninstall` does. Removes the files a `make
# install` recorded in LIST, under the DESTDIR (none when unset) and PREFIX (default
# /usr/local) given now, and of those only the files TEMPORA installs: PATHS, written by the
# build, names each relative to the prefix. The list's own header only helps to say where
# it was made; it never decides what is removed. A line that is not one of TEMPORA's files
# under that root, or goes through a folder that leads elsewhere, refuses the whole list
# before anything is removed. Only regular files and symbolic links are removed; a path that
# is missing or has become something else is said, not counted. Then the folders of
# TEMPORA's own that are left empty go, and the desktop (when the files were installed for
# real, not under DESTDIR) learns that the menu entry and the lesson type are gone.
set -euo pipefail

list=$1
paths=$2
[[ -f "$list" ]] || { echo "uninstall: no make install recorded in $list"; exit 1; }
[[ -f "$paths" ]] || { echo "uninstall: $paths (the files TEMPORA installs) is missing; run make build first"; exit 1; }
prefix=$(realpath -ms -- "${PREFIX:-/usr/local}")
destdir=
if [[ -n "${DESTDIR:-}" ]]; then
    destdir=$(realpath -ms -- "$DESTDIR")
    [[ "$destdir" != / ]] || destdir=
fi
root=$destdir${prefix%/}
shown_root=${root:-/}
real_root=$(realpath -m -- "$shown_root")

declare -A ours=()
while IFS= read -r path || [[ -n "$path" ]]; do
    [[ -z "$path" ]] || ours["$root/$path"]=1
done < "$paths"

made_destdir= made_prefix=
files=()
refused=0
while IFS= read -r file || [[ -n "$file" ]]; do
    case $file in
        "# DESTDIR="*) made_destdir=${file#"# DESTDIR="}; continue ;;
        "# PREFIX="*) made_prefix=${file#"# PREFIX="}; continue ;;
        "" | "#"*) continue ;;
    esac
    why=
    if [[ -z "${ours["$file"]:-}" ]]; then
        why="not a file TEMPORA installs under $shown_root"
    elif ! real=$(realpath -m -- "$(dirname -- "$file")") ||
         [[ "$real_root" != / && "$real" != "$real_root" && "$real" != "$real_root"/* ]]; then
        why="its folder leads outside $shown_root"
    fi
    if [[ -n "$why" ]]; then
        # A list made elsewhere would name every line: the first few say enough.
        ((refused >= 5)) || echo "uninstall: refused line: $file ($why)"
        refused=$((refused + 1))
    else
        files+=("$file")
    fi
done < "$list"
if ((refused > 0)); then
    ((refused <= 5)) || echo "uninstall: and $((refused - 5)) more refused lines"
    echo "uninstall: $list names what make install did not write there; nothing removed"
    if [[ "$made_destdir" != "$destdir" || "$made_prefix" != "$prefix" ]]; then
        echo "uninstall: it says it was made with DESTDIR=${made_destdir:-(none)} PREFIX=${made_prefix:-(none)};" \
             "this is DESTDIR=${destdir:-(none)} PREFIX=$prefix"
    fi
    exit 1
fi

count=0 mime= menu=
for file in "${files[@]}"; do
    if [[ -L "$file" || -f "$file" ]]; then
        rm -f -- "$file"
        count=$((count + 1))
        [[ "$file" != "$root/share/mime/packages/tempora.xml" ]] || mime=$root/share/mime
        [[ "$file" != "$root/share/applications/tempora.desktop" ]] || menu=$root/share/applications
    elif [[ -e "$file" ]]; then
        echo "uninstall: kept $file: no longer a file"
    else
        echo "uninstall: not found, removed already: $file"
    fi
done
for dir in "$root/share/tempora" "$root/share/doc/tempora"; do
    [[ ! -d "$dir" || -L "$dir" ]] || find "$dir" -depth -type d -empty -delete
done
if [[ -z "$destdir" ]]; then
    if [[ -n "$mime" ]] && command -v update-mime-database >/dev/null; then
        update-mime-database "$mime"
    fi
    if [[ -n "$menu" ]] && command -v update-desktop-database >/dev/null; then
        update-desktop-database -q "$menu"
    fi
fi
rm -f -- "$list"
if ((count == 1)); then echo "uninstall: removed 1 file"; else echo "uninstall: removed $count files"; fi
