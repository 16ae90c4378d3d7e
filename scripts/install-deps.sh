#!/usr/bin/env bash
# Installs every Debian package that building, testing and fuzzing Velmora needs.
# Safe to run again: it asks apt only when something is missing.
set -euo pipefail

packages=(
    build-essential cmake ninja-build ccache pkg-config
    clang libclang-rt-14-dev
    googletest libgtest-dev libgmock-dev libbenchmark-dev
    qt6-base-dev qt6-svg-dev libgl-dev libxcb1-dev fonts-dejavu-core
    qt6-wayland   # Qt's Wayland platform plugin: the program runs in a Wayland session without XWayland
    weston        # a headless Wayland compositor for the tests of the start on Wayland
    xvfb          # an X server of a test's own, which it ends under the running program
    libssl-dev libcurl4-openssl-dev libasio-dev libtinyxml2-dev libjansson-dev
    avahi-daemon iproute2
    sudo          # the run-script tests close a terminal of a run under sudo as a user's is closed
    libfuse3-dev fuse3   # a share of the run-script tests' own that stops answering (a FUSE mount)
    locales openssl dnsmasq-base
)

# One query for the whole list (dpkg-query reports every package it knows; it fails when it
# knows one not at all, which then counts as missing).
declare -A installed=()
while read -r name status; do
    if [ "$status" = "install ok installed" ]; then installed[$name]=1; fi
done < <(dpkg-query -W -f='${Package} ${Status}\n' "${packages[@]}" 2>/dev/null || true)
missing=()
for p in "${packages[@]}"; do
    [ -n "${installed[$p]:-}" ] || missing+=("$p")
done
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
if [ ${#missing[@]} -ne 0 ]; then
    export DEBIAN_FRONTEND=noninteractive
    $sudo apt-get update -qq
    $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi

# A locale with a decimal comma for the locale-independence tests (they compile one themselves
# when it is missing, which takes seconds per test).
locale -a 2>/dev/null | grep -qix 'de_DE.utf8' || $sudo localedef -i de_DE -f UTF-8 de_DE.UTF-8
