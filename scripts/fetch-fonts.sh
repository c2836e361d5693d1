#!/usr/bin/env bash
# Fetches the four embedded typefaces and their licence from the npm registry and
# copies them into resources/. The package versions are pinned, so running it again
# gives the same files; it checks them against the sizes recorded below.
# Needs node and npm (Debian: apt-get install npm).
set -euo pipefail
cd "$(dirname "$0")/.."

montserrat_version=0.4.2
jost_version=0.4.2

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

(
    cd "$work"
    npm init -y > /dev/null
    npm install --no-audit --no-fund --ignore-scripts --save-exact \
        "@expo-google-fonts/montserrat@${montserrat_version}" \
        "@expo-google-fonts/jost@${jost_version}" > /dev/null
)

packages="$work/node_modules/@expo-google-fonts"

# target file, source inside the packages, expected size in bytes
fonts=(
    "MontserratMedium.ttf montserrat/500Medium/Montserrat_500Medium.ttf 330872"
    "MontserratLight.ttf  montserrat/300Light/Montserrat_300Light.ttf   330888"
    "MontserratBold.ttf   montserrat/700Bold/Montserrat_700Bold.ttf     335788"
    "JostBlack.ttf        jost/900Black/Jost_900Black.ttf               61692"
)

for entry in "${fonts[@]}"; do
    read -r target source size <<< "$entry"
    cp "$packages/$source" "resources/$target"
    actual=$(stat -c %s "resources/$target")
    if [[ "$actual" != "$size" ]]; then
        echo "resources/$target has $actual bytes, expected $size" >&2
        exit 1
    fi
done

# Both families are under the SIL Open Font License 1.1; keep each family's own
# copyright line with the licence text it ships.
{
    echo "The fonts in this folder are licensed under the SIL Open Font License, Version 1.1."
    echo
    echo "MontserratMedium.ttf, MontserratLight.ttf, MontserratBold.ttf"
    echo "(Montserrat, from @expo-google-fonts/montserrat ${montserrat_version}):"
    echo
    cat "$packages/montserrat/LICENSE_FONT"
    echo
    echo
    echo "==========================================================="
    echo
    echo "JostBlack.ttf (Jost, from @expo-google-fonts/jost ${jost_version}):"
    echo
    cat "$packages/jost/LICENSE_FONT"
} > resources/fonts-OFL.txt

echo "Fonts and licence written to resources/."
