#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine (as root), builds ZOLV with its tests and runs them,
# then builds the fuzz targets with clang and runs each for a bounded time.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
bash scripts/build.sh
ctest --test-dir build --output-on-failure --parallel 2
bash scripts/fuzz.sh
