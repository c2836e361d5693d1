#!/usr/bin/env bash
# Writes the ten factory presets into resources/presets/ exactly as the plug-in's
# preset writer lays them out (JUCE XmlElement::writeTo with its default format:
# declaration, blank line, two-space indentation, one PARAM per line, a final line
# end). "Default.vel" uses LF line ends; the other nine use CR LF and carry an empty
# learn profile.
set -euo pipefail
cd "$(dirname "$0")/.."

out=resources/presets
mkdir -p "$out"

# Columns: name, then the values of
# In Out Threshold Tail Reduction Debleed Hold Mode Mixing ScHpfFreq ScLpfFreq ScTransientDesigner AdvancedPanelVisible Bypass
presets=(
    "Default|0.0|0.0|-24.0|100.0|-120.0|50.0|50.0|0.0|1.0|10.0|20000.0|100.0|0.0|0.0"
    "Kick Natural Decay|0.0|0.0|-24.0|499.9999694824219|-120.0|19.76484489440918|221.8507995605469|1.0|1.0|10.0|20000.0|100.0|0.0|0.0"
    "Kick Starting Point|0.0|0.0|-24.0|100.0|-120.0|50.0|50.0|1.0|1.0|10.0|20000.0|100.0|0.0|0.0"
    "Kick Super Tight|0.0|0.0|-24.0|75.29109191894531|-120.0|79.87655639648438|39.65156555175781|1.0|1.0|10.0|20000.0|100.0|0.0|0.0"
    "Snare Natural Decay|0.0|0.0|-24.0|506.0264587402344|-120.0|30.36406326293945|42.5546875|2.0|1.0|10.0|20000.0|100.0|0.0|0.0"
    "Snare Starting Point|0.0|0.0|-24.0|100.0|-120.0|50.0|50.0|2.0|1.0|10.0|20000.0|100.0|0.0|0.0"
    "Snare Super Tight|0.0|0.0|-24.0|79.75460815429688|-120.0|70.37030029296875|37.71015930175781|2.0|1.0|101.0|3486.0|100.0|0.0|0.0"
    "Toms Natural Decay|0.0|0.0|-24.0|853.7921142578125|-120.0|30.36406326293945|50.0|3.0|1.0|10.0|20000.0|100.0|0.0|0.0"
    "Toms Starting Point|0.0|0.0|-24.0|100.0|-120.0|50.0|50.0|3.0|1.0|10.0|20000.0|100.0|0.0|0.0"
    "Toms Super Tight|0.0|0.0|-24.0|100.0|-120.0|85.49217224121094|29.70781707763672|3.0|1.0|101.0|3486.0|100.0|0.0|0.0"
)

columns=(In Out Threshold Tail Reduction Debleed Hold Mode Mixing ScHpfFreq ScLpfFreq ScTransientDesigner AdvancedPanelVisible Bypass)

# "Default" lists Bypass first; the others follow the live parameter tree's order.
default_order=(Bypass In Out Threshold Tail Reduction Debleed Hold Mode Mixing ScHpfFreq ScLpfFreq ScTransientDesigner AdvancedPanelVisible)
drum_order=(In Out Threshold Tail Reduction Debleed Hold Mode Mixing ScHpfFreq ScLpfFreq ScTransientDesigner AdvancedPanelVisible Bypass)

for row in "${presets[@]}"; do
    IFS='|' read -r -a fields <<< "$row"
    name="${fields[0]}"
    declare -A value=()
    for i in "${!columns[@]}"; do
        value[${columns[$i]}]="${fields[$((i + 1))]}"
    done

    if [[ "$name" == "Default" ]]; then
        eol=$'\n'
        order=("${default_order[@]}")
        with_profile=0
    else
        eol=$'\r\n'
        order=("${drum_order[@]}")
        with_profile=1
    fi

    text="<?xml version=\"1.0\" encoding=\"UTF-8\"?>${eol}${eol}<ZOLVParams>"
    for id in "${order[@]}"; do
        text+="${eol}  <PARAM id=\"${id}\" value=\"${value[$id]}\"/>"
    done
    if ((with_profile)); then
        text+="${eol}  <LEARN_PROFILE mode=\"0\" hits=\"0\" valid=\"0\">"
        for feature in LOW MID CENTROID ONSET SUBDECAY HITOMID; do
            text+="${eol}    <${feature} count=\"0\" mean=\"0.0\" m2=\"0.0\"/>"
        done
        text+="${eol}  </LEARN_PROFILE>"
    fi
    text+="${eol}</ZOLVParams>${eol}"

    printf '%s' "$text" > "$out/$name.vel"
    unset value
    printf '%5d  %s\n' "$(stat -c %s "$out/$name.vel")" "$out/$name.vel"
done
