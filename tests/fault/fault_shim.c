/* A preloaded library that makes the program's system calls fail on cue, so
 * that the end-to-end tests can see what a run does when the disk fills up
 * or a device reports an error halfway through.
 *
 * It interposes write(2) and read(2), through which the program does all
 * its input and output, and ftruncate(2), with which it cuts an existing
 * results file. Everything is chosen through the environment:
 *
 *   FAULT_WRITE_FD=N       the writes to descriptor N are counted, or
 *   FAULT_WRITE_PATH=P     the writes to whichever descriptor is open on the
 *                          file P (its /proc/self/fd link, looked up at the
 *                          time of the call) are counted;
 *   FAULT_WRITE_AT=K       the K-th counted write (from 1) is the faulty one;
 *   FAULT_WRITE_ERRNO=E    it fails with E (ENOSPC, EIO, EPIPE, EFBIG or a
 *                          number);
 *   FAULT_WRITE_PARTIAL=B  it accepts only its first B bytes instead, and
 *                          always less than it was given (a one-byte write
 *                          accepts nothing and returns 0); with
 *                          FAULT_WRITE_ERRNO as well, every later counted
 *                          write then fails with E (a disk that fills up in
 *                          the middle of a line);
 *   FAULT_READ_FD=N or
 *   FAULT_READ_PATH=P      the reads of descriptor N or of the file P are
 *                          counted;
 *   FAULT_READ_AT=K        the K-th of them fails with
 *   FAULT_READ_ERRNO=E     E (default EIO);
 *   FAULT_TRUNCATE_ERRNO=E every ftruncate fails with E;
 *   FAULT_THREAD_AT=K      the K-th call of pthread_create(3) (from 1) and
 *                          every later one fail with
 *   FAULT_THREAD_ERRNO=E   E (default EAGAIN: the system's limit of
 *                          threads), starting no thread;
 *   FAULT_LOG=L            from the first injected fault on, every read,
 *                          write and ftruncate call is appended to the file L
 *                          as a line "read|write|ftruncate fd=N len=L ret=R"
 *                          (for ftruncate, len is the length asked for), the
 *                          injected ones marked "fault", so that a test can
 *                          see what the program did after the fault.
 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

typedef ssize_t (*io_fn)(int, void*, size_t);
typedef ssize_t (*write_fn)(int, const void*, size_t);
typedef int (*truncate_fn)(int, off_t);
typedef int (*thread_fn)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);

static write_fn real_write;
static io_fn real_read;
static truncate_fn real_ftruncate;
static thread_fn real_pthread_create;

struct fault {
  int fd;            /* counted descriptor, or -1 */
  const char* path;  /* counted file, or NULL */
  long at;           /* 1-based index of the faulty call; 0: none */
  int err;           /* errno to fail with; 0: none */
  long partial;      /* bytes the faulty write accepts; -1: fail instead */
  long count;        /* counted calls so far */
};

static struct fault wfault = {-1, NULL, 0, 0, -1, 0};
static struct fault rfault = {-1, NULL, 0, EIO, -1, 0};
static int truncate_err; /* errno for every ftruncate; 0: none */
static long thread_at;   /* the first pthread_create that fails; 0: none */
static long thread_count;
static int thread_err;
static int log_fd = -1;
static int injected;

static int errno_value(const char* s, int fallback) {
  if (!s || !*s) return fallback;
  if (strcmp(s, "ENOSPC") == 0) return ENOSPC;
  if (strcmp(s, "EIO") == 0) return EIO;
  if (strcmp(s, "EPIPE") == 0) return EPIPE;
  if (strcmp(s, "EFBIG") == 0) return EFBIG;
  if (strcmp(s, "EAGAIN") == 0) return EAGAIN;
  return atoi(s);
}

static long number(const char* s, long fallback) { return s && *s ? atol(s) : fallback; }

static void resolve(void) {
  if (real_write) return;
  real_write = (write_fn)dlsym(RTLD_NEXT, "write");
  real_read = (io_fn)dlsym(RTLD_NEXT, "read");
  real_ftruncate = (truncate_fn)dlsym(RTLD_NEXT, "ftruncate");
  real_pthread_create = (thread_fn)dlsym(RTLD_NEXT, "pthread_create");
}

__attribute__((constructor)) static void init(void) {
  resolve();
  const char* s;
  if ((s = getenv("FAULT_WRITE_FD")) && *s) wfault.fd = atoi(s);
  wfault.path = getenv("FAULT_WRITE_PATH");
  wfault.at = number(getenv("FAULT_WRITE_AT"), 0);
  wfault.err = errno_value(getenv("FAULT_WRITE_ERRNO"), 0);
  wfault.partial = number(getenv("FAULT_WRITE_PARTIAL"), -1);
  if ((s = getenv("FAULT_READ_FD")) && *s) rfault.fd = atoi(s);
  rfault.path = getenv("FAULT_READ_PATH");
  rfault.at = number(getenv("FAULT_READ_AT"), 0);
  rfault.err = errno_value(getenv("FAULT_READ_ERRNO"), EIO);
  truncate_err = errno_value(getenv("FAULT_TRUNCATE_ERRNO"), 0);
  thread_at = number(getenv("FAULT_THREAD_AT"), 0);
  thread_err = errno_value(getenv("FAULT_THREAD_ERRNO"), EAGAIN);
  if ((s = getenv("FAULT_LOG")) && *s) {
    log_fd = open(s, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    /* Keep the log out of the way of the descriptors the program opens. */
    if (log_fd >= 0) {
      int high = fcntl(log_fd, F_DUPFD_CLOEXEC, 200);
      if (high >= 0) {
        close(log_fd);
        log_fd = high;
      }
    }
  }
}

static int targets(const struct fault* f, int fd) {
  if (f->fd >= 0) return fd == f->fd;
  if (!f->path || !*f->path) return 0;
  char link[64], target[4097];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  ssize_t n = readlink(link, target, sizeof target - 1);
  if (n < 0) return 0;
  target[n] = '\0';
  return strcmp(target, f->path) == 0;
}

static void note(const char* what, int fd, size_t len, ssize_t ret, int fault) {
  if (log_fd < 0 || !(injected || fault)) return;
  char line[128];
  int n = snprintf(line, sizeof line, "%s fd=%d len=%zu ret=%zd%s\n", what, fd, len, ret,
                   fault ? " fault" : "");
  real_write(log_fd, line, (size_t)n);
}

ssize_t write(int fd, const void* buf, size_t len) {
  resolve();
  if (fd != log_fd && wfault.at > 0 && targets(&wfault, fd)) {
    long k = ++wfault.count;
    if (k == wfault.at && wfault.partial >= 0) {
      size_t part = (size_t)wfault.partial < len ? (size_t)wfault.partial : (len > 0 ? len - 1 : 0);
      ssize_t ret = part > 0 ? real_write(fd, buf, part) : 0;
      note("write", fd, len, ret, 1);
      injected = 1;
      return ret;
    }
    if (wfault.err && (k == wfault.at || (k > wfault.at && wfault.partial >= 0))) {
      note("write", fd, len, -1, 1);
      injected = 1;
      errno = wfault.err;
      return -1;
    }
  }
  ssize_t ret = real_write(fd, buf, len);
  note("write", fd, len, ret, 0);
  return ret;
}

ssize_t read(int fd, void* buf, size_t len) {
  resolve();
  if (rfault.at > 0 && targets(&rfault, fd) && ++rfault.count == rfault.at) {
    note("read", fd, len, -1, 1);
    injected = 1;
    errno = rfault.err;
    return -1;
  }
  ssize_t ret = real_read(fd, buf, len);
  note("read", fd, len, ret, 0);
  return ret;
}

int ftruncate(int fd, off_t length) {
  resolve();
  if (truncate_err) {
    note("ftruncate", fd, (size_t)length, -1, 1);
    injected = 1;
    errno = truncate_err;
    return -1;
  }
  int ret = real_ftruncate(fd, length);
  note("ftruncate", fd, (size_t)length, ret, 0);
  return ret;
}

int pthread_create(pthread_t* thread, const pthread_attr_t* attr, void* (*start)(void*), void* arg) {
  resolve();
  if (thread_at > 0 && ++thread_count >= thread_at) {
    injected = 1;
    return thread_err; /* pthread_create reports its error by its value, not errno */
  }
  return real_pthread_create(thread, attr, start, arg);
}
