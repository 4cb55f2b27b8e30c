// Preloaded into the program by an end-to-end test: it stands in for pow,
// which only the model evaluates and so first runs inside the fit, and at
// that first call copies the file named by MURNAGHAN_PROBE_FROM to the one
// named by MURNAGHAN_PROBE_TO: what the results file holds while the fit
// runs. Every call then goes on to the real pow.
#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

void copy_file(const char* from, const char* to) {
  int in = ::open(from, O_RDONLY);
  int out = ::open(to, O_WRONLY | O_CREAT | O_TRUNC, 0666);
  char buf[4096];
  ssize_t got;
  while (in >= 0 && out >= 0 && (got = ::read(in, buf, sizeof buf)) > 0) {
    if (::write(out, buf, static_cast<size_t>(got)) != got) break;
  }
  if (in >= 0) ::close(in);
  if (out >= 0) ::close(out);
}

}  // namespace

extern "C" double pow(double x, double y) {
  using Pow = double (*)(double, double);
  static Pow real = reinterpret_cast<Pow>(::dlsym(RTLD_NEXT, "pow"));
  static bool copied = false;
  if (!copied) {
    copied = true;
    const char* from = std::getenv("MURNAGHAN_PROBE_FROM");
    const char* to = std::getenv("MURNAGHAN_PROBE_TO");
    if (from && to) copy_file(from, to);
  }
  return real(x, y);
}
