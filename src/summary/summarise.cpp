// Reading a results file into memory and turning it into a row.
#include "summary/summarise.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "results/pv_results_text.h"
#include "results/results_text.h"
#include "fitting/summary_row.h"

namespace {

// The file being summarised: one byte more than the largest results file,
// to tell a longer file from one of the largest size.
char FILEBUF[MAX_RESULTS_BYTES + 1];
ResultsText RESULTS;
PvRecord PV_RESULTS;

// Reads the file at path into buf (MAX_RESULTS_BYTES + 1 bytes): all of
// it, up to one byte more than a results file can have. Returns its length,
// or why not.
Expected<size_t, InputKinds> read_whole(const std::string& path, char* buf) {
  const auto fd = open_input(path);
  if (!fd) return fd.failure();
  size_t got = 0;
  for (;;) {
    ssize_t r = read(*fd, buf + got, MAX_RESULTS_BYTES + 1 - got);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) {
      const int err = errno;
      close(*fd);
      return failure_of<InputKinds>(InputKinds::read, err, system_error("cannot read", err).c_str());
    }
    if (r == 0) break;
    got += static_cast<size_t>(r);
    if (got == MAX_RESULTS_BYTES + 1) {
      close(*fd);
      const std::string why = "longer than any results file (" + std::to_string(MAX_RESULTS_BYTES) + " bytes at most)";
      return failure_of<InputKinds>(InputKinds::too_long, 0, why.c_str());
    }
  }
  close(*fd);
  return got;
}

bool read_results_text_of(const std::string& path, char* buf, ResultsText* out, std::string& why, int* err,
                          ResultsKind* kind) {
  const auto whole = read_whole(path, buf);
  *err = whole.failure().err;
  if (!whole) {
    why = whole.failure().detail;
    return false;
  }
  const size_t len = *whole;
  *kind = results_kind(buf, len);
  if (*kind == ResultsKind::pressure) {
    why = PV_RESULTS_REASON;
    return false;
  }
  return read_results_text(buf, len, out, &why);
}

}  // namespace

Expected<int, InputKinds> open_input(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    const int err = errno;
    return failure_of<InputKinds>(InputKinds::open, err,
                                  err == ENOENT ? "no such file" : system_error("cannot open", err).c_str());
  }
  struct stat st;
  if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    close(fd);
    return failure_of<InputKinds>(InputKinds::directory, EISDIR, "is a directory");
  }
  return fd;
}

std::string system_error(const char* what, int err) { return std::string(what) + ": " + std::strerror(err); }

bool read_results_file(const std::string& path, ResultsText* out, std::string& why, int* err, ResultsKind* kind) {
  std::unique_ptr<char[]> buf(new char[MAX_RESULTS_BYTES + 1]);
  ResultsKind read_kind = ResultsKind::energy;
  return read_results_text_of(path, buf.get(), out, why, err, kind ? kind : &read_kind);
}

bool summarise_file(const std::string& path, const SummaryOptions& options, bool first, std::string& out,
                    std::string& why) {
  const auto whole = read_whole(path, FILEBUF);
  if (!whole) {
    why = whole.failure().detail;
    return false;
  }
  const size_t len = *whole;
  SummaryRow row;
  if (results_kind(FILEBUF, len) == ResultsKind::pressure) {
    if (!read_pv_results_text(FILEBUF, len, &PV_RESULTS, &why)) return false;
    summarise_pv(PV_RESULTS, options.atomic, &row);
  } else {
    if (!read_results_text(FILEBUF, len, &RESULTS, &why)) return false;
    summarise_record(RESULTS.record, options.atomic, &row);
  }
  append_row(options.format, options.atomic, path, row, first, out);
  return true;
}
