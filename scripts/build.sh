#!/usr/bin/env bash
# Configures (once) and builds ZOLV into build/. Extra arguments are ninja targets.
set -euo pipefail
cd "$(dirname "$0")/.."

export CCACHE_BASEDIR="$PWD"
# ccache caches the files compiled with a precompiled header only with these.
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros}"
if [[ ! -f build/build.ninja ]]; then
    cmake -G Ninja -B build -DCMAKE_BUILD_TYPE=Release -DZOLV_BUILD_TESTS=ON -DZOLV_BUILD_BENCHMARKS=ON
fi
ninja -C build "$@"
