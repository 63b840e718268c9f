#!/usr/bin/env python3
"""The installed program as a user and a packager meet it: a DESTDIR install, the Debian
package, the desktop entry, the metadata, the manual pages. One subcommand per check;
tests/install/CMakeLists.txt gives each its arguments."""
import gzip
import json
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

ICON_SIZES = [16, 32, 48, 64, 128, 256]
# Program environment: the window program must never open a window here.
QUIET = dict(os.environ, SDL_VIDEODRIVER="dummy", LC_ALL="C.UTF-8")


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def run(args, **kw):
    kw.setdefault("env", QUIET)
    kw.setdefault("timeout", 120)
    return subprocess.run(args, capture_output=True, text=True, **kw)


def must(args, **kw):
    r = run(args, **kw)
    if r.returncode != 0:
        fail("%s exited %d\n%s%s" % (" ".join(args), r.returncode, r.stdout, r.stderr))
    return r


def required_files(app_id):
    """What an install must hold, relative to the prefix (and the page, when built: PAGE)."""
    files = ["bin/tempora", "bin/tempora-script",
             "share/applications/tempora.desktop",
             "share/metainfo/%s.metainfo.xml" % app_id,
             "share/mime/packages/tempora.xml",
             "share/icons/hicolor/scalable/apps/tempora.svg",
             "share/man/man1/tempora.1.gz", "share/man/man1/tempora-script.1.gz",
             "share/doc/tempora/copyright", "share/doc/tempora/changelog.gz"]
    files += ["share/icons/hicolor/%dx%d/apps/tempora.png" % (s, s) for s in ICON_SIZES]
    return files


def files_under(root):
    found = set()
    for d, _, names in os.walk(root):
        for n in names:
            found.add(os.path.relpath(os.path.join(d, n), root))
    return found


def lesson_files(source):
    lessons = os.path.join(source, "lessons")
    if not os.path.isdir(lessons):
        return []
    return ["share/tempora/lessons/" + f for f in sorted(files_under(lessons))]


# ---- fixtures ----------------------------------------------------------------------------

def cmd_install(build, destdir):
    shutil.rmtree(destdir, ignore_errors=True)
    must(["cmake", "--install", build, "--prefix", "/usr"], env=dict(QUIET, DESTDIR=destdir))


def install_listed(source, build, listed, prefix, destdir=None):
    """scripts/install.sh, as make install runs it: the files, and the list of them."""
    env = {k: v for k, v in QUIET.items() if k != "DESTDIR"}
    env["PREFIX"] = prefix
    if destdir is not None:
        env["DESTDIR"] = destdir
    must([os.path.join(source, "scripts/install.sh"), build, listed], env=env)


def uninstall_listed(source, build, listed, prefix, destdir=None):
    """scripts/uninstall.sh, as make uninstall PREFIX=prefix [DESTDIR=destdir] runs it."""
    env = {k: v for k, v in QUIET.items() if k != "DESTDIR"}
    env["PREFIX"] = prefix
    if destdir is not None:
        env["DESTDIR"] = destdir
    return run([os.path.join(source, "scripts/uninstall.sh"), listed,
                os.path.join(build, "tempora-install-paths.txt")], env=env)


def listed_files(listed):
    with open(listed, encoding="utf-8") as f:
        return [line.rstrip("\n") for line in f if line.startswith("/")]


PAGE = "share/tempora/web/tempora.html"


def cmd_uninstall(source, build, destdir):
    """make uninstall takes away everything make install put down, folders of ours too; and
    the build's list of TEMPORA's files is what an install writes (the page only when built)."""
    shutil.rmtree(destdir, ignore_errors=True)
    with open(os.path.join(build, "tempora-install-paths.txt"), encoding="utf-8") as f:
        ours = {line.strip() for line in f if line.strip()}
    with tempfile.TemporaryDirectory() as tmp:
        recorded = os.path.join(tmp, "installed-files.txt")
        install_listed(source, build, recorded, "/usr", destdir)
        root = os.path.join(destdir, "usr")
        written = {os.path.relpath(f, root) for f in listed_files(recorded)}
        if written - ours:
            fail("installed, but not among TEMPORA's files: " + ", ".join(sorted(written - ours)))
        if ours - written - {PAGE}:
            fail("among TEMPORA's files, but not installed: " + ", ".join(sorted(ours - written)))
        r = uninstall_listed(source, build, recorded, "/usr", destdir)
        if r.returncode != 0:
            fail("uninstall exited %d\n%s%s" % (r.returncode, r.stdout, r.stderr))
        if os.path.exists(recorded):
            fail("uninstall kept its list")
    left = files_under(destdir)
    if left:
        fail("left after uninstall: " + ", ".join(sorted(left)))
    for d, _, _ in os.walk(destdir):
        if os.path.basename(d) == "tempora":
            fail("left after uninstall: the folder " + d)
    shutil.rmtree(destdir)


def cmd_uninstall_safety(source, build, workdir):
    """make uninstall removes only the files TEMPORA installs, under the DESTDIR and PREFIX
    it is given (never the ones the list says), regular files and links, and counts only
    what it removed."""
    failures = []

    def check(case, condition, what, r=None):
        if not condition:
            failures.append("%s: %s%s" % (case, what, "\n" + r.stdout + r.stderr if r else ""))

    def staged(w):
        """An install under w/stage with PREFIX /usr: (its list, its files)."""
        listed = os.path.join(w, "installed-files.txt")
        install_listed(source, build, listed, "/usr", os.path.join(w, "stage"))
        return listed, listed_files(listed)

    def uninstall(w, listed, destdir="stage", prefix="/usr"):
        return uninstall_listed(source, build, listed, prefix, os.path.join(w, destdir))

    def append(listed, line):
        with open(listed, "a", encoding="utf-8") as f:
            f.write(line + "\n")

    def keep(path):
        """A file that is not TEMPORA's, which must outlive every uninstall."""
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as f:
            f.write("keep")
        return path

    def kept(path):
        return os.path.isfile(path) and open(path, encoding="utf-8").read() == "keep"

    def refused(case, listed, files, r, line, why, foreign):
        check(case, r.returncode != 0, "a refused list is a failure", r)
        check(case, "uninstall: refused line: %s (%s)" % (line, why) in r.stdout,
              "the refused line is not named as %r" % why, r)
        check(case, all(os.path.lexists(f) for f in files), "a file was removed all the same", r)
        check(case, os.path.exists(listed), "the refused list was removed", r)
        check(case, kept(foreign), "the file not TEMPORA's was removed", r)

    shutil.rmtree(workdir, ignore_errors=True)

    # Installed for real under PREFIX, then staged under DESTDIR with that PREFIX: the list is
    # the staged install's, and so is what make uninstall removes.
    w = os.path.join(workdir, "staged-after-real")
    real = os.path.join(w, "real")
    listed = os.path.join(w, "installed-files.txt")
    install_listed(source, build, listed, real)
    install_listed(source, build, listed, real, os.path.join(w, "stage"))
    files = listed_files(listed)
    r = uninstall_listed(source, build, listed, real, os.path.join(w, "stage"))
    check("staged after real", r.returncode == 0, "exit %d" % r.returncode, r)
    check("staged after real", not files_under(os.path.join(w, "stage")), "staged files left", r)
    check("staged after real", os.path.isfile(os.path.join(real, "bin/tempora")) and
          os.path.isfile(os.path.join(real, "share/applications/tempora.desktop")),
          "the real install's files were removed", r)
    check("staged after real", "uninstall: removed %d files" % len(files) in r.stdout, "the count", r)

    # Lines that name what TEMPORA does not install there: outside the root, with .., not
    # absolute, or a foreign file under the prefix, beside TEMPORA's own or in its folders.
    for case, line_of in [
            ("a line with ..", lambda w: w + "/stage/usr/share/../../victim/keep.txt"),
            ("a line outside the root", lambda w: w + "/victim/keep.txt"),
            ("a relative line", lambda w: "victim/keep.txt"),
            ("a foreign program under the prefix", lambda w: w + "/stage/usr/bin/other"),
            ("a teacher's lesson in TEMPORA's folder",
             lambda w: w + "/stage/usr/share/tempora/lessons/mine.lesson")]:
        w = os.path.join(workdir, case.replace(" ", "-").replace("'", ""))
        listed, files = staged(w)
        line = line_of(w)
        foreign = keep(os.path.join(w, line) if not line.startswith("/") else
                       os.path.normpath(line))
        append(listed, line)
        r = uninstall(w, listed)
        refused(case, listed, files, r, line,
                "not a file TEMPORA installs under %s/stage/usr" % w, foreign)

    # A tampered header: a list that says PREFIX=/ (and DESTDIR none) naming an unrelated file
    # is not believed; make uninstall's own PREFIX decides, and the file stays.
    case = "a list that says PREFIX=/"
    w = os.path.join(workdir, "prefix-root")
    foreign = keep(os.path.join(w, "victim", "keep.txt"))
    listed = os.path.join(w, "installed-files.txt")
    with open(listed, "w", encoding="utf-8") as f:
        f.write("# Written by make install\n# DESTDIR=\n# PREFIX=/\n%s\n" % foreign)
    r = uninstall(w, listed)
    refused(case, listed, [], r, foreign, "not a file TEMPORA installs under %s/stage/usr" % w, foreign)
    check(case, "it says it was made with DESTDIR=(none) PREFIX=/" in r.stdout,
          "the list's own header is not said", r)
    r = uninstall_listed(source, build, listed, "/")
    refused(case + ", given PREFIX=/", listed, [], r, foreign, "not a file TEMPORA installs under /",
            foreign)

    # Foreign files under the prefix that no line names stay, and so do their folders.
    case = "foreign files under the prefix"
    w = os.path.join(workdir, "foreign")
    listed, files = staged(w)
    usr = os.path.join(w, "stage/usr")
    foreign = [keep(os.path.join(usr, p)) for p in
               ("bin/other", "share/tempora/lessons/mine.lesson", "share/doc/tempora/notes.txt",
                "share/icons/hicolor/48x48/apps/other.png")]
    r = uninstall(w, listed)
    check(case, r.returncode == 0, "exit %d" % r.returncode, r)
    check(case, "uninstall: removed %d files" % len(files) in r.stdout, "the count", r)
    check(case, not any(os.path.lexists(f) for f in files), "TEMPORA's files left", r)
    check(case, all(kept(f) for f in foreign), "a foreign file was removed", r)

    # A folder of the install replaced by a link elsewhere: its files are not under the root.
    case = "a folder that leads outside"
    w = os.path.join(workdir, "folder-link")
    listed, files = staged(w)
    lessons = os.path.join(w, "stage/usr/share/tempora/lessons")
    inside = [f for f in files if f.startswith(lessons + "/")]
    shutil.rmtree(lessons)
    os.makedirs(os.path.join(w, "victim"))
    os.symlink(os.path.join(w, "victim"), lessons)
    for f in inside:
        keep(os.path.join(w, "victim", os.path.basename(f)))
    r = uninstall(w, listed)
    check(case, r.returncode != 0, "a refused list is a failure", r)
    check(case, "uninstall: refused line: %s (its folder leads outside %s/stage/usr)" % (inside[0], w)
          in r.stdout, "the line is not named", r)
    check(case, all(kept(os.path.join(w, "victim", os.path.basename(f))) for f in inside),
          "a file outside was removed", r)

    # Paths gone or changed since: said, not counted, the rest removed.
    case = "missing and changed paths"
    w = os.path.join(workdir, "missing")
    listed, files = staged(w)
    gone = [f for f in files if f.endswith(".png")][:2]
    for f in gone:
        os.remove(f)
    changed = [f for f in files if f.endswith(".lesson")][0]
    os.remove(changed)
    os.mkdir(changed)
    with open(os.path.join(changed, "notes.txt"), "w", encoding="utf-8") as f:
        f.write("a user's")
    r = uninstall(w, listed)
    check(case, r.returncode == 0, "exit %d" % r.returncode, r)
    check(case, "uninstall: removed %d files" % (len(files) - 3) in r.stdout, "the count", r)
    for f in gone:
        check(case, "uninstall: not found, removed already: " + f in r.stdout, "not said: " + f, r)
    check(case, "uninstall: kept %s: no longer a file" % changed in r.stdout, "not said: " + changed, r)
    check(case, os.path.isfile(os.path.join(changed, "notes.txt")), "the folder in its place was removed", r)

    # Another DESTDIR or PREFIX than the install's: nothing there is the list's.
    for case, destdir, prefix in [("another DESTDIR", "other", "/usr"),
                                  ("another PREFIX", "stage", "/usr/local")]:
        w = os.path.join(workdir, case.replace(" ", "-"))
        listed, files = staged(w)
        r = uninstall(w, listed, destdir, prefix)
        check(case, r.returncode != 0 and "nothing removed" in r.stdout, "not refused", r)
        check(case, "it says it was made with DESTDIR=%s/stage PREFIX=/usr;" % w in r.stdout,
              "where the list was made is not said", r)
        check(case, all(os.path.exists(f) for f in files), "a file was removed", r)

    if failures:
        fail("\n".join(failures))
    shutil.rmtree(workdir)


def cmd_package(build, outdir):
    shutil.rmtree(outdir, ignore_errors=True)
    must(["cpack", "-G", "DEB", "-B", outdir, "--config",
          os.path.join(build, "CPackConfig.cmake")], cwd=build)
    if len(debs(outdir)) != 1:
        fail("cpack made %s in %s, not one .deb" % (debs(outdir), outdir))


def debs(outdir):
    return [os.path.join(outdir, f) for f in os.listdir(outdir) if f.endswith(".deb")]


# ---- the install -------------------------------------------------------------------------

def cmd_files(source, destdir, app_id):
    usr = os.path.join(destdir, "usr")
    have = files_under(usr)
    missing = [f for f in required_files(app_id) + lesson_files(source) if f not in have]
    if missing:
        fail("not installed: " + ", ".join(missing))
    for prog in ("bin/tempora", "bin/tempora-script"):
        if not os.access(os.path.join(usr, prog), os.X_OK):
            fail(prog + " is not executable")


def cmd_desktop(destdir):
    usr = os.path.join(destdir, "usr")
    entry = os.path.join(usr, "share/applications/tempora.desktop")
    must(["desktop-file-validate", entry])
    fields, groups, group = {}, {}, None
    with open(entry, encoding="utf-8") as f:
        for line in f:
            if line.startswith("["):
                group = line.strip()[1:-1]
                groups[group] = {}
            elif "=" in line and not line.startswith("#"):
                k, v = line.rstrip("\n").split("=", 1)
                groups[group][k] = v
    fields = groups.get("Desktop Entry", {})
    # Opening a lesson file from the file manager gives its path as the one argument.
    if fields.get("Exec") != "tempora %f":
        fail("Exec is %r" % fields.get("Exec"))
    if not os.path.isfile(os.path.join(usr, "bin", fields["Exec"].split()[0])):
        fail("Exec names no installed program")
    # The page from the menu, as an action of the entry.
    page = groups.get("Desktop Action page", {})
    if "page" not in fields.get("Actions", "").rstrip(";").split(";") or page.get("Exec") != "tempora --page":
        fail("no desktop action opens the page with tempora --page: %r" % page)
    icon = fields.get("Icon", "")
    if not os.path.isfile(os.path.join(usr, "share/icons/hicolor/48x48/apps", icon + ".png")):
        fail("Icon %r has no 48x48 picture in hicolor" % icon)
    if "Education" not in fields.get("Categories", "").split(";"):
        fail("not in Education")
    for key in ("Comment", "Comment[ro]"):
        if not fields.get(key):
            fail(key + " is missing")
    mime = ET.parse(os.path.join(usr, "share/mime/packages/tempora.xml")).getroot()
    ns = "{http://www.freedesktop.org/standards/shared-mime-info}"
    types = [t.get("type") for t in mime.iter(ns + "mime-type")]
    if fields.get("MimeType", "").rstrip(";").split(";") != types:
        fail("MimeType %r is not the registered %r" % (fields.get("MimeType"), types))


def cmd_mime(destdir):
    """A *.lesson file is a lesson once the MIME database is rebuilt with the package's type."""
    with tempfile.TemporaryDirectory() as tmp:
        shutil.copytree(os.path.join(destdir, "usr/share/mime"), os.path.join(tmp, "mime"))
        must(["update-mime-database", os.path.join(tmp, "mime")])
        with open(os.path.join(tmp, "mime/globs2"), encoding="utf-8") as f:
            globs = [line.strip().split(":")[1:3] for line in f if not line.startswith("#")]
        if ["text/x-tempora-lesson", "*.lesson"] not in globs:
            fail("update-mime-database did not register *.lesson: %r" % globs)
        with open(os.path.join(tmp, "mime/subclasses"), encoding="utf-8") as f:
            if "text/x-tempora-lesson text/plain" not in f.read():
                fail("a lesson is not text/plain to editors")


def cmd_licence(source, destdir, app_id):
    """MIT: LICENSE at the top, the machine-readable copyright, the metadata's licences,
    and no placeholder address in anything installed."""
    usr = os.path.join(destdir, "usr")
    with open(os.path.join(source, "LICENSE"), encoding="utf-8") as f:
        licence = f.read()
    if not licence.startswith("MIT License") or "Copyright (c) 2026 The TEMPORA developers" not in licence:
        fail("LICENSE is not the MIT licence of the TEMPORA developers")
    with open(os.path.join(usr, "share/doc/tempora/copyright"), encoding="utf-8") as f:
        copyright = f.read()
    if not copyright.startswith("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/"):
        fail("the copyright file is not in Debian's machine-readable format")
    if "License: Expat" not in copyright or "Copyright: 2026 The TEMPORA developers" not in copyright:
        fail("the copyright file does not give the MIT (Expat) licence")
    # The licence's own words, line for line, as the copyright file indents them.
    body = licence.split("\n\n", 2)[2].strip()
    quoted = "\n".join(l[1:] if l != " ." else "" for l in copyright.split("License: Expat\n", 2)[2].splitlines())
    if " ".join(body.split()) not in " ".join(quoted.split()):
        fail("the copyright file's licence text is not LICENSE's")
    meta = ET.parse(os.path.join(usr, "share/metainfo/%s.metainfo.xml" % app_id)).getroot()
    if meta.findtext("project_license") != "MIT" or meta.findtext("metadata_license") != "CC0-1.0":
        fail("the metadata's licences are %r and %r" % (meta.findtext("project_license"),
                                                         meta.findtext("metadata_license")))
    for path in files_under(usr):
        opener = gzip.open if path.endswith(".gz") else open
        with opener(os.path.join(usr, path), "rb") as f:
            if re.search(rb"[@.]example\.(org|com|net)\b", f.read()):
                fail(path + " holds a placeholder address")


def cmd_appstream(destdir, app_id):
    usr = os.path.join(destdir, "usr")
    must(["appstreamcli", "validate", "--no-net",
          os.path.join(usr, "share/metainfo/%s.metainfo.xml" % app_id)])
    # The tree as installed: the metadata finds its desktop entry and its icon.
    must(["appstreamcli", "validate-tree", "--no-net", destdir])


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        fail(path + " is not a PNG")
    return struct.unpack(">II", head[16:24])


def cmd_icons(destdir):
    apps = os.path.join(destdir, "usr/share/icons/hicolor")
    for size in ICON_SIZES:
        path = os.path.join(apps, "%dx%d/apps/tempora.png" % (size, size))
        if png_size(path) != (size, size):
            fail("%s is %r" % (path, png_size(path)))
        kind = must(["file", "-b", path]).stdout
        if "%d x %d" % (size, size) not in kind:
            fail("file(1) reads %s as %s" % (path, kind))
    svg = ET.parse(os.path.join(apps, "scalable/apps/tempora.svg")).getroot()
    if svg.tag != "{http://www.w3.org/2000/svg}svg" or svg.get("viewBox") != "0 0 16 16":
        fail("the SVG icon is not a 16x16 picture")


def cmd_runs(source, build, destdir, version):
    usr = os.path.join(destdir, "usr")
    for prog in ("tempora", "tempora-script"):
        r = must([os.path.join(usr, "bin", prog), "--version"])
        first = r.stdout.split("\n")[0]
        if not (first.startswith(prog + " ") and first.endswith(" " + version)):
            fail("%s --version says %r" % (prog, r.stdout))
    # The installed script driver, on an installed lesson, draws what the build tree's
    # draws on the lesson in the source, to the byte.
    lesson = "2-base-process.lesson"
    script = "F2 Up Up Enter Space wait 5000 shot run.png\n"
    shots = []
    with tempfile.TemporaryDirectory() as tmp:
        for where, prog, lessons in (
                ("build", os.path.join(build, "tempora-script"), os.path.join(source, "lessons")),
                ("installed", os.path.join(usr, "bin/tempora-script"),
                 os.path.join(usr, "share/tempora/lessons"))):
            out = os.path.join(tmp, where)
            os.mkdir(out)
            must([prog, "--lesson", os.path.join(lessons, lesson), "--out", out, "-"],
                 input=script)
            with open(os.path.join(out, "run.png"), "rb") as f:
                shots.append(f.read())
    if shots[0] != shots[1]:
        fail("the installed tempora-script's shot differs from the build tree's")
    # Without the page, --page says where it looked: beside the program, whatever prefix it
    # was installed under (not the one the build was configured with).
    with tempfile.TemporaryDirectory(prefix="a prefix ") as tmp:
        os.makedirs(os.path.join(tmp, "bin"))
        shutil.copy(os.path.join(usr, "bin/tempora"), os.path.join(tmp, "bin"))
        # An xdg-open that fails, should a page be found elsewhere after all.
        with open(os.path.join(tmp, "bin/xdg-open"), "w") as f:
            f.write("#!/bin/sh\nexit 3\n")
        os.chmod(os.path.join(tmp, "bin/xdg-open"), 0o755)
        r = run([os.path.join(tmp, "bin/tempora"), "--page"],
                env=dict(QUIET, PATH=os.path.join(tmp, "bin") + ":/usr/bin:/bin"))
        wanted = "tempora: the page is not installed (%s)\n" % os.path.join(os.path.realpath(tmp), PAGE)
        if r.returncode != 1 or r.stderr != wanted:
            fail("tempora --page without the page: status %d, %r, not %r" % (r.returncode, r.stderr, wanted))


def page_built(page):
    """The page make web builds, or a skip (77, SKIP_RETURN_CODE) where it was not built."""
    if not page or not os.path.isfile(page):
        print("SKIP: the page was not built (make web makes %s)" % (page or "build-web/tempora.html"))
        sys.exit(77)
    with open(page, "rb") as f:
        return f.read()


def given_to_xdg_open(program, page):
    """tempora --page: its status, and what a fake xdg-open on PATH was given."""
    with tempfile.TemporaryDirectory() as tmp:
        fake = os.path.join(tmp, "xdg-open")
        with open(fake, "w") as f:
            f.write('#!/bin/sh\nprintf "%%s\\n" "$#" "$@" > "%s/given"\n' % tmp)
        os.chmod(fake, 0o755)
        env = dict(QUIET, PATH=tmp + ":/usr/bin:/bin")
        r = run([program, "--page"], env=env)
        given = open(os.path.join(tmp, "given")).read() if os.path.exists(os.path.join(tmp, "given")) else ""
        if r.returncode != 0 or given != "1\n%s\n" % os.path.realpath(page):
            fail("%s --page: status %d, xdg-open given %r, not the page %s (%s)"
                 % (program, r.returncode, given, page, r.stderr))
        # A failing xdg-open is a failure of --page.
        with open(fake, "w") as f:
            f.write("#!/bin/sh\nexit 3\n")
        r = run([program, "--page"], env=env)
        if r.returncode != 1 or "xdg-open" not in r.stderr:
            fail("%s --page with a failing xdg-open: status %d, %r" % (program, r.returncode, r.stderr))


def cmd_page(page, destdir, outdir):
    """The page built is installed and packaged, and the installed tempora --page hands it
    to xdg-open as its one argument, no shell between."""
    built = page_built(page)
    installed = os.path.join(destdir, "usr", PAGE)
    if not os.path.isfile(installed) or open(installed, "rb").read() != built:
        fail("the install does not hold the page %s" % page)
    listing = must(["dpkg-deb", "--contents", the_deb(outdir)]).stdout
    if not re.search(r" \./usr/%s$" % re.escape(PAGE), listing, re.M):
        fail("the package does not hold /usr/" + PAGE)
    given_to_xdg_open(os.path.join(destdir, "usr/bin/tempora"), installed)


# ---- the manual pages --------------------------------------------------------------------

OPTION_LINE = re.compile(r"^\s{1,8}(-\S.*)$")


def options_of_help(text):
    """[names, description] of every option line of --help, as GNU lays them out: the
    option names, two spaces or more, the description (continued on deeper lines)."""
    entries = []
    in_option = False
    for line in text.splitlines():
        m = OPTION_LINE.match(line)
        if m:
            parts = re.split(r"\s{2,}", m.group(1).strip(), maxsplit=1)
            entries.append([parts[0], parts[1] if len(parts) > 1 else ""])
            in_option = True
        elif in_option and line.startswith(" " * 10) and line.strip():
            entries[-1][1] += " " + line.strip()
        else:
            in_option = False
    return entries


def words(text):
    return re.sub(r"\s+", " ", text.replace("\u2010", "-").replace("\u2212", "-")).strip()


def include_parts(path):
    """(section, None) for each [section] of a help2man include file, (None, first line of
    text) for each /pattern/ block."""
    parts = []
    block = None
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            m = re.match(r"^\[[<=>]?([^\]]+)\]$", line)
            if m:
                parts.append((m.group(1), None))
                block = None
            elif re.match(r"^/.*/[ism]*$", line):
                block = len(parts)
                parts.append((None, None))
            elif block is not None and parts[block][1] is None and line and line[0] != ".":
                parts[block] = (None, re.sub(r"\\f[BIRP]|\\", "", line))
    return parts


def cmd_manpage(page, program, include, sections):
    """The page says what --help says, option by option, and has the sections only the
    page holds."""
    help_text = must([program, "--help"]).stdout
    # Wide and without hyphenation, so no option name is broken across lines.
    shown = must(["man", "-l", page], env=dict(QUIET, MANWIDTH="200", MANROFFOPT="-rHY=0",
                                               GROFF_NO_SGR="1")).stdout
    shown = re.sub(r".\x08", "", shown)
    flat = words(shown)
    options = options_of_help(help_text)
    if not options:
        fail("%s --help lists no option" % program)
    for names, desc in options:
        if words(names + " " + desc) not in flat:
            fail("the page does not say, as --help does: %s  %s" % (names, desc))
    # And no option on the page that --help does not give.
    help_names = set(re.findall(r"--[a-z][a-z-]*", help_text))
    page_names = set(re.findall(r"(?<![\w-])--[a-z][a-z-]*", shown))
    extra = page_names - help_names
    if extra:
        fail("the page names options --help does not: " + ", ".join(sorted(extra)))
    # Sections (.SH) and sub-sections (.SS, three spaces in), whichever a heading came as.
    headings = [h.rstrip(":").upper() for h in re.findall(r"^(?:|   )([A-Z][A-Za-z ]+:?)$", shown, re.M)]
    for s in sections.split(","):
        if s not in headings:
            fail("the page has no %s section (it has %s)" % (s, headings))
    # Every part of the include file made it in: its sections, and the text it places after
    # a paragraph of --help (which vanishes silently when that paragraph changes).
    for heading, first_text in include_parts(include):
        if heading and heading.upper() not in headings:
            fail("the include's [%s] is not in the page" % heading)
        if first_text and words(first_text) not in flat:
            fail("the include's text %r is not in the page (its /pattern/ no longer matches?)"
                 % first_text)
    r = run(["man", "--warnings", "-E", "UTF-8", "-l", "-Tutf8", "-Z", page],
            env=dict(QUIET, MANWIDTH="80", MANROFFSEQ=""))
    if r.returncode != 0 or r.stderr.strip():
        fail("groff warns of %s:\n%s" % (page, r.stderr))


def roff_blocks(path):
    """The verbatim blocks (.nf ... .fi) of a page's include file, as plain text."""
    with open(path, encoding="utf-8") as f:
        text = f.read()
    blocks = re.findall(r"^\.nf\n(?:\.RS\n)?(.*?)(?:\.RE\n)?^\.fi$", text, re.M | re.S)
    return [b.replace("\\-", "-").replace("\\e", "\\") for b in blocks]


def cmd_examples(source, script_program):
    """The lesson in tempora(1) loads without a word of warning, and the script in
    tempora-script(1) records a Run on a prepared lesson."""
    lessons = roff_blocks(os.path.join(source, "docs/man/tempora.h2m"))
    scripts = roff_blocks(os.path.join(source, "docs/man/tempora-script.h2m"))
    if len(lessons) != 1 or len(scripts) != 1:
        fail("expected one lesson and one script in the pages, found %d and %d"
             % (len(lessons), len(scripts)))
    with tempfile.TemporaryDirectory() as tmp:
        lesson = os.path.join(tmp, "page.lesson")
        with open(lesson, "w", encoding="utf-8") as f:
            f.write(lessons[0])
        r = must([script_program, "--lesson", lesson, "--out", tmp, "-"],
                 input="state loaded.json\n")
        if r.stderr.strip():
            fail("the page's lesson gives: " + r.stderr)
        with open(os.path.join(tmp, "loaded.json"), encoding="utf-8") as f:
            model = json.load(f)["model"]
        if (model["cycleCount"], model["quantaPerCycle"]) != (2, 3):
            fail("the page's lesson loads as %r cycles of %r quanta"
                 % (model["cycleCount"], model["quantaPerCycle"]))
        lesson = os.path.join(source, "lessons/1-one-cycle.lesson")
        must([script_program, "--lesson", lesson, "--out", tmp, "-"], input=scripts[0])
        with open(os.path.join(tmp, "schedule.csv"), encoding="utf-8") as f:
            quanta = sum(int(row.split(",")[2]) for row in f.read().splitlines()[1:])
        if quanta == 0 or not os.path.getsize(os.path.join(tmp, "run.gif")):
            fail("the page's script recorded no Run")


# ---- the package -------------------------------------------------------------------------

def the_deb(outdir):
    found = debs(outdir)
    if len(found) != 1:
        fail("no single .deb in " + outdir)
    return found[0]


def cmd_lintian(outdir):
    deb = the_deb(outdir)
    r = run(["lintian", "--fail-on", "error", "--display-level", ">=warning", deb])
    print(r.stdout + r.stderr)
    errors = [l for l in r.stdout.splitlines() if l.startswith("E:")]
    if r.returncode != 0 or errors:
        fail("lintian reports errors:\n" + "\n".join(errors))


def cmd_contents(source, outdir, destdir, app_id):
    deb = the_deb(outdir)
    listing = must(["dpkg-deb", "--contents", deb]).stdout
    packaged = set()
    for line in listing.splitlines():
        path = line.split(None, 5)[5].split(" -> ")[0]
        if not path.endswith("/"):
            packaged.add(path[len("./usr/"):] if path.startswith("./usr/") else path)
    wanted = set(required_files(app_id) + lesson_files(source))
    # Everything an install puts down is in the package too, and nothing else.
    installed = files_under(os.path.join(destdir, "usr"))
    missing = sorted((wanted | installed) - packaged)
    if missing:
        fail("not in the package: " + ", ".join(missing))
    extra = sorted(packaged - installed)
    if extra:
        fail("in the package but not installed: " + ", ".join(extra))
    # The dependencies are exactly the packages of the libraries the programs link.
    depends = must(["dpkg-deb", "--field", deb, "Depends"]).stdout.strip()
    asked = {d.split()[0] for d in depends.split(", ")}
    linked = set()
    for prog in ("bin/tempora", "bin/tempora-script"):
        linked |= library_packages(os.path.join(destdir, "usr", prog))
    if asked != linked:
        fail("Depends (%s) is not the packages of the linked libraries (%s)"
             % (depends, ", ".join(sorted(linked))))


def cmd_hardening(outdir):
    """The packaged programs carry Debian's hardening, as hardening-check reads it: each a
    position-independent executable with read-only relocations bound at start (RELRO,
    BIND_NOW) and the stack protector; fortified libc calls where the compiler knows a
    buffer's size. Both are built with the same flags, and only tempora-script has calls of
    that kind (tempora's are of sizes known only at run time, or safe as written), so the
    fortified calls are looked for in the package as a whole."""
    faults = []
    fortified = {}
    with tempfile.TemporaryDirectory() as tmp:
        must(["dpkg-deb", "-x", the_deb(outdir), tmp])
        for prog in ("usr/bin/tempora", "usr/bin/tempora-script"):
            binary = os.path.join(tmp, prog)
            header = must(["readelf", "-hW", binary]).stdout
            segments = must(["readelf", "-lW", binary]).stdout
            dynamic = must(["readelf", "-dW", binary]).stdout
            symbols = must(["readelf", "--dyn-syms", "-W", binary]).stdout
            imported = set(re.findall(r" UND ([^\s@]+)", symbols))
            fortified[prog] = sorted(f for f in imported if re.fullmatch(r"__\w+_chk", f))
            for what, holds in [
                    ("a position-independent executable", re.search(r"Type:\s+DYN", header)),
                    ("RELRO", re.search(r"^\s*GNU_RELRO\s", segments, re.M)),
                    ("BIND_NOW", re.search(r"\(FLAGS\)\s.*\bBIND_NOW\b|\(FLAGS_1\)\s.*\bNOW\b", dynamic)),
                    ("the stack protector", "__stack_chk_fail" in imported)]:
                if not holds:
                    faults.append("%s is not built with %s" % (prog, what))
    print("fortified calls: %r" % fortified)
    if not fortified["usr/bin/tempora-script"]:
        faults.append("the programs make no fortified call (_FORTIFY_SOURCE)")
    if faults:
        fail("\n".join(faults))


def library_packages(binary):
    """The Debian packages holding the shared libraries a program names as NEEDED."""
    needed = re.findall(r"\(NEEDED\)\s+Shared library: \[(.+?)\]",
                        must(["readelf", "-d", binary]).stdout)
    where = dict(re.findall(r"^\s*(\S+) => (/\S+)", must(["ldd", binary]).stdout, re.M))
    packages = set()
    for lib in needed:
        if lib not in where:
            fail("%s: %s is not found" % (binary, lib))
        # dpkg knows a file by the path its package ships, /lib or /usr/lib (merged /usr).
        real = os.path.realpath(where[lib])
        candidates = {where[lib], real, re.sub(r"^/usr/", "/", real), "/usr" + real}
        owners = [run(["dpkg-query", "--search", c]) for c in sorted(candidates)]
        found = [r.stdout for r in owners if r.returncode == 0]
        if not found:
            fail("%s: no package holds %s" % (binary, where[lib]))
        packages.add(found[0].split(":")[0])
    return packages


def main():
    commands = {n[4:]: f for n, f in globals().items() if n.startswith("cmd_")}
    if len(sys.argv) < 2 or sys.argv[1] not in commands:
        print("usage: install_checks.py {%s} ARGS..." % ",".join(sorted(commands)))
        sys.exit(2)
    commands[sys.argv[1]](*sys.argv[2:])
    print("ok: " + sys.argv[1])


if __name__ == "__main__":
    main()
