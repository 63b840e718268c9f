#!/usr/bin/env python3
"""Fails when a file of src/, tools/ or apps/ includes a header from a folder above its own.

The folders, lowest first: platform, model, screen, then dialogs, displays and run side by
side (none includes another), then app, then tools, then apps. A folder includes only
folders before it, and itself. The backends (platform/sdl, platform/web,
platform/headless) include only the platform's core and their own folder, and nothing
below the platform includes a backend but apps/ and tools/. Nothing but the window
backend's files (src/platform/sdl/) includes SDL, and nothing but the web backend's
(src/platform/web/) includes emscripten.
"""
import pathlib
import re
import sys

RANK = {"platform": 0, "model": 1, "screen": 2, "dialogs": 3, "displays": 3, "run": 3,
        "app": 4, "tools": 5, "apps": 6}
BACKENDS = ("platform/sdl", "platform/web", "platform/headless")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)


def folder_of(path, root):
    """The file's folder in the order, a backend as platform/NAME."""
    rel = path.relative_to(root).parts
    if rel[0] != "src":
        return rel[0]
    if rel[1] == "platform" and len(rel) > 3:
        return "platform/" + rel[2]
    return rel[1]


def target_of(header, own):
    """The folder a quoted include names; a bare name is in the including file's folder."""
    parts = header.split("/")
    if len(parts) == 1:
        return own
    if parts[0] == "platform" and len(parts) > 2:
        return "platform/" + parts[1]
    return parts[0]


def rank(folder):
    return RANK["platform"] if folder in BACKENDS else RANK.get(folder)


def check(root):
    faults = []
    files = [p for d in ("src", "tools", "apps") for p in (root / d).rglob("*")
             if p.suffix in (".h", ".cpp")]
    for path in sorted(files):
        own = folder_of(path, root)
        if rank(own) is None:
            faults.append(f"{path.relative_to(root)}: folder '{own}' has no place in the order")
            continue
        text = path.read_text(encoding="utf-8")
        for match in INCLUDE.finditer(text):
            kind, header = match.groups()
            line = text.count("\n", 0, match.start()) + 1
            where = f"{path.relative_to(root)}:{line}"
            if kind == "<":
                if header.startswith("SDL") and own != "platform/sdl":
                    faults.append(f"{where}: only the window backend's files include SDL ({header})")
                if header.startswith("emscripten") and own != "platform/web":
                    faults.append(f"{where}: only the web backend's files include emscripten ({header})")
                continue
            target = target_of(header, own)
            if rank(target) is None or target == own:
                continue
            if target in BACKENDS:
                if rank(own) < RANK["tools"]:
                    faults.append(f"{where}: {own}/ includes {header}: only tools/ and apps/ see a backend")
                continue
            if own in BACKENDS:
                if target != "platform":
                    faults.append(f"{where}: {own}/ includes {header}: a backend sees only the platform's core")
                continue
            if rank(target) >= rank(own):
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
