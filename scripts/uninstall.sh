#!/usr/bin/env bash
# scripts/uninstall.sh LIST: removes the files a `make install` recorded in LIST (under
# DESTDIR when it is set, as the install put them), then the folders of TEMPORA's own that
# are left empty, and tells the desktop (when the files were installed for real, not under
# DESTDIR) that the menu entry and the lesson type are gone.
set -euo pipefail

list=$1
[[ -f "$list" ]] || { echo "uninstall: no make install recorded in $list"; exit 1; }
count=0
while IFS= read -r file || [[ -n "$file" ]]; do
    [[ -n "$file" ]] || continue
    rm -f -- "${DESTDIR:-}$file"
    count=$((count + 1))
done < "$list"
sed -n 's#^\(.*/share/\(doc/\)\{0,1\}tempora\)/.*#\1#p' "$list" | sort -u |
    while IFS= read -r dir; do
        [[ ! -d "${DESTDIR:-}$dir" ]] || find "${DESTDIR:-}$dir" -depth -type d -empty -delete
    done
if [[ -z "${DESTDIR:-}" ]]; then
    mime=$(sed -n 's#^\(.*/share/mime\)/packages/tempora\.xml$#\1#p' "$list")
    apps=$(sed -n 's#^\(.*/share/applications\)/tempora\.desktop$#\1#p' "$list")
    if [[ -n "$mime" ]] && command -v update-mime-database >/dev/null; then
        update-mime-database "$mime"
    fi
    if [[ -n "$apps" ]] && command -v update-desktop-database >/dev/null; then
        update-desktop-database -q "$apps"
    fi
fi
rm -f -- "$list"
echo "uninstall: removed $count files"
