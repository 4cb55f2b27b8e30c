#!/usr/bin/env python3
"""murnaghan-fit-summary on a terminal: each parameter rounded to its
standard error's two significant digits, the rms to six; into a pipe, every
digit, as before."""
import os
import pty
import subprocess
import sys
import unittest

SUMMARY = os.environ["SUMMARY"]
EXAMPLES = os.environ["EXAMPLES"]
DATA = [os.path.join(EXAMPLES, f) for f in ("pd_fcc.dat", "al_fcc.dat")]


def on_terminal(*args):
    """What the summary writes when its standard output is a terminal."""
    master, slave = pty.openpty()
    p = subprocess.Popen([SUMMARY, *args], stdout=slave, stderr=subprocess.PIPE, stdin=subprocess.DEVNULL)
    os.close(slave)
    chunks = []
    while True:
        try:
            chunk = os.read(master, 65536)
        except OSError:  # the terminal's other end closed
            break
        if not chunk:
            break
        chunks.append(chunk)
    os.close(master)
    p.wait()
    return p.returncode, b"".join(chunks).decode().replace("\r\n", "\n")


def decimals(text):
    return len(text.split(".")[1]) if "." in text else 0


class Terminal(unittest.TestCase):
    def test_parameters_are_rounded_to_their_errors(self):
        for eos in ("murnaghan", "birch-murnaghan", "vinet"):
            with self.subTest(eos=eos):
                self.check_rows(["--fit", "--eos", eos, *DATA])

    def check_rows(self, args):
        status, shown = on_terminal(*args)
        self.assertEqual(status, 0)
        piped = subprocess.run([SUMMARY, *args], capture_output=True, text=True, check=True).stdout
        shown_rows, piped_rows = shown.splitlines(), piped.splitlines()
        self.assertEqual(shown_rows[0], piped_rows[0])  # the same header
        self.assertEqual(len(shown_rows), len(piped_rows))
        for s, p in zip(shown_rows[1:], piped_rows[1:]):
            s, p = s.split("\t"), p.split("\t")
            self.assertEqual(s[:3], p[:3])
            self.assertEqual(s[12:], p[12:])  # flags, units, eos
            for k in range(3, 7):  # E0, V0, B0, BP and their errors 4 columns on
                value, error = s[k], s[k + 4]
                if not p[k + 4] or float(p[k + 4]) <= 0 or p[k + 4] in ("NaN", "Infinity"):
                    continue
                self.assertEqual(decimals(value), decimals(error), (value, error))
                self.assertLessEqual(len(error.replace(".", "").lstrip("0")), 2, error)
                self.assertLessEqual(abs(float(value) - float(p[k])), 0.5 * 10 ** -decimals(value) + 1e-12)
            self.assertLessEqual(len(s[11].replace(".", "").replace("-", "").lstrip("0").split("e")[0]), 6)

    def test_json_on_a_terminal_keeps_every_digit(self):
        status, shown = on_terminal("--json", "--fit", *DATA)
        piped = subprocess.run([SUMMARY, "--json", "--fit", *DATA], capture_output=True, text=True, check=True).stdout
        self.assertEqual((status, shown), (0, piped))


if __name__ == "__main__":
    unittest.main()
