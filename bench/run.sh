#!/usr/bin/env bash
# The performance figures of TEMPORA as one table, each beside its bound:
#   bench/run.sh BUILD_DIR        (as `make bench` does: bench/run.sh build-bench)
#   bench/run.sh BUILD_DIR --report    the table again from the figures of the last run
# Every figure is the median of repeated runs with its spread (min..max). The window
# figures are taken under a private X server (Xvfb, 1400x1000, so the window is at scale 2.08;
# BENCH_SCREEN=1280x800 for a projector's, scale 1.67).
# BENCH_REPEATS=N sets the repeats of the slow figures (processor use, exits; default 5).
# Figures are reported, never asserted: the exit status is 0 unless something could not
# be measured (no window, a state not reached, a script that did not run through).
# Raw figures are kept in BUILD_DIR/bench-results/, the table also as table.md.
set -uo pipefail

build=${1:-build-bench}
measure=1
[[ ${2:-} == --report ]] && measure=0
here=$(cd "$(dirname "$0")" && pwd)
repeats=${BENCH_REPEATS:-5}
screen=${BENCH_SCREEN:-1400x1000}
bench=$build/bench
tempora=$build/tempora
script=$build/tempora-script
for f in "$tempora" "$script" "$bench/window_bench" "$bench/drawing_bench" "$bench/compare_shot" \
         "$bench/send_close" "$bench/press_keys" "$bench/repeat_run" "$bench/floor"; do
    [[ -x $f ]] || { echo "bench: $f is missing; build with -DTEMPORA_BENCH=ON" >&2; exit 1; }
done
web=${WEB_BUILD:-build-web}
[[ -f $web/tempora.html ]] || { echo "bench: $web/tempora.html is missing (make web)" >&2; exit 1; }
for tool in Xvfb xdotool xdpyinfo import convert node chromium strace; do
    command -v "$tool" >/dev/null || { echo "bench: $tool is missing (scripts/install-deps.sh)" >&2; exit 1; }
done

results=$build/bench-results
if ((measure)); then
    rm -rf "$results"
    mkdir -p "$results"
elif [[ ! -d $results ]]; then
    echo "bench: no figures in $results yet" >&2
    exit 1
fi
work=$(mktemp -d)
xpid=""
apps=()
failures=0
rows=()
over=()

cleanup() {
    for p in "${apps[@]}"; do kill -TERM "$p" 2>/dev/null; done
    [[ -n $xpid ]] && kill "$xpid" 2>/dev/null && wait "$xpid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

say() { echo "bench: $*" >&2; }
fail() { say "$*"; failures=$((failures + 1)); }

# ---- figures and the table ----------------------------------------------------------------

# Numbers on stdin, one a line: prints "median min max" ("- - -" for none).
stats() {
    sort -g | awk '{ v[NR] = $1 }
        END { if (NR == 0) { print "- - -"; exit }
              m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
              print m, v[1], v[NR] }'
}

# DECIMALS VALUE...: the values printed with that many decimals, joined by ".."
fmt() {
    local d=$1
    shift
    awk -v d="$d" 'BEGIN { for (i = 1; i < ARGC; i++) {
        if (ARGV[i] == "-") s = s (i > 1 ? ".." : "") "-"
        else s = s (i > 1 ? ".." : "") sprintf("%." d "f", ARGV[i]) }
        print s }' "$@"
}

le() { awk -v v="$1" -v b="$2" 'BEGIN { exit !(v != "-" && v + 0 <= b + 0) }'; }

# LABEL MEDIAN SPREAD BOUND VERDICT [WHY]: one row; WHY is listed when VERDICT is OVER.
row() {
    rows+=("$1|$2|$3|$4|$5")
    [[ $5 == OVER* ]] && over+=("$1: ${6:-see README.md, Performance}")
}

# Verdict of one median against its bound.
verdict() { if le "$1" "$2"; then echo ok; else echo OVER; fi; }

print_table() {
    local w1=50 w2=14 w3=22 w4=26
    printf "%-${w1}s %-${w2}s %-${w3}s %-${w4}s %s\n" "figure" "median" "spread (min..max)" "bound" "verdict"
    printf '%s\n' "$(printf '%*s' $((w1 + w2 + w3 + w4 + 12)) '' | tr ' ' -)"
    for r in "${rows[@]}"; do
        IFS='|' read -r a b c d e <<<"$r"
        if [[ -z $b && -z $c ]]; then printf '%s\n' "$a"; continue; fi
        printf "%-${w1}s %-${w2}s %-${w3}s %-${w4}s %s\n" "$a" "$b" "$c" "$d" "$e"
    done
}

markdown_table() {
    echo "| figure | median | spread (min..max) | bound | verdict |"
    echo "|---|---|---|---|---|"
    for r in "${rows[@]}"; do
        IFS='|' read -r a b c d e <<<"$r"
        if [[ -z $b && -z $c ]]; then echo "| **$a** | | | | |"; continue; fi
        echo "| $a | $b | $c | $d | $e |"
    done
}

section() { rows+=("$1||||"); }

load_now() { cut -d' ' -f1-3 /proc/loadavg; }

# ---- the private X server -----------------------------------------------------------------

display=""
for n in $(seq 91 199); do
    if [[ ! -e /tmp/.X$n-lock && ! -e /tmp/.X11-unix/X$n ]]; then display=":$n"; break; fi
done
[[ -n $display ]] || { say "no free display number"; exit 1; }
export DISPLAY=$display
unset WAYLAND_DISPLAY

start_x() {
    Xvfb "$DISPLAY" -screen 0 "${screen}x24" -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
    xpid=$!
    for _ in $(seq 50); do
        xdpyinfo >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    say "Xvfb did not start on $DISPLAY"
    cat "$work/xvfb.log" >&2
    exit 1
}

# ---- the program under measurement --------------------------------------------------------

# Processor time of a process and all its threads, in nanoseconds.
cpu_ns() {
    local total=0 t
    for f in /proc/"$1"/task/*/schedstat; do
        read -r t _ <"$f" 2>/dev/null && total=$((total + t))
    done
    echo "$total"
}

# utime + stime of /proc/PID/stat, in clock ticks: the coarse cross-check of cpu_ns.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

status_kb() { awk -v k="$2:" '$1 == k { print $2 }' "/proc/$1/status"; }

window_of() { # PID: the TEMPORA window of that process
    for _ in $(seq 50); do
        local w
        w=$(xdotool search --pid "$1" --name '^TEMPORA$' 2>/dev/null | head -1)
        [[ -n $w ]] && { echo "$w"; return 0; }
        sleep 0.1
    done
    return 1
}

# Ends PID with SIGTERM and waits up to 3 s; sets code to its exit code, or "running".
end_app() {
    kill -TERM "$1" 2>/dev/null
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

# The states measured: the keys that reach them in the window (X keysyms) and in a script,
# and how long the program is left to get there.
declare -A state_keys=(
    [idle]=""
    [run]="F2 Down Down Down Down Down Down Return space"
    [dialog]="F2 Return"
)
declare -A state_script=(
    [idle]=""
    [run]="F2 Down Down Down Down Down Down Enter Space"
    [dialog]="F2 Enter"
)
declare -A state_settle=([idle]=1.5 [run]=6 [dialog]=1)
state_script[menu]="F2" # only for the pictures the key latency's floor shows

# The pictures each state may show, made headless from the same keys; the dialog's
# cursor blinks, so three shots 100 ms apart catch it shown and hidden.
make_state_pictures() {
    local s
    for s in idle run dialog menu; do
        mkdir -p "$work/pictures/$s"
        printf '%s wait 6000 shot a.png wait 100 shot b.png wait 100 shot c.png\n' \
            "${state_script[$s]}" >"$work/pictures/$s.txt"
        "$script" --out "$work/pictures/$s" "$work/pictures/$s.txt" >/dev/null 2>&1 ||
            { fail "headless pictures of state $s"; continue; }
        for p in a b c; do
            convert "$work/pictures/$s/$p.png" -type TrueColor -depth 8 "ppm:$work/pictures/$s/$p.ppm"
        done
    done
}

# The floor programs' pictures: what each state shows, and the dialog's two cursor phases.
floor_picture() { echo "$work/pictures/$1/a.ppm"; }
dialog_phases() {
    local d=$work/pictures/dialog
    if cmp -s "$d/a.ppm" "$d/b.ppm"; then echo "$d/a.ppm $d/c.ppm"; else echo "$d/a.ppm $d/b.ppm"; fi
}
# STATE TOOLKIT: the floor program for the state (bench/floor.cpp).
floor_command() {
    if [[ $1 == dialog ]]; then
        # shellcheck disable=SC2046
        echo "$bench/floor $2 blink $(dialog_phases)"
    else
        echo "$bench/floor $2 idle $(floor_picture "$1")"
    fi
}

# STATE WHAT COMMAND...: starts the program and types the keys that bring it to STATE;
# sets app_pid and app_window. Without a window, says so for WHAT and returns 1.
start_in_state() {
    local state=$1 what=$2
    shift 2
    "$@" >/dev/null 2>>"$results/app-stderr.txt" &
    app_pid=$!
    apps+=("$app_pid")
    if ! app_window=$(window_of "$app_pid"); then
        fail "no window for $what"
        end_app "$app_pid"
        return 1
    fi
    sleep 0.3
    # shellcheck disable=SC2086
    [[ -n ${state_keys[$state]} ]] && "$bench/press_keys" "$app_window" 150 ${state_keys[$state]} >/dev/null
    sleep "${state_settle[$state]}"
}

# STATE LABEL COMMAND...: starts the program, brings it to STATE and counts its system
# calls over 10 s with strace -c. Writes "calls_per_second" to $results/syscalls-STATE-LABEL.txt.
measure_syscalls() {
    local state=$1 label=$2
    shift 2
    start_in_state "$state" "the system calls of $state/$label" "$@" || return
    local pid=$app_pid
    timeout -s INT 10 strace -c -f -p "$pid" -o "$results/strace-$state-$label.txt" 2>/dev/null
    end_app "$pid"
    awk '$NF == "total" { calls = $4 } END { printf "%.1f\n", calls / 10 }' \
        "$results/strace-$state-$label.txt" >>"$results/syscalls-$state-$label.txt"
}

# STATE WINDOW: true when the window shows one of the state's pictures.
shows_state() {
    import -window "$2" -depth 8 "ppm:$work/window.ppm" 2>/dev/null || return 1
    local p
    for p in a b c; do
        "$bench/compare_shot" "$work/pictures/$1/$p.ppm" "$work/window.ppm" >/dev/null && return 0
    done
    cp "$work/window.ppm" "$results/unexpected-$1.ppm"
    return 1
}

# STATE LABEL COMMAND...: starts the program, brings it to STATE, and measures its
# processor use over 10 s. Appends "pct stat_pct hwm_kb threads xserver_pct" to
# $results/cpu-STATE-LABEL.txt.
measure_state() {
    local state=$1 label=$2
    shift 2
    start_in_state "$state" "$state/$label" "$@" || return
    local pid=$app_pid w=$app_window
    local c0 t0 x0 c1 t1 x1
    c0=$(cpu_ns "$pid"); t0=$(cpu_ticks "$pid"); x0=$(cpu_ns "$xpid")
    sleep 10
    c1=$(cpu_ns "$pid"); t1=$(cpu_ticks "$pid"); x1=$(cpu_ns "$xpid")
    local hwm threads
    hwm=$(status_kb "$pid" VmHWM)
    threads=$(status_kb "$pid" Threads)
    local shown=1
    shows_state "$state" "$w" || shown=0
    end_app "$pid"
    [[ $code == 0 ]] || fail "$state/$label: exit code $code after SIGTERM"
    if ((!shown)); then
        fail "$state/$label: the window did not show the expected screen (kept in $results); not counted"
        return
    fi
    awk -v a="$c0" -v b="$c1" -v ta="$t0" -v tb="$t1" -v hz="$(getconf CLK_TCK)" \
        -v xa="$x0" -v xb="$x1" -v hwm="$hwm" -v th="$threads" \
        'BEGIN { printf "%.4f %.2f %d %d %.4f\n", (b - a) / 1e9 / 10 * 100,
                 (tb - ta) / hz / 10 * 100, hwm, th, (xb - xa) / 1e9 / 10 * 100 }' \
        >>"$results/cpu-$state-$label.txt"
}

# ---- measurements -------------------------------------------------------------------------

if ((measure)); then
    load_start=$(load_now)
    echo "$load_start" >"$results/load-start.txt"
    say "load average at start: $load_start (nproc $(nproc)); repeats: $repeats"

    say "drawing micro-benchmarks"
    "$bench/drawing_bench" --benchmark_repetitions="$repeats" --benchmark_min_time=0.1 \
        --benchmark_format=json >"$results/drawing.json" 2>"$results/drawing.err" ||
        fail "drawing_bench failed (see $results/drawing.err)"

    say "tempora-script on a full session"
    session=$here/full_session.txt
    "$script" --out "$work" --trace "$work/trace.csv" "$session" >"$results/session.out" 2>&1
    session_status=$?
    echo "$session_status" >"$results/session-status.txt"
    cp "$work/trace.csv" "$results/session-trace.csv" 2>/dev/null
    quanta=$(tail -n +2 "$results/session-trace.csv" 2>/dev/null | wc -l)
    [[ $session_status == 0 && $quanta == 15 ]] ||
        fail "full session: status $session_status, $quanta quanta (15 expected)"
    "$bench/repeat_run" 20 "$script" "$session" >"$results/session-runs.txt" ||
        fail "full session: a timed run did not end with 0"

    say "tempora-script: the README's Run recorded as a GIF"
    pictures=$here/../docs/pictures.txt
    lesson=(--lesson "$here/../lessons/6-everything-at-once.lesson")
    sed -e 's/record run.gif//' -e 's/^wait run wait 2000 stop/wait run wait 2000/' "$pictures" >"$work/no-gif.txt"
    for scale in 1 2; do
        mkdir -p "$work/gif-$scale"
        "$script" "${lesson[@]}" --scale "$scale" --out "$work/gif-$scale" "$pictures" \
            >"$results/gif.out" 2>&1 ||
            fail "docs/pictures.txt did not run through at scale $scale"
        stat -c %s "$work/gif-$scale/run.gif" >"$results/gif-size-$scale.txt" 2>/dev/null
    done
    "$bench/repeat_run" 20 "$script" "${lesson[@]}" --out "$work/gif-1" "$pictures" \
        >"$results/gif-runs.txt" ||
        fail "docs/pictures.txt: a timed run did not end with 0"
    "$bench/repeat_run" 20 "$script" "${lesson[@]}" --out "$work/gif-1" "$work/no-gif.txt" \
        >"$results/no-gif-runs.txt" || fail "docs/pictures.txt without the GIF: a timed run failed"
    say "tempora-script on 1000 automatic Runs"
    # The session's set-up, then its Run again and again: the Run is the second row of
    # Comenzi the first time, and the menu keeps its row after.
    { awk '/# Run$/ { exit } !/^#/' "$session"
      echo "F2 Down Enter Space wait 88000 Esc"
      for _ in $(seq 999); do echo "F2 Enter Space wait 88000 Esc"; done
      echo "F2 Down Enter"; } >"$work/runs1000.txt"
    "$script" --trace "$work/runs1000.csv" "$work/runs1000.txt" >/dev/null 2>&1
    runs_quanta=$(tail -n +2 "$work/runs1000.csv" 2>/dev/null | wc -l)
    [[ $runs_quanta == 15000 ]] || fail "1000 Runs: $runs_quanta quanta (15000 expected)"
    "$bench/repeat_run" "$repeats" "$script" "$work/runs1000.txt" >"$results/runs1000.txt" ||
        fail "1000 Runs: a timed run did not end with 0"

    say "tempora-script on scripts of 1 MB and 100 MB of Esc"
    awk 'BEGIN { for (i = 0; i < 9901; i++) print "Esc Esc Esc Esc Esc Esc Esc Esc Esc Esc Esc Esc Esc Esc Esc Esc Esc Esc Esc Esc Esc Esc Esc Esc Esc" }' \
        >"$work/esc-1mb.txt"
    for _ in $(seq 100); do cat "$work/esc-1mb.txt"; done >"$work/esc-100mb.txt"
    for size in 1mb 100mb; do
        "$bench/repeat_run" 1 "$script" "$work/esc-$size.txt" >"$results/esc-$size.txt" ||
            fail "the $size script did not end with 0"
    done
    rm -f "$work/esc-1mb.txt" "$work/esc-100mb.txt"

    start_x
    say "window measurements under Xvfb $DISPLAY ($screen)"
    make_state_pictures

    say "delayMs accuracy"
    "$bench/window_bench" delay 20 >"$results/delay.txt" || fail "delay measurement"

    say "start-up to the first presented frame"
    for path in software renderer; do
        opt=()
        [[ $path == renderer ]] && opt=(--renderer)
        for _ in $(seq 7); do
            "$bench/window_bench" launch startup "${opt[@]}" 2>/dev/null
        done >"$results/startup-$path.txt"
    done

    for toolkit in xlib sdl; do
        for _ in $(seq 7); do
            "$bench/floor" launch "$toolkit" startup "$(floor_picture idle)" 2>/dev/null
        done >"$results/startup-floor-$toolkit.txt"
    done

    say "key press to the frame that shows it"
    "$bench/window_bench" frames >"$results/frames.txt" 2>>"$results/app-stderr.txt" &
    fpid=$!
    apps+=("$fpid")
    if w=$(window_of "$fpid"); then
        sleep 0.5
        keys=()
        for _ in $(seq 20); do keys+=(F2 Escape); done
        "$bench/press_keys" "$w" 250 "${keys[@]}" >"$results/presses.txt"
        sleep 0.5
    else
        fail "no window for the key latency"
    fi
    end_app "$fpid"
    for toolkit in xlib sdl; do
        "$bench/floor" "$toolkit" keys "$(floor_picture idle)" "$(floor_picture menu)" \
            >"$results/frames-floor-$toolkit.txt" 2>>"$results/app-stderr.txt" &
        fpid=$!
        apps+=("$fpid")
        if w=$(window_of "$fpid"); then
            sleep 0.5
            "$bench/press_keys" "$w" 250 "${keys[@]}" >"$results/presses-floor-$toolkit.txt"
            sleep 0.5
        else
            fail "no window for the key latency's floor ($toolkit)"
        fi
        end_app "$fpid"
    done

    say "pixels an automatic Run sends"
    for _ in $(seq 3); do
        "$bench/window_bench" pixels >>"$results/pixels.txt" 2>>"$results/app-stderr.txt" &
        pid=$!
        apps+=("$pid")
        if w=$(window_of "$pid"); then
            sleep 0.3
            # shellcheck disable=SC2086
            "$bench/press_keys" "$w" 150 ${state_keys[run]} >/dev/null
            sleep "${state_settle[run]}"
        else
            fail "no window for the pixels of a Run"
        fi
        end_app "$pid"
    done

    say "processor use: idle, finished Run, digit dialog (${repeats} x 10 s each, twice)"
    for i in $(seq "$repeats"); do
        for state in idle run dialog; do
            measure_state "$state" waiting "$tempora"
            measure_state "$state" never-yields "$bench/window_bench" run --no-wait
            [[ $state == run ]] && continue
            for toolkit in xlib sdl; do
                # shellcheck disable=SC2046
                measure_state "$state" "floor-$toolkit" $(floor_command "$state" "$toolkit")
            done
        done
        say "  round $i of $repeats done (load $(load_now))"
    done

    say "system calls per second: idle, digit dialog (10 s each, strace -c)"
    for state in idle dialog; do
        measure_syscalls "$state" waiting "$tempora"
        for toolkit in xlib sdl; do
            # shellcheck disable=SC2046
            measure_syscalls "$state" "floor-$toolkit" $(floor_command "$state" "$toolkit")
        done
    done

    say "window closed in the middle of a Run's pause"
    for _ in $(seq "$repeats"); do
        "$tempora" >/dev/null 2>>"$results/app-stderr.txt" &
        pid=$!
        apps+=("$pid")
        if w=$(window_of "$pid"); then
            sleep 0.3
            "$bench/press_keys" "$w" 150 ${state_keys[run]} >/dev/null
            sleep 1.5 # inside a 1000 ms pause of the first quantum
            if "$bench/send_close" "$w" "$pid" >>"$results/close.txt"; then
                wait "$pid"
                code=$?
                [[ $code == 0 ]] || fail "window close: exit code $code"
            else
                fail "window close: the program did not end"
                end_app "$pid"
            fi
        else
            fail "no window for the close"
            end_app "$pid"
        fi
    done
    say "the page in headless chromium (${repeats} x 10 s per state)"
    chromium --version 2>/dev/null | head -1 >"$results/browser-version.txt"
    node "$here/browser_bench.mjs" "$web" "$repeats" >"$results/browser.txt" 2>"$results/browser.err" ||
        fail "browser measurements failed (see $results/browser.err)"
    load_now >"$results/load-end.txt"
fi

# ---- the table ----------------------------------------------------------------------------

load_start=$(cat "$results/load-start.txt")
load_end=$(cat "$results/load-end.txt" 2>/dev/null || echo "-")
quanta=$(tail -n +2 "$results/session-trace.csv" 2>/dev/null | wc -l)
last_ms=$(tail -1 "$results/session-trace.csv" 2>/dev/null | cut -d, -f1)

section "processor use of tempora over 10 s (% of one core), beside its floors"
declare -A cpu_bound=([idle]=0.01 [run]=0.01 [dialog]=0.2)
# What the profile of each state shows when it is over its bound.
declare -A cpu_why=(
    [idle]="not expected (an idle wait has no timeout): count its system calls with strace -f -p PID"
    [run]="not expected (an idle wait has no timeout): count its system calls with strace -f -p PID"
    [dialog]="every 100 ms cursor phase is a delay and a present of the cursor's pixels: profile it
    with perf record -g -p PID beside bench/floor sdl blink"
)
declare -A cpu_label=(
    [idle]="idle in the main loop"
    [run]="finished Run screen, waiting for ESC"
    [dialog]="digit dialog, cursor blinking (F2 Enter)"
)
declare -A floor_label=(
    [idle-xlib]="floor: bare Xlib window blocking in poll(-1)"
    [idle-sdl]="floor: bare SDL window, the same wait"
    [dialog-xlib]="floor: bare Xlib window, the cursor's area at 10 Hz"
    [dialog-sdl]="floor: bare SDL window, the cursor's area at 10 Hz"
)
# MEASURED FLOOR: "xN" (measured / floor), or what stands in for it when the floor is 0.
ratio() {
    awk -v a="$1" -v b="$2" 'BEGIN { if (a == "-" || b == "-") print "-"
        else if (b + 0 > 0) printf "x%.1f\n", a / b
        else if (a + 0 == 0) print "x1 (both 0)"
        else print "floor 0" }'
}
for state in idle run dialog; do
    read -r m lo hi < <(awk '{ print $1 }' "$results/cpu-$state-waiting.txt" 2>/dev/null | stats)
    read -r nm nlo nhi < <(awk '{ print $1 }' "$results/cpu-$state-never-yields.txt" 2>/dev/null | stats)
    row "${cpu_label[$state]}" "$(fmt 3 "$m") %" "$(fmt 3 "$lo" "$hi")" "<= ${cpu_bound[$state]} %" \
        "$(verdict "$m" "${cpu_bound[$state]}")" "${cpu_why[$state]}"
    if [[ $state != run ]]; then
        for toolkit in xlib sdl; do
            read -r fm flo fhi < <(awk '{ print $1 }' "$results/cpu-$state-floor-$toolkit.txt" 2>/dev/null | stats)
            row "${floor_label[$state-$toolkit]}" "$(fmt 3 "$fm") %" "$(fmt 3 "$flo" "$fhi")" "-" \
                "tempora $(ratio "$m" "$fm")"
        done
    fi
    ratio=$(awk -v a="$m" -v b="$nm" 'BEGIN { if (a > 0 && b != "-") printf "x%.0f", b / a; else print "-" }')
    row "same state, poll that never yields (naive port)" "$(fmt 1 "$nm") %" "$(fmt 1 "$nlo" "$nhi")" "-" \
        "$ratio the figure above"
done

section "system calls per second over 10 s (strace -c -f), beside their floors"
declare -A call_bound=([idle]=0 [dialog]="-")
for state in idle dialog; do
    read -r m _ _ < <(stats <"$results/syscalls-$state-waiting.txt" 2>/dev/null)
    if [[ ${call_bound[$state]} == - ]]; then
        row "${cpu_label[$state]}" "$(fmt 1 "$m") /s" "-" "report, beside its floors" "-"
    else
        row "${cpu_label[$state]}" "$(fmt 1 "$m") /s" "-" "${call_bound[$state]} /s" \
            "$(verdict "$m" "${call_bound[$state]}")" "an idle wake-up: strace -f -p PID shows which call"
    fi
    for toolkit in xlib sdl; do
        read -r fm _ _ < <(stats <"$results/syscalls-$state-floor-$toolkit.txt" 2>/dev/null)
        row "${floor_label[$state-$toolkit]}" "$(fmt 1 "$fm") /s" "-" "-" "tempora $(ratio "$m" "$fm")"
    done
done

section "timing"
while read -r _ ms _ runs _ median _ max _ early _ late; do
    v=ok
    le "$median" 0.5 && le "$max" 2 || v=OVER
    row "delayMs($ms) error: median, min..max of $runs" "$(fmt 3 "$median") ms" \
        "$(fmt 3 "$early" "$late")" "median <= 0.5, max <= 2 ms" "$v" \
        "delayMs($ms) woke up late: timer wake-ups on a busy machine (see the load average)"
done <"$results/delay.txt"

for path in software renderer; do
    read -r m lo hi < <(awk '$1 == "first_present_ms" { print $2 }' "$results/startup-$path.txt" | stats)
    if [[ $path == software ]]; then
        row "start to first presented frame (7 starts)" "$(fmt 1 "$m") ms" "$(fmt 1 "$lo" "$hi")" \
            "<= 30 ms" "$(verdict "$m" 30)" "start-up time: perf record -g on window_bench launch startup"
        for toolkit in xlib sdl; do
            read -r fm flo fhi < <(awk '$1 == "first_present_ms" { print $2 }' \
                "$results/startup-floor-$toolkit.txt" | stats)
            row "floor: bare $([[ $toolkit == xlib ]] && echo Xlib || echo SDL) window, the same picture" \
                "$(fmt 1 "$fm") ms" "$(fmt 1 "$flo" "$fhi")" "-" "tempora $(ratio "$m" "$fm")"
        done
    else
        row "same, SDL renderer path (not used)" "$(fmt 1 "$m") ms" "$(fmt 1 "$lo" "$hi")" "-" \
            "$(le "$m" 100 && echo "within" || echo "over") 100 ms"
    fi
done

# FRAMES PRESSES: for every F2 the time to the first present after it that shows the
# finished menu, which is the picture presented last before the Escape that follows.
key_latency() {
    awk 'FNR == NR { if ($1 == "present") { n++; pt[n] = $2; ph[n] = $3 } next }
         { k++; key[k] = $1; kt[k] = $2 }
         END {
             for (i = 1; i <= k; i++) {
                 if (key[i] != "F2" || i == k) continue
                 menu = ""
                 for (j = 1; j <= n; j++) if (pt[j] < kt[i + 1]) menu = ph[j]
                 for (j = 1; j <= n; j++)
                     if (pt[j] > kt[i] && ph[j] == menu) { printf "%.3f\n", (pt[j] - kt[i]) / 1e6; break }
             }
         }' "$1" "$2"
}
key_latency "$results/frames.txt" "$results/presses.txt" >"$results/key-latency.txt"
lat_n=$(wc -l <"$results/key-latency.txt")
[[ $lat_n == 20 ]] || fail "key latency: $lat_n of 20 menus seen"
read -r m lo hi < <(stats <"$results/key-latency.txt")
row "F2 (XTest) to the present showing the menu, $lat_n" "$(fmt 2 "$m") ms" "$(fmt 2 "$lo" "$hi")" \
    "<= 1.0 ms" "$(verdict "$m" 1.0)" "key latency: the present's share is in window_bench frames"
for toolkit in xlib sdl; do
    key_latency "$results/frames-floor-$toolkit.txt" "$results/presses-floor-$toolkit.txt" \
        >"$results/key-latency-floor-$toolkit.txt"
    read -r fm flo fhi < <(stats <"$results/key-latency-floor-$toolkit.txt")
    row "floor: bare $([[ $toolkit == xlib ]] && echo Xlib || echo SDL) window presenting the menu's area" \
        "$(fmt 2 "$fm") ms" "$(fmt 2 "$flo" "$fhi")" "-" "tempora $(ratio "$m" "$fm")"
done

read -r sent changed < <(awk '{ s += $2; c += $4 } END { print s + 0, c + 0 }' "$results/pixels.txt" 2>/dev/null)
pixel_ratio=$(awk -v s="$sent" -v c="$changed" 'BEGIN { if (c > 0) printf "%.2f", s / c; else print "-" }')
row "automatic Run: pixels sent / pixels changed (3 Runs)" "$pixel_ratio" \
    "$(awk -v s="$sent" 'BEGIN { printf "%.0f k sent", s / 1000 }')" "<= 2" "$(verdict "$pixel_ratio" 2)" \
    "pixels sent: the changed rectangles (platform/changed_rects.cpp)"
row "floor: the pixels that changed" "1.00" \
    "$(awk -v c="$changed" 'BEGIN { printf "%.0f k changed", c / 1000 }')" "-" "-"

read -r m lo hi < <(awk '{ print $2 }' "$results/close.txt" | stats)
row "WM_DELETE_WINDOW in a Run's pause to exit" "$(fmt 2 "$m") ms" "$(fmt 2 "$lo" "$hi")" \
    "report only" "-"

section "memory"
read -r m lo hi < <(awk '{ print $3 / 1024 }' "$results/cpu-run-waiting.txt" 2>/dev/null | stats)
row "tempora VmHWM, after a Run" "$(fmt 1 "$m") MB" "$(fmt 1 "$lo" "$hi")" "<= 20 MB" \
    "$(verdict "$m" 20)" "peak memory of tempora"
read -r m lo hi < <(awk '{ print $4 / 1024 }' "$results/session-runs.txt" | stats)
row "tempora-script VmHWM, full session" "$(fmt 1 "$m") MB" "$(fmt 1 "$lo" "$hi")" "<= 10 MB" \
    "$(verdict "$m" 10)" "peak memory of tempora-script"
for path in software renderer; do
    read -r m lo hi < <(awk '$1 == "first_present_ms" { print $6 / 1024 }' "$results/startup-$path.txt" | stats)
    read -r t _ _ < <(awk '$1 == "first_present_ms" { print $4 }' "$results/startup-$path.txt" | stats)
    row "VmHWM 1 s after start, $path path" "$(fmt 1 "$m") MB" "$(fmt 1 "$lo" "$hi")" "-" "$t thread(s)"
done

section "tempora-script"
read -r m lo hi < <(awk '{ print $2 }' "$results/session-runs.txt" | stats)
row "full session, wall time (20 runs)" "$(fmt 2 "$m") ms" "$(fmt 2 "$lo" "$hi")" "<= 20 ms" \
    "$(verdict "$m" 20)" "tempora-script wall time"
row "full session: quanta in its --trace" "$quanta quanta" \
    "last at $(fmt 1 "$(awk -v t="${last_ms:-0}" 'BEGIN { print t / 1000 }')") s" "15 quanta" \
    "$([[ $quanta == 15 ]] && echo ok || echo FAIL)"
read -r m lo hi < <(awk '{ print $2 / 1000 }' "$results/runs1000.txt" | stats)
row "1000 automatic Runs, wall time per Run" "$(fmt 3 "$m") ms" "$(fmt 3 "$lo" "$hi")" "<= 0.35 ms" \
    "$(verdict "$m" 0.35)" "tempora-script per Run"
read -r small _ _ < <(awk '{ print $4 / 1024 }' "$results/esc-1mb.txt" | stats)
read -r large _ _ < <(awk '{ print $4 / 1024 }' "$results/esc-100mb.txt" | stats)
read -r large_s _ _ < <(awk '{ print $2 / 1000 }' "$results/esc-100mb.txt" | stats)
row "VmHWM, 1 MB script of Esc" "$(fmt 1 "$small") MB" "-" "-" "-"
row "VmHWM, 100 MB script of Esc" "$(fmt 1 "$large") MB" "$(fmt 1 "$large_s") s" \
    "<= the 1 MB script + 1 MB" "$(verdict "$large" "$(awk -v s="$small" 'BEGIN { print s + 1 }')")" \
    "memory grows with the script"

for scale in 1 2; do
    kb=$(awk '{ print $1 / 1024 }' "$results/gif-size-$scale.txt" 2>/dev/null)
    if ((scale == 1)); then
        row "README's Run as a GIF (docs/pictures.txt, 82 s), scale 1" "$(fmt 1 "${kb:--}") KB" \
            "-" "<= 150 KB" "$(verdict "${kb:--}" 150)" "size of the recorded Run"
    else
        row "same, scale $scale" "$(fmt 1 "${kb:--}") KB" "-" "-" ""
    fi
done
read -r m lo hi < <(awk '{ print $2 }' "$results/gif-runs.txt" | stats)
read -r n _ _ < <(awk '{ print $2 }' "$results/no-gif-runs.txt" | stats)
row "docs/pictures.txt with the GIF, wall time (20 runs)" "$(fmt 2 "$m") ms" "$(fmt 2 "$lo" "$hi")" \
    "report only" "-"
row "same without record/stop: the GIF costs the difference" "$(fmt 2 "$n") ms" "-" "report only" \
    "GIF $(awk -v a="$m" -v b="$n" 'BEGIN { if (a == "-" || b == "-") print "-"; else printf "%.2f ms", a - b }')"

section "the page in headless $(awk '{ print $1, $2 }' "$results/browser-version.txt" 2>/dev/null), software rendering"
browser=$results/browser.txt
kb() { awk -v b="$1" 'BEGIN { printf "%.1f KB", b / 1024 }'; }
read -r raw gz < <(awk '$1 == "size" && $2 == "single" { print $3, $4 }' "$browser")
row "tempora.html (one file), gzip -9" "$(kb "${gz:-0}")" "$(kb "${raw:-0}") raw" "<= 64 KB gzip" \
    "$(verdict "$(awk -v g="${gz:-0}" 'BEGIN { print g / 1024 }')" 64)" "size of the single file"
read -r raw gz < <(awk '$1 == "size" && $2 == "served" { print $3, $4 }' "$browser")
row "index.html + tempora.js + .wasm, gzip -9" "$(kb "${gz:-0}")" "$(kb "${raw:-0}") raw" "-" ""
declare -A first_label=(
    [single]="navigation to first frame, tempora.html, file://"
    [served]="same, index.html from 127.0.0.1"
    [reference]="same, a bare canvas page (reference)"
)
for form in single served reference; do
    read -r m lo hi < <(awk -v f="$form" '$1 == "first_frame_ms" && $2 == f { print $3 }' "$browser" | stats)
    n=$(awk -v f="$form" '$1 == "first_frame_ms" && $2 == f' "$browser" | wc -l)
    if [[ $form == reference ]]; then
        row "${first_label[$form]} ($n)" "$(fmt 1 "$m") ms" "$(fmt 1 "$lo" "$hi")" "-" "the browser's own"
    else
        row "${first_label[$form]} ($n)" "$(fmt 1 "$m") ms" "$(fmt 1 "$lo" "$hi")" "<= 100 ms" \
            "$(verdict "$m" 100)" "first frame of the page"
    fi
done
read -r m lo hi < <(awk '$1 == "key_to_frame_ms" { print $2 }' "$browser" | stats)
n=$(awk '$1 == "key_to_frame_ms"' "$browser" | wc -l)
row "keydown F2 to the frame showing the menu ($n)" "$(fmt 2 "$m") ms" "$(fmt 2 "$lo" "$hi")" \
    "<= 1/60 s = 16.7 ms" "$(verdict "$m" 16.7)" "key latency of the page"
declare -A page_cpu_label=(
    [idle]="main thread, idle on the main screen"
    [dialog]="main thread, digit dialog (F2 Enter)"
    [reference]="main thread, reference page changing as often"
)
declare -A page_cpu_bound=([idle]=0.3 [dialog]=1.5)
declare -A page_cpu_why=(
    [idle]="not expected (an idle poll wakes twice a second): profile the page in chromium's DevTools"
    [dialog]="most of it is the browser's own work for a frame that changed (the reference row, a page
    with no program in it); the program's delays and presents add the rest"
)
for state in idle dialog reference; do
    read -r m lo hi < <(awk -v s="$state" '$1 == "cpu_percent" && $2 == s { print $3 }' "$browser" | stats)
    if [[ $state == reference ]]; then
        row "${page_cpu_label[$state]}" "$(fmt 3 "$m") %" "$(fmt 3 "$lo" "$hi")" "-" "the browser's own"
    else
        row "${page_cpu_label[$state]}" "$(fmt 3 "$m") %" "$(fmt 3 "$lo" "$hi")" \
            "<= ${page_cpu_bound[$state]} %" "$(verdict "$m" "${page_cpu_bound[$state]}")" \
            "${page_cpu_why[$state]}"
    fi
done
read -r m lo hi < <(awk '$1 == "cpu_percent" && $2 == "dialog" { print $4 }' "$browser" | stats)
row "renderer process, all threads, digit dialog" "$(fmt 3 "$m") %" "$(fmt 3 "$lo" "$hi")" "-" "report only"
read -r m lo hi < <(awk '$1 == "delay_error_ms" { print $3 }' "$browser" | stats)
n=$(awk '$1 == "delay_error_ms"' "$browser" | wc -l)
v=ok
le "$m" 1 && le "$hi" 5 || v=OVER
row "delay error, cursor phases of 100/200 ms ($n)" "$(fmt 3 "$m") ms" "$(fmt 3 "$lo" "$hi")" \
    "median <= 1, max <= 5 ms" "$v" "a browser timer woke up late: timers of a busy machine"

section "drawing micro-benchmarks (Google Benchmark, real time per call)"
# The JSON of Google Benchmark, one field a line: the repetitions of each benchmark.
awk -F': ' '
    /"name":/ { name = $2; gsub(/[",]/, "", name) }
    /"run_type":/ { type = $2; gsub(/[",]/, "", type) }
    /"real_time":/ { t = $2; gsub(/,/, "", t) }
    /"time_unit":/ { u = $2; gsub(/[",]/, "", u)
                     if (type == "iteration") {
                         f = (u == "ns") ? 1e-3 : (u == "ms") ? 1e3 : (u == "s") ? 1e6 : 1
                         print name, t * f } }' "$results/drawing.json" >"$results/drawing.txt"
declare -A drawing_what=(
    [BM_FillBarFullScreen]="fillBar 640x480, a new colour each call"
    [BM_FillBarPanel]="fillBar of the dialog panel, unchanged"
    [BM_DrawText80]="drawText, 80 characters"
    [BM_PaintEllipse/20]="paintEllipse, radii 40x20"
    [BM_PaintEllipse/60]="paintEllipse, radii 120x60"
    [BM_PaintEllipse/200]="paintEllipse, radii 400x200, clipped"
    [BM_DrawLineWide]="drawLine of width 3, corner to corner"
    [BM_MainScreen]="the whole program headless, start to main screen"
    [BM_PaintFramebuffer/1]="a present's scaling loop, scale 1"
    [BM_PaintFramebuffer/2]="a present's scaling loop, scale 2"
    [BM_PaintFramebuffer/3]="a present's scaling loop, scale 3"
    [BM_PaintFramebufferInto/1280/800]="the same into 1280x800 (scale 1.67, with blends)"
    [BM_PaintFramebufferInto/1366/768]="the same into 1366x768 (scale 1.6, with blends)"
)
for name in $(awk '{ print $1 }' "$results/drawing.txt" | uniq); do
    read -r m lo hi < <(awk -v n="$name" '$1 == n { print $2 }' "$results/drawing.txt" | stats)
    d=2
    le "$m" 1 && d=3
    row "${drawing_what[$name]:-${name#BM_}}" "$(fmt "$d" "$m") us" "$(fmt "$d" "$lo" "$hi")" "-" ""
done

machine="$(nproc) x $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//'), $(uname -sr)"
{
    echo
    print_table
    echo
    echo "machine: $machine; load average $load_start at start, $load_end at end"
    echo "reproduce: make bench; raw figures in $results"
    if ((${#over[@]} > 0)); then
        echo
        echo "outside their bounds:"
        for o in "${over[@]}"; do echo "  $o"; done
        awk -v l="${load_end%% *}" -v n="$(nproc)" 'BEGIN { if (l > n / 4)
            print "  (the machine was busy: load " l " on " n " processors; repeat when quiet)" }'
    else
        echo "every figure is within its bound"
    fi
} | tee "$results/table.txt"
{
    markdown_table
    echo
    echo "Measured on $machine (load average $load_start at start), with \`make bench\`."
} >"$results/table.md"

if ((failures > 0)); then
    say "$failures measurement(s) could not be made"
    exit 1
fi
