// End-to-end: the results file of whole runs, byte for byte against golden
// files reviewed by hand, and what a run does to the file it is given: an
// existing longer file, a read-only one, a full device, the data file
// itself, a pipe and /dev/null.
#include <gtest/gtest.h>

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "diagnostic.h"
#include "harness.h"
#include "source_files.h"

namespace {

std::string golden(const std::string& name) { return read_file(golden_file(name)); }

const std::string AL_FCC = example_file("al_fcc.dat");

// Runs the program in dir on the data file data.dat there, with `reply` as
// the name of the results file.
RunResult run_on(const TempDir& dir, const std::string& reply, bool as_nobody = false) {
  RunOptions o;
  o.input = "data.dat\n" + reply + "\n";
  o.cwd = dir.path();
  o.as_nobody = as_nobody;
  return run_program(o);
}

int line_count(const std::string& s) {
  int n = 0;
  for (char c : s) n += c == '\n';
  return n;
}

TEST(ResultsFile, WholeRunsMatchTheirGoldenFiles) {
  struct Case {
    std::string data;    // data file
    const char* golden;  // expected results file
    int lines;           // 419 + n
    bool fails;          // a fitted parameter is not finite: status 1, after the whole file
  } cases[] = {
      {AL_FCC, "al_fcc.txt", 460, false},
      {golden_file("pd_fcc_decreasing.dat"), "pd_fcc_decreasing.txt", 434, false},
      // Three points that are not three volumes: the second start.
      {golden_file("equal_end_volumes.dat"), "equal_end_volumes.txt", 425, false},
      {golden_file("nan_estimate.dat"), "nan_estimate.txt", 425, false},
      // Two volumes: no start at all.
      {golden_file("two_volumes.dat"), "two_volumes.txt", 425, true},
      {golden_file("minus_10000_ry.dat"), "minus_10000_ry.txt", 434, false},
      {golden_file("ag_fcc_five_points.dat"), "ag_fcc_five_points.txt", 424, false},
      {golden_file("murnaghan_401_points.dat"), "murnaghan_401_points.txt", 820, false},
  };
  for (const Case& c : cases) {
    TempDir dir;
    dir.write("data.dat", read_file(c.data));
    RunResult r = run_on(dir, "results.txt");
    EXPECT_EQ(r.out, FIRST_PROMPTS + RESULTS_PROMPT + (c.fails ? " Fit failed: a fitted parameter is NaN or infinite\n" : ""))
        << c.golden;
    EXPECT_EQ(r.err, "") << c.golden;
    EXPECT_EQ(r.status, c.fails ? 1 : 0) << c.golden;
    std::string want = golden(c.golden);
    EXPECT_EQ(line_count(want), c.lines) << c.golden;
    EXPECT_EQ(read_file(dir.file("results.txt")), want) << c.golden;
  }
}

const std::string FIVE = golden_file("ag_fcc_five_points.dat");

TEST(ResultsFile, LongerExistingFileEndsHoldingOnlyTheNewLines) {
  TempDir dir;
  dir.write("data.dat", read_file(FIVE));
  std::string old;
  while (old.size() < 200000) old += "a line of an older and much longer results file\n";
  dir.write("results.txt", old);
  RunResult r = run_on(dir, "results.txt");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(read_file(dir.file("results.txt")), golden("ag_fcc_five_points.txt"));
}

// Line 2 names the start that the reported fit came from, so the file is
// written once the whole fit is done: while it runs, an existing file still
// holds what it held.
TEST(ResultsFile, AnExistingFileIsUntouchedWhileTheFitRuns) {
  TempDir dir;
  dir.write("data.dat", read_file(FIVE));
  dir.write("results.txt", std::string(5000, 'x') + "\n");
  RunOptions o;
  o.input = "data.dat\nresults.txt\n";
  o.cwd = dir.path();
  o.preload = MURNAGHAN_FIT_PROBE;
  o.env = {"MURNAGHAN_PROBE_FROM=" + dir.file("results.txt"), "MURNAGHAN_PROBE_TO=" + dir.file("during_fit.txt")};
  RunResult r = run_program(o);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(read_file(dir.file("during_fit.txt")), std::string(5000, 'x') + "\n");
  EXPECT_EQ(read_file(dir.file("results.txt")), golden("ag_fcc_five_points.txt"));
}

TEST(ResultsFile, ReadOnlyExistingFileIsLeftUnchanged) {
  if (const char* why = nobody_unavailable()) GTEST_SKIP() << why;
  TempDir dir;
  dir.write("data.dat", read_file(FIVE));
  const std::string old = "#\n#  results of an earlier run\n";
  dir.write("old.txt", old);
  ASSERT_EQ(chmod(dir.file("old.txt").c_str(), 0444), 0);
  RunResult r = run_on(dir, "old.txt", true);
  EXPECT_EQ(r.out, FIRST_PROMPTS + RESULTS_PROMPT);
  EXPECT_EQ(r.err, diagnostic(47, "write to READONLY file", 66, dir.file("old.txt")));
  EXPECT_EQ(r.status, 47);
  EXPECT_EQ(read_file(dir.file("old.txt")), old);
}

TEST(ResultsFile, FullDeviceIsAWriteError) {
  TempDir dir;
  dir.write("data.dat", read_file(FIVE));
  RunResult r = run_on(dir, "'/dev/full'");
  EXPECT_EQ(r.out, FIRST_PROMPTS + RESULTS_PROMPT);
  EXPECT_EQ(r.err, "murnaghan-fit: severe (38): error during write, unit 66, file /dev/full\n");
  EXPECT_EQ(r.status, 38);
}

// The longest run of whole lines at the start of text that has at most
// size bytes.
std::string whole_lines_within(const std::string& text, size_t size) {
  size_t end = 0;
  for (size_t next; (next = text.find('\n', end)) != std::string::npos && next < size; end = next + 1) {
  }
  return text.substr(0, end);
}

const std::string PD_FCC = std::string(MURNAGHAN_EXAMPLES) + "/pd_fcc.dat";

// The results file of a whole run on the palladium example.
std::string pd_results() {
  TempDir dir;
  dir.write("data.dat", read_file(PD_FCC));
  EXPECT_EQ(run_on(dir, "results.txt").status, 0);
  return read_file(dir.file("results.txt"));
}

// A file system that fills up in the middle of a line: a tmpfs of 20 KiB,
// smaller than the results file, mounted in a mount namespace of this
// test's own, so that nothing is left mounted whatever becomes of the test.
TEST(ResultsFile, FullFileSystemLeavesTheWholeLinesBeforeIt) {
  if (geteuid() != 0) GTEST_SKIP() << "mounting a small tmpfs needs root; run the tests as root to check a full disk";
  const std::string want = pd_results();
  ASSERT_EQ(unshare(CLONE_NEWNS), 0) << std::strerror(errno);
  // Private mounts, so that the tmpfs shows nowhere outside this namespace.
  // Where the root directory is no mount point (a chroot) its mounts cannot
  // be made private, and a tmpfs mounted here could stay behind outside
  // when the test dies: the case is left to the file-size limit and the
  // fault tests there.
  if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 && errno == EINVAL)
    GTEST_SKIP() << "the root directory is not a mount point here (a chroot?), so a test tmpfs cannot be kept "
                    "private to the test";
  ASSERT_EQ(mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr), 0) << std::strerror(errno);
  TempDir dir;
  dir.write("data.dat", read_file(PD_FCC));
  const std::string small = dir.file("small");
  ASSERT_EQ(mkdir(small.c_str(), 0777), 0);
  ASSERT_EQ(mount("tmpfs", small.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=20k,mode=0777"), 0)
      << std::strerror(errno);
  RunResult r = run_on(dir, "'small/results.txt'");
  std::string got = read_file(small + "/results.txt");
  umount2(small.c_str(), MNT_DETACH);

  EXPECT_EQ(r.out, FIRST_PROMPTS + RESULTS_PROMPT);
  EXPECT_EQ(r.err, diagnostic(38, "error during write", 66, small + "/results.txt"));
  EXPECT_EQ(r.status, 38);
  // Whole lines only, as many as 20 KiB hold.
  EXPECT_EQ(got, whole_lines_within(want, 20 * 1024));
  EXPECT_GT(got.size(), 20u * 1024 - 80);
}

// A file-size limit (ulimit -f) below the size of the results: the write
// that reaches it fails like one on a full disk, instead of the signal
// killing the run in the middle of a line.
TEST(ResultsFile, FileSizeLimitIsAWriteErrorThatLeavesWholeLines) {
  const std::string want = pd_results();
  size_t seven_lines = 0;  // the rough-estimate block, lines 1 to 7
  for (int i = 0; i < 7; ++i) seven_lines = want.find('\n', seven_lines) + 1;
  struct Case {
    long long limit;
  } cases[] = {{0}, {1}, {2}, {3}, {1000}, {static_cast<long long>(seven_lines)}, {20000},
               {static_cast<long long>(want.size()) - 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE("limit " + std::to_string(c.limit));
    TempDir dir;
    dir.write("data.dat", read_file(PD_FCC));
    RunOptions o;
    o.input = "data.dat\nresults.txt\n";
    o.cwd = dir.path();
    o.file_size_limit = c.limit;
    RunResult r = run_program(o);
    EXPECT_EQ(r.out, FIRST_PROMPTS + RESULTS_PROMPT);
    EXPECT_EQ(r.err, diagnostic(38, "error during write", 66, dir.file("results.txt")));
    EXPECT_EQ(r.status, 38);
    EXPECT_EQ(read_file(dir.file("results.txt")), whole_lines_within(want, static_cast<size_t>(c.limit)));
  }

  // A limit that the whole file fits in is no failure.
  TempDir dir;
  dir.write("data.dat", read_file(PD_FCC));
  RunOptions o;
  o.input = "data.dat\nresults.txt\n";
  o.cwd = dir.path();
  o.file_size_limit = static_cast<long long>(want.size());
  RunResult r = run_program(o);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(read_file(dir.file("results.txt")), want);
}

TEST(ResultsFile, PipeAndNullDeviceAreWrittenButNeverCut) {
  TempDir dir;
  dir.write("data.dat", read_file(FIVE));
  // Standard output is a pipe to the test: the whole file follows the prompts.
  RunResult piped = run_on(dir, "'/dev/stdout'");
  EXPECT_EQ(piped.err, "");
  EXPECT_EQ(piped.status, 0);
  EXPECT_EQ(piped.out, FIRST_PROMPTS + RESULTS_PROMPT + golden("ag_fcc_five_points.txt"));

  RunResult null = run_on(dir, "'/dev/null'");
  EXPECT_EQ(null.err, "");
  EXPECT_EQ(null.status, 0);
  struct stat st;
  ASSERT_EQ(stat("/dev/null", &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
}

// Whether process pid is asleep in the system call number call.
bool asleep_in(pid_t pid, long call) {
  const std::string proc = "/proc/" + std::to_string(pid);
  std::string stat = read_file(proc + "/stat");
  size_t name_end = stat.rfind(')');
  if (name_end == std::string::npos || name_end + 2 >= stat.size() || stat[name_end + 2] != 'S') return false;
  std::string syscall = read_file(proc + "/syscall");
  return !syscall.empty() && std::isdigit(static_cast<unsigned char>(syscall[0])) &&
         std::atol(syscall.c_str()) == call;
}

// A named pipe as the results file is opened for writing only, so the open
// waits for a reader, as every writer of a pipe does; then the reader gets
// the whole file. Opened for reading and writing, it would not wait, and
// with no reader the report would vanish in the pipe with the run ending 0.
TEST(ResultsFile, NamedPipeWaitsForItsReaderAndGivesItTheWholeFile) {
  TempDir dir;
  dir.write("data.dat", read_file(FIVE));
  const std::string replies = dir.write("replies.txt", "data.dat\nresults.fifo\n");
  const std::string fifo = dir.file("results.fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0666), 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    int in = open(replies.c_str(), O_RDONLY);
    int out = open(dir.file("out.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    int err = open(dir.file("err.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (in < 0 || out < 0 || err < 0 || chdir(dir.path().c_str()) != 0) _exit(126);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    execl(program_path().c_str(), "murnaghan-fit", static_cast<char*>(nullptr));
    _exit(127);
  }
  struct Reaper {
    pid_t pid;
    ~Reaper() {
      if (pid > 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
      }
    }
  } reaper{pid};

  // No reader yet: the run must wait in the open of the pipe.
  bool waiting = false;
  for (int i = 0; i < 2000 && !waiting; ++i) {
    int status;
    if (waitpid(pid, &status, WNOHANG) == pid) {
      reaper.pid = -1;
      FAIL() << "the run ended without waiting for a reader, status " << WEXITSTATUS(status);
    }
    waiting = asleep_in(pid, SYS_openat);
    if (!waiting) usleep(5000);
  }
  ASSERT_TRUE(waiting) << "the run never waited in the open of the pipe";
  EXPECT_EQ(read_file(dir.file("out.txt")), FIRST_PROMPTS + RESULTS_PROMPT);

  // The reader comes, and reads what the run writes to its end.
  int fd = open(fifo.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  std::string got;
  char buf[4096];
  for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) got.append(buf, static_cast<size_t>(n));
  close(fd);
  int status;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  reaper.pid = -1;
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(read_file(dir.file("err.txt")), "");
  EXPECT_EQ(got, golden("ag_fcc_five_points.txt"));
  struct stat st;
  ASSERT_EQ(stat(fifo.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

}  // namespace
