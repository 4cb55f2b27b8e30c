// Running gnuplot on a script and putting its picture in place.
#include "gnuplot_picture.h"

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "escape.h"
#include "io.h"
#include "readable_numbers.h"
#include "picture_file.h"

extern char** environ;

namespace {

// The file png names, made under the file-creation mask as the program's
// results files are.
mode_t file_mode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// Runs gnuplot with script on its standard input and out as its standard
// output; false with why on failure.
bool run_gnuplot(const std::string& script, int out, std::string* why) {
  const char* program = std::getenv("GNUPLOT");
  if (!program || !*program) program = "gnuplot";
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) {
    *why = std::string("pipe: ") + std::strerror(errno);
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out, 1);
  posix_spawn_file_actions_addclose(&actions, pipe_fds[1]);
  char* argv[] = {const_cast<char*>(program), nullptr};
  pid_t pid;
  const int spawned = posix_spawnp(&pid, program, &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipe_fds[0]);
  if (spawned != 0) {
    close(pipe_fds[1]);
    *why = std::string(program) + ": " + std::strerror(spawned);
    return false;
  }
  // A gnuplot that stops reading must not end this program.
  struct sigaction ignore = {}, before;
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &before);
  const bool written = write_all(pipe_fds[1], script.data(), script.size());
  close(pipe_fds[1]);
  sigaction(SIGPIPE, &before, nullptr);
  int status;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !written) {
    *why = std::string(program) + " failed (" +
           (WIFEXITED(status) ? "status " + std::to_string(WEXITSTATUS(status))
                              : "signal " + std::to_string(WTERMSIG(status))) +
           ")";
    return false;
  }
  return true;
}

}  // namespace

std::string gnuplot_string(const std::string& text) {
  std::string out = "'";
  for (char c : escaped(text)) {
    if (c == '\'') out += '\'';
    out += c;
  }
  return out + "'";
}

std::string gnuplot_number(double x) { return std::isfinite(x) ? shortest_text(x) : "NaN"; }

bool draw_picture(const std::string& script, const std::string& png, std::string* why) {
  if (drawn_into(png)) {
    // Never a link followed: what lstat saw is what is opened.
    const int fd = open(png.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
      *why = std::strerror(errno);
      return false;
    }
    const bool drawn = run_gnuplot(script, fd, why);
    if (close(fd) != 0 && drawn) {
      *why = std::strerror(errno);
      return false;
    }
    return drawn;
  }
  std::string temp = png + ".XXXXXX";
  const int fd = mkstemp(&temp[0]);
  if (fd < 0) {
    *why = std::strerror(errno);
    return false;
  }
  fchmod(fd, file_mode());
  const bool drawn = run_gnuplot(script, fd, why);
  const bool closed = close(fd) == 0;
  if (drawn && closed && rename(temp.c_str(), png.c_str()) == 0) return true;
  if (drawn) *why = std::strerror(errno);
  unlink(temp.c_str());
  return false;
}
