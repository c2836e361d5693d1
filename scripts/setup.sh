#!/usr/bin/env bash
# Installs what ZOLV needs to build, test and render on Debian 12. Run as root.
# Idempotent: does nothing when everything is already there.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config ccache
    juce-modules-source libgtest-dev libbenchmark-dev
    hydrogen-data hydrogen-drumkits
    jalv jackd2
    lsp-plugins-lv2
    clang libclang-rt-14-dev
    libjack-jackd2-dev
    xvfb xdotool imagemagick x11-utils
    pandoc python3 python3-numpy python3-scipy
)

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done

if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}" > /dev/null
fi
