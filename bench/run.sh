#!/usr/bin/env bash
# The performance figures of TEMPORA as one table, each beside its bound:
#   bench/run.sh BUILD_DIR        (as `make bench` does: bench/run.sh build-bench)
#   bench/run.sh BUILD_DIR --report    the table again from the figures of the last run
# Every figure is the median of repeated runs with its spread (min..max). The window
# figures are taken under a private X server (Xvfb, 1400x1000, so the window is at scale 2.08;
# BENCH_SCREEN=1280x800 for a projector's, scale 1.67).
# BENCH_REPEATS=N sets the repeats of the slow figures (processor use, exits; default 5).
# BENCH_ONLY="NAME..." takes only those measurements (see take below: startup, pixels,
# page_first...), keeping the other figures of the last run.
# A figure taken while the load average is above nproc/4 is taken again, and marked "under
# load" when it still was (BENCH_LOAD_RETRIES, BENCH_LOAD_WAIT).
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
         "$bench/send_close" "$bench/press_keys" "$bench/repeat_run" "$bench/floor-xlib" "$bench/floor-sdl" \
         "$bench/evict_files"; do
    [[ -x $f ]] || { echo "bench: $f is missing; build with -DTEMPORA_BENCH=ON" >&2; exit 1; }
done
web=${WEB_BUILD:-build-web}
[[ -f $web/tempora.html ]] || { echo "bench: $web/tempora.html is missing (make web)" >&2; exit 1; }
for tool in Xvfb xdotool xdpyinfo import convert node chromium firefox-esr WebKitWebDriver strace; do
    command -v "$tool" >/dev/null || { echo "bench: $tool is missing (scripts/install-deps.sh)" >&2; exit 1; }
done

results=$build/bench-results
only=${BENCH_ONLY:-}
if ((measure)); then
    [[ -n $only ]] || rm -rf "$results"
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

# The measurement the rows that follow come from (take NAME), for the load of their column.
group=""
group_load() { # "before..after" of the group's load, or "-"
    [[ -n $group && -f $results/load-$group.txt ]] || { echo "-"; return; }
    awk '{ printf "%s..%s%s\n", $1, $2, ($3 > 1 ? " (" $3 " tries)" : "") }' "$results/load-$group.txt"
}
under_load() {
    [[ -n $group && -f $results/load-$group.txt ]] || return 1
    awk -v m="$(awk -v n="$(nproc)" 'BEGIN { print n / 4 }')" '{ exit !($1 > m || $2 > m) }' "$results/load-$group.txt"
}

# LABEL MEDIAN SPREAD BOUND VERDICT [WHY]: one row; WHY is listed when VERDICT is OVER.
row() {
    local load
    load=$(group_load)
    rows+=("$1|$2|$3|$4|$5|$load")
    [[ $5 == OVER* ]] && over+=("$1: ${6:-see docs/performance.md}")
    [[ $5 == "under load"* ]] && loaded+=("$1 (load $load)")
}
loaded=()

# Verdict of one median against its bound; taken under load, it is neither.
verdict() {
    if [[ -z $1 || $1 == - ]]; then echo "not measured"
    elif under_load; then echo "under load"
    else within "$1" "$2"; fi
}
# The same for a count or a size, which the load does not make.
within() {
    if [[ -z $1 || $1 == - ]]; then echo "not measured"; elif le "$1" "$2"; then echo ok; else echo OVER; fi
}

print_table() {
    local w1=52 w2=14 w3=22 w4=26 w5=12
    printf "%-${w1}s %-${w2}s %-${w3}s %-${w4}s %-${w5}s %s\n" "figure" "median" "spread (min..max)" "bound" "verdict" "load"
    printf '%s\n' "$(printf '%*s' $((w1 + w2 + w3 + w4 + w5 + 20)) '' | tr ' ' -)"
    for r in "${rows[@]}"; do
        IFS='|' read -r a b c d e f <<<"$r"
        if [[ -z $b && -z $c ]]; then printf '%s\n' "$a"; continue; fi
        printf "%-${w1}s %-${w2}s %-${w3}s %-${w4}s %-${w5}s %s\n" "$a" "$b" "$c" "$d" "$e" "$f"
    done
}

markdown_table() {
    echo "| figure | median | spread (min..max) | bound | verdict | load before..after |"
    echo "|---|---|---|---|---|---|"
    for r in "${rows[@]}"; do
        IFS='|' read -r a b c d e f <<<"$r"
        if [[ -z $b && -z $c ]]; then echo "| **$a** | | | | | |"; continue; fi
        echo "| $a | $b | $c | $d | $e | $f |"
    done
}

section() { rows+=("$1|||||"); }

load_now() { cut -d' ' -f1-3 /proc/loadavg; }

# ---- the private X server -----------------------------------------------------------------

unset WAYLAND_DISPLAY

# The server picks a display number no other server holds and says it when it is ready
# (-displayfd), so two benches started together never share one.
start_x() {
    Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp -noreset 3>"$work/display" >"$work/xvfb.log" 2>&1 &
    xpid=$!
    for _ in $(seq 100); do
        if [[ -s $work/display ]] && kill -0 "$xpid" 2>/dev/null; then
            export DISPLAY=:$(head -1 "$work/display")
            xdpyinfo >/dev/null 2>&1 && return 0
        fi
        kill -0 "$xpid" 2>/dev/null || break
        sleep 0.1
    done
    say "Xvfb did not start"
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
        echo "$bench/floor-$2 $2 blink $(dialog_phases)"
    else
        echo "$bench/floor-$2 $2 idle $(floor_picture "$1")"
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

# ---- load --------------------------------------------------------------------------------

# A figure taken while the 1-minute load average is above this is taken again (up to
# BENCH_LOAD_RETRIES more times, default 1, after waiting up to BENCH_LOAD_WAIT seconds for
# the load to fall); one still taken under load is marked so in the table.
load_limit=$(awk -v n="$(nproc)" 'BEGIN { print n / 4 }')
load_retries=${BENCH_LOAD_RETRIES:-1}
load_wait=${BENCH_LOAD_WAIT:-30}
load1() { cut -d' ' -f1 /proc/loadavg; }
above_limit() { awk -v l="$1" -v m="$load_limit" 'BEGIN { exit !(l > m) }'; }

# NAME: runs measure_NAME, which writes its own files afresh; records "before after tries"
# of the load in $results/load-NAME.txt.
take() {
    local name=$1 try=0 before after retries=$load_retries
    [[ -z $only || " $only " == *" $name "* ]] || return 0
    [[ ${2:-} == counts ]] && retries=0 # what the load does not change is not taken again
    for (( ; ; try++)); do
        before=$(load1)
        "measure_$name"
        after=$(load1)
        if ((try >= retries)) || ! { above_limit "$before" || above_limit "$after"; }; then break; fi
        say "  $name taken at load $before..$after (over $load_limit): again"
        for _ in $(seq "$load_wait"); do above_limit "$(load1)" || break; sleep 1; done
    done
    echo "$before $after $((try + 1))" >"$results/load-$name.txt"
}

# ---- measurements -------------------------------------------------------------------------

measure_session() {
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
}

measure_gif() {
    local pictures=$here/../docs/pictures.txt scale
    local lesson=(--lesson "$here/../lessons/6-everything-at-once.lesson")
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
}

# N: the session's set-up, then its Run N times: the Run is the second row of Comenzi the
# first time, and the menu keeps its row after.
runs_script() {
    awk '/# Run$/ { exit } !/^#/' "$here/full_session.txt"
    echo "F2 Down Enter Space wait 88000 Esc"
    awk -v n="$1" 'BEGIN { for (i = 1; i < n; i++) print "F2 Enter Space wait 88000 Esc" }'
    echo "F2 Down Enter"
}

measure_runs() {
    runs_script 1000 >"$work/runs1000.txt"
    "$script" --trace "$work/runs1000.csv" "$work/runs1000.txt" >/dev/null 2>&1
    runs_quanta=$(tail -n +2 "$work/runs1000.csv" 2>/dev/null | wc -l)
    [[ $runs_quanta == 15000 ]] || fail "1000 Runs: $runs_quanta quanta (15000 expected)"
    "$bench/repeat_run" "$repeats" "$script" "$work/runs1000.txt" >"$results/runs1000.txt" ||
        fail "1000 Runs: a timed run did not end with 0"
    # Without a chart or summary word nothing of a Run is kept: the peak stays where 1000
    # Runs left it.
    runs_script 10000 >"$work/runs10000.txt"
    "$bench/repeat_run" 1 "$script" "$work/runs10000.txt" >"$results/runs10000.txt" ||
        fail "10000 Runs: the run did not end with 0"
    { head -n -1 "$work/runs10000.txt"; echo "summary runs.csv"; tail -n 1 "$work/runs10000.txt"; } \
        >"$work/runs10000-summary.txt"
    "$bench/repeat_run" 1 "$script" --out "$work" "$work/runs10000-summary.txt" \
        >"$results/runs10000-summary.txt" || fail "10000 Runs with a summary: the run did not end with 0"
}

measure_esc() {
    awk 'BEGIN { for (i = 0; i < 9901; i++) print "Esc Esc Esc Esc Esc Esc Esc Esc Esc Esc Esc Esc Esc Esc Esc Esc Esc Esc Esc Esc Esc Esc Esc Esc Esc" }' \
        >"$work/esc-1mb.txt"
    for _ in $(seq 100); do cat "$work/esc-1mb.txt"; done >"$work/esc-100mb.txt"
    for size in 1mb 100mb; do
        "$bench/repeat_run" 1 "$script" "$work/esc-$size.txt" >"$results/esc-$size.txt" ||
            fail "the $size script did not end with 0"
    done
    rm -f "$work/esc-1mb.txt" "$work/esc-100mb.txt"
}

measure_delay() {
    "$bench/window_bench" delay 20 >"$results/delay.txt" || fail "delay measurement"
}

# The page cache dropped before a cold start: the whole cache where the bench may (root, a
# kernel that takes it), else the program's own files and libraries (pages another process
# maps stay). Says which in $results/cold-how.txt.
make_cold() {
    if [[ $(id -u) == 0 && -w /proc/sys/vm/drop_caches && ${BENCH_DROP_CACHES:-1} == 1 ]] &&
        sync && echo 3 2>/dev/null >/proc/sys/vm/drop_caches; then
        echo "the page cache dropped (echo 3 > /proc/sys/vm/drop_caches)" >"$results/cold-how.txt"
        return
    fi
    # shellcheck disable=SC2046
    "$bench/evict_files" "$1" $(ldd "$1" | awk '/=> \// { print $3 }') >/dev/null
    echo "the program and its libraries evicted from the page cache (posix_fadvise)" >"$results/cold-how.txt"
}

# The start-up of the program, the bare Xlib floor and the bare SDL floor, warm and cold,
# taking turns.
measure_startup() {
    local kind i toolkit
    rm -f "$results"/startup-*.txt
    for kind in warm cold; do
        for i in $(seq 7); do
            [[ $kind == cold ]] && make_cold "$bench/window_bench"
            "$bench/window_bench" launch startup 2>/dev/null >>"$results/startup-software-$kind.txt"
            for toolkit in xlib sdl; do
                [[ $kind == cold ]] && make_cold "$bench/floor-$toolkit"
                "$bench/floor-$toolkit" launch "$toolkit" startup "$(floor_picture idle)" 2>/dev/null \
                    >>"$results/startup-floor-$toolkit-$kind.txt"
            done
            [[ $kind == warm ]] && "$bench/window_bench" launch startup --renderer 2>/dev/null \
                >>"$results/startup-renderer-warm.txt"
        done
    done
}

measure_keys() {
    local w fpid toolkit
    "$bench/window_bench" frames >"$results/frames.txt" 2>>"$results/app-stderr.txt" &
    fpid=$!
    apps+=("$fpid")
    keys=()
    for _ in $(seq 20); do keys+=(F2 Escape); done
    if w=$(window_of "$fpid"); then
        sleep 0.5
        "$bench/press_keys" "$w" 250 "${keys[@]}" >"$results/presses.txt"
        sleep 0.5
    else
        fail "no window for the key latency"
    fi
    end_app "$fpid"
    for toolkit in xlib sdl; do
        "$bench/floor-$toolkit" "$toolkit" keys "$(floor_picture idle)" "$(floor_picture menu)" \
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
}

# One whole automatic Run of the README's lesson, from Space to its finished screen (81 s):
# the pixels its presents sent against the pixels that changed between them.
measure_pixels() {
    local pid w
    "$bench/window_bench" pixels "$here/../lessons/6-everything-at-once.lesson" \
        >"$results/pixels.txt" 2>>"$results/app-stderr.txt" &
    pid=$!
    apps+=("$pid")
    if w=$(window_of "$pid"); then
        sleep 0.3
        # shellcheck disable=SC2086
        "$bench/press_keys" "$w" 150 ${state_keys[run]} >/dev/null
        sleep 84
    else
        fail "no window for the pixels of a Run"
    fi
    end_app "$pid"
}

# STATE: processor use of the program, of a poll that never waits and of the floors.
measure_cpu() {
    local state=$1 i toolkit
    rm -f "$results/cpu-$state-"*.txt
    for i in $(seq "$repeats"); do
        measure_state "$state" waiting "$tempora"
        measure_state "$state" never-yields "$bench/window_bench" run --no-wait
        [[ $state == run ]] && continue
        for toolkit in xlib sdl; do
            # shellcheck disable=SC2046
            measure_state "$state" "floor-$toolkit" $(floor_command "$state" "$toolkit")
        done
    done
}
measure_cpu_idle() { measure_cpu idle; }
measure_cpu_run() { measure_cpu run; }
measure_cpu_dialog() { measure_cpu dialog; }

measure_syscalls_all() {
    local state toolkit
    rm -f "$results"/syscalls-*.txt
    for state in idle dialog; do
        measure_syscalls "$state" waiting "$tempora"
        for toolkit in xlib sdl; do
            # shellcheck disable=SC2046
            measure_syscalls "$state" "floor-$toolkit" $(floor_command "$state" "$toolkit")
        done
    done
}

measure_close() {
    local pid w
    rm -f "$results/close.txt"
    for _ in $(seq "$repeats"); do
        "$tempora" >/dev/null 2>>"$results/app-stderr.txt" &
        pid=$!
        apps+=("$pid")
        if w=$(window_of "$pid"); then
            sleep 0.3
            # shellcheck disable=SC2086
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
}

# PART of bench/browser_bench.mjs.
measure_browser() {
    node "$here/browser_bench.mjs" "$web" "$repeats" "$1" >"$results/browser-$1.txt" 2>"$results/browser-$1.err" ||
        fail "browser measurements ($1) failed (see $results/browser-$1.err)"
}
measure_page_first() { measure_browser first; }
measure_page_keys() { measure_browser keys; }
measure_page_cpu() { measure_browser cpu; }
measure_page_browsers() { measure_browser browsers; }

if ((measure)); then
    load_start=$(load_now)
    echo "$load_start" >"$results/load-start.txt"
    say "load average at start: $load_start (nproc $(nproc), a figure is taken again above $load_limit); repeats: $repeats"

    say "drawing micro-benchmarks"
    [[ -n $only ]] || "$bench/drawing_bench" --benchmark_repetitions="$repeats" --benchmark_min_time=0.1 \
        --benchmark_format=json >"$results/drawing.json" 2>"$results/drawing.err" ||
        fail "drawing_bench failed (see $results/drawing.err)"

    say "tempora-script on a full session"
    take session
    say "tempora-script: the README's Run recorded as a GIF"
    take gif
    say "tempora-script on 1000 and 10000 automatic Runs"
    take runs
    say "tempora-script on scripts of 1 MB and 100 MB of Esc"
    take esc

    start_x
    say "window measurements under Xvfb $DISPLAY ($screen)"
    make_state_pictures
    say "delayMs accuracy"
    take delay
    say "start-up to the first presented frame, warm and cold, beside the floors"
    take startup
    say "key press to the frame that shows it"
    take keys
    say "pixels a whole automatic Run sends (84 s)"
    take pixels counts
    say "processor use: idle, finished Run, digit dialog (${repeats} x 10 s each, with the floors)"
    take cpu_idle
    take cpu_run
    take cpu_dialog
    say "system calls per second: idle, digit dialog (10 s each, strace -c)"
    take syscalls_all
    say "window closed in the middle of a Run's pause"
    take close

    say "the page in headless chromium (first frames, key latency, ${repeats} x 10 s per state)"
    chromium --version 2>/dev/null | head -1 >"$results/browser-version.txt"
    take page_first
    take page_keys
    take page_cpu
    say "the page in chromium, firefox and webkit (first frame, ${repeats} x 10 s idle and digit dialog each)"
    take page_browsers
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
    with perf record -g -p PID beside floor-sdl sdl blink"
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
        else if (b + 0 > 0) printf "x%.2f\n", a / b
        else if (a + 0 == 0) print "x1 (both 0)"
        else print "floor 0" }'
}
ratio_value() { awk -v a="$1" -v b="$2" 'BEGIN { if (a == "-" || b == "-" || b + 0 == 0) print "-"; else print a / b }'; }
toolkit_name() { [[ $1 == xlib ]] && echo "Xlib (libX11 + libXext only)" || echo "SDL"; }
for state in idle run dialog; do
    group=cpu_$state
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
group=syscalls_all
declare -A call_bound=([idle]=0 [dialog]="-")
for state in idle dialog; do
    read -r m _ _ < <(stats <"$results/syscalls-$state-waiting.txt" 2>/dev/null)
    if [[ ${call_bound[$state]} == - ]]; then
        row "${cpu_label[$state]}" "$(fmt 1 "$m") /s" "-" "report, beside its floors" "-"
    else
        # A count, not a time: the load does not make it.
        v=ok
        le "$m" "${call_bound[$state]}" || v=OVER
        row "${cpu_label[$state]}" "$(fmt 1 "$m") /s" "-" "${call_bound[$state]} /s" "$v" \
            "an idle wake-up: strace -f -p PID shows which call"
    fi
    for toolkit in xlib sdl; do
        read -r fm _ _ < <(stats <"$results/syscalls-$state-floor-$toolkit.txt" 2>/dev/null)
        row "${floor_label[$state-$toolkit]}" "$(fmt 1 "$fm") /s" "-" "-" "tempora $(ratio "$m" "$fm")"
    done
done

section "timing"
group=delay
while read -r _ ms _ runs _ median _ max _ early _ late; do
    if under_load; then v="under load"; else
        v=ok
        le "$median" 0.5 && le "$max" 2 || v=OVER
    fi
    row "delayMs($ms) error: median, min..max of $runs" "$(fmt 3 "$median") ms" \
        "$(fmt 3 "$early" "$late")" "median <= 0.5, max <= 2 ms" "$v" \
        "delayMs($ms) woke up late: timer wake-ups on a busy machine (see the load average)"
done <"$results/delay.txt"

group=startup
cold_how=$(cat "$results/cold-how.txt" 2>/dev/null || echo "-")
for kind in warm cold; do
    read -r m lo hi < <(awk '$1 == "first_present_ms" { print $2 }' "$results/startup-software-$kind.txt" 2>/dev/null | stats)
    read -r xm xlo xhi < <(awk '$1 == "first_present_ms" { print $2 }' "$results/startup-floor-xlib-$kind.txt" 2>/dev/null | stats)
    r=$(ratio_value "$m" "$xm")
    row "start to first presented frame, $kind (7 starts)" "$(fmt 1 "$m") ms" "$(fmt 1 "$lo" "$hi")" \
        "<= x1.4 the Xlib floor" "$(verdict "$r" 1.4) ($(ratio "$m" "$xm"))" \
        "start-up: SDL's loading and X11 set-up (docs/performance.md); perf record -g on window_bench launch startup"
    for toolkit in xlib sdl; do
        read -r fm flo fhi < <(awk '$1 == "first_present_ms" { print $2 }' \
            "$results/startup-floor-$toolkit-$kind.txt" 2>/dev/null | stats)
        row "floor: bare $(toolkit_name "$toolkit") window, the same picture" \
            "$(fmt 1 "$fm") ms" "$(fmt 1 "$flo" "$fhi")" "-" "tempora $(ratio "$m" "$fm")"
    done
done
row "  (cold: $cold_how)" "" "-" "" ""
read -r m lo hi < <(awk '$1 == "first_present_ms" { print $2 }' "$results/startup-renderer-warm.txt" 2>/dev/null | stats)
row "same, warm, SDL renderer path (not used)" "$(fmt 1 "$m") ms" "$(fmt 1 "$lo" "$hi")" "-" \
    "$(le "$m" 100 && echo "within" || echo "over") 100 ms"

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
group=keys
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
    row "floor: bare $(toolkit_name "$toolkit") window presenting the menu's area" \
        "$(fmt 2 "$fm") ms" "$(fmt 2 "$flo" "$fhi")" "-" "tempora $(ratio "$m" "$fm")"
done

group=pixels
read -r sent changed presents < <(awk '{ s += $2; c += $4; p += $6 } END { print s + 0, c + 0, p + 0 }' "$results/pixels.txt" 2>/dev/null)
pixel_ratio=$(awk -v s="$sent" -v c="$changed" 'BEGIN { if (c > 0) printf "%.3f", s / c; else print "-" }')
# Counts, not times: the load does not make them.
row "automatic Run of lessons/6 (81 s): pixels sent / changed" "$pixel_ratio" \
    "$(awk -v s="$sent" -v p="$presents" 'BEGIN { printf "%.0f k sent, %d presents", s / 1000, p }')" "<= 1.1" \
    "$(within "$pixel_ratio" 1.1)" "pixels sent: the changed rectangles (platform/changed_rects.cpp)"
row "floor: the pixels that changed" "1.000" \
    "$(awk -v c="$changed" 'BEGIN { printf "%.0f k changed", c / 1000 }')" "-" "-"

group=close
read -r m lo hi < <(awk '{ print $2 }' "$results/close.txt" | stats)
row "WM_DELETE_WINDOW in a Run's pause to exit" "$(fmt 2 "$m") ms" "$(fmt 2 "$lo" "$hi")" \
    "report only" "-"

section "memory"
group=cpu_run
read -r m lo hi < <(awk '{ print $3 / 1024 }' "$results/cpu-run-waiting.txt" 2>/dev/null | stats)
row "tempora VmHWM, after a Run" "$(fmt 1 "$m") MB" "$(fmt 1 "$lo" "$hi")" "<= 20 MB" \
    "$(within "$m" 20)" "peak memory of tempora"
group=session
read -r m lo hi < <(awk '{ print $4 / 1024 }' "$results/session-runs.txt" | stats)
row "tempora-script VmHWM, full session" "$(fmt 1 "$m") MB" "$(fmt 1 "$lo" "$hi")" "<= 10 MB" \
    "$(within "$m" 10)" "peak memory of tempora-script"
group=runs
read -r r1 _ _ < <(awk '{ print $4 / 1024 }' "$results/runs1000.txt" | stats)
read -r r10 _ _ < <(awk '{ print $4 / 1024 }' "$results/runs10000.txt" | stats)
read -r r10s _ _ < <(awk '{ print $4 / 1024 }' "$results/runs10000-summary.txt" | stats)
row "tempora-script VmHWM, 1000 automatic Runs" "$(fmt 1 "$r1") MB" "-" "-" "-"
row "same, 10,000 Runs, no chart or summary word" "$(fmt 1 "$r10") MB" "-" "<= 1000 Runs' + 0.5 MB" \
    "$(within "$r10" "$(awk -v s="$r1" 'BEGIN { print s + 0.5 }')")" \
    "the Runs' quanta kept without a word that writes them (apps/script_driver)"
row "same, 10,000 Runs and a summary word (every quantum kept)" "$(fmt 1 "$r10s") MB" "-" "report only" "-"
for path in software renderer; do
    group=startup
    f=$results/startup-$path-warm.txt
    read -r m lo hi < <(awk '$1 == "first_present_ms" { print $6 / 1024 }' "$f" 2>/dev/null | stats)
    read -r t _ _ < <(awk '$1 == "first_present_ms" { print $4 }' "$f" 2>/dev/null | stats)
    row "VmHWM 1 s after start, $path path" "$(fmt 1 "$m") MB" "$(fmt 1 "$lo" "$hi")" "-" "$t thread(s)"
done

section "tempora-script"
group=session
read -r m lo hi < <(awk '{ print $2 }' "$results/session-runs.txt" | stats)
row "full session, wall time (20 runs)" "$(fmt 2 "$m") ms" "$(fmt 2 "$lo" "$hi")" "<= 20 ms" \
    "$(verdict "$m" 20)" "tempora-script wall time"
row "full session: quanta in its --trace" "$quanta quanta" \
    "last at $(fmt 1 "$(awk -v t="${last_ms:-0}" 'BEGIN { print t / 1000 }')") s" "15 quanta" \
    "$([[ $quanta == 15 ]] && echo ok || echo FAIL)"
group=runs
read -r m lo hi < <(awk '{ print $2 / 1000 }' "$results/runs1000.txt" | stats)
row "1000 automatic Runs, wall time per Run" "$(fmt 3 "$m") ms" "$(fmt 3 "$lo" "$hi")" "<= 0.35 ms" \
    "$(verdict "$m" 0.35)" "tempora-script per Run"
group=esc
read -r small _ _ < <(awk '{ print $4 / 1024 }' "$results/esc-1mb.txt" | stats)
read -r large _ _ < <(awk '{ print $4 / 1024 }' "$results/esc-100mb.txt" | stats)
read -r large_s _ _ < <(awk '{ print $2 / 1000 }' "$results/esc-100mb.txt" | stats)
row "VmHWM, 1 MB script of Esc" "$(fmt 1 "$small") MB" "-" "-" "-"
row "VmHWM, 100 MB script of Esc" "$(fmt 1 "$large") MB" "$(fmt 1 "$large_s") s" \
    "<= the 1 MB script + 1 MB" "$(within "$large" "$(awk -v s="$small" 'BEGIN { print s + 1 }')")" \
    "memory grows with the script"

group=gif
for scale in 1 2; do
    kb=$(awk '{ print $1 / 1024 }' "$results/gif-size-$scale.txt" 2>/dev/null)
    if ((scale == 1)); then
        row "README's Run as a GIF (docs/pictures.txt, 82 s), scale 1" "$(fmt 1 "${kb:--}") KB" \
            "-" "<= 150 KB" "$(within "${kb:--}" 150)" "size of the recorded Run"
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

section "the page in headless $(awk '{ print $1, $2 }' "$results/browser-version.txt" 2>/dev/null), software rendering; performance.now() in steps of 0.1 ms"
browser=$results/browser-first.txt
group=page_first
kb() { awk -v b="$1" 'BEGIN { printf "%.1f KB", b / 1024 }'; }
read -r raw gz < <(awk '$1 == "size" && $2 == "single" { print $3, $4 }' "$browser")
row "tempora.html (one file), gzip -9" "$(kb "${gz:-0}")" "$(kb "${raw:-0}") raw" "<= 96 KB gzip" \
    "$(within "$(awk -v g="${gz:-0}" 'BEGIN { print g / 1024 }')" 96)" "size of the single file"
read -r raw gz < <(awk '$1 == "size" && $2 == "served" { print $3, $4 }' "$browser")
row "index.html + tempora.js + .wasm, gzip -9" "$(kb "${gz:-0}")" "$(kb "${raw:-0}") raw" "-" ""
read -r raw gz < <(awk '$1 == "size" && $2 == "reference" { print $3, $4 }' "$browser")
row "reference: the page's shell drawing the same picture" "$(kb "${gz:-0}")" "$(kb "${raw:-0}") raw" "-" ""
first() { awk -v w="$1" -v f="$2" '$1 == w && $2 == f { print $3 }' "$browser" | stats; }
read -r rm _ _ < <(first first_draw_ms reference)
declare -A first_label=(
    [single]="navigation to first canvas draw, tempora.html, file://"
    [served]="same, index.html from 127.0.0.1"
)
for form in single served; do
    read -r m lo hi < <(first first_draw_ms "$form")
    n=$(awk -v f="$form" '$1 == "first_draw_ms" && $2 == f' "$browser" | wc -l)
    if [[ $form == single ]]; then
        row "${first_label[$form]} ($n)" "$(fmt 1 "$m") ms" "$(fmt 1 "$lo" "$hi")" "<= x1.15 the reference" \
            "$(verdict "$(ratio_value "$m" "$rm")" 1.15) ($(ratio "$m" "$rm"))" \
            "first frame of the page: its parts below (docs/performance.md)"
    else
        row "${first_label[$form]} ($n)" "$(fmt 1 "$m") ms" "$(fmt 1 "$lo" "$hi")" "-" "reference $(ratio "$m" "$rm")"
    fi
done
read -r m lo hi < <(first first_draw_ms reference)
row "floor: the reference page, the same bar and picture" "$(fmt 1 "$m") ms" "$(fmt 1 "$lo" "$hi")" "-" "the browser's own"
for form in single reference; do
    read -r m lo hi < <(first first_frame_ms "$form")
    row "  $form: to the frame after the first draw" "$(fmt 1 "$m") ms" "$(fmt 1 "$lo" "$hi")" "-" "-"
done
# The medians of each part of the single file's start (first_parts_ms in browser-first.txt).
part() {
    awk -v f="$1" -v k="$2" '$1 == "first_parts_ms" && $2 == f {
        for (i = 3; i <= NF; i++) { v[$i] = $(i + 1); s[$i] = $(i + 2) }
        a = v["loaded"]; sc = v["script"]; cs = v["compile"]; ce = s["compile"]
        is = v["instantiate"]; ie = s["instantiate"]; d = v["draw"]
        if (cs == "-") { cs = is }
        if (ce == "-") { ce = is }
        if (k == "loaded") print a
        if (k == "parse") print sc - a
        if (k == "glue") print cs - sc
        if (k == "compile") print ce - cs
        if (k == "instantiate") print ie - ce
        if (k == "main") print d - ie
        if (k == "draw") print s["draw"]
    }' "$browser" | stats
}
for k in loaded parse glue compile instantiate main draw; do
    declare -A part_label=(
        [loaded]="navigation to the file loaded"
        [parse]="the file loaded to its script begun (HTML and script parsed)"
        [glue]="script begun to compiling the module (page.js, the module decoded)"
        [compile]="compiling the module"
        [instantiate]="instantiating it"
        [main]="the program's start to its first present"
        [draw]="the first putImageData"
    )
    read -r m lo hi < <(part single "$k")
    read -r rm2 _ _ < <(part reference "$k")
    ref="-"
    [[ $k == loaded || $k == parse || $k == draw ]] && ref="reference $(fmt 1 "$rm2") ms"
    row "  tempora.html: ${part_label[$k]}" "$(fmt 1 "$m") ms" "$(fmt 1 "$lo" "$hi")" "-" "$ref"
done

browser=$results/browser-keys.txt
group=page_keys
read -r m lo hi < <(awk '$1 == "key_to_frame_ms" { print $2 }' "$browser" | stats)
n=$(awk '$1 == "key_to_frame_ms"' "$browser" | wc -l)
row "keydown F2 to the frame showing the menu ($n)" "$(fmt 2 "$m") ms" "$(fmt 2 "$lo" "$hi")" \
    "<= 1/60 s = 16.7 ms" "$(verdict "$m" 16.7)" "key latency of the page (to the frame's rAF, before it is composited)"

browser=$results/browser-cpu.txt
group=page_cpu
declare -A page_cpu_label=(
    [idle]="main thread, idle on the main screen"
    [dialog]="main thread, digit dialog (F2 Enter)"
    [reference]="floor: the reference page, the cursor's area put as often"
)
declare -A page_cpu_bound=([idle]=0.3 [dialog]=1.5)
declare -A page_cpu_why=(
    [idle]="not expected (an idle poll wakes twice a second): profile the page in chromium's DevTools"
    [dialog]="most of it is the browser's own work for a frame that changed (the reference row); the
    program's delays and presents add the rest"
)
read -r refm _ _ < <(awk '$1 == "cpu_percent" && $2 == "reference" { print $3 }' "$browser" | stats)
for state in idle dialog reference; do
    read -r m lo hi < <(awk -v s="$state" '$1 == "cpu_percent" && $2 == s { print $3 }' "$browser" | stats)
    if [[ $state == reference ]]; then
        row "${page_cpu_label[$state]}" "$(fmt 3 "$m") %" "$(fmt 3 "$lo" "$hi")" "-" "the browser's own"
    else
        row "${page_cpu_label[$state]}" "$(fmt 3 "$m") %" "$(fmt 3 "$lo" "$hi")" \
            "<= ${page_cpu_bound[$state]} %" "$(verdict "$m" "${page_cpu_bound[$state]}") (reference $(ratio "$m" "$refm"))" \
            "${page_cpu_why[$state]}"
    fi
done
read -r m lo hi < <(awk '$1 == "cpu_percent" && $2 == "dialog" { print $4 }' "$browser" | stats)
row "renderer process, all threads, digit dialog" "$(fmt 3 "$m") %" "$(fmt 3 "$lo" "$hi")" "-" "report only"
read -r m lo hi < <(awk '$1 == "delay_error_ms" { print ($3 < 0 ? -$3 : $3) }' "$browser" | stats)
read -r _ elo ehi < <(awk '$1 == "delay_error_ms" { print $3 }' "$browser" | stats)
n=$(awk '$1 == "delay_error_ms"' "$browser" | wc -l)
if under_load; then v="under load"; else
    v=ok
    le "$m" 1 && le "$hi" 5 || v=OVER
fi
row "delay error, presents' interval against 100/200 ms ($n)" "$(fmt 1 "$m") ms" "$(fmt 1 "$elo" "$ehi")" \
    "median <= 1, max <= 5 ms" "$v" "a browser timer woke up late: timers of a busy machine"

section "the page in each browser: the single file at 1400x1000, the whole browser's processes (% of one core)"
browser=$results/browser-browsers.txt
group=page_browsers
declare -A browsers_label=([chromium]="chromium (software)" [firefox]="firefox-esr (software)"
    [webkit]="webkit (its GL compositor on llvmpipe)" [webkit-software]="webkit, compositing off (software)")
declare -A browsers_bound=([first]=200 [idle]=1 [dialog]=10)
declare -A browsers_why=(
    [first]="the browser's own start of a page with a 150 KB script and module: the same file is
    under 130 ms in chromium and webkit"
    [idle]="the browser's own timers and processes (the program's idle poll wakes twice a second
    in every browser)"
    [dialog]="WebKitGTK composites the whole window on OpenGL for every change, here in software
    (Mesa's llvmpipe, no GPU): a 16x16 square changed as often costs the same, and the row with
    compositing off is the page's own share"
)
for kind in chromium firefox webkit webkit-software; do
    version=$(awk -v k="$kind" '$1 == "browsers_version" && $2 == k { print $3 }' "$browser")
    label="${browsers_label[$kind]} ${version//_/ }"
    read -r m lo hi < <(awk -v k="$kind" '$1 == "browsers_first_frame_ms" && $2 == k { print $3 }' "$browser" | stats)
    n=$(awk -v k="$kind" '$1 == "browsers_first_frame_ms" && $2 == k' "$browser" | wc -l)
    row "$label: first frame ($n)" "$(fmt 1 "$m") ms" "$(fmt 1 "$lo" "$hi")" "<= ${browsers_bound[first]} ms" \
        "$(verdict "$m" "${browsers_bound[first]}")" "${browsers_why[first]}"
    for state in idle dialog; do
        read -r m lo hi < <(awk -v k="$kind" -v s="$state" '$1 == "browsers_cpu_percent" && $2 == k && $3 == s { print $4 }' "$browser" | stats)
        row "$label: $state" "$(fmt 2 "$m") %" "$(fmt 2 "$lo" "$hi")" "<= ${browsers_bound[$state]} %" \
            "$(verdict "$m" "${browsers_bound[$state]}")" "${browsers_why[$state]}"
    done
done

section "drawing micro-benchmarks (Google Benchmark, real time per call)"
group=""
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
    [BM_PaintCanvas/1333/1000]="the page's canvas painted whole, 1333x1000 (native code)"
    [BM_PaintCanvas/976/732]="the same, 976x732 (a 1280x800 window's frame)"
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
    fi
    if ((${#loaded[@]} > 0)); then
        echo
        echo "taken under load (above $(awk -v n="$(nproc)" 'BEGIN { print n / 4 }') after every try), neither within nor over:"
        for o in "${loaded[@]}"; do echo "  $o"; done
    fi
    ((${#over[@]} + ${#loaded[@]} > 0)) || echo "every figure is within its bound"
} | tee "$results/table.txt"
{
    markdown_table
    echo
    echo "Measured on $machine (load average $load_start at start, $load_end at end), with \`make bench\`;"
    echo "the load column is the 1-minute load average before and after each figure's measurement."
} >"$results/table.md"

if ((failures > 0)); then
    say "$failures measurement(s) could not be made"
    exit 1
fi
