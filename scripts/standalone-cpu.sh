#!/usr/bin/env bash
# Measures the standalone app's CPU use with its window open and audio running, on a
# machine without a sound card or a desktop: the window goes to a virtual X display
# (Xvfb), the audio to a private JACK server on the dummy driver, and a JACK metronome
# plays short low beats into the app's inputs so the gate has hits to open on.
#
# usage: scripts/standalone-cpu.sh STANDALONE [SECONDS]
#   STANDALONE  the built app (build/ZOLV_artefacts/Release/Standalone/ZOLV)
#   SECONDS     how long to measure (default 10), after two seconds of warming up
#
# Prints the app's CPU use (user plus system time over wall time; 100 % is one core
# busy), and that of the X server and of the JACK server, from /proc/PID/stat. Exits 0
# after a measurement, 1 when something did not start, 2 on wrong arguments.
set -u

readonly rate=48000
readonly period=256
readonly warm_up=2

if (($# < 1 || $# > 2)) || [[ ! -x "$1" ]] || [[ -n "${2:-}" && ! "${2:-}" =~ ^[1-9][0-9]*$ ]]; then
    echo "usage: $0 STANDALONE [SECONDS]" >&2
    exit 2
fi
app=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
seconds=${2:-10}

for tool in Xvfb xdotool jackd jack_wait jack_lsp jack_connect jack_metro timeout getconf; do
    if ! command -v "$tool" > /dev/null; then
        echo "standalone-cpu: $tool is not installed (scripts/setup.sh installs what this needs)" >&2
        exit 1
    fi
done

work=$(mktemp -d "${TMPDIR:-/tmp}/zolv-cpu.XXXXXX")
pids=()
stop() {
    local pid
    for ((i = ${#pids[@]} - 1; i >= 0; --i)); do
        pid=${pids[i]}
        kill "$pid" 2> /dev/null || continue
        for _ in $(seq 30); do
            kill -0 "$pid" 2> /dev/null || break
            sleep 0.1
        done
        kill -KILL "$pid" 2> /dev/null
        wait "$pid" 2> /dev/null
    done
    rm -rf "$work"
}
trap stop EXIT
trap 'exit 1' INT TERM

fail() {
    echo "standalone-cpu: $*" >&2
    for log in "$work"/*.log; do
        [[ -s "$log" ]] && { echo "--- $(basename "$log")" >&2; tail -n 10 "$log" >&2; }
    done
    exit 1
}

# The X display: Xvfb picks a free number and writes it to fd 3.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3> "$work/display" > "$work/xvfb.log" 2>&1 &
xvfb_pid=$!
pids+=("$xvfb_pid")
display=""
for _ in $(seq 100); do
    display=$(tr -dc '0-9' < "$work/display")
    [[ -n "$display" ]] && break
    sleep 0.1
done
[[ -n "$display" ]] || fail "Xvfb did not start"
export DISPLAY=":$display"

# A JACK server of its own on the dummy driver, which keeps time like a sound card.
export JACK_DEFAULT_SERVER="zolv-cpu-$$-$RANDOM"
export JACK_NO_AUDIO_RESERVATION=1
jackd --no-realtime -n "$JACK_DEFAULT_SERVER" -d dummy -r "$rate" -p "$period" > "$work/jackd.log" 2>&1 &
jackd_pid=$!
pids+=("$jackd_pid")
timeout 10 jack_wait -w -t 8 > /dev/null 2>&1 || fail "the JACK server did not start"

jack_metro -n zolv-beats -b 120 -f 70 -A 0.8 -D 80 > "$work/metro.log" 2>&1 &
pids+=($!)

# Fresh settings that pick the JACK server, unmuted input, and no saved plug-in state.
mkdir -p "$work/home/.config"
cat > "$work/home/.config/ZOLV.settings" << EOF
<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES>
  <VALUE name="audioSetup">
    <DEVICESETUP deviceType="JACK" audioOutputDeviceName="system" audioInputDeviceName="system"
                 audioDeviceRate="$rate" audioDeviceBufferSize="$period"/>
  </VALUE>
  <VALUE name="shouldMuteInput" val="0"/>
</PROPERTIES>
EOF

HOME="$work/home" "$app" > "$work/standalone.log" 2>&1 &
app_pid=$!
pids+=("$app_pid")

window=""
for _ in $(seq 150); do
    kill -0 "$app_pid" 2> /dev/null || fail "the app stopped"
    window=$(xdotool search --onlyvisible --name '^ZOLV$' 2> /dev/null | head -n 1)
    [[ -n "$window" ]] && break
    sleep 0.1
done
[[ -n "$window" ]] || fail "the app's window did not open"

ports_up=""
for _ in $(seq 50); do
    if timeout 5 jack_lsp 2> /dev/null | grep -qx "ZOLV:in_1"; then
        ports_up=yes
        break
    fi
    sleep 0.1
done
[[ -n "$ports_up" ]] || fail "the app did not open the JACK server as its audio device"
for input in $(timeout 5 jack_lsp 2> /dev/null | grep -x "ZOLV:in_[0-9]*"); do
    timeout 5 jack_connect zolv-beats:120_bpm "$input" || fail "cannot connect the beats to $input"
done

# utime + stime of a process, in clock ticks.
ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

# "TID TICKS NAME" for every thread of a process, blanks in the name as underscores.
thread_ticks() {
    cat /proc/"$1"/task/*/stat 2> /dev/null | awk '{
        lp = index($0, "("); rp = match($0, /\) [A-Za-z] /)
        name = substr($0, lp + 1, rp - lp - 1); gsub(/ /, "_", name)
        split(substr($0, rp + 2), rest, " ")
        print $1, rest[12] + rest[13], name
    }'
}

sleep "$warm_up"
kill -0 "$app_pid" 2> /dev/null || fail "the app stopped"
start_ns=$(date +%s%N)
start_app=$(ticks "$app_pid")
start_x=$(ticks "$xvfb_pid")
start_jack=$(ticks "$jackd_pid")
thread_ticks "$app_pid" > "$work/threads.start"
sleep "$seconds"
kill -0 "$app_pid" 2> /dev/null || fail "the app stopped while it was measured"
end_ns=$(date +%s%N)
end_app=$(ticks "$app_pid")
end_x=$(ticks "$xvfb_pid")
end_jack=$(ticks "$jackd_pid")
thread_ticks "$app_pid" > "$work/threads.end"

hz=$(getconf CLK_TCK)
percent() { awk -v t="$1" -v hz="$hz" -v ns="$((end_ns - start_ns))" 'BEGIN { printf "%.1f", 100 * t / hz / (ns / 1e9) }'; }
echo "standalone-cpu: window open, audio from JACK (dummy driver, $rate Hz, period $period), ${seconds} s:"
echo "  ZOLV standalone  $(percent $((end_app - start_app))) % CPU"
echo "  Xvfb             $(percent $((end_x - start_x))) % CPU"
echo "  jackd            $(percent $((end_jack - start_jack))) % CPU"
echo "  the app's threads (0.1 % or more; the message thread carries the process's name):"
awk -v hz="$hz" -v ns="$((end_ns - start_ns))" '
    NR == FNR { before[$1] = $2; next }
    {
        share = 100 * ($2 - before[$1]) / hz / (ns / 1e9)
        if (share >= 0.1) printf "    %-16s %7s  %5.1f %% CPU\n", $3, $1, share
    }' "$work/threads.start" "$work/threads.end"
