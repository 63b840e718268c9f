"""The table of bench/run.sh from the raw figures of its last run:

    report.py RESULTS_DIR

prints the table with the machine and the load, and writes it whole to RESULTS_DIR/table.txt
and, as markdown, to table.md. Exit status 0; 1 when a figure could not be made from the raw
figures (said on stderr); 2 when a table could not be written.
"""
import json
import os
import platform
import sys

sys.dont_write_bytecode = True  # no __pycache__ left in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from figures import Table, fmt, load_limit, number, ratio, ratio_value, stats, within  # noqa: E402

STRACE_SECONDS = 10  # bench/run.sh: timeout -s INT 10 strace -c
problems = []


def lines(results, name):
    """The fields of every line of a raw file (none when it is missing)."""
    try:
        with open(os.path.join(results, name), errors="replace") as f:
            return [l.split() for l in f if l.strip()]
    except OSError:
        return []


def keyed(fields):
    """"key value key value..." as a dict of the values' texts."""
    return {fields[i]: fields[i + 1] for i in range(0, len(fields) - 1, 2)}


def column(rows, index, scale=1.0, first=None):
    """Field index of each row (whose first field is first, when given), times scale."""
    out = []
    for r in rows:
        if first is not None and (not r or r[0] != first):
            continue
        v = number(r[index]) if len(r) > index else None
        if v is not None:
            out.append(v * scale)
    return out


def text_of(results, name, default="-"):
    try:
        with open(os.path.join(results, name)) as f:
            return f.read().strip() or default
    except OSError:
        return default


# ---- the window: processor use and system calls ----------------------------------------

CPU_LABEL = {
    "idle": "idle in the main loop",
    "run": "finished Run screen, waiting for ESC",
    "dialog": "digit dialog, cursor blinking (F2 Enter)",
}


def cpu_percent(results, state, label):
    """Processor use of each 10 s measurement, % of one core, and the rest of its line."""
    out = []
    for r in lines(results, f"cpu-{state}-{label}.txt"):
        k = keyed(r)
        a, b, seconds = number(k.get("cpu_ns_before")), number(k.get("cpu_ns_after")), number(k.get("seconds"))
        if a is None or b is None or not seconds:
            continue
        out.append(((b - a) / 1e9 / seconds * 100, k))
    return out


def blink_words(results):
    """How the floors' cursor blinks, as the program's: "shown 200 ms, blank 100 ms"."""
    k = keyed(text_of(results, "window.txt", "").split())
    shown, blank = k.get("shown_ms", "-"), k.get("blank_ms", "-")
    area = k.get("cursor", "-").split("+")[0]
    return f"the cursor's {area} shown {shown} ms, blank {blank} ms"


def floor_label(results, state, toolkit):
    who = "bare Xlib window" if toolkit == "xlib" else "bare SDL window"
    if state == "idle":
        return f"floor: {who} blocking in poll(-1)" if toolkit == "xlib" else "floor: bare SDL window, the same wait"
    return f"floor: {who}, {blink_words(results)}"


def processor_use(t, results):
    t.section("processor use of tempora over 10 s (% of one core), beside its floors")
    bound = {"idle": 0.01, "run": 0.01, "dialog": 0.2}
    why = {
        "idle": "not expected (an idle wait has no timeout): count its system calls with strace -f -p PID",
        "run": "not expected (an idle wait has no timeout): count its system calls with strace -f -p PID",
        "dialog": "every cursor phase is a delay and a present of the cursor's pixels: profile it\n"
                  "    with perf record -g -p PID beside floor-sdl blink",
    }
    for state in ("idle", "run", "dialog"):
        t.group(f"cpu_{state}")
        m, lo, hi = stats(p for p, _ in cpu_percent(results, state, "waiting"))
        nm, nlo, nhi = stats(p for p, _ in cpu_percent(results, state, "never-yields"))
        t.row(CPU_LABEL[state], f"{fmt(3, m)} %", fmt(3, lo, hi), f"<= {bound[state]} %",
              t.verdict(m, bound[state]), why[state])
        if state != "run":
            for toolkit in ("xlib", "sdl"):
                fm, flo, fhi = stats(p for p, _ in cpu_percent(results, state, f"floor-{toolkit}"))
                t.row(floor_label(results, state, toolkit), f"{fmt(3, fm)} %", fmt(3, flo, fhi), "-",
                      f"tempora {ratio(m, fm)}")
        times = f"x{nm / m:.0f}" if m and nm is not None else "-"
        t.row("same state, poll that never yields (naive port)", f"{fmt(1, nm)} %", fmt(1, nlo, nhi), "-",
              f"{times} the figure above")


def strace_calls(results, state, label):
    """Calls per second of the strace -c summary of one state (None: not measured). A
    summary of no call at all is empty."""
    if not os.path.exists(os.path.join(results, f"strace-{state}-{label}.txt")):
        return None
    for r in lines(results, f"strace-{state}-{label}.txt"):
        if r and r[-1] == "total" and len(r) >= 5:
            return number(r[3]) / STRACE_SECONDS if number(r[3]) is not None else None
    return 0.0


def system_calls(t, results):
    t.section("system calls per second over 10 s (strace -c -f), beside their floors")
    t.group("syscalls_all")
    for state in ("idle", "dialog"):
        m = strace_calls(results, state, "waiting")
        if state == "dialog":
            t.row(CPU_LABEL[state], f"{fmt(1, m)} /s", "-", "report, beside its floors", "-")
        else:
            # A count, not a time: the load does not make it.
            t.row(CPU_LABEL[state], f"{fmt(1, m)} /s", "-", "0 /s", within(m, 0),
                  "an idle wake-up: strace -f -p PID shows which call")
        for toolkit in ("xlib", "sdl"):
            fm = strace_calls(results, state, f"floor-{toolkit}")
            t.row(floor_label(results, state, toolkit), f"{fmt(1, fm)} /s", "-", "-", f"tempora {ratio(m, fm)}")


# ---- the window: timing -----------------------------------------------------------------

def key_latency(frames, presses):
    """For every F2, the time in ms to the first present after it that shows the finished
    menu, which is the picture presented last before the Escape that follows."""
    shown = [(int(r[1]), r[2]) for r in frames if len(r) >= 3 and r[0] == "present"]
    keys = [(r[0], int(r[1])) for r in presses if len(r) >= 2]
    out = []
    for i, (key, at) in enumerate(keys):
        if key != "F2" or i == len(keys) - 1:
            continue
        menu = None
        for ns, picture in shown:
            if ns < keys[i + 1][1]:
                menu = picture
        for ns, picture in shown:
            if ns > at and picture == menu:
                out.append((ns - at) / 1e6)
                break
    return out


def timing(t, results):
    t.section("timing")
    t.group("delay")
    for r in lines(results, "delay.txt"):
        k = keyed(r)
        median, worst = number(k.get("median_ms")), number(k.get("max_ms"))
        early, late = number(k.get("earliest_ms")), number(k.get("latest_ms"))
        if median is None or worst is None:
            v = "not measured"
        elif t.under_load():
            v = "under load"
        else:
            v = "ok" if median <= 0.5 and worst <= 2 else "OVER"
        t.row(f"delayMs({k.get('delay')}) error: median, min..max of {k.get('runs')}", f"{fmt(3, median)} ms",
              fmt(3, early, late), "median <= 0.5, max <= 2 ms", v,
              f"delayMs({k.get('delay')}) woke up late: timer wake-ups on a busy machine (see the load average)")

    t.group("startup")
    cold_how = text_of(results, "cold-how.txt")
    toolkit_name = {"xlib": "Xlib (libX11 only)", "sdl": "SDL"}
    for kind in ("warm", "cold"):
        program = lines(results, f"startup-software-{kind}.txt")
        m, lo, hi = stats(column(program, 1, first="first_picture_ms"))
        xm, _, _ = stats(column(lines(results, f"startup-floor-xlib-{kind}.txt"), 1, first="first_picture_ms"))
        n = len(column(program, 1, first="first_picture_ms"))
        t.row(f"start to its whole first picture drawn, {kind} ({n} starts)", f"{fmt(1, m)} ms", fmt(1, lo, hi),
              "<= x1.4 the Xlib floor", f"{t.verdict(ratio_value(m, xm), 1.4)} ({ratio(m, xm)})",
              "start-up: SDL's loading and X11 set-up (docs/performance.md); perf record -g on window_bench startup")
        for toolkit in ("xlib", "sdl"):
            fm, flo, fhi = stats(column(lines(results, f"startup-floor-{toolkit}-{kind}.txt"), 1,
                                        first="first_picture_ms"))
            t.row(f"floor: bare {toolkit_name[toolkit]} window, the same picture", f"{fmt(1, fm)} ms",
                  fmt(1, flo, fhi), "-", f"tempora {ratio(m, fm)}")
        pm, plo, phi = stats(column(program, 1, first="first_present_ms"))
        t.row("  the program's own clock, to its present call", f"{fmt(1, pm)} ms", fmt(1, plo, phi), "-",
              "report only")
    t.row(f"  (cold: {cold_how})", "", "-", "", "")
    m, lo, hi = stats(column(lines(results, "startup-renderer-warm.txt"), 1, first="first_present_ms"))
    t.row("same, warm, SDL renderer path (not used), to its present call", f"{fmt(1, m)} ms", fmt(1, lo, hi), "-",
          "not measured" if m is None else ("within" if m <= 100 else "over") + " 100 ms")

    t.group("keys")
    lat = key_latency(lines(results, "frames.txt"), lines(results, "presses.txt"))
    write_whole(os.path.join(results, "key-latency.txt"), "".join(f"{v:.3f}\n" for v in lat))
    if len(lat) != 20 and os.path.exists(os.path.join(results, "frames.txt")):
        problems.append(f"key latency: {len(lat)} of 20 menus seen")
    m, lo, hi = stats(lat)
    t.row(f"F2 (XTest) to the present showing the menu, {len(lat)}", f"{fmt(2, m)} ms", fmt(2, lo, hi),
          "<= 1.0 ms", t.verdict(m, 1.0), "key latency: the present's share is in window_bench frames")
    for toolkit in ("xlib", "sdl"):
        fl = key_latency(lines(results, f"frames-floor-{toolkit}.txt"), lines(results, f"presses-floor-{toolkit}.txt"))
        fm, flo, fhi = stats(fl)
        t.row(f"floor: bare {toolkit_name[toolkit]} window presenting the menu's area", f"{fmt(2, fm)} ms",
              fmt(2, flo, fhi), "-", f"tempora {ratio(m, fm)}")

    t.group("pixels")
    pixels = lines(results, "pixels.txt")
    sent, changed, presents = sum(column(pixels, 1)), sum(column(pixels, 3)), sum(column(pixels, 5))
    pixel_ratio = sent / changed if changed > 0 else None
    # Counts, not times: the load does not make them.
    t.row("automatic Run of lessons/6 (81 s): pixels sent / changed", fmt(3, pixel_ratio),
          f"{sent / 1000:.0f} k sent, {presents:.0f} presents", "<= 1.1", within(pixel_ratio, 1.1),
          "pixels sent: the changed rectangles (platform/picture/changed_rects.cpp)")
    t.row("floor: the pixels that changed", "1.000", f"{changed / 1000:.0f} k changed", "-", "-")

    t.group("close")
    m, lo, hi = stats(column(lines(results, "close.txt"), 1))
    t.row("WM_DELETE_WINDOW in a Run's pause to exit", f"{fmt(2, m)} ms", fmt(2, lo, hi), "report only", "-")


# ---- memory and tempora-script ----------------------------------------------------------

def memory(t, results):
    t.section("memory")
    t.group("cpu_run")
    m, lo, hi = stats(number(k.get("vmhwm_kb")) / 1024 for _, k in cpu_percent(results, "run", "waiting")
                      if number(k.get("vmhwm_kb")) is not None)
    t.row("tempora VmHWM, after a Run", f"{fmt(1, m)} MB", fmt(1, lo, hi), "<= 20 MB", within(m, 20),
          "peak memory of tempora")
    t.group("session")
    m, lo, hi = stats(column(lines(results, "session-runs.txt"), 3, 1 / 1024))
    t.row("tempora-script VmHWM, full session", f"{fmt(1, m)} MB", fmt(1, lo, hi), "<= 10 MB", within(m, 10),
          "peak memory of tempora-script")
    t.group("runs")
    r1, _, _ = stats(column(lines(results, "runs1000.txt"), 3, 1 / 1024))
    r10, _, _ = stats(column(lines(results, "runs10000.txt"), 3, 1 / 1024))
    r10s, _, _ = stats(column(lines(results, "runs10000-summary.txt"), 3, 1 / 1024))
    t.row("tempora-script VmHWM, 1000 automatic Runs", f"{fmt(1, r1)} MB", "-", "-", "-")
    t.row("same, 10,000 Runs, no chart or summary word", f"{fmt(1, r10)} MB", "-", "<= 1000 Runs' + 0.5 MB",
          within(r10, r1 + 0.5) if r1 is not None else "not measured",
          "the Runs' quanta kept without a word that writes them (src/script/script_driver.cpp)")
    t.row("same, 10,000 Runs and a summary word (totals per process)", f"{fmt(1, r10s)} MB", "-",
          "<= no summary + 0.5 MB", within(r10s, r10 + 0.5) if r10 is not None else "not measured",
          "the summary's totals (src/schedule/schedule_chart.h, ScheduleTotals)")
    t.group("startup")
    for path in ("software", "renderer"):
        rows = lines(results, f"startup-{path}-warm.txt")
        m, lo, hi = stats(column(rows, 5, 1 / 1024, first="first_present_ms"))
        threads, _, _ = stats(column(rows, 3, first="first_present_ms"))
        t.row(f"VmHWM 1 s after start, {path} path", f"{fmt(1, m)} MB", fmt(1, lo, hi), "-",
              f"{fmt(0, threads)} thread(s)")


def tempora_script(t, results):
    t.section("tempora-script")
    t.group("session")
    m, lo, hi = stats(column(lines(results, "session-runs.txt"), 1))
    t.row("full session, wall time (20 runs)", f"{fmt(2, m)} ms", fmt(2, lo, hi), "<= 20 ms", t.verdict(m, 20),
          "tempora-script wall time")
    trace = lines(results, "session-trace.csv")[1:]
    last_ms = number(trace[-1][0].split(",")[0]) if trace else None
    measured = os.path.exists(os.path.join(results, "session-trace.csv"))
    t.row("full session: quanta in its --trace", f"{len(trace)} quanta",
          f"last at {fmt(1, (last_ms or 0) / 1000)} s", "15 quanta",
          "not measured" if not measured else "ok" if len(trace) == 15 else "FAIL")
    t.group("runs")
    m, lo, hi = stats(column(lines(results, "runs1000.txt"), 1, 1 / 1000))
    t.row("1000 automatic Runs, wall time per Run", f"{fmt(3, m)} ms", fmt(3, lo, hi), "<= 0.35 ms",
          t.verdict(m, 0.35), "tempora-script per Run")
    # `wait run` beside its floor, the same Runs left with fixed waits, in turns.
    for label, file, floor, floor_label in (
            ("same, each Run waited for with wait run", "runs1000-waitrun.txt", m, None),
            ("same with wait run, --speed 0.25", "runs1000-waitrun-slow.txt", None,
             "floor: the same at --speed 0.25, fixed waits (wait 352000)")):
        w, wlo, whi = stats(column(lines(results, file), 1, 1 / 1000))
        if floor_label:
            floor, flo, fhi = stats(column(lines(results, "runs1000-slow.txt"), 1, 1 / 1000))
        t.row(label, f"{fmt(3, w)} ms", fmt(3, wlo, whi), "<= x1.2 the fixed waits",
              f"{t.verdict(ratio_value(w, floor), 1.2)} ({ratio(w, floor)})",
              "wait run's clock (src/script/script_driver.cpp, HeadlessStep::Kind::NextDeadline)")
        if floor_label:
            t.row(floor_label, f"{fmt(3, floor)} ms", fmt(3, flo, fhi), "-", f"wait run {ratio(w, floor)}")
    t.group("esc")
    small, _, _ = stats(column(lines(results, "esc-1mb.txt"), 3, 1 / 1024))
    large, _, _ = stats(column(lines(results, "esc-100mb.txt"), 3, 1 / 1024))
    large_s, _, _ = stats(column(lines(results, "esc-100mb.txt"), 1, 1 / 1000))
    t.row("VmHWM, 1 MB script of Esc", f"{fmt(1, small)} MB", "-", "-", "-")
    t.row("VmHWM, 100 MB script of Esc", f"{fmt(1, large)} MB", f"{fmt(1, large_s)} s", "<= the 1 MB script + 1 MB",
          within(large, small + 1) if small is not None else "not measured", "memory grows with the script")

    t.group("gif")
    for scale in (1, 2):
        size = column(lines(results, f"gif-size-{scale}.txt"), 0, 1 / 1024)
        kb = size[0] if size else None
        if scale == 1:
            t.row("README's Run as a GIF (docs/pictures.txt, 82 s), scale 1", f"{fmt(1, kb)} KB", "-", "<= 150 KB",
                  within(kb, 150), "size of the recorded Run")
        else:
            t.row(f"same, scale {scale}", f"{fmt(1, kb)} KB", "-", "-", "")
    m, lo, hi = stats(column(lines(results, "gif-runs.txt"), 1))
    n, _, _ = stats(column(lines(results, "no-gif-runs.txt"), 1))
    t.row("docs/pictures.txt with the GIF, wall time (20 runs)", f"{fmt(2, m)} ms", fmt(2, lo, hi), "report only", "-")
    t.row("same without record/stop: the GIF costs the difference", f"{fmt(2, n)} ms", "-", "report only",
          "-" if m is None or n is None else f"GIF {m - n:.2f} ms")


# ---- the page -----------------------------------------------------------------------------

def kb(b):
    return f"{(b or 0) / 1024:.1f} KB"


def page_parts(rows, form, part):
    """One part of the start of a page, in ms, from each first_parts_ms line of it."""
    out = []
    for r in rows:
        if len(r) < 2 or r[0] != "first_parts_ms" or r[1] != form:
            continue
        v, s = {}, {}
        for i in range(2, len(r)):
            v[r[i]] = number(r[i + 1]) if i + 1 < len(r) else None
            s[r[i]] = number(r[i + 2]) if i + 2 < len(r) else None
        loaded, script, head = v.get("loaded"), v.get("script"), v.get("head")
        cs, ce = v.get("compile"), s.get("compile")
        is_, ie = v.get("instantiate"), s.get("instantiate")
        draw = v.get("draw")
        cs = is_ if cs is None else cs
        ce = is_ if ce is None else ce
        pairs = {
            "loaded": (loaded, 0), "parse": (script, loaded), "glue": (cs, script), "compile": (ce, cs),
            "instantiate": (ie, ce), "main": (draw, ie), "draw": (s.get("draw"), 0),
            "head": (head, 0), "head_script": (script, head),
        }
        a, b = pairs[part]
        if a is not None and b is not None:
            out.append(a - b)
    return out


def page(t, results):
    version = " ".join(text_of(results, "browser-version.txt", "").split()[:2])
    t.section(f"the page in headless {version}, software rendering; performance.now() in steps of 0.1 ms")
    browser = lines(results, "browser-first.txt")
    t.group("page_first")
    size = {r[1]: (number(r[2]), number(r[3])) for r in browser if len(r) >= 4 and r[0] == "size"}
    raw, gz = size.get("single", (None, None))
    t.row("tempora.html (one file), gzip -9", kb(gz), f"{kb(raw)} raw", "<= 96 KB gzip",
          within((gz or 0) / 1024, 96), "size of the single file")
    raw, gz = size.get("served", (None, None))
    t.row("index.html + tempora.js + .wasm, gzip -9", kb(gz), f"{kb(raw)} raw", "-", "")
    raw, gz = size.get("reference", (None, None))
    t.row("reference: the page's shell drawing the same picture", kb(gz), f"{kb(raw)} raw", "-", "")
    raw, gz = size.get("payload", (None, None))
    t.row("same-payload reference: the same and the single file's module", kb(gz), f"{kb(raw)} raw", "-", "")

    def first(what, form):
        return [number(r[2]) for r in browser if len(r) >= 3 and r[0] == what and r[1] == form]

    rm, _, _ = stats(first("first_draw_ms", "reference"))
    pm, _, _ = stats(first("first_draw_ms", "payload"))
    for form, label in (("single", "navigation to first canvas draw, tempora.html, file://"),
                        ("served", "same, index.html from 127.0.0.1")):
        draws = first("first_draw_ms", form)
        m, lo, hi = stats(draws)
        if form == "single":
            t.row(f"{label} ({len(draws)})", f"{fmt(1, m)} ms", fmt(1, lo, hi), "<= x1.25 the same-payload reference",
                  f"{t.verdict(ratio_value(m, pm), 1.25)} ({ratio(m, pm)})",
                  "first frame of the page: its parts below (docs/performance.md)")
        else:
            t.row(f"{label} ({len(draws)})", f"{fmt(1, m)} ms", fmt(1, lo, hi), "-", f"same-payload {ratio(m, pm)}")
    sm, _, _ = stats(first("first_draw_ms", "single"))
    m, lo, hi = stats(first("first_draw_ms", "reference"))
    t.row("floor: the reference page, the same bar and picture", f"{fmt(1, m)} ms", fmt(1, lo, hi), "-",
          f"tempora.html {ratio(sm, rm)}")
    draws = first("first_draw_ms", "payload")
    m, lo, hi = stats(draws)
    t.row(f"floor: the same-payload reference, the module decoded first ({len(draws)})", f"{fmt(1, m)} ms",
          fmt(1, lo, hi), "-", f"tempora.html {ratio(sm, pm)}")
    fm, _, _ = stats(first("first_frame_ms", "payload"))
    for form in ("single", "reference", "payload"):
        m, lo, hi = stats(first("first_frame_ms", form))
        t.row(f"  {form}: to the frame after the first draw", f"{fmt(1, m)} ms", fmt(1, lo, hi), "-",
              f"same-payload {ratio(m, fm)}" if form == "single" else "-")
    labels = {
        "loaded": "navigation to the file loaded",
        "parse": "the file loaded to its script begun (HTML and script parsed)",
        "glue": "script begun to compiling the module (page.js, the module decoded)",
        "compile": "compiling the module",
        "instantiate": "instantiating it",
        "main": "the program's start to its first present",
        "draw": "the first putImageData",
    }
    for part, label in labels.items():
        m, lo, hi = stats(page_parts(browser, "single", part))
        ref = "-"
        if part in ("loaded", "parse", "draw"):
            r, _, _ = stats(page_parts(browser, "reference", part))
            p, _, _ = stats(page_parts(browser, "payload", part))
            ref = f"reference {fmt(1, r)} ms, same-payload {fmt(1, p)} ms"
        t.row(f"  tempora.html: {label}", f"{fmt(1, m)} ms", fmt(1, lo, hi), "-", ref)

    chart(t, results)

    browser = lines(results, "browser-keys.txt")
    t.group("page_keys")
    lat = column(browser, 1, first="key_to_frame_ms")
    m, lo, hi = stats(lat)
    t.row(f"keydown F2 to the frame showing the menu ({len(lat)})", f"{fmt(2, m)} ms", fmt(2, lo, hi),
          "<= 1/60 s = 16.7 ms", t.verdict(m, 16.7),
          "key latency of the page (to the frame's rAF, before it is composited)")

    browser = lines(results, "browser-cpu.txt")
    t.group("page_cpu")
    label = {
        "idle": "main thread, idle on the main screen",
        "dialog": "main thread, digit dialog (F2 Enter)",
        "reference": "floor: the reference page, the cursor's area put as often",
    }
    bound = {"idle": 0.3, "dialog": 1.5}
    why = {
        "idle": "not expected (an idle page has no timer): profile the page in chromium's DevTools",
        "dialog": "most of it is the browser's own work for a frame that changed (the reference row); the\n"
                  "    program's delays and presents add the rest",
    }

    def cpu(state, index=2):
        return [number(r[index]) for r in browser if len(r) > index and r[0] == "cpu_percent" and r[1] == state]

    refm, _, _ = stats(cpu("reference"))
    for state in ("idle", "dialog", "reference"):
        m, lo, hi = stats(cpu(state))
        if state == "reference":
            t.row(label[state], f"{fmt(3, m)} %", fmt(3, lo, hi), "-", "the browser's own")
        else:
            t.row(label[state], f"{fmt(3, m)} %", fmt(3, lo, hi), f"<= {bound[state]} %",
                  f"{t.verdict(m, bound[state])} (reference {ratio(m, refm)})", why[state])
    m, lo, hi = stats(cpu("dialog", 3))
    t.row("renderer process, all threads, digit dialog", f"{fmt(3, m)} %", fmt(3, lo, hi), "-", "report only")
    errors = column(browser, 2, first="delay_error_ms")
    m, lo, hi = stats(abs(e) for e in errors)
    _, elo, ehi = stats(errors)
    if m is None:
        v = "not measured"
    elif t.under_load():
        v = "under load"
    else:
        v = "ok" if m <= 1 and hi <= 5 else "OVER"
    t.row(f"delay error, presents' interval against 100/200 ms ({len(errors)})", f"{fmt(1, m)} ms",
          fmt(1, elo, ehi), "median <= 1, max <= 5 ms", v, "a browser timer woke up late: timers of a busy machine")


def chart(t, results):
    """The live chart's work per quantum, its first hundred quanta against its last."""
    runs = [r for r in lines(results, "browser-chart.txt") if len(r) >= 11 and r[0] == "chart_run"]
    t.group("page_chart")
    # chart_run RUN QUANTA TOTAL COLUMNS TASK SCRIPT LAYOUT STYLE NODES WALL (ms)
    runs = [[number(v) for v in r[1:]] for r in runs]
    runs = [r for r in runs if None not in r and r[1] > 0]
    total = runs[-1][2] if runs else 0
    k = 1
    while runs and k < len(runs) // 2 and sum(r[1] for r in runs[:k]) < 100:
        k += 1

    def per_quantum(part, index):
        q = sum(r[1] for r in part)
        return sum(r[index] for r in part) / q if q else None

    first, last = runs[:k], runs[-k:]
    fq = sum(r[1] for r in first)
    lq = sum(r[1] for r in last)
    for index, what in ((4, "main thread"), (5, "  of it scripts"), (6, "  of it layout"),
                        (7, "  of it style recalculation")):
        f, l = per_quantum(first, index), per_quantum(last, index)
        if index == 4:
            t.row(f"live chart over {total:.0f} quanta ({len(runs)} Runs at speed 16): main thread per quantum, "
                  f"first {fq:.0f} / last {lq:.0f}", f"{fmt(2, f)} / {fmt(2, l)} ms", "-", "last <= x1.25 the first",
                  f"{t.verdict(ratio_value(l, f), 1.25)} ({ratio(l, f)})",
                  "the page's work per quantum grows with the chart (docs/performance.md)")
        else:
            t.row(what, f"{fmt(2, f)} / {fmt(2, l)} ms", "-", "-", f"last {ratio(l, f)}")
    nodes = runs[-1][8] if runs else None
    t.row(f"  the page's nodes after {total:.0f} quanta", f"{fmt(0, nodes)}",
          f"{runs[-1][3]:.0f} columns" if runs else "-", "-", "report only")


def browsers(t, results):
    t.section("the page in each browser: the single file at 1400x1000, the whole browser's processes (% of one core)")
    browser = lines(results, "browser-browsers.txt")
    t.group("page_browsers")
    label = {"chromium": "chromium (software)", "firefox": "firefox-esr (software)",
             "webkit": "webkit (its GL compositor on llvmpipe)", "webkit-software": "webkit, compositing off (software)"}
    bound = {"first": 200, "idle": 1, "dialog": 10}
    why = {
        "first": "the browser's own start of a page with a 150 KB script and module: the same file is\n"
                 "    under 130 ms in chromium and webkit",
        "idle": "the browser's own timers and processes (the idle reference row beside it)",
        "dialog": "WebKitGTK composites the whole window on OpenGL for every change, here in software\n"
                  "    (Mesa's llvmpipe, no GPU): a 16x16 square changed as often costs the same, and the row with\n"
                  "    compositing off is the page's own share",
    }
    for kind in ("chromium", "firefox", "webkit", "webkit-software"):
        version = next((r[2] for r in browser if len(r) >= 3 and r[0] == "browsers_version" and r[1] == kind), "")
        name = f"{label[kind]} {version.replace('_', ' ')}"
        frames = [number(r[2]) for r in browser if len(r) >= 3 and r[0] == "browsers_first_frame_ms" and r[1] == kind]
        m, lo, hi = stats(frames)
        t.row(f"{name}: first frame ({len(frames)})", f"{fmt(1, m)} ms", fmt(1, lo, hi), f"<= {bound['first']} ms",
              t.verdict(m, bound["first"]), why["first"])
        if any(r[0] == "browsers_missing" and r[1] == kind for r in browser if len(r) >= 2):
            t.row(f"{name}: not installed", "-", "-", "-", "skipped")
            continue

        def cpu(state):
            return stats(number(r[3]) for r in browser
                         if len(r) >= 4 and r[0] == "browsers_cpu_percent" and r[1] == kind and r[2] == state)

        def woke(state):
            return [r for r in browser if len(r) >= 5 and r[0] == "browsers_wakeups" and r[1] == kind and r[2] == state]

        refm, reflo, refhi = cpu("idle-reference")
        for state in ("idle", "dialog"):
            m, lo, hi = cpu(state)
            extra = f" (idle reference {ratio(m, refm)})" if state == "idle" else ""
            t.row(f"{name}: {state}", f"{fmt(2, m)} %", fmt(2, lo, hi), f"<= {bound[state]} %",
                  t.verdict(m, bound[state]) + extra, why[state])
            if state != "idle":
                continue
            t.row(f"  floor: the idle reference page (the picture put once)", f"{fmt(2, refm)} %",
                  fmt(2, reflo, refhi), "-", "the browser's own")
            for form, text in (("idle", "the idle page's wake-ups over 10 s"),
                               ("idle-reference", "  floor: the idle reference's")):
                rows = woke(form)
                m, lo, hi = stats(number(r[3]) for r in rows)
                kinds = sorted({f.split("=")[0] for r in rows for f in r[5:] if "=" in f})
                by = ", ".join(f"{k} {sum(number(f.split('=')[1]) or 0 for r in rows for f in r[5:] if f.startswith(k + '='))}"
                               for k in kinds) or "none"
                if form == "idle":
                    t.row(f"  {text} ({len(rows)})", f"{fmt(0, m)}", fmt(0, lo, hi), "0",
                          "not measured" if m is None else ("ok" if m == 0 else "OVER") + f" ({by})",
                          "something due woke the idle page: the kinds say which")
                else:
                    t.row(f"{text} ({len(rows)})", f"{fmt(0, m)}", fmt(0, lo, hi), "-", f"({by})")
            rows = woke("dialog")
            m, lo, hi = stats(number(r[3]) for r in rows)
            if rows:
                t.row(f"  the digit dialog's wake-ups over 10 s, the count's check ({len(rows)})", f"{fmt(0, m)}",
                      fmt(0, lo, hi), "-", "report only")


# ---- the drawing micro-benchmarks --------------------------------------------------------

DRAWING = {
    "BM_FillBarFullScreen": "fillBar 640x480, a new colour each call",
    "BM_FillBarPanel": "fillBar of the dialog panel, unchanged",
    "BM_DrawText80": "drawText, 80 characters",
    "BM_PaintEllipse/20": "paintEllipse, radii 40x20",
    "BM_PaintEllipse/60": "paintEllipse, radii 120x60",
    "BM_PaintEllipse/200": "paintEllipse, radii 400x200, clipped",
    "BM_DrawLineWide": "drawLine of width 3, corner to corner",
    "BM_MainScreen": "the whole program headless, start to main screen",
    "BM_PaintFramebuffer/1": "a present's scaling loop, scale 1",
    "BM_PaintFramebuffer/2": "a present's scaling loop, scale 2",
    "BM_PaintFramebuffer/3": "a present's scaling loop, scale 3",
    "BM_PaintFramebufferInto/1280/800": "the same into 1280x800 (scale 1.67, with blends)",
    "BM_PaintFramebufferInto/1366/768": "the same into 1366x768 (scale 1.6, with blends)",
    "BM_PaintCanvas/1333/1000": "the page's canvas painted whole, 1333x1000 (native code)",
    "BM_PaintCanvas/976/732": "the same, 976x732 (a 1280x800 window's frame)",
}


def drawing(t, results):
    t.section("drawing micro-benchmarks (Google Benchmark, real time per call)")
    t.group("")
    try:
        with open(os.path.join(results, "drawing.json")) as f:
            runs = json.load(f).get("benchmarks", [])
    except (OSError, ValueError):
        runs = []
    to_us = {"ns": 1e-3, "us": 1, "ms": 1e3, "s": 1e6}
    times = {}
    for r in runs:
        if r.get("run_type") == "iteration":
            times.setdefault(r["name"], []).append(r["real_time"] * to_us.get(r.get("time_unit"), 1))
    write_whole(os.path.join(results, "drawing.txt"),
                "".join(f"{name} {v}\n" for name, vs in times.items() for v in vs))
    for name, vs in times.items():
        m, lo, hi = stats(vs)
        d = 3 if m <= 1 else 2
        t.row(DRAWING.get(name, name.removeprefix("BM_")), f"{fmt(d, m)} us", fmt(d, lo, hi), "-", "")


# ---- the whole table ----------------------------------------------------------------------

def write_whole(path, text):
    tmp = f"{path}.tmp{os.getpid()}"
    try:
        with open(tmp, "w") as f:
            f.write(text)
        os.replace(tmp, path)
    except OSError as e:
        try:
            os.unlink(tmp)
        except OSError:
            pass
        print(f"bench: cannot write {path}: {e.strerror}", file=sys.stderr)
        sys.exit(2)


PAGE_PARTS = {
    "loaded": "navigation to the file loaded (responseEnd; WebKit stamps it after the script ran)",
    "head": "navigation to the parser at the file's head (the observer's script)",
    "head_script": "the head to its script begun (HTML and script parsed)",
    "parse": "the file loaded to its script begun (below 0: begun before)",
    "glue": "script begun to compiling the module (page.js, the module decoded)",
    "compile": "compiling the module",
    "instantiate": "instantiating it",
    "main": "the program's start to its first present",
    "draw": "the first putImageData",
}


def browsers_first(t, results):
    """The first picture in each browser in parts, beside its two references, as page() does
    for chromium: every page with the observer as its first script, a fresh page each load."""
    t.section("the page's first picture in each browser, in parts, beside its references (ms from navigation start)")
    browser = lines(results, "browser-browsers_first.txt")
    t.group("page_browsers_first")
    label = {"chromium": "chromium (software)", "firefox": "firefox-esr (software)",
             "webkit": "webkit (its GL compositor on llvmpipe)", "webkit-software": "webkit, compositing off (software)"}
    for kind in ("chromium", "firefox", "webkit", "webkit-software"):
        version = next((r[2] for r in browser if len(r) >= 3 and r[0] == "browsers_first_version" and r[1] == kind), "")
        name = f"{label[kind]} {version.replace('_', ' ')}".rstrip()
        if any(r[0] == "browsers_missing" and r[1] == kind for r in browser if len(r) >= 2):
            t.row(f"{name}: not installed", "-", "-", "-", "skipped")
            continue

        def first(what, form):
            return [number(r[2]) for r in browser if len(r) >= 3 and r[0] == what and r[1] == f"{kind}:{form}"]

        draws = first("first_draw_ms", "single")
        if not draws:
            continue
        every = [v for form in ("single", "reference", "payload") for v in first("first_draw_ms", form) if v is not None]
        step = "now() in whole ms" if all(v == int(v) for v in every) else "now() under 1 ms"
        sm, lo, hi = stats(draws)
        pm, _, _ = stats(first("first_draw_ms", "payload"))
        t.row(f"{name}: navigation to first canvas draw, tempora.html ({len(draws)}; {step})", f"{fmt(1, sm)} ms",
              fmt(1, lo, hi), "-", f"same-payload {ratio(sm, pm)}")
        for form, text in (("reference", "the reference page, the same bar and picture"),
                           ("payload", "the same-payload reference, the module decoded first")):
            d = first("first_draw_ms", form)
            m, lo, hi = stats(d)
            t.row(f"  floor: {text} ({len(d)})", f"{fmt(1, m)} ms", fmt(1, lo, hi), "-", f"tempora.html {ratio(sm, m)}")
        fm, _, _ = stats(first("first_frame_ms", "payload"))
        for form in ("single", "reference", "payload"):
            m, lo, hi = stats(first("first_frame_ms", form))
            t.row(f"  {form}: to the frame after the first draw", f"{fmt(1, m)} ms", fmt(1, lo, hi), "-",
                  f"same-payload {ratio(m, fm)}" if form == "single" else "-")
        for part, text in PAGE_PARTS.items():
            m, lo, hi = stats(page_parts(browser, f"{kind}:single", part))
            if m is None:
                t.row(f"  tempora.html: {text}", "-", "-", "-", "not given")  # Firefox's file:// navigation
                continue
            ref = "-"
            if part in ("loaded", "head", "head_script", "parse", "draw"):
                r, _, _ = stats(page_parts(browser, f"{kind}:reference", part))
                p, _, _ = stats(page_parts(browser, f"{kind}:payload", part))
                ref = f"reference {fmt(1, r)} ms, same-payload {fmt(1, p)} ms"
            t.row(f"  tempora.html: {text}", f"{fmt(1, m)} ms", fmt(1, lo, hi), "-", ref)


def machine():
    model = "-"
    try:
        with open("/proc/cpuinfo") as f:
            model = next((l.split(":", 1)[1].strip() for l in f if l.startswith("model name")), "-")
    except OSError:
        pass
    u = platform.uname()
    return f"{os.cpu_count()} x {model}, {u.system} {u.release}"


def main(argv):
    if len(argv) != 1:
        print(__doc__, file=sys.stderr)
        return 2
    results = argv[0]
    if not os.path.isfile(os.path.join(results, "load-start.txt")):
        print(f"bench: no figures in {results} yet", file=sys.stderr)
        return 1
    t = Table(results)
    for part in (processor_use, system_calls, timing, memory, tempora_script, page, browsers, browsers_first,
                 drawing):
        part(t, results)
    load_start, load_end = text_of(results, "load-start.txt"), text_of(results, "load-end.txt")
    where = f"machine: {machine()}; load average {load_start} at start, {load_end} at end"
    out = ["", t.text(), "", where, f"reproduce: make bench; raw figures in {results}"]
    if t.over:
        out += ["", "outside their bounds:"] + [f"  {o}" for o in t.over]
    if t.loaded:
        out += ["", f"taken under load (above {load_limit():g} after every try), neither within nor over:"]
        out += [f"  {o}" for o in t.loaded]
    if not t.over and not t.loaded:
        out.append("every figure is within its bound")
    text = "\n".join(out) + "\n"
    print(text, end="")
    write_whole(os.path.join(results, "table.txt"), text)
    write_whole(os.path.join(results, "table.md"), t.markdown() + "\n\n"
                f"Measured on {machine()} (load average {load_start} at start, {load_end} at end), with `make bench`;\n"
                "the load column is the 1-minute load average before and after each figure's measurement.\n")
    for p in problems:
        print(f"bench: {p}", file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
