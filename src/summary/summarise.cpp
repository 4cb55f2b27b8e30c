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
PvResultsText PV_RESULTS;

// Reads the file at path into buf (MAX_RESULTS_BYTES + 1 bytes): all of
// it, up to one byte more than a results file can have. Returns false with
// the reason, and in *err the errno of a file that could not be opened or
// read.
bool read_whole(const std::string& path, char* buf, size_t* len, std::string& why, int* err) {
  int fd = open_input(path, why, err);
  if (fd < 0) return false;
  size_t got = 0;
  for (;;) {
    ssize_t r = read(fd, buf + got, MAX_RESULTS_BYTES + 1 - got);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) {
      *err = errno;
      why = system_error("cannot read", errno);
      close(fd);
      return false;
    }
    if (r == 0) break;
    got += static_cast<size_t>(r);
    if (got == MAX_RESULTS_BYTES + 1) {
      close(fd);
      why = "longer than any results file (" + std::to_string(MAX_RESULTS_BYTES) + " bytes at most)";
      return false;
    }
  }
  close(fd);
  *len = got;
  return true;
}

bool read_results_text_of(const std::string& path, char* buf, ResultsText* out, std::string& why, int* err) {
  *err = 0;
  size_t len;
  if (!read_whole(path, buf, &len, why, err)) return false;
  if (is_pv_results(buf, len)) {
    why = PV_RESULTS_REASON;
    return false;
  }
  return read_results_text(buf, len, out, &why);
}

}  // namespace

int open_input(const std::string& path, std::string& why, int* err) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    *err = errno;
    why = errno == ENOENT ? std::string("no such file") : system_error("cannot open", errno);
    return -1;
  }
  struct stat st;
  if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    close(fd);
    *err = EISDIR;
    why = "is a directory";
    return -1;
  }
  return fd;
}

std::string system_error(const char* what, int err) { return std::string(what) + ": " + std::strerror(err); }

bool read_results_file(const std::string& path, ResultsText* out, std::string& why, int* err) {
  std::unique_ptr<char[]> buf(new char[MAX_RESULTS_BYTES + 1]);
  return read_results_text_of(path, buf.get(), out, why, err);
}

bool summarise_file(const std::string& path, const SummaryOptions& options, bool first, std::string& out,
                    std::string& why) {
  int err = 0;
  size_t len;
  if (!read_whole(path, FILEBUF, &len, why, &err)) return false;
  SummaryRow row;
  if (is_pv_results(FILEBUF, len)) {
    if (!read_pv_results_text(FILEBUF, len, &PV_RESULTS, &why)) return false;
    summarise_pv(PV_RESULTS, options.atomic, &row);
  } else {
    if (!read_results_text(FILEBUF, len, &RESULTS, &why)) return false;
    summarise_results(RESULTS, options.atomic, &row);
  }
  append_row(options.format, options.atomic, path, row, first, out);
  return true;
}
