#!/bin/sh
# The window program needs no picture library: fails when tempora links libpng, giflib or
# cairo (the worksheets' PDFs). Its pictures are written on zlib alone.
if ldd "$1" | grep -i -E 'libpng|libgif|libcairo'; then
    echo "$1 links a picture library; only tempora-script may" >&2
    exit 1
fi
