// Drawing the enthalpies through gnuplot.
#include "transition/plot.h"

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "escape.h"
#include "io.h"
#include "transition/picture_file.h"
#include "transition/shown.h"
#include "transition/transition_output.h"

extern char** environ;

namespace {

// A string in single quotes for gnuplot, where nothing but '' (a quote)
// is special; the name is first made one line of printable text.
std::string quoted(const std::string& text) {
  std::string out = "'";
  for (char c : escaped(text)) {
    if (c == '\'') out += '\'';
    out += c;
  }
  return out + "'";
}

// A number of the data: gnuplot takes NaN for a point that is not there.
std::string plot_number(double x) { return std::isfinite(x) ? number_text(x) : "NaN"; }

// A pressure for a label: two digits after the point.
std::string rounded(double x) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2f", x);
  return buf;
}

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

std::string plot_script(const std::vector<Phase>& phases, const TransitionReport& report) {
  std::string s;
  s += "set terminal pngcairo size 900,600 enhanced font 'DejaVu Sans,10' linewidth 1.2\n";
  s += "set output\n";
  s += "set border lc rgb '#404040'\nset grid lc rgb '#dddddd' lt 1\nset tics nomirror out scale 0.6\n";
  s += "set key top right box opaque\n";
  s += "set xlabel 'pressure (GPa)'\n";
  s += "set ylabel " + quoted("H - H(" + phases[0].name + ")  (eV per atom)") + " noenhanced\n";
  s += "set title 'Enthalpy against the first phase' font ',12'\n";
  s += "set xrange [" + plot_number(report.shown_min) + ":" + plot_number(report.shown_max) + "]\n";
  int arrow = 1;
  for (const Transition& t : report.transitions) {
    const std::string p = plot_number(gpa_of(t.pressure));
    s += "set arrow " + std::to_string(arrow) + " from " + p + ", graph 0 to " + p +
         ", graph 1 nohead dt 2 lc rgb '#888888'\n";
    s += "set label " + std::to_string(arrow) + " " +
         quoted(phases[t.from].name + " -> " + phases[t.to].name + "  " + rounded(gpa_of(t.pressure)) + " GPa") +
         " at " + p + ", graph 0.98 right rotate by 90 offset -0.8,0 front noenhanced font ',9' tc rgb '#555555'\n";
    ++arrow;
  }
  s += "$dh << EOD\n";
  for (size_t j = 0; j < report.table_pressure.size(); ++j) {
    s += plot_number(gpa_of(report.table_pressure[j]));
    for (size_t a = 0; a < phases.size(); ++a) s += " " + plot_number(ev_of(report.table_dh[a][j]));
    s += "\n";
  }
  s += "EOD\n";
  s += "plot";
  for (size_t a = 0; a < phases.size(); ++a) {
    s += a ? ", \\\n     " : " ";
    s += "$dh using 1:" + std::to_string(a + 2) + " with lines lw 2 title " + quoted(phases[a].name) + " noenhanced";
  }
  s += "\n";
  return s;
}

bool plot_png(const std::vector<Phase>& phases, const TransitionReport& report, const std::string& png,
              std::string* why) {
  if (drawn_into(png)) {
    // Never a link followed: what lstat saw is what is opened.
    const int fd = open(png.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
      *why = std::strerror(errno);
      return false;
    }
    const bool drawn = run_gnuplot(plot_script(phases, report), fd, why);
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
  const bool drawn = run_gnuplot(plot_script(phases, report), fd, why);
  const bool closed = close(fd) == 0;
  if (drawn && closed && rename(temp.c_str(), png.c_str()) == 0) return true;
  if (drawn) *why = std::strerror(errno);
  unlink(temp.c_str());
  return false;
}
