#!/usr/bin/env python3
"""The files the pictures are drawn into: murnaghan-fit-transition --plot,
murnaghan-fit-qha --plot and scripts/plot-results (murnaghan-fit-plot). Each case names a
picture that a careless command line or a hostile directory hands them (an
input, another results file, a link, a directory, a device node, a named
pipe) and must end with its status and its one message, and leave every
other file of its directory as it was: a refused picture writes nothing, a
device or a pipe is written into and stays what it is.

Environment: PROGRAM (murnaghan-fit), TRANSITION (murnaghan-fit-transition),
QHA (murnaghan-fit-qha), QHA_FIXTURE (its e-v.dat and thermal_properties
files), PLOT (scripts/plot-results), MURNAGHAN_FIT_SUMMARY (the summary the
plot script uses), MAKE_PHASES (tests/transition/make_phases.py).
"""
import os
import shutil
import socket
import stat
import subprocess
import sys
import tempfile
import threading
import unittest

PROGRAM = os.environ["PROGRAM"]
TRANSITION = os.environ["TRANSITION"]
QHA = os.environ["QHA"]
QHA_FIXTURE = os.environ["QHA_FIXTURE"]
YAMLS = sorted(name for name in os.listdir(QHA_FIXTURE) if name.endswith(".yaml"))
PLOT = os.environ["PLOT"]
MAKE_PHASES = os.environ["MAKE_PHASES"]

PNG = b"\x89PNG\r\n\x1a\n"
TRANSITION_USAGE = ("usage: murnaghan-fit-transition [--json] [--table] [--plot FILE.png] [--atoms FILE] "
                    "[--pressure MIN:MAX] PHASE.res...\n")
QHA_USAGE = ("usage: murnaghan-fit-qha [--eos NAME] [--pressure GPA] [--tmax K] [--efe FE-V.DAT] [--json] "
             "[--phonopy-files DIR] [--plot FILE.png] E-V.DAT THERMAL_PROPERTIES.YAML...\n")


def snapshot(top):
    """Everything below top: a file's bytes, a link's target, the kind of
    any other node (a device with its numbers)."""
    seen = {}
    for root, dirs, files in os.walk(top):
        for name in dirs + files:
            path = os.path.join(root, name)
            st = os.lstat(path)
            key = os.path.relpath(path, top)
            if stat.S_ISLNK(st.st_mode):
                seen[key] = "-> " + os.readlink(path)
            elif stat.S_ISREG(st.st_mode):
                with open(path, "rb") as f:
                    seen[key] = f.read()
            elif stat.S_ISCHR(st.st_mode):
                seen[key] = "character device %d" % st.st_rdev
            else:
                seen[key] = stat.filemode(st.st_mode)[0]
    return seen


def transition(picture):
    return [TRANSITION, "--plot", picture, "--atoms", "atoms", "bcc.res", "fcc.res"]


def qha(picture):
    return [QHA, "--plot", picture, "e-v.dat"] + YAMLS


def plot(picture):
    return [PLOT, "bcc.res", picture]


def refused(tool, picture, why):
    if tool is transition:
        return "murnaghan-fit-transition: %s: %s\n" % (picture, why)
    if tool is qha:
        return "murnaghan-fit-qha: %s: %s\n" % (picture, why)
    return "plot-results: %s: %s\n" % (picture, why)


def character_device(d):
    """A character device that takes what is written, as /dev/null does: a
    node of its own in d where the test may make one (root), else /dev/null
    itself, which an ordinary user cannot replace."""
    if os.geteuid() != 0:
        return "/dev/null"
    path = os.path.join(d, "null")
    os.mknod(path, stat.S_IFCHR | 0o666, os.makedev(1, 3))
    return "null"


class PictureFiles(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if not shutil.which(os.environ.get("GNUPLOT", "gnuplot")):
            raise unittest.SkipTest("gnuplot is not installed")
        cls.tmp = tempfile.mkdtemp()
        cls.template = os.path.join(cls.tmp, "template")
        subprocess.run([sys.executable, MAKE_PHASES, cls.template], check=True)
        subprocess.run([PROGRAM, "--batch", "--eos", "vinet", "bcc.dat", "fcc.dat"], check=True,
                       cwd=cls.template, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL)
        for name in ["e-v.dat"] + YAMLS:
            shutil.copy(os.path.join(QHA_FIXTURE, name), cls.template)
        os.mkdir(os.path.join(cls.template, "sub"))
        with open(os.path.join(cls.template, "older.png"), "wb") as f:
            f.write(PNG + b"an older picture")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp)

    def check(self, what, tool, picture, status, message, make=None, written=None):
        """Runs tool with picture in a copy of the template; make(d) adds the
        case's own node and may name the picture; written(d, picture) checks
        what a picture that is drawn into received."""
        d = tempfile.mkdtemp(dir=self.tmp)
        os.rmdir(d)
        shutil.copytree(self.template, d, symlinks=True)
        if make:
            picture = make(d) or picture
        before = snapshot(d)
        received = []
        reader = None
        if written == "fifo":
            # A reader of the pipe, as a viewer that shows the picture is.
            def read():
                with open(os.path.join(d, picture), "rb") as f:
                    received.append(f.read())
            reader = threading.Thread(target=read, daemon=True)
            reader.start()
        r = subprocess.run(tool(picture), cwd=d, capture_output=True, stdin=subprocess.DEVNULL, timeout=120)
        if reader:
            # A run that never opened the pipe leaves the reader waiting:
            # an open for writing ends its wait.
            try:
                os.close(os.open(os.path.join(d, picture), os.O_WRONLY | os.O_NONBLOCK))
            except OSError:
                pass
            reader.join(60)
        with self.subTest(what=what, tool=tool.__name__):
            self.assertEqual((r.returncode, r.stderr.decode()), (status, message))
            if status != 0:
                self.assertEqual(r.stdout, b"")
            self.assertEqual(snapshot(d), before)
            if written == "fifo":
                self.assertTrue(received and received[0].startswith(PNG), received[:1] and received[0][:16])
            if written == "device":
                self.assertTrue(stat.S_ISCHR(os.stat(os.path.join(d, picture)).st_mode))

    def test_a_picture_never_takes_the_place_of_what_it_is_not(self):
        def link(to):
            def make(d):
                os.symlink(to, os.path.join(d, "link.png"))
            return make

        def hard_link(d):
            os.link(os.path.join(d, "bcc.res"), os.path.join(d, "hard.png"))

        def sock(d):
            s = socket.socket(socket.AF_UNIX)
            s.bind(os.path.join(d, "socket.png"))
            s.close()

        def fifo(d):
            os.mkfifo(os.path.join(d, "pipe.png"))

        for tool in (transition, qha, plot):
            if tool is qha:
                mine = lambda name: "would overwrite %s, which the report is made from" % name
                self.check("the e-v.dat", tool, "e-v.dat", 1, refused(tool, "e-v.dat", mine("e-v.dat")))
                self.check("a thermal properties file", tool, YAMLS[-1], 1,
                           refused(tool, YAMLS[-1], mine(YAMLS[-1])))
                self.check("a link to an input", tool, "link.png", 1, refused(tool, "link.png", mine("e-v.dat")),
                           link("e-v.dat"))
                self.check("another path to an input", tool, "./sub/../" + YAMLS[0], 1,
                           refused(tool, "./sub/../" + YAMLS[0], mine(YAMLS[0])))
                self.check("an empty name", tool, "", 2,
                           "murnaghan-fit-qha: --plot needs the name of the picture's file\n" + QHA_USAGE)
            elif tool is transition:
                mine = lambda name: "would overwrite %s, which the report is made from" % name
                self.check("the first results file", tool, "bcc.res", 1, refused(tool, "bcc.res", mine("bcc.res")))
                self.check("the second results file", tool, "fcc.res", 1, refused(tool, "fcc.res", mine("fcc.res")))
                self.check("the file of counts", tool, "atoms", 1, refused(tool, "atoms", mine("atoms")))
                self.check("a link to an input", tool, "link.png", 1, refused(tool, "link.png", mine("bcc.res")),
                           link("bcc.res"))
                self.check("a hard link to an input", tool, "hard.png", 1, refused(tool, "hard.png", mine("bcc.res")),
                           hard_link)
                self.check("another path to an input", tool, "./sub/../fcc.res", 1,
                           refused(tool, "./sub/../fcc.res", mine("fcc.res")))
                self.check("an empty name", tool, "", 2,
                           "murnaghan-fit-transition: --plot needs the name of the picture's file\n" + TRANSITION_USAGE)
            else:
                own = "is the results file drawn: name another picture"
                other = ("is a results or data file of murnaghan-fit (its first line begins with # or a number): "
                         "name another picture")
                self.check("the results file drawn", tool, "bcc.res", 1, refused(tool, "bcc.res", own))
                self.check("a link to the results file", tool, "link.png", 1, refused(tool, "link.png", own),
                           link("bcc.res"))
                self.check("another path to the results file", tool, "./sub/../bcc.res", 1,
                           refused(tool, "./sub/../bcc.res", own))
                self.check("a second results file", tool, "fcc.res", 1, refused(tool, "fcc.res", other))
                self.check("a data file", tool, "bcc.dat", 1, refused(tool, "bcc.dat", other))
                self.check("a directory named with a slash", tool, "sub/", 1, refused(tool, "sub/", "is a directory"))
            self.check("a directory", tool, "sub", 1, refused(tool, "sub", "is a directory"))
            symbolic = "is a symbolic link, which the picture would replace: name the file it leads to"
            self.check("a link to a new file", tool, "link.png", 1, refused(tool, "link.png", symbolic),
                       link("new.png"))
            self.check("a link to an older picture", tool, "link.png", 1, refused(tool, "link.png", symbolic),
                       link("older.png"))
            self.check("a socket", tool, "socket.png", 1,
                       refused(tool, "socket.png", "is a block device or a socket, no place for a picture"), sock)
            self.check("a character device", tool, None, 0, "", character_device, "device")
            self.check("a named pipe", tool, "pipe.png", 0, "", fifo, "fifo")


if __name__ == "__main__":
    unittest.main(verbosity=2)
