#!/usr/bin/env python3
"""A checkout in a folder whose path has spaces, built as the README says: `make run` first,
then `make package`. The build (a test fixture) copies the source, and the checks run what
it built against the test build's own programs and pages. One subcommand per check;
tests/install/CMakeLists.txt gives each its arguments."""
import filecmp
import os
import shutil
import sys
import tempfile

from install_checks import QUIET, debs, fail, given_to_xdg_open, must, run

# The stand-in for the page make web builds: make package takes the file it finds.
STAND_IN_PAGE = b"<!DOCTYPE html><title>TEMPORA</title><p>the page, as a stand-in\n"
LESSON = "2-base-process.lesson"
SCRIPT = "F2 Up Up Enter Space wait 5000 shot run.png\n"


def checkout(workdir):
    return os.path.join(workdir, "a checkout", "tempora source")


def make_env():
    # Its own make, not a job of the make that may have started ctest.
    return {k: v for k, v in QUIET.items() if k not in ("MAKEFLAGS", "MFLAGS", "MAKELEVEL", "DESTDIR")}


def cmd_build(source, workdir, jobs):
    """Copies the source (no build folders, no node modules, no git) and builds it as a
    newcomer would: make run (the program answers --version here, as no one is at the
    keyboard), then make package, with the page make web would have built."""
    shutil.rmtree(workdir, ignore_errors=True)
    tree = checkout(workdir)

    def skipped(folder, names):
        if os.path.samefile(folder, source):
            return [n for n in names if n.startswith(("build", ".git")) or n in ("node_modules", "out")]
        return [n for n in names if os.path.isfile(os.path.join(folder, n, "CMakeCache.txt"))]

    shutil.copytree(source, tree, ignore=skipped, symlinks=True)
    r = run(["make", "run", "ARGS=--version", "JOBS=" + jobs], cwd=tree, env=make_env(), timeout=1200)
    if r.returncode != 0 or "\ntempora (TEMPORA) " not in "\n" + r.stdout:
        fail("make run in %r: status %d\n%s%s" % (tree, r.returncode, r.stdout, r.stderr))
    os.makedirs(os.path.join(tree, "build-web"))
    with open(os.path.join(tree, "build-web", "tempora.html"), "wb") as f:
        f.write(STAND_IN_PAGE)
    # -o web: the page is there; make web itself is not what is tried here.
    r = run(["make", "-o", "web", "package", "JOBS=" + jobs], cwd=tree, env=make_env(), timeout=1200)
    if r.returncode != 0:
        fail("make package in %r: status %d\n%s%s" % (tree, r.returncode, r.stdout, r.stderr))


def cmd_script(workdir, build):
    """The checkout's tempora-script draws what the test build's draws, and its manual pages
    are the test build's, byte for byte."""
    tree = checkout(workdir)
    shots = []
    with tempfile.TemporaryDirectory(prefix="the shots ") as tmp:
        for where, program in (("checkout", os.path.join(tree, "build/tempora-script")),
                               ("test build", os.path.join(build, "tempora-script"))):
            out = os.path.join(tmp, where)
            os.mkdir(out)
            must([program, "--lesson", os.path.join(tree, "lessons", LESSON), "--out", out, "-"],
                 input=SCRIPT)
            with open(os.path.join(out, "run.png"), "rb") as f:
                shots.append(f.read())
    if shots[0] != shots[1]:
        fail("the checkout's tempora-script draws another picture than the test build's")
    for page in ("tempora.1", "tempora-script.1"):
        made = os.path.join(tree, "build/man", page)
        if not os.path.isfile(made) or not filecmp.cmp(made, os.path.join(build, "man", page), shallow=False):
            fail("the checkout's %s is not the test build's" % page)


def cmd_package(workdir):
    """make package after make run: the package holds the page, and its tempora --page
    opens it where the package put it."""
    found = debs(os.path.join(checkout(workdir), "build"))
    if len(found) != 1:
        fail("make package made %r, not one .deb" % found)
    with tempfile.TemporaryDirectory(prefix="the package ") as root:
        must(["dpkg-deb", "-x", found[0], root])
        page = os.path.join(root, "usr/share/tempora/web/tempora.html")
        if not os.path.isfile(page) or open(page, "rb").read() != STAND_IN_PAGE:
            fail("the package made after make run does not hold the page")
        given_to_xdg_open(os.path.join(root, "usr/bin/tempora"), page)


def main():
    commands = {n[4:]: f for n, f in globals().items() if n.startswith("cmd_")}
    if len(sys.argv) < 2 or sys.argv[1] not in commands:
        print("usage: checkout_checks.py {%s} ARGS..." % ",".join(sorted(commands)))
        sys.exit(2)
    commands[sys.argv[1]](*sys.argv[2:])
    print("ok: checkout " + sys.argv[1])


if __name__ == "__main__":
    main()
