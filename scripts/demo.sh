#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine (as root), builds ZOLV and renders the demo:
# a close-miked kick track with snare and hi-hat bleed, gated in "Kick" mode.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
bash scripts/build.sh zolv-render ZOLV_VST3 ZOLV_LV2 ZOLV_Standalone
./build/zolv-render "$@"
