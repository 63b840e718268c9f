#!/usr/bin/env python3
"""Fails when a file of src/ or tools/ includes a header from a folder above its own.

The folders, lowest first: platform, model, screen, then dialogs, displays and run side by
side (none includes another), then app, then tools. A folder includes only folders before
it, and itself. Nothing but the window backend's files (src/platform/sdl_*) includes SDL,
and nothing but the web backend's (src/platform/web_*) includes emscripten.
"""
import pathlib
import re
import sys

RANK = {"platform": 0, "model": 1, "screen": 2, "dialogs": 3, "displays": 3, "run": 3,
        "app": 4, "tools": 5}
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)


def folder_of(path, root):
    rel = path.relative_to(root).parts
    return rel[1] if rel[0] == "src" else rel[0]


def check(root):
    faults = []
    files = [p for d in ("src", "tools") for p in (root / d).rglob("*")
             if p.suffix in (".h", ".cpp")]
    for path in sorted(files):
        own = folder_of(path, root)
        if own not in RANK:
            faults.append(f"{path.relative_to(root)}: folder '{own}' has no place in the order")
            continue
        text = path.read_text(encoding="utf-8")
        for match in INCLUDE.finditer(text):
            kind, header = match.groups()
            line = text.count("\n", 0, match.start()) + 1
            where = f"{path.relative_to(root)}:{line}"
            if kind == "<":
                if header.startswith("SDL") and not (own == "platform" and path.name.startswith("sdl_")):
                    faults.append(f"{where}: only the window backend's files include SDL ({header})")
                if header.startswith("emscripten") and not (own == "platform" and path.name.startswith("web_")):
                    faults.append(f"{where}: only the web backend's files include emscripten ({header})")
                continue
            target = header.split("/")[0] if "/" in header else own
            if target not in RANK or target == own:
                continue
            if RANK[target] >= RANK[own]:
                faults.append(f"{where}: {own}/ includes {header}, from a folder not below it")
    return faults


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".").resolve()
    faults = check(root)
    for f in faults:
        print(f)
    if faults:
        print(f"{len(faults)} include(s) against the folder order", file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
