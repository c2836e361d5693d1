#!/usr/bin/env bash
# Drives the standalone app's real window on a virtual X display: the window must open
# with the 880 x 416 editor drawn, take a click on KICK and an upward drag on the
# Reduction knob, quit on its close button and leave both changes in the state it
# saves, which zolv-state-dump reads back.
#
# usage: scripts/e2e-standalone.sh STANDALONE STATE_DUMP [OUT_FOLDER]
#   STANDALONE  the built app (build/ZOLV_artefacts/Release/Standalone/ZOLV)
#   STATE_DUMP  the built zolv-state-dump (build/zolv-state-dump)
#   OUT_FOLDER  where the screenshots, the saved settings and the logs go (default build/e2e)
#
# Exits 0 when all is well, 1 on a failure, 2 on wrong arguments and 77 (skipped) only
# when no X server can be started (Xvfb missing or refusing to start). The app runs with
# a HOME of its own, so it starts from fresh settings. Everything it started is stopped
# on the way out; the whole run takes well under a minute.
set -u

# The editor's size and, in editor coordinates, what the run touches.
readonly editor_w=880 editor_h=416
readonly header_h=64                     # the dark header strip along the top
readonly kick_x=552 kick_y=128           # centre of the KICK mode button
readonly reduction_x=120 reduction_y=288 # centre of the Reduction knob
readonly drag_px=100 drag_steps=10       # upward drag: about a fifth of the knob's range

# The editor must not be blank: a flat fill has one colour and no spread.
readonly blank_max_colours=8 blank_max_stddev=0.005
# The full editor draws its background artwork (about 3000 colours on its own at this
# size), knobs, buttons and anti-aliased text. The stand-in panel, a flat fill and
# one title, has about 140.
readonly editor_min_colours=1000
# The header strip is dark; a brighter strip means the editor was looked for in the
# wrong place (the window's own title bar or the yellow "input muted" bar above it).
readonly header_max_mean=0.3

if (($# < 2 || $# > 3)) || [[ ! -x "$1" || ! -x "$2" ]]; then
    echo "usage: $0 STANDALONE STATE_DUMP [OUT_FOLDER]" >&2
    exit 2
fi

here=$(cd "$(dirname "$0")/.." && pwd)
app=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
dump=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
out=${3:-$here/build/e2e}

if ! command -v Xvfb > /dev/null; then
    echo "e2e-standalone: skipped: Xvfb is not installed, no X server to run the window on (scripts/setup.sh installs it)" >&2
    exit 77
fi
for tool in xdotool xwininfo import identify compare timeout; do
    if ! command -v "$tool" > /dev/null; then
        echo "e2e-standalone: FAIL: $tool is not installed (scripts/setup.sh installs xdotool, x11-utils and imagemagick)" >&2
        exit 1
    fi
done

mkdir -p "$out" || { echo "e2e-standalone: FAIL: cannot create $out" >&2; exit 1; }
out=$(cd "$out" && pwd)
rm -f "$out"/*.png "$out/ZOLV.settings" "$out/state.txt" "$out/standalone.log" "$out/xvfb.log"

work=$(mktemp -d "${TMPDIR:-/tmp}/zolv-e2e.XXXXXX")
xvfb_pid=""
app_pid=""
started=$SECONDS

stop_process() {
    local pid=$1
    [[ -n "$pid" ]] || return 0
    kill "$pid" 2> /dev/null || return 0
    for _ in $(seq 30); do
        kill -0 "$pid" 2> /dev/null || break
        sleep 0.1
    done
    kill -KILL "$pid" 2> /dev/null
    wait "$pid" 2> /dev/null
}

stop() {
    stop_process "$app_pid"
    stop_process "$xvfb_pid"
    [[ -f "$work/standalone.log" ]] && cp "$work/standalone.log" "$out/"
    [[ -f "$work/xvfb.log" ]] && cp "$work/xvfb.log" "$out/"
    rm -rf "$work"
}
trap stop EXIT
trap 'exit 1' INT TERM

fail() {
    echo "e2e-standalone: FAIL: $*" >&2
    if [[ -s "$work/standalone.log" ]]; then
        echo "--- standalone.log (last lines)" >&2
        tail -n 20 "$work/standalone.log" >&2
    fi
    exit 1
}

# Checks that do not stop the run: every one is reported, then the run fails at the end.
failures=()
check_failed() {
    echo "e2e-standalone: FAIL: $*" >&2
    failures+=("$*")
}

app_alive() {
    kill -0 "$app_pid" 2> /dev/null || fail "the app stopped unexpectedly"
}

# ---- A virtual X display on a free display number (Xvfb picks it and writes it to fd 3).
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3> "$work/display" > "$work/xvfb.log" 2>&1 &
xvfb_pid=$!
display=""
for _ in $(seq 100); do
    display=$(tr -dc '0-9' < "$work/display")
    [[ -n "$display" ]] && break
    kill -0 "$xvfb_pid" 2> /dev/null || break
    sleep 0.1
done
if [[ -z "$display" ]]; then
    echo "e2e-standalone: skipped: Xvfb could not start an X server here:" >&2
    tail -n 5 "$work/xvfb.log" >&2
    exit 77
fi
export DISPLAY=":$display"

# ---- The app, with settings of its own in a fresh HOME.
mkdir -p "$work/home"
HOME="$work/home" "$app" > "$work/standalone.log" 2>&1 &
app_pid=$!
settings="$work/home/.config/ZOLV.settings"

window=""
for _ in $(seq 150); do
    app_alive
    window=$(xdotool search --onlyvisible --name '^ZOLV$' 2> /dev/null | head -n 1)
    [[ -n "$window" ]] && break
    sleep 0.1
done
[[ -n "$window" ]] || fail "no visible window named ZOLV within 15 s"

# The window's place and size, once it has stopped changing.
geometry() {
    xwininfo -id "$window" | awk '/Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
                                  /Width:/ { w = $NF } /Height:/ { h = $NF } END { print x, y, w, h }'
}
previous=""
for _ in $(seq 50); do
    current=$(geometry)
    [[ -n "$current" && "$current" == "$previous" ]] && break
    previous=$current
    sleep 0.2
done
read -r win_x win_y win_w win_h <<< "$current"
[[ -n "${win_h:-}" ]] || fail "cannot read the window's geometry"

# Where the editor sits: the app's window is its content inside an even border (none
# under a native frame), under its title bar and, while audio input is muted, a bar
# that says so. The editor fills the content's width and ends at the bottom, so the
# border follows from the width and the editor's top from the height.
border=$(((win_w - editor_w) / 2))
if ((border < 0 || border > 16 || win_w != editor_w + 2 * border || win_h < editor_h + 2 * border)); then
    fail "the window is ${win_w} x ${win_h}: no room for a ${editor_w} x ${editor_h} editor in an even border"
fi
ed_x=$((win_x + border))
ed_y=$((win_y + win_h - border - editor_h))
echo "e2e-standalone: window $window at $win_x,$win_y, $win_w x $win_h; editor at $ed_x,$ed_y"

# Lets the first paint finish.
sleep 1
app_alive

# ---- Screenshots of the window and of the editor alone.
shoot() {
    local name=$1
    import -window root -crop "${editor_w}x${editor_h}+${ed_x}+${ed_y}" +repage "$out/editor-$name.png" \
        || fail "cannot take a screenshot of the editor"
    import -window root -crop "${win_w}x${win_h}+${win_x}+${win_y}" +repage "$out/window-$name.png" \
        || fail "cannot take a screenshot of the window"
}

shoot before
read -r shot_w shot_h colours stddev <<< "$(identify -format '%w %h %k %[fx:standard_deviation]' "$out/editor-before.png")"
header_mean=$(identify -format '%[fx:mean]' "$out/editor-before.png[${editor_w}x${header_h}+0+0]")
echo "e2e-standalone: editor $shot_w x $shot_h, $colours colours, spread $stddev, header brightness $header_mean"

[[ "$shot_w" == "$editor_w" && "$shot_h" == "$editor_h" ]] || fail "the editor's screenshot is $shot_w x $shot_h"
if ((colours <= blank_max_colours)) || awk -v s="$stddev" -v m="$blank_max_stddev" 'BEGIN { exit !(s <= m) }'; then
    fail "the editor is blank ($colours colours, spread $stddev)"
fi
if awk -v h="$header_mean" -v m="$header_max_mean" 'BEGIN { exit !(h > m) }'; then
    check_failed "the top $header_h px of where the editor should be are not its dark header (brightness $header_mean > $header_max_mean): is the editor elsewhere in the window?"
fi
if ((colours < editor_min_colours)); then
    check_failed "the editor draws only $colours colours (a full editor has $editor_min_colours or more): is it still the stand-in panel?"
fi

# ---- Click KICK, then drag the Reduction knob upwards.
xdotool mousemove --sync $((ed_x + kick_x)) $((ed_y + kick_y)) click 1
sleep 0.3
x=$((ed_x + reduction_x))
y=$((ed_y + reduction_y))
xdotool mousemove --sync "$x" "$y" mousedown 1
for step in $(seq "$drag_steps"); do
    sleep 0.03
    xdotool mousemove --sync "$x" $((y - drag_px * step / drag_steps))
done
sleep 0.05
xdotool mouseup 1
xdotool mousemove --sync $((win_x + win_w - 1)) $((win_y + win_h - 1)) # no hover highlight in the picture
sleep 0.5
app_alive

shoot after
changed=$(compare -metric AE "$out/editor-before.png" "$out/editor-after.png" null: 2>&1)
echo "e2e-standalone: $changed pixels of the editor changed"
[[ "$changed" =~ ^[0-9.e+]+$ ]] || fail "cannot compare the screenshots: $changed"
awk -v n="$changed" 'BEGIN { exit !(n > 0) }' || check_failed "the editor looks the same after the click and the drag"

# ---- The rest runs on slot B, so that slot A keeps the Kick and the Reduction checked
# below: C copies A to B and A switches to B (shortcuts need the keys: a click on a
# plain spot of the window gives them to it).
click_editor() { xdotool mousemove --sync $((ed_x + $1)) $((ed_y + $2)) click 1; sleep "${3:-0.4}"; }
browser_row_y() { echo $((37 + 4 + 28 * $1 + 14)); }   # rows hang from the header, 28 px each

click_editor 800 300 0.3
xdotool key c
sleep 0.3
xdotool key a
sleep 0.5

# ---- Presets: open the browser from the name, wait (it must stay open), load a factory
# preset by clicking its row, collapse the FACTORY group and save the loaded preset
# through the name prompt, then step with ">".
click_editor 408 32 2          # the preset name; two seconds later the list is still there
shoot browser
browser_changed=$(compare -metric AE -extract "472x300+172+40" "$out/editor-after.png" "$out/editor-browser.png" null: 2>&1)
echo "e2e-standalone: $browser_changed pixels below the header changed with the browser open"
awk -v n="$browser_changed" 'BEGIN { exit !(n > 20000) }' || check_failed "the preset browser is not showing two seconds after it was opened"

click_editor 260 "$(browser_row_y 3)" 0.6   # FACTORY, Default, Kick Natural Decay, Kick Starting Point
click_editor 408 32 0.6                     # open it again (it opens with the current preset second from the top),
xdotool mousemove --sync $((ed_x + 260)) $((ed_y + $(browser_row_y 2))) click --repeat 6 --delay 40 4
sleep 0.3                                   # scroll to the top with the wheel,
click_editor 260 "$(browser_row_y 0)" 0.4   # collapse FACTORY,
shoot browser-collapsed
click_editor 260 "$(browser_row_y 2)" 0.6   # then FACTORY, the separator, "Save Preset"
shoot save-prompt
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 30 "E2E Kit"
xdotool key Return
sleep 0.6
click_editor 627 32 0.6                     # ">" from User/E2E Kit wraps to Factory/Default
app_alive

# ---- More shortcuts: B bypasses (the window dims) and back, G opens the tuning panel and
# closes it, A goes back to slot A.
click_editor 800 300 0.3
xdotool key b
sleep 0.5
shoot bypassed
dim_mean=$(identify -format '%[fx:mean]' "$out/editor-bypassed.png[600x300+0+80]")
lit_mean=$(identify -format '%[fx:mean]' "$out/editor-after.png[600x300+0+80]")
echo "e2e-standalone: brightness below the header $lit_mean, bypassed $dim_mean"
awk -v d="$dim_mean" -v l="$lit_mean" 'BEGIN { exit !(d < 0.5 * l) }' || check_failed "B did not dim the window"
xdotool key b
sleep 0.5
xdotool key g
sleep 0.5
shoot tuning
tuning_changed=$(compare -metric AE -extract "448x300+216+90" "$out/editor-after.png" "$out/editor-tuning.png" null: 2>&1)
echo "e2e-standalone: $tuning_changed pixels changed with the tuning panel open"
awk -v n="$tuning_changed" 'BEGIN { exit !(n > 20000) }' || check_failed "G did not open the tuning panel"
xdotool key g
sleep 0.3
xdotool key a
sleep 0.5
app_alive

# ---- Quit as a user does, with the close button at the right end of the title bar the
# app draws itself; like a window manager's close, it saves the plug-in's state into the
# settings file before the app quits (an interrupt or a kill would not). The button is
# as tall as the title bar and wider than that, so 10 px in from the corner hits it.
xdotool mousemove --sync $((win_x + win_w - border - 10)) $((win_y + border + 10)) click 1
for _ in $(seq 100); do
    kill -0 "$app_pid" 2> /dev/null || break
    sleep 0.1
done
kill -0 "$app_pid" 2> /dev/null && fail "the app did not quit within 10 s of a click on its close button"
wait "$app_pid"
app_status=$?
app_pid=""
((app_status == 0)) || check_failed "the app exited with status $app_status"

# ---- What it saved.
[[ -s "$settings" ]] || fail "the app saved no settings file at ~/.config/ZOLV.settings"
cp "$settings" "$out/ZOLV.settings"
"$dump" "$settings" > "$out/state.txt" 2> "$work/dump.log" || fail "zolv-state-dump cannot read the saved state: $(cat "$work/dump.log")"
defaults=$("$dump" --defaults) || fail "zolv-state-dump --defaults failed"

value_of() { sed -n "s/^$1=//p" | head -n 1; }
mode=$(value_of Mode < "$out/state.txt")
reduction=$(value_of Reduction < "$out/state.txt")
default_reduction=$(value_of Reduction <<< "$defaults")
echo "e2e-standalone: saved Mode=$mode, Reduction=$reduction (default $default_reduction)"

[[ "$mode" == "Kick" ]] || check_failed "the saved Mode is \"$mode\", not Kick: the click on KICK at ($kick_x, $kick_y) in the editor did not reach a mode button (the stand-in panel has none)"
[[ -n "$reduction" && "$reduction" != "$default_reduction" ]] \
    || check_failed "the saved Reduction is still its default ($default_reduction): the drag on ($reduction_x, $reduction_y) in the editor did not move a knob (the stand-in panel has none)"

saved_preset="$work/home/.config/Velgar/ZOLV/Presets/User/E2E Kit.vel"
[[ -s "$saved_preset" ]] || check_failed "the preset saved through the prompt is not at $saved_preset"
grep -q 'id="Mode"[^>]*value="1' "$saved_preset" 2> /dev/null \
    || check_failed "the saved preset does not hold the loaded factory preset's Mode (Kick)"
is_a=$(value_of isStateA < "$out/state.txt")
preset_a=$(value_of presetA < "$out/state.txt")
preset_b=$(value_of presetB < "$out/state.txt")
echo "e2e-standalone: saved isStateA=$is_a presetA=$preset_a presetB=$preset_b"
[[ "$is_a" == "1" ]] || check_failed "A, pressed twice, did not come back to slot A (isStateA=$is_a)"
[[ "$preset_b" == "Factory/Default" ]] || check_failed "\">\" after saving did not step slot B from User/E2E Kit to Factory/Default (it holds $preset_b)"

echo "e2e-standalone: screenshots in $out: editor-{before,after,browser,browser-collapsed,save-prompt,bypassed,tuning}.png and the window's"
echo "e2e-standalone: saved settings in $out/ZOLV.settings, read back in $out/state.txt ($((SECONDS - started)) s)"
if ((${#failures[@]})); then
    echo "e2e-standalone: FAIL: ${#failures[@]} check(s) failed" >&2
    exit 1
fi
echo "e2e-standalone: ok"
exit 0
