#!/usr/bin/env bash
# Builds the artwork generator (tools/art) in build-art/ and redraws the images in
# resources/ from the fonts there. The output is deterministic: running it again
# rewrites the same bytes. Rebuild the plug-in afterwards to embed the new images.
# "--preview FILE.png" also writes a rough picture of the editor made from them.
set -euo pipefail
cd "$(dirname "$0")/.."

export CCACHE_BASEDIR="$PWD"
if [[ ! -f build-art/build.ninja ]]; then
    cmake -G Ninja -S tools/art -B build-art -DCMAKE_BUILD_TYPE=Release > /dev/null
fi
ninja -C build-art zolv-make-art > /dev/null

./build-art/zolv-make-art_artefacts/Release/zolv-make-art resources "$@"
