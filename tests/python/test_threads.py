"""fit_many's pool of threads in a process of its own: the calling thread
fits when the system starts no thread, never more threads than the cores
the process may run on, a limit of memory met with fewer threads or a
MemoryError, and Ctrl-C stops a long fit_many with KeyboardInterrupt while
it runs; and fit_file on several threads at once."""
import os
import shutil
import signal
import subprocess
import sys
import threading
import time

import murnaghan_fit
import pytest

from conftest import real_files, same

SCRIPT = r"""
import sys, numpy as np, murnaghan_fit
v = np.linspace(10.0, 20.0, int(sys.argv[1]))
curves = [(v * (1 + 1e-4 * k), 0.5 * (v - 15.0) ** 2 / 15.0 + 1e-3 * np.sin(v * k)) for k in range(int(sys.argv[2]))]
print("ready", flush=True)
try:
    results = murnaghan_fit.fit_many(curves, threads=int(sys.argv[3]))
except KeyboardInterrupt:
    print("interrupted")
    sys.exit(3)
alone = [murnaghan_fit.fit(*c).as_dict() for c in curves]
assert [r.as_dict() for r in results] == alone
print("fitted", len(results))
"""


def run(points, count, threads, extra_env=None, **kwargs):
    env = dict(os.environ, OPENBLAS_NUM_THREADS="1", OMP_NUM_THREADS="1", **(extra_env or {}))
    return subprocess.Popen([sys.executable, "-c", SCRIPT, str(points), str(count), str(threads)], env=env,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, **kwargs)


# (what, the first pthread_create that fails, threads asked for)
NO_THREADS = [("no thread starts", "1", 4), ("only the first starts", "2", 8), ("every core, none starts", "1", 0)]


@pytest.mark.parametrize("what,fail_at,threads", NO_THREADS, ids=[c[0] for c in NO_THREADS])
def test_the_caller_fits_when_the_system_starts_no_thread(what, fail_at, threads):
    child = run(7, 500, threads, {"LD_PRELOAD": os.environ["FAULT_SHIM"], "FAULT_THREAD_AT": fail_at})
    out, err = child.communicate(timeout=120)
    assert child.returncode == 0, err
    assert out.split("\n")[-2] == "fitted 500"


CORES_SCRIPT = r"""
import os, sys, numpy as np, murnaghan_fit
os.sched_setaffinity(0, sorted(os.sched_getaffinity(0))[:int(sys.argv[1])])
v = np.linspace(10.0, 20.0, 7)
curves = [(v * (1 + 1e-4 * k), 0.5 * (v - 15.0) ** 2 / 15.0 + 1e-3 * np.sin(v * k)) for k in range(2000)]
alone = [murnaghan_fit.fit(*c).as_dict() for c in curves]
before = len(os.listdir("/proc/self/task"))
for threads in (10**9, 0, 1000):
    assert [r.as_dict() for r in murnaghan_fit.fit_many(curves, threads=threads)] == alone
    print(len(os.listdir("/proc/self/task")) - before)
"""


@pytest.mark.parametrize("cores", sorted({1, 2, len(os.sched_getaffinity(0))}))
def test_never_more_threads_than_the_cores_the_process_may_run_on(cores):
    # 2000 curves are 63 chunks: asked for a billion threads, or a
    # thousand, the workers kept (asleep) are one fewer than the cores.
    env = dict(os.environ, OPENBLAS_NUM_THREADS="1", OMP_NUM_THREADS="1")
    done = subprocess.run([sys.executable, "-c", CORES_SCRIPT, str(cores)], env=env, capture_output=True, text=True,
                          timeout=120)
    assert done.returncode == 0, done.stderr
    assert done.stdout.split() == [str(cores - 1)] * 3


LIMIT_SCRIPT = r"""
import os, resource, sys, numpy as np, murnaghan_fit
v = np.linspace(10.0, 20.0, 7)
curves = [(v * (1 + 1e-4 * k), 0.5 * (v - 15.0) ** 2 / 15.0 + 1e-3 * np.sin(v * k)) for k in range(100000)]
size = next(int(line.split()[1]) for line in open("/proc/self/status") if line.startswith("VmSize:")) * 1024
kind = resource.RLIMIT_AS if sys.argv[1] == "memory" else resource.RLIMIT_NPROC
soft = size + int(sys.argv[2]) * 2**20 if kind == resource.RLIMIT_AS else int(sys.argv[2])
hard = resource.getrlimit(kind)[1]
if kind == resource.RLIMIT_NPROC and os.geteuid() == 0:
    print("unlimited: the threads of root are not counted")
    sys.exit(0)
if hard != resource.RLIM_INFINITY and hard < soft:
    print("unlimited: the hard limit is below the test's")
    sys.exit(0)
try:
    resource.setrlimit(kind, (soft, hard))
except (ValueError, OSError) as e:
    print("unlimited:", e)
    sys.exit(0)
try:
    results = murnaghan_fit.fit_many(curves, threads=10**9)
except MemoryError as e:
    print("MemoryError:", e)
    sys.exit(0)
print("fitted", sum(r.ok for r in results))
"""
# The module's MemoryError, or Python's own for its objects.
NO_MEMORY = {"MemoryError: fit_many: not enough memory for the curves' points and results", "MemoryError:"}

# (what, the limit: the address space allowed beyond what the process has,
# in MiB, or the processes of its user; the outcomes allowed). 100,000
# curves' results take some 40 MiB; a thread reserves 8 MiB for its stack
# and 64 MiB for its arena of the C library's memory, and each of 3125
# threads asked for once took them until the process ended for want of
# memory.
EVERY_CORE = 128 + 80 * len(os.sched_getaffinity(0))
LIMITS = [("no room for the results", "memory", 16, NO_MEMORY),
          ("room for the results, hardly for threads", "memory", 64, NO_MEMORY | {"fitted 100000"}),
          ("room for a thread on every core", "memory", EVERY_CORE, {"fitted 100000"}),
          ("no thread may start", "processes", 0, {"fitted 100000"})]


@pytest.mark.parametrize("what,kind,limit,outcomes", LIMITS, ids=[c[0] for c in LIMITS])
def test_a_limit_gives_fewer_threads_or_memory_error(what, kind, limit, outcomes):
    env = dict(os.environ, OPENBLAS_NUM_THREADS="1", OMP_NUM_THREADS="1")
    # The threads of root are not counted: the limit is put on nobody's.
    nobody = dict(user=65534, group=65534, extra_groups=[]) if kind == "processes" and os.geteuid() == 0 else {}
    done = subprocess.run([sys.executable, "-c", LIMIT_SCRIPT, kind, str(limit)], env=env, capture_output=True,
                          text=True, timeout=300, **nobody)
    if done.stdout.startswith("unlimited"):
        pytest.skip("no limit of the " + kind + " can be set here: " + done.stdout.strip())
    if nobody and "ModuleNotFoundError" in done.stderr:
        pytest.skip("nobody cannot read the module or numpy here: " + done.stderr.strip().split("\n")[-1])
    assert done.returncode == 0, done.stderr
    assert done.stdout.strip() in outcomes, done.stderr


@pytest.mark.parametrize("threads", [1, 2])
def test_ctrl_c_stops_fit_many_with_keyboard_interrupt(threads):
    # 20,000 curves of 401 points: some 15 s of fitting on one thread.
    child = run(401, 20000, threads)
    assert child.stdout.readline() == "ready\n"
    time.sleep(1.0)
    child.send_signal(signal.SIGINT)
    sent = time.monotonic()
    out, err = child.communicate(timeout=120)
    waited = time.monotonic() - sent
    assert (child.returncode, out) == (3, "interrupted\n"), err
    # Far less than the fit's own time: the signal is seen between chunks.
    assert waited < 3.0, waited


POOL_SCRIPT = r"""
import os, sys, threading, numpy as np, murnaghan_fit
v = np.linspace(10.0, 20.0, 7)
curves = [(v * (1 + 1e-4 * k), 0.5 * (v - 15.0) ** 2 / 15.0 + 1e-3 * np.sin(v * k)) for k in range(2000)]
alone = [murnaghan_fit.fit(*c).as_dict() for c in curves]
def check(results):
    assert [r.as_dict() for r in results] == alone
check(murnaghan_fit.fit_many(curves, threads=4))
# Two callers at once share the workers kept from the batch before.
done = []
def caller():
    done.append(murnaghan_fit.fit_many(curves, threads=0))
callers = [threading.Thread(target=caller) for _ in range(2)]
for c in callers: c.start()
for c in callers: c.join()
for results in done: check(results)
# A child of fork has none of its parent's workers: it gets its own.
child = os.fork()
if child == 0:
    try:
        check(murnaghan_fit.fit_many(curves, threads=4))
        check(murnaghan_fit.fit_many(curves, threads=0))
    except BaseException:
        os._exit(1)
    os._exit(0)
_, status = os.waitpid(child, 0)
assert os.waitstatus_to_exitcode(status) == 0, status
check(murnaghan_fit.fit_many(curves, threads=0))
print("served")
"""


def test_the_workers_serve_later_batches_two_callers_at_once_and_a_forked_child():
    env = dict(os.environ, OPENBLAS_NUM_THREADS="1", OMP_NUM_THREADS="1")
    done = subprocess.run([sys.executable, "-c", POOL_SCRIPT], env=env, capture_output=True, text=True, timeout=120)
    assert (done.returncode, done.stdout) == (0, "served\n"), done.stderr


def test_threads_fit_their_own_files_at_once(tmp_path):
    """fit_file on threads at once, none waiting for another: each gets the
    result, the results file and the failure that its own file gets alone
    (good data, a bad line, a results file that cannot be opened)."""
    files = []
    for k, source in enumerate(real_files()):
        files.append(tmp_path / f"good{k}.dat")
        shutil.copyfile(source, files[-1])
    files.append(tmp_path / "bad.dat")
    files[-1].write_text(open(real_files()[0]).read() + "    21.0 FAILED\n")
    files.append(tmp_path / "blocked.dat")
    shutil.copyfile(real_files()[0], files[-1])
    (tmp_path / "blocked.res").mkdir()

    def outcome(path, eos):
        try:
            return murnaghan_fit.fit_file(path, eos).as_dict(), path.with_suffix(".res").read_bytes()
        except (OSError, ValueError) as e:
            return type(e), str(e)
    eos = ["murnaghan", "vinet", "birch-murnaghan", "murnaghan", "vinet", "murnaghan"]
    alone = [outcome(path, form) for path, form in zip(files, eos)]
    assert alone[-2][0] is ValueError and "Error reading data in data line" in alone[-2][1]
    assert alone[-1][0] is IsADirectoryError and "blocked.res" in alone[-1][1]
    wrong = []
    start = threading.Barrier(len(files))

    def fit_again(k):
        start.wait()
        for round in range(40):
            got = outcome(files[k], eos[k])
            if not same(got[0], alone[k][0]) or got[1] != alone[k][1]:
                wrong.append((files[k].name, round, got))
                return
    threads = [threading.Thread(target=fit_again, args=(k,)) for k in range(len(files))]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert wrong == []
