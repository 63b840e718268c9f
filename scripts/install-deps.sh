#!/usr/bin/env bash
# Installs the packages that building and testing TEMPORA need and that are missing.
# Debian and Ubuntu: apt-get (with sudo when not root). Elsewhere: prints the list.
set -euo pipefail

packages=(cmake g++ make pkg-config libsdl2-dev libgtest-dev libpng-dev libbenchmark-dev
          xvfb xdotool x11-xkb-utils libx11-dev libxtst-dev clang x11-utils imagemagick)

missing=()
if command -v dpkg-query >/dev/null 2>&1; then
    for p in "${packages[@]}"; do
        status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
        [[ "$status" == "install ok installed" ]] || missing+=("$p")
    done
else
    echo "install-deps: not a Debian or Ubuntu system; please install: ${packages[*]}"
    exit 0
fi

if ((${#missing[@]} == 0)); then
    exit 0
fi

echo "install-deps: installing ${missing[*]}"
sudo=()
if [[ $(id -u) -ne 0 ]]; then
    sudo=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
