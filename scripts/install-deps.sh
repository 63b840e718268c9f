#!/usr/bin/env bash
# Installs the Debian packages that are missing for what is to be done:
#   run     build and run tempora (make run)
#   web     adds what building the web page needs (make web)
#   test    adds what make test needs (the script driver, the tests, the window tests, the
#           browser tests: chromium, firefox-esr and WebKitGTK's driver, and npm for the
#           pinned puppeteer-core), which also
#           builds the manual pages and checks make install and make package, and
#           LibreOffice Calc with the locales ro_RO.UTF-8 and en_US.UTF-8 for the summary
#   bench   adds what make bench and make fuzz need
# Each set includes the ones above it; no set given means bench (everything).
# Debian and Ubuntu: apt-get (with sudo when not root). Elsewhere: prints the list.
set -euo pipefail

run_packages=(cmake g++ make pkg-config libsdl2-dev libx11-dev zlib1g-dev)
web_packages=(emscripten nodejs)
test_packages=(libgtest-dev libpng-dev xvfb x11-xkb-utils libxtst-dev libgif-dev librsvg2-bin strace
               libxml2-utils python3 emscripten chromium firefox-esr webkit2gtk-driver nodejs npm
               help2man dpkg-dev desktop-file-utils appstream lintian file shared-mime-info man-db
               libcairo2-dev libfontconfig-dev poppler-utils fonts-dejavu-core libreoffice-calc-nogui locales openbox)
bench_packages=(libbenchmark-dev clang xdotool x11-utils imagemagick libxdamage-dev)

set_name=${1:-bench}
case "$set_name" in
run) packages=("${run_packages[@]}") ;;
web) packages=("${run_packages[@]}" "${web_packages[@]}") ;;
test) packages=("${run_packages[@]}" "${test_packages[@]}") ;;
bench) packages=("${run_packages[@]}" "${test_packages[@]}" "${bench_packages[@]}") ;;
*)
    echo "usage: scripts/install-deps.sh [run|web|test|bench]" >&2
    exit 2
    ;;
esac

# A node.js from another source than Debian's (NodeSource) brings its own npm and
# conflicts with Debian's npm package: the command on PATH is enough.
declare -A command_of=([nodejs]=node [npm]=npm)

missing=()
if command -v dpkg-query >/dev/null 2>&1; then
    for p in "${packages[@]}"; do
        [[ " ${missing[*]} " == *" $p "* ]] && continue
        if [[ -n "${command_of[$p]:-}" ]] && command -v "${command_of[$p]}" >/dev/null 2>&1; then
            continue
        fi
        status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
        [[ "$status" == "install ok installed" ]] || missing+=("$p")
    done
else
    echo "install-deps: not a Debian or Ubuntu system; please install: ${packages[*]}"
    exit 0
fi

# The locales the spreadsheet test opens the summary under (a decimal comma, a decimal point).
make_locales() {
    [[ $set_name == test || $set_name == bench ]] || return 0
    command -v locale-gen >/dev/null 2>&1 && [[ -f /etc/locale.gen ]] || return 0
    local wanted=() l
    for l in ro_RO en_US; do
        locale -a 2>/dev/null | grep -qix "$l.utf8" || wanted+=("$l")
    done
    ((${#wanted[@]})) || return 0
    echo "install-deps: making the locales ${wanted[*]/%/.UTF-8}"
    for l in "${wanted[@]}"; do
        "${sudo[@]}" sed -i "s/^# *\($l\.UTF-8 UTF-8\)/\1/" /etc/locale.gen
        grep -q "^$l\.UTF-8 UTF-8" /etc/locale.gen || echo "$l.UTF-8 UTF-8" | "${sudo[@]}" tee -a /etc/locale.gen >/dev/null
    done
    "${sudo[@]}" locale-gen >/dev/null
}

sudo=()
if [[ $(id -u) -ne 0 ]]; then
    sudo=(sudo)
fi

if ((${#missing[@]} == 0)); then
    make_locales
    exit 0
fi

echo "install-deps: installing ${missing[*]}"
# apt's own progress goes to a log, shown only when it fails.
log=$(mktemp "${TMPDIR:-/tmp}/tempora-install-deps.XXXXXX")
export DEBIAN_FRONTEND=noninteractive
if ! { "${sudo[@]}" apt-get update -qq -o DPkg::Lock::Timeout=600 &&
       "${sudo[@]}" apt-get install -y -qq -o DPkg::Lock::Timeout=600 --no-install-recommends "${missing[@]}"; } >"$log" 2>&1; then
    cat "$log" >&2
    echo "install-deps: apt-get failed (log: $log)" >&2
    exit 1
fi
rm -f "$log"
make_locales
