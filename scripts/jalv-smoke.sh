#!/usr/bin/env bash
# Runs the built LV2 bundle in jalv, a real LV2 host, against a private JACK server on the
# dummy driver (no sound card, no display), and measures its delay with jack_iodelay looped
# through it: the plug-in must load, process and delay by the latency it reports. Then jalv
# lists the plug-in's presets, which must be the ten factory presets by name, and loads one.
#
# usage: scripts/jalv-smoke.sh PATH/TO/ZOLV.lv2 [LATENCY]
#   LATENCY  samples the plug-in delays by with its default settings (default 576: 12 ms at 48 kHz)
#
# Exits 0 when all is well, 1 on a failure, 2 on wrong arguments and 77 (skipped) when jackd,
# jalv or the JACK tools are not installed (scripts/setup.sh installs them). Every step is
# bounded by a timeout, and everything it started is stopped on the way out.
set -u

readonly uri="https://velgar.example/plugins/zolv"
readonly rate=48000
readonly period=256

if (($# < 1 || $# > 2)) || [[ ! -d "$1" ]]; then
    echo "usage: $0 PATH/TO/ZOLV.lv2 [LATENCY]" >&2
    exit 2
fi

bundle=$(cd "$1" && pwd)
latency=${2:-576}

for tool in jackd jalv jack_iodelay jack_connect jack_lsp jack_wait timeout stdbuf; do
    if ! command -v "$tool" > /dev/null; then
        echo "jalv-smoke: skipped: $tool is not installed (apt-get install jalv jackd2)" >&2
        exit 77
    fi
done

work=$(mktemp -d "${TMPDIR:-/tmp}/zolv-jalv-smoke.XXXXXX")
server="zolv-smoke-$$-$RANDOM"
client="zolv-smoke"
jackd_pid=""
jalv_pid=""
iodelay_pid=""

stop() {
    exec 3>&- 2> /dev/null
    for pid in $iodelay_pid $jalv_pid $jackd_pid; do
        kill "$pid" 2> /dev/null && wait "$pid" 2> /dev/null
    done
    rm -rf "$work"
}
trap stop EXIT

fail() {
    echo "jalv-smoke: FAIL: $*" >&2
    for log in "$work"/*.log; do
        [[ -s "$log" ]] && { echo "--- $(basename "$log")" >&2; tr '\r' '\n' < "$log" | tail -n 20 >&2; }
    done
    exit 1
}

export JACK_DEFAULT_SERVER="$server"
export JACK_NO_AUDIO_RESERVATION=1
export LV2_PATH="$(dirname "$bundle")" # this bundle only, not what is installed

# A JACK server of our own, on the dummy driver.
timeout -s INT 60 jackd --no-realtime -n "$server" -d dummy -r "$rate" -p "$period" > "$work/jackd.log" 2>&1 &
jackd_pid=$!
timeout 10 jack_wait -w -t 8 > /dev/null 2>&1 || fail "the JACK server did not start"

# jalv's console frontend reads commands from stdin and quits at its end: hold a pipe open.
mkfifo "$work/stdin"
timeout -s INT 50 jalv -n "$client" -x "$uri" < "$work/stdin" > "$work/jalv.log" 2>&1 &
jalv_pid=$!
exec 3> "$work/stdin"

ports_up=""
for _ in $(seq 50); do
    if timeout 5 jack_lsp 2> /dev/null | grep -qx "$client:audio_out_1"; then
        ports_up=yes
        break
    fi
    kill -0 "$jalv_pid" 2> /dev/null || break
    sleep 0.2
done
[[ -n "$ports_up" ]] || fail "jalv did not bring up the plug-in's ports"

# jack_iodelay sends a test signal through the plug-in and back; its round trip is the plug-in's
# delay plus one period.
timeout -s INT 20 stdbuf -o0 jack_iodelay > "$work/iodelay.log" 2>&1 &
iodelay_pid=$!
for _ in $(seq 50); do
    timeout 5 jack_lsp 2> /dev/null | grep -qx "jack_delay:in" && break
    sleep 0.1
done
timeout 5 jack_connect jack_delay:out "$client:audio_in_1" || fail "cannot connect jack_iodelay to the plug-in"
timeout 5 jack_connect "$client:audio_out_1" jack_delay:in || fail "cannot connect the plug-in to jack_iodelay"

# Three seconds of processing at least, six at most; the latest measurement counts.
expected=$((latency + period))
measured=""
for tenth in $(seq 60); do
    sleep 0.1
    measured=$(tr '\r' '\n' < "$work/iodelay.log" | sed -n 's/^ *\([0-9]*\)\.[0-9]* frames .*/\1/p' | tail -n 1)
    ((tenth >= 30)) && [[ "$measured" == "$expected" ]] && break
done

kill -0 "$jalv_pid" 2> /dev/null || fail "jalv stopped while processing"
kill -0 "$jackd_pid" 2> /dev/null || fail "the JACK server stopped while the plug-in ran"

# The host's preset menu, then one of its entries loaded while the plug-in runs.
echo presets >&3
sleep 0.5
echo "preset $uri:preset4" >&3
sleep 1
kill -0 "$jalv_pid" 2> /dev/null || fail "jalv stopped while loading a preset"

# jack_iodelay goes first; then closing jalv's input makes it quit as a user would.
kill -INT "$iodelay_pid" 2> /dev/null
wait "$iodelay_pid" 2> /dev/null
iodelay_pid=""
exec 3>&-
wait "$jalv_pid"
jalv_status=$?
jalv_pid=""

grep -q "^Plugin: *$uri" "$work/jalv.log" || fail "jalv did not load $uri"
[[ $jalv_status -eq 0 ]] || fail "jalv exited with status $jalv_status"
if grep -Eiq "error|fail|assert|segmentation|abort" "$work/jalv.log"; then
    fail "jalv reported an error"
fi
for name in "Default" "Kick Natural Decay" "Kick Starting Point" "Kick Super Tight" "Snare Natural Decay" \
    "Snare Starting Point" "Snare Super Tight" "Toms Natural Decay" "Toms Starting Point" "Toms Super Tight"; do
    tr '\r' '\n' < "$work/jalv.log" | grep -q "^\(> \)*$uri:preset[0-9]* ($name)\$" || fail "jalv lists no preset \"$name\""
done
[[ $(tr '\r' '\n' < "$work/jalv.log" | grep -c "$uri:preset[0-9]* (") -eq 10 ]] || fail "jalv lists other than ten presets"
[[ -n "$measured" ]] || fail "jack_iodelay measured no signal through the plug-in"
[[ "$measured" == "$expected" ]] || fail "round trip of $measured samples; expected $latency of latency plus a period of $period"

echo "jalv-smoke: ok: $uri ran in jalv at $rate Hz, period $period; round trip $measured samples ($latency of latency); ten presets listed, one loaded"
exit 0
