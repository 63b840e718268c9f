#!/bin/sh
# The window program needs no picture library: fails when tempora links libpng.
if ldd "$1" | grep -i 'libpng'; then
    echo "$1 links libpng; only tempora-script may" >&2
    exit 1
fi
