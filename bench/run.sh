#!/usr/bin/env bash
# The performance figures of TEMPORA as one table, each beside its bound:
#   bench/run.sh BUILD_DIR        (as `make bench` does: bench/run.sh build-bench)
#   bench/run.sh BUILD_DIR --report    the table again from the figures of the last run
# This script starts the programs and records their raw figures in BUILD_DIR/bench-results/;
# bench/report.py makes the table from them (every figure the median of repeated runs with
# its spread, min..max, beside its bound and its floor). The window figures are taken under
# a private X server (Xvfb, 1400x1000, so the window is at scale 2.08; BENCH_SCREEN=1280x800
# for a projector's, scale 1.67).
# BENCH_REPEATS=N sets the repeats of the slow figures (processor use, exits; default 5).
# BENCH_ONLY="NAME..." takes only those measurements (see take below: startup, keys,
# cpu_dialog, page_first...), keeping the other figures of the last run.
# A figure taken while the load average is above nproc/4 is taken again, and marked "under
# load" when it still was (BENCH_LOAD_RETRIES, BENCH_LOAD_WAIT).
# Figures are reported, never asserted: the exit status is 0 unless something could not
# be measured (no window, a state not reached, a script that did not run through).
# The table is also kept as table.txt and table.md beside the raw figures.
set -uo pipefail

build=${1:-build-bench}
measure=1
[[ ${2:-} == --report ]] && measure=0
here=$(cd "$(dirname "$0")" && pwd)
py=/usr/bin/python3 # Debian's, the standard library only
[[ -x $py ]] || py=python3
results=$build/bench-results

if ((!measure)); then
    exec "$py" "$here/report.py" "$results"
fi

repeats=${BENCH_REPEATS:-5}
screen=${BENCH_SCREEN:-1400x1000}
bench=$build/bench
tempora=$build/tempora
script=$build/tempora-script
for f in "$tempora" "$script" "$bench/window_bench" "$bench/drawing_bench" "$bench/compare_shot" \
         "$bench/send_close" "$bench/press_keys" "$bench/repeat_run" "$bench/floor-xlib" "$bench/floor-sdl" \
         "$bench/first_picture" "$bench/evict_files"; do
    [[ -x $f ]] || { echo "bench: $f is missing; build with -DTEMPORA_BENCH=ON" >&2; exit 1; }
done
web=${WEB_BUILD:-build-web}
[[ -f $web/tempora.html ]] || { echo "bench: $web/tempora.html is missing (make web)" >&2; exit 1; }
for tool in Xvfb xdotool xdpyinfo import convert node strace "$py"; do
    command -v "$tool" >/dev/null || { echo "bench: $tool is missing (scripts/install-deps.sh)" >&2; exit 1; }
done
# The page's figures need chromium; firefox-esr and WebKitWebDriver are measured where they
# are installed (the table says which were not).
have_chromium=1
command -v chromium >/dev/null || { have_chromium=0; echo "bench: chromium is missing: the page is not measured" >&2; }
for tool in firefox-esr WebKitWebDriver; do
    command -v "$tool" >/dev/null || echo "bench: $tool is missing: its browser is skipped" >&2
done

only=${BENCH_ONLY:-}
[[ -n $only ]] || rm -rf "$results"
mkdir -p "$results"
work=$(mktemp -d)
xpid=""
apps=()
failures=0

cleanup() {
    for p in "${apps[@]}"; do kill -TERM "$p" 2>/dev/null; done
    [[ -n $xpid ]] && kill "$xpid" 2>/dev/null && wait "$xpid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

say() { echo "bench: $*" >&2; }
fail() { say "$*"; failures=$((failures + 1)); }

load_now() { cut -d' ' -f1-3 /proc/loadavg; }

# ---- the private X server -----------------------------------------------------------------

unset WAYLAND_DISPLAY

# The server picks a display number no other server holds and says it when it is ready
# (-displayfd), so two benches started together never share one. -noreset: the start-up
# figures' observer comes and goes, and the server must not reset between them.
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
cpu_ticks() {
    local f
    read -r -a f <"/proc/$1/stat"
    echo $((f[13] + f[14]))
}

status_kb() { # PID FIELD: a field of /proc/PID/status, in kB
    local k v _
    while read -r k v _; do [[ $k == "$2:" ]] && echo "$v"; done <"/proc/$1/status"
}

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
    [menu]="F2"
)
declare -A state_script=(
    [idle]=""
    [run]="F2 Down Down Down Down Down Down Enter Space"
    [dialog]="F2 Enter"
    [menu]="F2"
)
declare -A state_settle=([idle]=1.5 [run]=6 [dialog]=1 [menu]=1)

# The digit dialog's cursor, as src/dialogs/digit_field.cpp blinks it: drawn, then two
# delays of 100 ms; cleared, then one.
cursor_shown_ms=200
cursor_blank_ms=100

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

# STATE WINDOW: true when the window shows one of the state's pictures (the screenshot is
# left in $work/window.ppm).
shows_state() {
    import -window "$2" -depth 8 "ppm:$work/window.ppm" 2>/dev/null || return 1
    local p
    for p in a b c; do
        "$bench/compare_shot" "$work/pictures/$1/$p.ppm" "$work/window.ppm" >/dev/null && return 0
    done
    cp "$work/window.ppm" "$results/unexpected-$1.ppm"
    return 1
}

# The floors show the program's own window: screenshots of tempora in each state, each
# equal to the headless picture of the same keys, as raw pictures of the server's layout
# (bench/pictures.py), and where the window is. The dialog's two are its cursor shown and
# blank. Writes the window's geometry and the cursor's area to $results/window.txt.
window_geometry=""
make_window_pictures() {
    local s d=$work/window cursor=""
    mkdir -p "$d"
    for s in idle menu dialog; do
        start_in_state "$s" "the window's pictures ($s)" "$tempora" || return 1
        if [[ $s == idle ]]; then
            local k v width="" height="" x="" y=""
            while IFS="=" read -r k v; do
                case $k in WIDTH) width=$v ;; HEIGHT) height=$v ;; X) x=$v ;; Y) y=$v ;; esac
            done < <(xdotool getwindowgeometry --shell "$app_window")
            window_geometry=${width}x${height}+$x+$y
        fi
        local shots=0
        for _ in $(seq 30); do
            shows_state "$s" "$app_window" || continue
            if [[ $s != dialog ]]; then
                mv "$work/window.ppm" "$d/$s.ppm"
                shots=1
                break
            fi
            if ((shots == 0)); then
                mv "$work/window.ppm" "$d/dialog-a.ppm"
                shots=1
            elif ! cmp -s "$work/window.ppm" "$d/dialog-a.ppm"; then
                mv "$work/window.ppm" "$d/dialog-b.ppm"
                shots=2
                break
            fi
            sleep 0.07
        done
        end_app "$app_pid"
        if ((shots == 0)) || [[ $s == dialog && $shots != 2 ]]; then
            fail "the window's pictures: state $s not seen as the headless pictures show it"
            return 1
        fi
        if [[ $s == dialog ]]; then
            cursor=$("$py" "$here/pictures.py" blink "$d/dialog-a.ppm" "$d/dialog-b.ppm" "$d/shown.raw" \
                "$d/blank.raw") || { fail "the dialog's two pictures"; return 1; }
        else
            [[ $("$py" "$here/pictures.py" raw "$d/$s.ppm" "$d/$s.raw") == "${window_geometry%%+*}" ]] ||
                { fail "the window's picture of $s is not ${window_geometry%%+*}"; return 1; }
        fi
    done
    echo "geometry $window_geometry cursor $cursor shown_ms $cursor_shown_ms blank_ms $cursor_blank_ms" \
        >"$results/window.txt"
}

# STATE TOOLKIT: the floor program for the state (bench/floor.c), in floor_cmd.
floor_command() {
    local d=$work/window
    if [[ $1 == dialog ]]; then
        floor_cmd=("$bench/floor-$2" blink "$window_geometry" "$d/shown.raw" "$d/blank.raw" \
            "$cursor_shown_ms" "$cursor_blank_ms")
    else
        floor_cmd=("$bench/floor-$2" idle "$window_geometry" "$d/idle.raw")
    fi
}

# STATE LABEL COMMAND...: starts the program, brings it to STATE and counts its system
# calls over 10 s with strace -c, into $results/strace-STATE-LABEL.txt.
measure_syscalls() {
    local state=$1 label=$2
    shift 2
    start_in_state "$state" "the system calls of $state/$label" "$@" || return
    local pid=$app_pid
    timeout -s INT 10 strace -c -f -p "$pid" -o "$results/strace-$state-$label.txt" 2>/dev/null
    end_app "$pid"
}

# STATE LABEL COMMAND...: starts the program, brings it to STATE, and reads its processor
# time (and the X server's) before and after 10 s. Appends the readings, the peak memory
# and the threads to $results/cpu-STATE-LABEL.txt.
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
    echo "cpu_ns_before $c0 cpu_ns_after $c1 ticks_before $t0 ticks_after $t1 clk_tck $(getconf CLK_TCK)" \
        "xserver_ns_before $x0 xserver_ns_after $x1 seconds 10 vmhwm_kb $hwm threads $threads" \
        >>"$results/cpu-$state-$label.txt"
}

# ---- load --------------------------------------------------------------------------------

# A figure taken while the 1-minute load average is above nproc/4 is taken again (up to
# BENCH_LOAD_RETRIES more times, default 1, after waiting up to BENCH_LOAD_WAIT seconds for
# the load to fall); one still taken under load is marked so in the table.
load_retries=${BENCH_LOAD_RETRIES:-1}
load_wait=${BENCH_LOAD_WAIT:-30}
load1() { cut -d' ' -f1 /proc/loadavg; }
above_limit() { "$py" "$here/figures.py" above-limit "$@"; }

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
        if ((try >= retries)) || ! above_limit "$before" "$after"; then break; fi
        say "  $name taken at load $before..$after (over nproc/4): again"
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

# N [WAIT]: the session's set-up, then its Run N times, each left with WAIT (wait 88000, the
# Run's 80 s and room, by default): the Run is the second row of Comenzi the first time, and
# the menu keeps its row after.
runs_script() {
    local wait=${2:-wait 88000}
    sed -e '/# Run$/,$d' -e '/^#/d' "$here/full_session.txt"
    echo "F2 Down Enter Space $wait Esc"
    yes "F2 Enter Space $wait Esc" | head -n "$(($1 - 1))"
    echo "F2 Down Enter"
}

measure_runs() {
    # The Runs left with fixed waits are the floor of the same Runs with `wait run`, at speed 1
    # and at the slowest speed, whose fixed wait is four times as long on the clock.
    runs_script 1000 >"$work/runs1000.txt"
    runs_script 1000 "wait run" >"$work/runs1000-waitrun.txt"
    runs_script 1000 "wait 352000" >"$work/runs1000-slow.txt"
    local name speed file
    for name in runs1000:1 runs1000-waitrun:1 runs1000-slow:0.25 runs1000-waitrun:0.25; do
        file=${name%:*} speed=${name#*:}
        "$script" --speed "$speed" --trace "$work/runs.csv" "$work/$file.txt" >/dev/null 2>&1
        runs_quanta=$(tail -n +2 "$work/runs.csv" 2>/dev/null | wc -l)
        [[ $runs_quanta == 15000 ]] || fail "1000 Runs ($file, speed $speed): $runs_quanta quanta (15000 expected)"
    done
    # In turns, so that each figure and its floor see the same load.
    : >"$results/runs1000.txt"
    : >"$results/runs1000-waitrun.txt"
    : >"$results/runs1000-slow.txt"
    : >"$results/runs1000-waitrun-slow.txt"
    for _ in $(seq "$repeats"); do
        "$bench/repeat_run" 1 "$script" "$work/runs1000.txt" >>"$results/runs1000.txt" ||
            fail "1000 Runs: a timed run did not end with 0"
        "$bench/repeat_run" 1 "$script" "$work/runs1000-waitrun.txt" >>"$results/runs1000-waitrun.txt" ||
            fail "1000 Runs with wait run: a timed run did not end with 0"
        "$bench/repeat_run" 1 "$script" --speed 0.25 "$work/runs1000-slow.txt" >>"$results/runs1000-slow.txt" ||
            fail "1000 Runs at speed 0.25: a timed run did not end with 0"
        "$bench/repeat_run" 1 "$script" --speed 0.25 "$work/runs1000-waitrun.txt" \
            >>"$results/runs1000-waitrun-slow.txt" || fail "1000 Runs with wait run at speed 0.25: a timed run failed"
    done
    # Without a chart or summary word nothing of a Run is kept: the peak stays where 1000
    # Runs left it; a summary word keeps ten processes' totals.
    runs_script 10000 >"$work/runs10000.txt"
    "$bench/repeat_run" 1 "$script" "$work/runs10000.txt" >"$results/runs10000.txt" ||
        fail "10000 Runs: the run did not end with 0"
    { head -n -1 "$work/runs10000.txt"; echo "summary runs.csv"; tail -n 1 "$work/runs10000.txt"; } \
        >"$work/runs10000-summary.txt"
    "$bench/repeat_run" 1 "$script" --out "$work" "$work/runs10000-summary.txt" \
        >"$results/runs10000-summary.txt" || fail "10000 Runs with a summary: the run did not end with 0"
}

measure_esc() {
    yes "Esc Esc Esc Esc Esc Esc Esc Esc Esc Esc Esc Esc Esc Esc Esc Esc Esc Esc Esc Esc Esc Esc Esc Esc Esc" |
        head -n 9901 >"$work/esc-1mb.txt"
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
    local libraries=() name arrow path _
    while read -r name arrow path _; do
        [[ $arrow == "=>" && $path == /* ]] && libraries+=("$path")
    done < <(ldd "$1")
    "$bench/evict_files" "$1" "${libraries[@]}" >/dev/null
    echo "the program and its libraries evicted from the page cache (posix_fadvise)" >"$results/cold-how.txt"
}

# WHO KIND: one start of the program (tempora) or a floor (xlib, sdl), timed by
# bench/first_picture from before the fork to the X server's drawing of the program's whole
# first picture, checked pixel for pixel; the floors' picture is read before the clock.
start_once() {
    local who=$1 kind=$2 picture=$work/window/idle.raw out program
    local observer=("$bench/first_picture" "$window_geometry" "$picture")
    if [[ $who == tempora ]]; then
        out=$results/startup-software-$kind.txt
        program=("$bench/window_bench" startup)
    else
        out=$results/startup-floor-$who-$kind.txt
        observer+=(--warm "$picture")
        program=("$bench/floor-$who" startup "$window_geometry" "$picture")
    fi
    [[ $kind == cold ]] && make_cold "${program[0]}"
    "${observer[@]}" -- "${program[@]}" >>"$out" 2>>"$results/app-stderr.txt" ||
        fail "start-up of $who ($kind): its first picture was not shown as the program's (see $out)"
}

# The start-up of the program, the bare Xlib floor and the bare SDL floor, warm and cold,
# in a new order each round; the SDL renderer path as before, to its own present call.
measure_startup() {
    local kind who
    rm -f "$results"/startup-*.txt
    for kind in warm cold; do
        for _ in $(seq 7); do
            for who in $(shuf -e tempora xlib sdl); do start_once "$who" "$kind"; done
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
        "$bench/floor-$toolkit" keys "$window_geometry" "$work/window/idle.raw" "$work/window/menu.raw" \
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
    local state=$1 toolkit
    rm -f "$results/cpu-$state-"*.txt
    for _ in $(seq "$repeats"); do
        measure_state "$state" waiting "$tempora"
        measure_state "$state" never-yields "$bench/window_bench" run --no-wait
        [[ $state == run ]] && continue
        for toolkit in xlib sdl; do
            floor_command "$state" "$toolkit"
            measure_state "$state" "floor-$toolkit" "${floor_cmd[@]}"
        done
    done
}
measure_cpu_idle() { measure_cpu idle; }
measure_cpu_run() { measure_cpu run; }
measure_cpu_dialog() { measure_cpu dialog; }

measure_syscalls_all() {
    local state toolkit
    rm -f "$results"/strace-*.txt
    for state in idle dialog; do
        measure_syscalls "$state" waiting "$tempora"
        for toolkit in xlib sdl; do
            floor_command "$state" "$toolkit"
            measure_syscalls "$state" "floor-$toolkit" "${floor_cmd[@]}"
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
    if ((!have_chromium)); then
        : >"$results/browser-$1.txt"
        return
    fi
    node "$here/browser_bench.mjs" "$web" "$repeats" "$1" >"$results/browser-$1.txt" 2>"$results/browser-$1.err" ||
        fail "browser measurements ($1) failed (see $results/browser-$1.err)"
}
measure_page_first() { measure_browser first; }
measure_page_keys() { measure_browser keys; }
measure_page_cpu() { measure_browser cpu; }
measure_page_chart() { measure_browser chart; }
measure_page_browsers() { measure_browser browsers; }
measure_page_browsers_first() { measure_browser browsers_first; }

load_start=$(load_now)
echo "$load_start" >"$results/load-start.txt"
say "load average at start: $load_start (nproc $(nproc), a figure is taken again above nproc/4); repeats: $repeats"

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
make_window_pictures || say "no window pictures: the floors cannot be measured"
say "delayMs accuracy"
take delay
say "start-up to the X server's drawing of the whole first picture, warm and cold, beside the floors"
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
say "the page's live chart over 1000 quanta (67 Runs at speed 16, about 6 minutes)"
take page_chart
say "the page in chromium, firefox and webkit (first frame, ${repeats} x 10 s idle, idle reference and digit dialog each)"
take page_browsers
say "the page's first picture in parts in chromium, firefox and webkit, beside its references (9 loads each)"
take page_browsers_first
load_now >"$results/load-end.txt"

# ---- the table ----------------------------------------------------------------------------

"$py" "$here/report.py" "$results" || fail "the table could not be made whole (above)"
if ((failures > 0)); then
    say "$failures measurement(s) could not be made"
    exit 1
fi
