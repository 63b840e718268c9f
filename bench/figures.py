"""The bench's arithmetic: medians and spreads, ratios, verdicts against bounds, the load,
and the table they make (bench/report.py fills it from the raw figures).

    figures.py above-limit LOAD...   exit 0 when one of the load averages is above the
                                     limit (the number of processors divided by 4)
"""
import os
import sys


def number(text):
    """The value of a figure as written in a raw file, or None for "-", "timeout" and the like."""
    try:
        return float(text)
    except (TypeError, ValueError):
        return None


def stats(values):
    """(median, min, max) of the numbers among values; (None, None, None) for none."""
    v = sorted(x for x in (number(t) if isinstance(t, str) else t for t in values) if x is not None)
    if not v:
        return None, None, None
    n = len(v)
    median = v[n // 2] if n % 2 else (v[n // 2 - 1] + v[n // 2]) / 2
    return median, v[0], v[-1]


def fmt(decimals, *values):
    """The values with that many decimals, joined by ".." ("-" for one not measured)."""
    return "..".join("-" if v is None else f"{v:.{decimals}f}" for v in values)


def ratio(measured, floor):
    """"xN" (measured / floor), or what stands in for it when the floor is 0."""
    if measured is None or floor is None:
        return "-"
    if floor > 0:
        return f"x{measured / floor:.2f}"
    return "x1 (both 0)" if measured == 0 else "floor 0"


def ratio_value(measured, floor):
    if measured is None or floor is None or floor == 0:
        return None
    return measured / floor


def load_limit():
    """A figure taken while the 1-minute load average is above this is taken again."""
    return (os.cpu_count() or 1) / 4


def above_limit(*loads):
    return any(number(l) is not None and number(l) > load_limit() for l in loads)


def within(value, bound):
    """The verdict of a count or a size, which the load does not make."""
    if value is None:
        return "not measured"
    return "ok" if value <= bound else "OVER"


class Load:
    """The load around one measurement (take NAME of bench/run.sh): "before after tries"."""

    def __init__(self, path):
        self.before = self.after = None
        self.tries = 1
        if path is None:
            return
        try:
            with open(path) as f:
                fields = f.read().split()
            self.before, self.after, self.tries = fields[0], fields[1], int(fields[2])
        except (OSError, IndexError, ValueError):
            pass

    def text(self):
        if self.before is None:
            return "-"
        tries = f" ({self.tries} tries)" if self.tries > 1 else ""
        return f"{self.before}..{self.after}{tries}"

    def under(self):
        return self.before is not None and above_limit(self.before, self.after)


class Table:
    """The rows of the table, each with the load of the measurement it comes from."""

    def __init__(self, results):
        self.results = results
        self.rows = []  # (label, median, spread, bound, verdict, load); a section has None
        self.over = []  # "label: why" of the rows over their bounds
        self.loaded = []  # the rows taken under load
        self.load = Load(None)

    def group(self, name):
        """The measurement the rows that follow come from, for their load."""
        self.load = Load(os.path.join(self.results, f"load-{name}.txt")) if name else Load(None)

    def section(self, title):
        self.rows.append((title, None, None, None, None, None))

    def row(self, label, median, spread, bound, verdict, why=None):
        load = self.load.text()
        self.rows.append((label, median, spread, bound, verdict, load))
        if verdict.startswith("OVER"):
            self.over.append(f"{label}: {why or 'see docs/performance.md'}")
        if verdict.startswith("under load"):
            self.loaded.append(f"{label} (load {load})")

    def verdict(self, value, bound):
        """A median against its bound; taken under load, it is neither within nor over."""
        if value is None:
            return "not measured"
        if self.load.under():
            return "under load"
        return within(value, bound)

    def under_load(self):
        return self.load.under()

    def text(self):
        widths = (52, 14, 22, 26, 12)
        line = lambda cells: " ".join(f"{c:<{w}}" for c, w in zip(cells, widths)) + f" {cells[5]}"
        out = [line(("figure", "median", "spread (min..max)", "bound", "verdict", "load")),
               "-" * (sum(widths) + 20)]
        for r in self.rows:
            out.append(r[0] if r[1] is None else line(r))
        return "\n".join(out)

    def markdown(self):
        out = ["| figure | median | spread (min..max) | bound | verdict | load before..after |",
               "|---|---|---|---|---|---|"]
        for r in self.rows:
            out.append(f"| **{r[0]}** | | | | | |" if r[1] is None else "| " + " | ".join(r) + " |")
        return "\n".join(out)


def main(argv):
    if len(argv) >= 2 and argv[0] == "above-limit":
        return 0 if above_limit(*argv[1:]) else 1
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
