#!/usr/bin/env bash
# The bleed evaluation: builds zolv-eval and the headless host, then measures ZOLV's drum
# modes (and the LSP gate beside them) on close-mic scenarios with known hits and bleed,
# from five Hydrogen kits, in a room, with dynamics. Prints one table per kit and drum
# and a summary per drum; the rows go to build/eval/eval.csv. Extra arguments go to
# zolv-eval, e.g. --quick, --kit ForzeeStereo, --mode snare, --seeds 1, --no-room,
# --write-wav build/eval/wav.
set -euo pipefail
cd "$(dirname "$0")/.."

if ! log=$(bash scripts/build.sh zolv-eval zolv-host 2>&1); then
    echo "$log"
    exit 1
fi
mkdir -p build/eval
./build/zolv-eval --lsp-host build/zolv-host_artefacts/Release/zolv-host --csv build/eval/eval.csv "$@"
echo "For listening: add --write-wav DIR (the inputs, the outputs and gains of every row, the ground truth as CSV)."
