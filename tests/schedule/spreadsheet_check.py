#!/usr/bin/env python3
"""The summary CSV as a spreadsheet reads it: LibreOffice Calc, headless, opens it under
the locales given (a decimal comma and a decimal point), and every field must come out as
the number it stands for, or as the text it is: never as another number.

    spreadsheet_check.py TEMPORA_SCRIPT LESSON LOCALE...

Exit 0 when every field reads right in every locale, 1 with what was misread, 77 (skipped)
when soffice or a locale is missing.
"""
import os
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile

SKIP = 77


def cells(fods):
    """The cells of the first table, row by row: (type, value, shown text)."""
    text = pathlib.Path(fods).read_text(encoding="utf-8")
    rows = []
    for row in re.findall(r"<table:table-row[^>]*>(.*?)</table:table-row>", text, re.S):
        out = []
        for attributes, body in re.findall(r"<table:table-cell([^>]*)>(.*?)</table:table-cell>", row, re.S):
            kind = re.search(r'office:value-type="(\w+)"', attributes)
            value = re.search(r'office:value="([^"]*)"', attributes)
            repeated = re.search(r'table:number-columns-repeated="(\d+)"', attributes)
            cell = (kind.group(1) if kind else "string", value.group(1) if value else None,
                    re.sub(r"<[^>]+>", "", body).strip())
            out.extend([cell] * (int(repeated.group(1)) if repeated else 1))
        rows.append(out)
    return rows


def meant(field):
    """The number a field stands for, or None for a text."""
    try:
        return float(field)
    except ValueError:
        return None


def main():
    script, lesson, locales = sys.argv[1], sys.argv[2], sys.argv[3:]
    soffice = shutil.which("soffice") or shutil.which("libreoffice")
    if not soffice:
        print("skipped: no soffice (scripts/install-deps.sh test installs libreoffice-calc-nogui)")
        return SKIP
    available = subprocess.run(["locale", "-a"], capture_output=True, text=True).stdout.lower()
    for loc in locales:
        if loc.lower().replace("utf-8", "utf8") not in available:
            print(f"skipped: the locale {loc} is not generated (scripts/install-deps.sh test makes it)")
            return SKIP
    faults = []
    with tempfile.TemporaryDirectory() as work:
        words = pathlib.Path(work, "s.txt")
        words.write_text("F2 Down Down Down Down Down Down Enter Space wait run summary summary.csv\n")
        r = subprocess.run([script, "--lesson", lesson, "--out", work, str(words)], capture_output=True, text=True)
        if r.returncode != 0:
            print(r.stderr)
            return 1
        csv = pathlib.Path(work, "summary.csv").read_text().splitlines()
        fields = [line.split(",") for line in csv]
        for loc in locales:
            out = pathlib.Path(work, "out-" + loc)
            env = dict(os.environ, LC_ALL=loc, LANG=loc, HOME=str(pathlib.Path(work, "home-" + loc)))
            r = subprocess.run([soffice, "--headless", "--norestore", "--convert-to", "fods", "--outdir", str(out),
                                str(pathlib.Path(work, "summary.csv"))], capture_output=True, text=True, env=env,
                               timeout=300)
            read = cells(out / "summary.fods") if (out / "summary.fods").exists() else None
            if read is None:
                faults.append(f"{loc}: LibreOffice did not open the file: {r.stdout}{r.stderr}")
                continue
            for y, row in enumerate(fields):
                for x, field in enumerate(row):
                    kind, value, shown = read[y][x] if y < len(read) and x < len(read[y]) else ("missing", None, "")
                    number = meant(field)
                    if number is None:
                        if kind != "string" or shown != field:
                            faults.append(f"{loc}: row {y + 1}, '{field}' read as {kind} {value or shown}")
                    elif kind != "float" or abs(float(value) - number) > 1e-9:
                        faults.append(f"{loc}: row {y + 1}, '{field}' ({number}) read as {kind} {value or shown}")
    for f in faults:
        print(f)
    if not faults:
        print(f"every field of the summary reads as itself under {', '.join(locales)}")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
