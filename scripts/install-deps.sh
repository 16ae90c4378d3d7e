#!/usr/bin/env bash
# Installs every Debian package that building, testing and fuzzing Velmora needs.
# Safe to run again: it asks apt only when something is missing.
set -euo pipefail

packages=(
    build-essential cmake ninja-build ccache pkg-config
    clang libclang-rt-14-dev
    googletest libgtest-dev libgmock-dev libbenchmark-dev
    qt6-base-dev qt6-svg-dev libgl-dev fonts-dejavu-core
    libssl-dev libcurl4-openssl-dev libasio-dev libtinyxml2-dev libjansson-dev
    avahi-daemon iproute2
    locales openssl dnsmasq-base
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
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
