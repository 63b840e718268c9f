#!/usr/bin/env bash
# scripts/uninstall.sh LIST: removes the files a `make install` recorded in LIST, and only
# them. Every line must name a path under the DESTDIR and PREFIX the list was made with,
# without `..` and through no folder that leads elsewhere; a line that does not refuses the
# whole list before anything is removed. Only regular files and symbolic links are removed;
# a path that is missing or has become something else is said, not counted. Then the
# folders of TEMPORA's own that are left empty go, and the desktop (when the files were
# installed for real, not under DESTDIR) learns that the menu entry and the lesson type
# are gone.
set -euo pipefail

list=$1
[[ -f "$list" ]] || { echo "uninstall: no make install recorded in $list"; exit 1; }
destdir= prefix= header=0
while IFS= read -r line || [[ -n "$line" ]]; do
    case $line in
        "# DESTDIR="*) destdir=${line#"# DESTDIR="}; header=$((header + 1)) ;;
        "# PREFIX="*) prefix=${line#"# PREFIX="}; header=$((header + 1)) ;;
    esac
done < "$list"
if ((header != 2)) || [[ "$prefix" != /* ]]; then
    echo "uninstall: $list does not say the DESTDIR and PREFIX it was made with; nothing removed"
    echo "uninstall: run make install again, then make uninstall"
    exit 1
fi
# The list knows where it installed; a DESTDIR given now must be the same one.
if [[ -n "${DESTDIR:-}" && "$(realpath -ms -- "$DESTDIR")" != "${destdir:-/}" ]]; then
    echo "uninstall: $list was made with DESTDIR=${destdir:-(none)}, not $DESTDIR; nothing removed"
    exit 1
fi
root=$destdir${prefix%/}
shown_root=${root:-/}
real_root=$(realpath -m -- "$shown_root")

under() { # PATH ROOT
    [[ "$2" == / || "$1" == "$2" || "$1" == "$2"/* ]]
}

files=()
refused=0
while IFS= read -r file || [[ -n "$file" ]]; do
    [[ -n "$file" && "$file" != "#"* ]] || continue
    why=
    if [[ "$file" =~ (^|/)\.\.(/|$) ]]; then
        why="it has .."
    elif [[ "$file" != /* ]] || ! under "$file" "$root"; then
        why="outside $shown_root"
    elif ! under "$(realpath -m -- "$(dirname -- "$file")")" "$real_root"; then
        why="its folder leads outside $shown_root"
    fi
    if [[ -n "$why" ]]; then
        echo "uninstall: refused line: $file ($why)"
        refused=$((refused + 1))
    else
        files+=("$file")
    fi
done < "$list"
if ((refused > 0)); then
    echo "uninstall: $list names what make install did not write; nothing removed"
    exit 1
fi

count=0
for file in "${files[@]}"; do
    if [[ -L "$file" || -f "$file" ]]; then
        rm -f -- "$file"
        count=$((count + 1))
    elif [[ -e "$file" ]]; then
        echo "uninstall: kept $file: no longer a file"
    else
        echo "uninstall: not found, removed already: $file"
    fi
done
printf '%s\n' "${files[@]}" | sed -n 's#^\(.*/share/\(doc/\)\{0,1\}tempora\)/.*#\1#p' | sort -u |
    while IFS= read -r dir; do
        [[ ! -d "$dir" || -L "$dir" ]] || find "$dir" -depth -type d -empty -delete
    done
if [[ -z "$destdir" ]]; then
    mime=$(printf '%s\n' "${files[@]}" | sed -n 's#^\(.*/share/mime\)/packages/tempora\.xml$#\1#p')
    apps=$(printf '%s\n' "${files[@]}" | sed -n 's#^\(.*/share/applications\)/tempora\.desktop$#\1#p')
    if [[ -n "$mime" ]] && command -v update-mime-database >/dev/null; then
        update-mime-database "$mime"
    fi
    if [[ -n "$apps" ]] && command -v update-desktop-database >/dev/null; then
        update-desktop-database -q "$apps"
    fi
fi
rm -f -- "$list"
if ((count == 1)); then echo "uninstall: removed 1 file"; else echo "uninstall: removed $count files"; fi
