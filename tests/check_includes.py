#!/usr/bin/env python3
"""Fails when a file of src/ or apps/ includes a header from a room above its own.

The rooms, lowest first (RANK): the platform's core (platform, with picture/), text,
files, model, screen, then dialogs, displays and run side by side (none includes
another), then lesson, schedule, export, app, script, and apps/ on top. A room includes
only rooms before it, and itself. The backends (platform/sdl, platform/web,
platform/headless) include only the platform's core and their own folder, and nothing
includes a backend but script/ and apps/. Nothing but the window backend's files
(src/platform/sdl/) includes SDL, and nothing but the web backend's (src/platform/web/)
includes emscripten. A folder of src/ that is not in RANK is a fault: every room has
its place.
"""
import pathlib
import re
import sys

RANK = {"platform": 0, "platform/picture": 0, "text": 1, "files": 2, "model": 3,
        "screen": 4, "dialogs": 5, "displays": 5, "run": 5, "lesson": 6, "schedule": 7,
        "export": 8, "app": 9, "script": 10, "apps": 11}
CORE = ("platform", "platform/picture")
BACKENDS = ("platform/sdl", "platform/web", "platform/headless")
SEE_BACKENDS = ("script", "apps")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)


def folder_of(path, root):
    """The file's room: platform/NAME for a folder under the platform, apps for a main."""
    rel = path.relative_to(root).parts
    if rel[0] != "src":
        return rel[0]
    if rel[1] == "platform" and len(rel) > 3:
        return "platform/" + rel[2]
    return rel[1]


def target_of(header, own):
    """The room a quoted include names; a bare name is in the including file's folder."""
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
    files = [p for d in ("src", "apps") for p in (root / d).rglob("*")
             if p.suffix in (".h", ".cpp")]
    for path in sorted(files):
        own = folder_of(path, root)
        if rank(own) is None:
            faults.append(f"{path.relative_to(root)}: room '{own}' has no place in the order")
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
            if rank(target) is None:
                faults.append(f"{where}: {header} is in no room")
                continue
            if target == own:
                continue
            if target in BACKENDS:
                if own not in SEE_BACKENDS:
                    faults.append(f"{where}: {own}/ includes {header}: only script/ and apps/ see a backend")
                continue
            if own in BACKENDS:
                if target not in CORE:
                    faults.append(f"{where}: {own}/ includes {header}: a backend sees only the platform's core")
                continue
            if own in CORE and target in CORE:
                continue
            if rank(target) >= rank(own):
                faults.append(f"{where}: {own}/ includes {header}, from a room not below it")
    return faults


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".").resolve()
    faults = check(root)
    for f in faults:
        print(f)
    if faults:
        print(f"{len(faults)} include(s) against the order of the rooms", file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
