// Child-process plumbing for the end-to-end tests.
#include "harness.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <grp.h>
#include <map>
#include <memory>
#include <poll.h>
#include <pty.h>
#include <pwd.h>
#include <sstream>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

// Starts the program in a child process, feeds it input, and gathers its output and exit status. A
// one-shot run forks, redirects the three standard streams to pipes or a pseudo-terminal, and lets
// pump move bytes both ways until both outputs end; only then is the child waited for. An
// interactive session instead puts all three streams on one pseudo-terminal and keeps what was
// shown between calls. Set-up errors throw in the test process, while the forked child reports its
// own through _exit codes 123 to 127. Scratch directories, file reading and tree snapshots serve
// the checks made around a run.
const std::string FIRST_PROMPTS =
    "  Give name of an input file containing data columnwise:\n"
    "  [ Unit cell volume in (Angs)^3 ] ;  [ Energy in eV ]\n"
    "  ( lines with # in the 1st position will be ignored )\n";
const std::string RESULTS_PROMPT = "   Output file for results and fit: \n";

// The name may have at most 80 characters, because the subtraction is unsigned and would wrap.
// "x.dat" (5) gets 75 blanks.
std::string padded(const std::string& name) { return name + std::string(80 - name.size(), ' '); }

// The message breaks the field after 79 characters: with the leading blank that fills 80 columns,
// and the field's last character goes to a line of its own.
std::string open_failure(const std::string& field) {
  EXPECT_EQ(field.size(), 80u);
  return "  Error opening file \n " + field.substr(0, 79) + "\n " + field.substr(79) + "\n";
}

const std::string& program_path() {
  static const std::string path = MURNAGHAN_BINARY;
  return path;
}

namespace {

// Reads errno, so it must be called straight after the call that failed. It belongs to the parent
// side only: between fork and exec an exception would unwind a second copy of the test process.
[[noreturn]] void fail(const char* what) {
  throw std::runtime_error(std::string(what) + ": " + std::strerror(errno));
}

void drop_to_nobody() {
  struct passwd* pw = getpwnam("nobody");
  // The groups go before the user: once setuid has given up root, setgroups and setgid would be
  // refused.
  if (!pw || setgroups(0, nullptr) != 0 || setgid(pw->pw_gid) != 0 || setuid(pw->pw_uid) != 0) _exit(126);
}

bool is_directory(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Whether every user may pass through dir and through each directory above
// it, so that what lies in dir is within nobody's reach.
bool every_user_may_pass(const std::string& dir) {
  char real[PATH_MAX];
  // Symbolic links are resolved first, so that cutting off the last component below gives the real
  // parent directory.
  if (!realpath(dir.c_str(), real)) return false;
  std::string path = real;
  for (;;) {
    struct stat st;
    // Only the others' execute bit counts. For /home/u/t the loop checks t, u, home and then /, so
    // a /home/u of mode 0700 makes the answer false.
    if (stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || !(st.st_mode & S_IXOTH)) return false;
    if (path == "/") return true;
    size_t slash = path.rfind('/');
    path = slash == 0 ? "/" : path.substr(0, slash);
  }
}

// The copy of a program that nobody runs, in a directory of its own in
// scratch_base(): the built programs may lie where nobody cannot reach them
// (a checkout in a home of mode 0700), and nobody's exec of them would fail.
// Made on first use, removed when the test process ends.
class NobodysProgram {
 public:
  explicit NobodysProgram(const std::string& program) {
    if (!every_user_may_pass(scratch_base()))
      throw std::runtime_error("no directory for nobody's copy of the program: nobody cannot reach " +
                               scratch_base() + " (TMPDIR) nor " + P_tmpdir);
    std::string tmpl = scratch_base() + "/murnaghan-e2e-program-XXXXXX";
    if (!mkdtemp(&tmpl[0])) fail("mkdtemp for nobody's program");
    dir_ = tmpl;
    // Without a slash, rfind gives npos, and npos + 1 wraps to 0: the whole name is then taken.
    path_ = dir_ + "/" + program.substr(program.rfind('/') + 1);
    std::ifstream from(program, std::ios::binary);
    std::ofstream to(path_, std::ios::binary | std::ios::trunc);
    to << from.rdbuf();
    // Closed before the check, so that a failed flush shows in the stream's state, and before any
    // exec, since Linux refuses to execute a file still open for writing.
    to.close();
    // mkdtemp makes the directory with mode 0700, which would keep nobody out of it.
    if (!from || !to || chmod(path_.c_str(), 0755) != 0 || chmod(dir_.c_str(), 0755) != 0)
      throw std::runtime_error("cannot copy " + program + " to " + path_);
  }
  ~NobodysProgram() {
    unlink(path_.c_str());
    rmdir(dir_.c_str());
  }
  const std::string& path() const { return path_; }

 private:
  std::string dir_, path_;
};

// One copy for each program path. If making it throws, the map keeps a null entry and the next
// call tries again. Entries are not erased, so the returned reference holds until the static map
// is destroyed.
const std::string& nobodys_copy(const std::string& program) {
  static std::map<std::string, std::unique_ptr<NobodysProgram>> copies;
  std::unique_ptr<NobodysProgram>& copy = copies[program];
  if (!copy) copy = std::make_unique<NobodysProgram>(program);
  return copy->path();
}

void apply_env(const std::vector<std::string>& env) {
  for (const std::string& e : env) {
    // Split at the first '=', so "A=b=c" sets A to "b=c", and "A=" sets A to the empty string.
    size_t eq = e.find('=');
    if (eq == std::string::npos)
      unsetenv(e.c_str());
    else
      setenv(e.substr(0, eq).c_str(), e.substr(eq + 1).c_str(), 1);
  }
}

// Reads fds until both end, feeding input to in_fd as the child takes it.
void pump(int in_fd, const std::string& input, int out_fd, std::string* out, int err_fd, std::string* err,
          bool close_input_with_eof_char) {
  size_t sent = 0;
  // With nothing to send, closing the pipe at once gives the child its end of input. A terminal
  // has to stay open for the EOF character written below.
  if (in_fd >= 0 && input.empty() && !close_input_with_eof_char) {
    close(in_fd);
    in_fd = -1;
  }
  while (out_fd >= 0 || err_fd >= 0) {
    struct pollfd fds[3];
    int nfds = 0;
    int io = -1, oo = -1, eo = -1;
    if (in_fd >= 0) { io = nfds; fds[nfds++] = {in_fd, POLLOUT, 0}; }
    if (out_fd >= 0) { oo = nfds; fds[nfds++] = {out_fd, POLLIN, 0}; }
    if (err_fd >= 0) { eo = nfds; fds[nfds++] = {err_fd, POLLIN, 0}; }
    // The 20 seconds limit a silence on all the descriptors, not the length of the run: each event
    // starts the wait anew.
    if (poll(fds, nfds, 20000) <= 0) throw std::runtime_error("the program under test hangs");
    char buf[65536];
    if (oo >= 0 && fds[oo].revents) {
      ssize_t got = read(out_fd, buf, sizeof buf);
      if (got > 0) out->append(buf, got); else { close(out_fd); out_fd = -1; }
    }
    if (eo >= 0 && fds[eo].revents) {
      ssize_t got = read(err_fd, buf, sizeof buf);
      if (got > 0) err->append(buf, got); else { close(err_fd); err_fd = -1; }
    }
    if (io >= 0 && fds[io].revents) {
      // The child no longer reads its input, which is not an error here; its output is still
      // collected. A terminal's master is left open for run_program to close.
      if (fds[io].revents & (POLLERR | POLLHUP)) {
        if (!close_input_with_eof_char) close(in_fd);
        in_fd = -1;
        continue;
      }
      if (sent < input.size()) {
        // Input goes in pieces of at most 4096 bytes, and sent advances by what was really taken.
        // Output is read between pieces, so parent and child cannot each wait on the other's full
        // pipe.
        ssize_t put = write(in_fd, input.data() + sent, std::min<size_t>(input.size() - sent, 4096));
        if (put > 0) sent += put;
        else if (errno != EAGAIN && errno != EINTR) { close(in_fd); in_fd = -1; }
      }
      if (in_fd >= 0 && sent == input.size()) {
        if (close_input_with_eof_char) {
          // A terminal's end of input is its EOF character at the start of a line.
          struct termios t;
          // The input must be empty or end in a newline: after a partial line, the EOF character
          // would only hand that line over. The master is not closed afterwards, since that would
          // hang up the terminal under the child.
          tcgetattr(in_fd, &t);
          char eof = static_cast<char>(t.c_cc[VEOF]);
          if (write(in_fd, &eof, 1) != 1) fail("write EOF");
        } else {
          close(in_fd);
        }
        in_fd = -1;
      }
    }
  }
}

}  // namespace

const char* nobody_unavailable() {
  if (geteuid() != 0)
    return "running the program as the unprivileged user nobody needs root, and the suite runs as an "
           "ordinary user here";
  if (!getpwnam("nobody")) return "this system has no user nobody";
  return nullptr;
}

const std::string& scratch_base() {
  static const std::string base = [] {
    const char* tmpdir = std::getenv("TMPDIR");
    std::string chosen = tmpdir && *tmpdir && is_directory(tmpdir) ? tmpdir : P_tmpdir;
    // Gives way only if P_tmpdir is itself within reach; otherwise the first choice stays, and
    // making nobody's copy throws later.
    if (geteuid() == 0 && !every_user_may_pass(chosen) && every_user_may_pass(P_tmpdir)) chosen = P_tmpdir;
    return chosen;
  }();
  return base;
}

RunResult run_program(const RunOptions& o) {
  if (o.as_nobody) {
    if (const char* why = nobody_unavailable()) throw std::runtime_error(why);
  }
  const std::string& built = o.program.empty() ? program_path() : o.program;
  // Copied before the fork, so the parent owns the copy. argv[0] below still carries the usual
  // name, not the copy's path.
  const std::string& program = o.as_nobody ? nobodys_copy(built) : built;
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(o.program.empty() ? "murnaghan-fit" : built.c_str()));
  for (const std::string& a : o.args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  RunResult r;
  int in_pipe[2] = {-1, -1}, out_pipe[2], err_pipe[2];
  int master = -1, slave = -1;
  if (o.stdin_terminal) {
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) fail("openpty");
    r.tty = ttyname(slave);
    struct termios t;
    tcgetattr(slave, &t);
    // pump does not read the master, so echoed input would pile up there unread.
    t.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    tcsetattr(slave, TCSANOW, &t);
    if (o.as_nobody) {
      // The inherited descriptor works whatever the mode; opening the terminal by its device path
      // as nobody needs these permissions.
      if (fchmod(slave, 0666) != 0) fail("fchmod pty");
    }
  } else if (pipe(in_pipe) != 0) {
    fail("pipe");
  }
  if (pipe(out_pipe) != 0 || pipe(err_pipe) != 0) fail("pipe");

  int unread[2] = {-1, -1};
  if (o.stdout_unread) {
    if (pipe(unread) != 0) fail("pipe");
    // Closed before the fork, so no process holds a reading end and the child's first write to
    // standard output raises SIGPIPE.
    close(unread[0]);
  }
  pid_t pid = fork();
  if (pid < 0) fail("fork");
  if (pid == 0) {
    if (o.stdin_terminal) {
      setsid();
      dup2(slave, 0);
      close(master);
    } else {
      dup2(in_pipe[0], 0);
    }
    if (o.stdout_unread) {
      dup2(unread[1], 1);
    } else if (!o.stdout_path.empty()) {
      // The file must exist already, as it is neither created nor truncated. It is opened before
      // the chdir and the change of user, so a relative path counts from the test's directory and
      // the test's rights apply.
      int fd = open(o.stdout_path.c_str(), O_WRONLY);
      if (fd < 0) _exit(125);
      dup2(fd, 1);
    } else {
      dup2(out_pipe[1], 1);
    }
    dup2(err_pipe[1], 2);
    // The child's copy of the input pipe's writing end must go, or its standard input would never
    // end.
    for (int fd = 3; fd < 1024; ++fd) close(fd);
    // Ignored signals stay ignored across exec, and the parent ignores SIGPIPE from its first run
    // on.
    signal(SIGPIPE, SIG_DFL);
    signal(SIGXFSZ, SIG_DFL);
    if (!o.cwd.empty() && chdir(o.cwd.c_str()) != 0) _exit(124);
    apply_env(o.env);
    ::umask(static_cast<mode_t>(o.umask));
    if (o.file_size_limit >= 0) {
      struct rlimit limit = {static_cast<rlim_t>(o.file_size_limit), static_cast<rlim_t>(o.file_size_limit)};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(123);
    }
    // Set after apply_env, so it wins over an LD_PRELOAD in o.env.
    if (!o.preload.empty()) setenv("LD_PRELOAD", o.preload.c_str(), 1);
    if (o.as_nobody) drop_to_nobody();
    execv(program.c_str(), argv.data());
    // _exit skips static destructors, which in this process would delete nobody's copy of the
    // program.
    _exit(127);
  }
  // While the parent held these writing ends, pump would never see the end of output.
  close(out_pipe[1]);
  close(err_pipe[1]);
  if (unread[1] >= 0) close(unread[1]);
  int in_fd;
  if (o.stdin_terminal) {
    close(slave);
    in_fd = master;
  } else {
    close(in_pipe[0]);
    in_fd = in_pipe[1];
  }
  fcntl(in_fd, F_SETFL, O_NONBLOCK);
  signal(SIGPIPE, SIG_IGN);
  pump(in_fd, o.input, out_pipe[0], &r.out, err_pipe[0], &r.err, o.stdin_terminal);
  int status;
  if (waitpid(pid, &status, 0) != pid) fail("waitpid");
  if (master >= 0) close(master);
  // A child ended by SIGPIPE (13) gives 141.
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return r;
}

TempDir::TempDir() : ScratchDir(scratch_base()) { chmod(path().c_str(), 0777); }

std::string TempDir::write(const std::string& name, const std::string& content) const {
  std::string p = ScratchDir::write(name, content);
  chmod(p.c_str(), 0666);
  return p;
}

// A file that cannot be opened gives an empty string, just like an empty file; file_exists tells
// them apart.
std::string read_file(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

bool file_exists(const std::string& path) {
  struct stat st;
  // lstat does not follow links, so a dangling link counts as existing.
  return lstat(path.c_str(), &st) == 0;
}

namespace {

void take_snapshot(const std::string& dir, const std::string& prefix, std::map<std::string, std::string>& out) {
  std::unique_ptr<DIR, int (*)(DIR*)> d(opendir(dir.c_str()), closedir);
  if (!d) fail("opendir");
  while (dirent* e = readdir(d.get())) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    std::string path = dir + "/" + name;
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) fail("lstat");
    // Links are recorded, not followed, so a link to a directory above cannot make the recursion
    // endless.
    if (S_ISLNK(st.st_mode)) {
      char target[PATH_MAX];
      ssize_t n = readlink(path.c_str(), target, sizeof target);
      if (n < 0) fail("readlink");
      out[prefix + name] = "-> " + std::string(target, static_cast<size_t>(n));
    } else if (S_ISDIR(st.st_mode)) {
      out[prefix + name] = "dir";
      take_snapshot(path, prefix + name + "/", out);
    } else {
      out[prefix + name] = read_file(path);
    }
  }
}

}  // namespace

std::map<std::string, std::string> snapshot(const std::string& dir) {
  std::map<std::string, std::string> out;
  take_snapshot(dir, "", out);
  return out;
}

TerminalSession::TerminalSession(const std::string& cwd) {
  int slave;
  if (openpty(&master_, &slave, nullptr, nullptr, nullptr) != 0) fail("openpty");
  struct termios t;
  tcgetattr(slave, &t);
  // Without echo, seen_ holds only what the program wrote, and wait_for cannot match the test's
  // own typing.
  t.c_lflag &= ~static_cast<tcflag_t>(ECHO);
  t.c_oflag &= ~static_cast<tcflag_t>(OPOST);  // show the program's bytes as they are
  tcsetattr(slave, TCSANOW, &t);
  pid_ = fork();
  if (pid_ < 0) fail("fork");
  if (pid_ == 0) {
    setsid();
    dup2(slave, 0);
    dup2(slave, 1);
    dup2(slave, 2);
    for (int fd = 3; fd < 1024; ++fd) close(fd);
    if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(124);
    execl(program_path().c_str(), "murnaghan-fit", static_cast<char*>(nullptr));
    _exit(127);
  }
  // With the parent's copy closed, reading the master fails once the program has ended, which is
  // how wait_for and finish notice it.
  close(slave);
}

TerminalSession::~TerminalSession() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (master_ >= 0) close(master_);
}

// Searches everything seen since the start, so text shown earlier matches at once; to wait for a
// repeated prompt, include something new in text.
std::string TerminalSession::wait_for(const std::string& text) {
  while (seen_.find(text) == std::string::npos) {
    struct pollfd p = {master_, POLLIN, 0};
    if (poll(&p, 1, 10000) <= 0) throw std::runtime_error("the program did not show: " + text);
    char buf[4096];
    ssize_t got = read(master_, buf, sizeof buf);
    if (got <= 0) throw std::runtime_error("the program ended before showing: " + text);
    seen_.append(buf, static_cast<size_t>(got));
  }
  return seen_;
}

// The line must bring its own newline, as the terminal hands over input by whole lines.
void TerminalSession::type(const std::string& line) {
  if (write(master_, line.data(), line.size()) != static_cast<ssize_t>(line.size())) fail("type");
}

int TerminalSession::finish() {
  struct termios t;
  tcgetattr(master_, &t);
  char eof = static_cast<char>(t.c_cc[VEOF]);
  if (write(master_, &eof, 1) != 1) fail("EOF");
  // Drain what is left so that the program never blocks on a full terminal.
  for (;;) {
    struct pollfd p = {master_, POLLIN, 0};
    if (poll(&p, 1, 10000) <= 0) break;
    char buf[4096];
    ssize_t got = read(master_, buf, sizeof buf);
    if (got <= 0) break;
    seen_.append(buf, static_cast<size_t>(got));
  }
  int status;
  waitpid(pid_, &status, 0);
  // Keeps the destructor from killing a process number that has been reaped and may belong to
  // another process by then.
  pid_ = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
