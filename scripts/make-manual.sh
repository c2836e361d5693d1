#!/usr/bin/env bash
# Builds the user manual: docs/manual.md as one HTML page, with the screenshots it
# shows drawn fresh by zolv-gallery from the real editor, so they never go stale.
#
#   scripts/make-manual.sh [--gallery PATH] [--out FOLDER]
#
# Writes FOLDER/manual.html and FOLDER/pictures/*.png (FOLDER defaults to
# build/manual). Without --gallery it uses build/zolv-gallery, building it first
# if it is missing. Needs pandoc (scripts/setup.sh installs it).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

gallery=""
render=""
out="$root/build/manual"
while (($#)); do
    case "$1" in
        --gallery) gallery="$2"; shift 2 ;;
        --render) render="$2"; shift 2 ;;
        --out) out="$2"; shift 2 ;;
        *) echo "usage: $0 [--gallery PATH] [--render PATH] [--out FOLDER]" >&2; exit 2 ;;
    esac
done

if [[ -z "$gallery" ]]; then
    gallery="$root/build/zolv-gallery"
    [[ -x "$gallery" ]] || bash "$root/scripts/build.sh" zolv-gallery
fi
command -v pandoc > /dev/null || { echo "make-manual: pandoc is missing (run scripts/setup.sh)" >&2; exit 1; }

source_md="$root/docs/manual.md"
mapfile -t pictures < <(grep -o 'pictures/[A-Za-z0-9_]*\.png' "$source_md" | sort -u)
((${#pictures[@]})) || { echo "make-manual: $source_md shows no pictures" >&2; exit 1; }

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
"$gallery" "$scratch/gallery" > /dev/null

# The picture of what the gate did is zolv-render's own, of its built-in demo track.
if [[ " ${pictures[*]} " == *" pictures/demo_plot.png "* ]]; then
    if [[ -z "$render" ]]; then
        render="$root/build/zolv-render"
        [[ -x "$render" ]] || bash "$root/scripts/build.sh" zolv-render
    fi
    "$render" "$scratch/demo-out.wav" --plot "$scratch/gallery/demo_plot.png" > /dev/null \
        || { echo "make-manual: zolv-render could not draw the demo's plot" >&2; exit 1; }
fi

mkdir -p "$out"
rm -rf "$out/pictures"
mkdir -p "$out/pictures"
for picture in "${pictures[@]}"; do
    name="${picture#pictures/}"
    [[ -f "$scratch/gallery/$name" ]] || { echo "make-manual: the gallery drew no $name" >&2; exit 1; }
    cp "$scratch/gallery/$name" "$out/pictures/$name"
done

# Write next to the target and rename, so a failed run never leaves half a page.
pandoc --from markdown --to html5 --standalone --toc --toc-depth=2 \
    --include-in-header "$root/docs/manual-style.html" \
    --output "$scratch/manual.html" "$source_md"
mv "$scratch/manual.html" "$out/manual.html"
echo "make-manual: $out/manual.html (${#pictures[@]} pictures)"
