// Writing a line to the results file: its line feed, the cut of an existing
// file after the first line, and the errno of each failure, handed back
// with nothing ended. This program puts its own ftruncate in front of the C
// library's, to count the cuts and make them fail on cue.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <string>
#include <sys/types.h>
#include <unistd.h>

#include "results/results_file.h"
#include "scratch_dir.h"

namespace {

int cuts;               // ftruncate calls so far
off_t cut_length = -1;  // the length of the last one
int cut_errors[4];      // the errnos the coming calls fail with, in turn
int cut_errors_used = 0, cut_errors_count = 0;

}  // namespace

extern "C" int ftruncate(int fd, off_t length) noexcept {
  using Ftruncate = int (*)(int, off_t);
  static Ftruncate next = reinterpret_cast<Ftruncate>(dlsym(RTLD_NEXT, "ftruncate"));
  ++cuts;
  cut_length = length;
  int err = cut_errors_used < cut_errors_count ? cut_errors[cut_errors_used++] : 0;
  if (err != 0) {
    errno = err;
    return -1;
  }
  return next(fd, length);
}

namespace {

// The coming ftruncate calls fail with these errnos (at most four), in
// turn; the calls after them cut.
void fail_cuts(std::initializer_list<int> errs) {
  cut_errors_used = cut_errors_count = 0;
  for (int e : errs) cut_errors[cut_errors_count++] = e;
}

const std::string OLD(5000, 'o');  // an older file's content, with no line feed

// A results file opened as the run flow opens it, on a file in a scratch
// directory that holds `before`.
struct Results {
  explicit Results(const std::string& before, int flags = O_RDWR) {
    path = dir.write("results.txt", before);
    file.fd = ::open(path.c_str(), flags);
    if (file.fd < 0 || path.size() > static_cast<size_t>(MAXPATH)) std::abort();
    file.read_only = (flags & O_ACCMODE) == O_RDONLY;
    std::strcpy(file.path, path.c_str());
    cuts = 0;
    cut_length = -1;
    fail_cuts({});
  }
  ~Results() { ::close(file.fd); }
  std::string content() const { return dir.read("results.txt"); }

  ScratchDir dir;
  std::string path;
  ResultsFile file;
};

TEST(ResultsLine, AnExistingFileIsCutOnceRightAfterTheFirstLine) {
  Results r(OLD);
  ASSERT_EQ(results_line(r.file, "#", 1), 0);
  EXPECT_EQ(cuts, 1);
  EXPECT_EQ(cut_length, 2);
  EXPECT_EQ(r.content(), "#\n");
  ASSERT_EQ(results_line(r.file, "#  two", 6), 0);
  ASSERT_EQ(r.file.line("", 0), 0);  // the same through the report's interface
  EXPECT_EQ(cuts, 1);
  EXPECT_EQ(r.content(), "#\n#  two\n\n");
}

TEST(ResultsLine, ALineIsNeverLongerThanTheLongestLine) {
  Results r("");
  std::string text(MAXLINE + 8, 'x');
  ASSERT_EQ(results_line(r.file, text.c_str(), MAXLINE + 8), 0);
  EXPECT_EQ(r.content(), std::string(MAXLINE, 'x') + "\n");
}

TEST(ResultsLine, WhatACutThatFailsDoes) {
  struct Case {
    const char* what;
    std::initializer_list<int> errs;
    int calls;            // of ftruncate
    int result;           // of the first line
    std::string content;  // after it
  };
  const Case cases[] = {
      // A file system that cannot cut is no error: the old content stays
      // behind the first line.
      {"not supported", {EINVAL}, 1, 0, "#\n" + OLD.substr(2)},
      {"not permitted", {EPERM}, 1, 0, "#\n" + OLD.substr(2)},
      // An interrupted cut is made again.
      {"interrupted", {EINTR, EINTR}, 3, 0, "#\n"},
      // Any other failure is the line's: its errno goes back, the line
      // stays on the file and nothing is cut.
      {"input/output error", {EIO}, 1, EIO, "#\n" + OLD.substr(2)},
      {"interrupted, then too large", {EINTR, EFBIG}, 2, EFBIG, "#\n" + OLD.substr(2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Results r(OLD);
    fail_cuts(c.errs);
    EXPECT_EQ(results_line(r.file, "#", 1), c.result);
    EXPECT_EQ(r.content(), c.content);
    EXPECT_EQ(cuts, c.calls);
  }
}

TEST(ResultsLine, OnlyARegularFileIsCut) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ResultsFile pipe_file;
  pipe_file.fd = fds[1];
  cuts = 0;
  EXPECT_EQ(results_line(pipe_file, "#", 1), 0);
  char got[3] = {};
  EXPECT_EQ(::read(fds[0], got, sizeof got), 2);
  EXPECT_STREQ(got, "#\n");
  ::close(fds[0]);
  ::close(fds[1]);

  ResultsFile null_device;
  null_device.fd = ::open("/dev/null", O_RDWR);
  ASSERT_GE(null_device.fd, 0);
  EXPECT_EQ(results_line(null_device, "#", 1), 0);
  ::close(null_device.fd);
  EXPECT_EQ(cuts, 0);
}

TEST(ResultsLine, AFailedWriteHandsBackItsErrno) {
  ResultsFile full;
  full.fd = ::open("/dev/full", O_WRONLY);
  ASSERT_GE(full.fd, 0);
  cuts = 0;
  EXPECT_EQ(results_line(full, "#", 1), ENOSPC);
  EXPECT_EQ(results_line(full, "#", 1), ENOSPC);
  ::close(full.fd);
  EXPECT_EQ(cuts, 0);
}

TEST(ResultsLine, AFileOpenedForReadingOnlyIsLeftUnchanged) {
  Results r(OLD, O_RDONLY);
  ASSERT_TRUE(r.file.read_only);
  EXPECT_EQ(results_line(r.file, "#", 1), EBADF);
  EXPECT_EQ(r.file.line("#", 1), EBADF);
  EXPECT_EQ(r.content(), OLD);
  EXPECT_EQ(cuts, 0);
}

}  // namespace
