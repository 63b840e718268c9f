#!/usr/bin/env bash
# scripts/install.sh BUILD [LIST]: what `make install` does. Installs what BUILD holds under
# DESTDIR (none when unset) and PREFIX (default /usr/local), then writes LIST (default
# BUILD/installed-files.txt): the DESTDIR and PREFIX it was made with, then the full path
# of every file written, DESTDIR included. scripts/uninstall.sh, given the same DESTDIR and
# PREFIX, removes those files, and nothing else.
set -euo pipefail

build=$1
list=${2:-$build/installed-files.txt}
# Each spelled once, absolute, without . or .. or a trailing slash, as the list gives them.
prefix=$(realpath -ms -- "${PREFIX:-/usr/local}")
destdir=
if [[ -n "${DESTDIR:-}" ]]; then
    destdir=$(realpath -ms -- "$DESTDIR")
    [[ "$destdir" != / ]] || destdir=
fi
if [[ "$prefix$destdir" == *$'\n'* ]]; then
    echo "install: a PREFIX or DESTDIR with a line break cannot be listed for make uninstall"
    exit 1
fi
DESTDIR="$destdir" cmake --install "$build" --prefix "$prefix"
{
    echo "# Written by make install; make uninstall removes these files and nothing else."
    printf '# DESTDIR=%s\n' "$destdir"
    printf '# PREFIX=%s\n' "$prefix"
    while IFS= read -r file || [[ -n "$file" ]]; do
        [[ -z "$file" ]] || printf '%s%s\n' "$destdir" "$file"
    done < "$build/install_manifest.txt"
} > "$list.tmp"
mv -- "$list.tmp" "$list"
