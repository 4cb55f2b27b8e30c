#!/usr/bin/python3
"""murnaghan-fit-qha --plot: the picture is drawn (a PNG of its size, not
blank) and the table beside it is the one the run gives without it; a
gnuplot that is missing or fails leaves an older picture as it was and no
file of its own behind.

Environment: QHA (the built program), SOURCE (the source tree).
Exits 77 (skipped) when gnuplot is not installed.
"""
import glob
import os
import shutil
import subprocess
import sys
import tempfile

QHA = os.environ["QHA"]
SOURCE = os.environ["SOURCE"]
FIXTURE = os.path.join(SOURCE, "tests", "thermal", "cu_emt")
PNG_FACTS = os.path.join(SOURCE, "tests", "tools", "png_facts.py")
OLDER = b"\x89PNG\r\n\x1a\nan older picture"
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAIL:", what)


def run(args, env=None):
    files = [os.path.join(FIXTURE, "e-v.dat")] + sorted(glob.glob(os.path.join(FIXTURE, "thermal_properties-*.yaml")))
    return subprocess.run([QHA] + args + files, capture_output=True, env=env)


def drawn(d):
    """The picture of each form at P = 0 and at a pressure, and of a run of
    one row (a band with no finite edge, a line of one value: gnuplot
    refuses the one and warns of the other): its size, more than a few
    colours, nothing said on standard error, and the same table as without
    --plot."""
    for options in ([], ["--eos", "birch_murnaghan", "--pressure", "10"], ["--eos", "murnaghan", "--json"],
                    ["--tmax", "0"]):
        png = os.path.join(d, "qha.png")
        plain, pictured = run(options), run(options + ["--plot", png])
        check(pictured.returncode == 0 and pictured.stderr == b"", f"{options}: {pictured.returncode} {pictured.stderr}")
        check(pictured.stdout == plain.stdout and plain.stdout, f"{options}: --plot changes the table")
        facts = subprocess.run([sys.executable, PNG_FACTS, png], capture_output=True, text=True)
        width, height, colours = (facts.stdout.split() + ["0", "0", "0"])[:3]
        check(facts.returncode == 0 and (width, height) == ("1400", "820") and int(colours) > 16,
              f"{options}: the picture is {facts.stdout.strip()} {facts.stderr.strip()}")
        if os.path.exists(png):
            os.remove(png)


def not_drawn(d):
    """A gnuplot that is not there, or that fails: status 1 and one line after
    the table; the older picture stays, and nothing else is left."""
    cases = [
        ("missing", os.path.join(d, "no-such-gnuplot"), "no-such-gnuplot: No such file or directory"),
        ("failing", shutil.which("false"), "false failed (status 1)"),
    ]
    for what, program, why in cases:
        png = os.path.join(d, "older.png")
        with open(png, "wb") as f:
            f.write(OLDER)
        r = run(["--plot", png], env=dict(os.environ, GNUPLOT=program))
        message = r.stderr.decode()
        check(r.returncode == 1 and message.startswith("murnaghan-fit-qha: " + png + ": ") and message.endswith(why + "\n"),
              f"{what}: {r.returncode} {message!r}")
        check(r.stdout.startswith(b"#         T"), f"{what}: no table before the picture")
        with open(png, "rb") as f:
            check(f.read() == OLDER, f"{what}: the older picture changed")
        check(os.listdir(d) == ["older.png"], f"{what}: left {os.listdir(d)}")
        os.remove(png)


if not shutil.which(os.environ.get("GNUPLOT", "gnuplot")):
    print("skipped: gnuplot is not installed")
    sys.exit(77)
with tempfile.TemporaryDirectory() as d:
    drawn(d)
    not_drawn(d)
if failures:
    print(f"{len(failures)} failure(s)")
    sys.exit(1)
