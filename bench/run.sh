#!/usr/bin/env bash
# Micro-benchmarks of the drawing, then the window measurements under a private X server:
# delay accuracy, processor use when idle, start-up time, memory and threads of both
# presenting paths, the exits, and screenshots compared with the presented frames at
# scales 1, 2 and 3. Prints a table of figures beside their bounds.
#   bench/run.sh BUILD_DIR        (as `make bench` does: bench/run.sh build-bench)
# Figures are printed, never asserted: the exit status is 0 unless a check of behaviour
# (exit codes, screenshots) failed or something could not run.
set -uo pipefail

build=${1:-build-bench}
bench=$build/bench
tempora=$build/tempora
for f in "$tempora" "$bench/window_bench" "$bench/drawing_bench" "$bench/compare_shot" \
         "$bench/send_close"; do
    [[ -x $f ]] || { echo "bench: $f is missing; build with -DTEMPORA_BENCH=ON" >&2; exit 1; }
done
for tool in Xvfb xdotool xdpyinfo import; do
    command -v "$tool" >/dev/null || { echo "bench: $tool is missing" >&2; exit 1; }
done

work=$(mktemp -d)
xpid=""
apps=()
failures=0
rows=()

cleanup() {
    for p in "${apps[@]}"; do kill -TERM "$p" 2>/dev/null; done
    [[ -n $xpid ]] && kill "$xpid" 2>/dev/null && wait "$xpid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# A display number nobody uses.
display=""
for n in $(seq 91 199); do
    if [[ ! -e /tmp/.X$n-lock && ! -e /tmp/.X11-unix/X$n ]]; then display=":$n"; break; fi
done
[[ -n $display ]] || { echo "bench: no free display number" >&2; exit 1; }
export DISPLAY=$display
unset WAYLAND_DISPLAY

start_x() { # WIDTH HEIGHT
    Xvfb "$DISPLAY" -screen 0 "$1x$2x24" -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
    xpid=$!
    for _ in $(seq 50); do
        xdpyinfo >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    echo "bench: Xvfb did not start on $DISPLAY" >&2
    cat "$work/xvfb.log" >&2
    exit 1
}

stop_x() {
    kill "$xpid" 2>/dev/null
    wait "$xpid" 2>/dev/null
    xpid=""
}

# Processor time of a process in nanoseconds.
cpu_ns() {
    if [[ -r /proc/$1/schedstat ]]; then
        awk '{print $1}' "/proc/$1/schedstat"
    else
        awk -v hz="$(getconf CLK_TCK)" '{printf "%.0f\n", ($14 + $15) * 1e9 / hz}' "/proc/$1/stat"
    fi
}

status_kb() { awk -v k="$2:" '$1 == k {print $2}' "/proc/$1/status"; }

window_of() { # PID: the TEMPORA window of that process
    for _ in $(seq 50); do
        local w
        w=$(xdotool search --pid "$1" --name '^TEMPORA$' 2>/dev/null | head -1)
        [[ -n $w ]] && { echo "$w"; return 0; }
        sleep 0.1
    done
    return 1
}

# Waits up to 3 s for PID to end; sets code to its exit code, or "running".
exit_code_of() {
    for _ in $(seq 30); do
        if ! kill -0 "$1" 2>/dev/null; then
            wait "$1"
            code=$?
            return
        fi
        sleep 0.1
    done
    code=running
    kill -KILL "$1" 2>/dev/null
}

row() { rows+=("$(printf '%-46s %-34s %-16s %s' "$1" "$2" "$3" "$4")"); }

verdict() { # VALUE BOUND: "ok" when VALUE <= BOUND
    awk -v v="$1" -v b="$2" 'BEGIN { print (v + 0 <= b + 0) ? "ok" : "OVER" }'
}

echo "== drawing micro-benchmarks (Google Benchmark)"
"$bench/drawing_bench" --benchmark_min_time=0.2 2>&1 | grep -v '^\*\*\*'

start_x 1400 1000
echo
echo "== window measurements under Xvfb $DISPLAY (1400x1000)"

# -- delay accuracy
"$bench/window_bench" delay 20 >"$work/delay.txt" || failures=$((failures + 1))
while read -r _ ms _ runs _ median _ max _; do
    row "delayMs($ms) error, median / max ($runs runs)" "$median / $max ms" "<= 0.1 / 2 ms" \
        "$( [[ $(verdict "$median" 0.1) == ok && $(verdict "$max" 2) == ok ]] && echo ok || echo OVER)"
done <"$work/delay.txt"

# -- processor use of the idle main loop, and the same loop with a poll that never yields
idle_cpu() { # LABEL COMMAND...
    local label=$1
    shift
    "$@" >/dev/null 2>"$work/idle.err" &
    local pid=$!
    apps+=("$pid")
    window_of "$pid" >/dev/null || { echo "bench: no window for $label" >&2; failures=$((failures + 1)); return; }
    sleep 1.5
    local c0 c1
    c0=$(cpu_ns "$pid")
    sleep 10
    c1=$(cpu_ns "$pid")
    idle_pct=$(awk -v a="$c0" -v b="$c1" 'BEGIN { printf "%.3f", (b - a) / 1e9 / 10 * 100 }')
    idle_hwm=$(status_kb "$pid" VmHWM)
    idle_threads=$(status_kb "$pid" Threads)
    kill -TERM "$pid"
    exit_code_of "$pid"
}
idle_cpu "tempora" "$tempora"
soft_idle=$idle_pct
tempora_hwm=$idle_hwm
tempora_threads=$idle_threads
idle_cpu "never-yielding poll" "$bench/window_bench" run --no-wait
busy_idle=$idle_pct
idle_cpu "renderer path" "$bench/window_bench" run --renderer
renderer_idle=$idle_pct
ratio=$(awk -v a="$soft_idle" -v b="$busy_idle" 'BEGIN { if (a > 0) printf "x%.0f", b / a; else print "-" }')
row "idle main loop, processor over 10 s" "$soft_idle % of a core" "<= 0.5 %" "$(verdict "$soft_idle" 0.5)"
row "same loop, poll that never yields" "$busy_idle % of a core" "" "$ratio the idle figure"
row "idle main loop, renderer path" "$renderer_idle % of a core" "" ""

# -- start-up: process start to first presented frame, threads, peak memory
startup() { # ARGS...: prints "median_ms threads hwm_kb" over 7 starts
    for _ in $(seq 7); do
        "$bench/window_bench" launch startup "$@" 2>/dev/null
    done >"$work/startup.txt"
    local median threads hwm
    median=$(awk '$1 == "first_present_ms" {print $2}' "$work/startup.txt" | sort -n |
             awk '{ v[NR] = $1 } END { if (NR == 0) print "-"; else if (NR % 2) print v[(NR + 1) / 2];
                                       else printf "%.1f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }')
    threads=$(awk '$1 == "first_present_ms" && $4 > m { m = $4 } END { print m + 0 }' "$work/startup.txt")
    hwm=$(awk '$1 == "first_present_ms" && $6 > m { m = $6 } END { print m + 0 }' "$work/startup.txt")
    echo "$median $threads $hwm"
}
read -r soft_ms soft_threads soft_hwm < <(startup)
read -r gl_ms gl_threads gl_hwm < <(startup --renderer)
row "first presented frame, software path (median)" "$soft_ms ms" "<= 100 ms" "$(verdict "$soft_ms" 100)"
row "first presented frame, renderer path (median)" "$gl_ms ms" "<= 100 ms" "$(verdict "$gl_ms" 100) (path not used)"
row "peak memory VmHWM, tempora idle 10 s" "$((tempora_hwm / 1024)) MB ($tempora_hwm kB)" "<= 20 MB" \
    "$(verdict "$tempora_hwm" 20480)"
row "peak memory VmHWM, software / renderer" "$((soft_hwm / 1024)) / $((gl_hwm / 1024)) MB" "<= 20 MB" \
    "$(verdict "$soft_hwm" 20480) / $(verdict "$gl_hwm" 20480)"
row "threads, tempora / software / renderer" "$tempora_threads / $soft_threads / $gl_threads" "" ""

# -- the ways out: window closed, SIGINT, SIGTERM end with 0; Ctrl+C and Ctrl+Break do not
exits() {
    local how=$1 pid w
    "$tempora" >/dev/null 2>&1 &
    pid=$!
    apps+=("$pid")
    w=$(window_of "$pid") || { echo "no-window"; return; }
    sleep 0.5
    case $how in
        close) "$bench/send_close" "$w" ;;
        SIGINT) kill -INT "$pid" ;;
        SIGTERM) kill -TERM "$pid" ;;
        keys)
            xdotool key --window "$w" ctrl+c ctrl+Pause
            sleep 0.5
            if kill -0 "$pid" 2>/dev/null; then echo "still running"; else echo "ended"; fi
            kill -TERM "$pid"
            exit_code_of "$pid"
            return ;;
    esac
    exit_code_of "$pid"
    echo "exit $code"
}
for how in close SIGINT SIGTERM; do
    got=$(exits "$how")
    [[ $got == "exit 0" ]] && ok=ok || { ok=FAIL; failures=$((failures + 1)); }
    row "window closed / signal: $how" "$got" "exit 0" "$ok"
done
got=$(exits keys)
[[ $got == "still running" ]] && ok=ok || { ok=FAIL; failures=$((failures + 1)); }
row "Ctrl+C and Ctrl+Break typed in the window" "$got" "still running" "$ok"

# -- keys typed into a real window arrive with their PC codes, in order
"$bench/window_bench" keys 10 >"$work/keys.txt" 2>/dev/null &
kpid=$!
apps+=("$kpid")
if w=$(window_of "$kpid"); then
    sleep 0.3
    xdotool type --window "$w" 'cS5'
    xdotool key --window "$w" F2 Up Escape Return ctrl+a alt+h F11 KP_Enter
    exit_code_of "$kpid"
fi
expected=$'ready\n99 0x2E\n83 0x1F\n53 0x06\n0 0x3C\n0 0x48\n27 0x01\n13 0x1C\n1 0x1E\n0 0x23\n13 0x1C'
if [[ $(cat "$work/keys.txt") == "$expected" ]]; then ok=ok; else ok=FAIL; failures=$((failures + 1)); fi
row "keys c S 5 F2 Up Esc Enter ^A Alt+H F11 KPEnter" "$(tail -n +2 "$work/keys.txt" | wc -l) keys, codes as a PC's" "F11 not passed" "$ok"
[[ $ok == ok ]] || { echo "keys received:"; cat "$work/keys.txt"; }
stop_x

# -- screenshots of the real window against the presented frame
shot_check() { # LABEL SCREEN_W SCREEN_H [xdotool actions...]
    local label=$1 sw=$2 sh=$3
    shift 3
    start_x "$sw" "$sh"
    rm -f "$work/frame.ppm"
    "$bench/window_bench" shot "$work/frame.ppm" >/dev/null 2>&1 &
    local pid=$! w
    apps+=("$pid")
    w=$(window_of "$pid") || { row "screenshot, $label" "no window" "" FAIL; failures=$((failures + 1)); stop_x; return; }
    sleep 0.8
    xdotool key --window "$w" F2 Down Down # an open menu: more to compare
    for action in "$@"; do
        # shellcheck disable=SC2086
        xdotool $action
    done
    sleep 1
    import -window "$w" -depth 8 "$work/window.ppm" 2>/dev/null
    local result
    if result=$("$bench/compare_shot" "$work/frame.ppm" "$work/window.ppm"); then ok=ok; else ok=FAIL; failures=$((failures + 1)); fi
    row "screenshot = frame, $label" "$(tail -1 <<<"$result" | sed 's/^window //; s/ offset / at /; s/ differing_pixels \(.*\)/: \1 differ/')" "0 differ" "$ok"
    kill -TERM "$pid"
    exit_code_of "$pid"
    stop_x
}
shot_check "scale 1 (800x600 screen)" 800 600
shot_check "scale 2 (1400x1000 screen)" 1400 1000
shot_check "scale 3 (2000x1500 screen)" 2000 1500
shot_check "resized to 1390x990" 1400 1000 "search --name ^TEMPORA$ windowmove 0 0 windowsize 1390 990"

echo
printf '%-46s %-34s %-16s %s\n' "figure" "measured" "bound" ""
for r in "${rows[@]}"; do echo "$r"; done
echo
echo "delay details:"
cat "$work/delay.txt"
if ((failures > 0)); then
    echo "bench: $failures check(s) failed" >&2
    exit 1
fi
