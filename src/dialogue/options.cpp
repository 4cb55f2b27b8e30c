// Reading the command line.
#include "dialogue/options.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "escape.h"
#include "io.h"

namespace {

constexpr char EOS[] = "--eos";
constexpr char EOS_EQ[] = "--eos=";

// When argv[i] is an --eos option, takes it (and its name), sets the form
// or the failure in c, and returns the index after it; otherwise returns i.
int take_eos(int argc, char* const argv[], int i, Command& c) {
  const char* name = nullptr;
  int next = i;
  if (std::strcmp(argv[i], EOS) == 0) {
    if (i + 1 >= argc) {
      c.kind = Command::missing_form;
      return argc;
    }
    name = argv[i + 1];
    next = i + 2;
  } else if (std::strncmp(argv[i], EOS_EQ, sizeof EOS_EQ - 1) == 0) {
    name = argv[i] + sizeof EOS_EQ - 1;
    next = i + 1;
  } else {
    return i;
  }
  const EosForm* f = find_form(name);
  if (!f) {
    c.kind = Command::bad_form;
    c.bad_name = name;
    return argc;
  }
  c.form = f;
  return next;
}

bool failed(const Command& c) {
  switch (c.kind) {
    case Command::dialogue:
    case Command::batch:
    case Command::help:
    case Command::version:
      return false;
    case Command::bad_form:
    case Command::missing_form:
    case Command::unknown_option:
    case Command::file_without_batch:
    case Command::late_option:
      break;
  }
  return true;
}

bool is(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

// "-" alone is a name (of a file in the working directory), not an option.
bool looks_like_option(const char* a) { return a[0] == '-' && a[1] != '\0'; }

Command refused(Command c, Command::Kind kind, const char* arg) {
  c.kind = kind;
  c.bad_name = arg;
  return c;
}

// Appends s to out[*len..size), keeping the NUL.
void append(char* out, int size, int* len, const char* s) {
  int n = static_cast<int>(std::strlen(s));
  if (*len + n >= size) n = size - 1 - *len;
  if (n <= 0) return;
  std::memcpy(out + *len, s, static_cast<size_t>(n));
  *len += n;
  out[*len] = '\0';
}

// "name (alias, alias)" of a form.
void append_names(char* out, int size, int* len, const EosForm& f) {
  append(out, size, len, f.name);
  for (int k = 0; k < 4 && f.aliases[k]; ++k) {
    append(out, size, len, k == 0 ? " (" : ", ");
    append(out, size, len, f.aliases[k]);
    if (k == 3 || !f.aliases[k + 1]) append(out, size, len, ")");
  }
}

}  // namespace

const char USAGE_LINES[] =
    "usage: murnaghan-fit [--eos NAME] [--refine] [--columns] [--help | --version]\n"
    "       murnaghan-fit [--eos NAME] [--refine] [--columns] --batch [--] DATA...\n";

Command parse_command_line(int argc, char* const argv[]) {
  Command c;
  c.form = &default_form();
  // The dialogue's first argument that is no option: refused once every
  // option has been looked at, so that --help or a bad --eos still answers.
  const char* stray = nullptr;
  bool options_ended = false;
  int i = 1;
  while (i < argc) {
    const char* a = argv[i];
    if (is(a, "--")) {
      options_ended = true;
      ++i;
      break;
    }
    if (is(a, "--batch")) {
      if (stray) return refused(c, Command::file_without_batch, stray);
      c.kind = Command::batch;
      ++i;
      continue;
    }
    if (is(a, "--help") || is(a, "--version")) {
      c.kind = is(a, "--help") ? Command::help : Command::version;
      return c;
    }
    if (is(a, "--columns")) {
      c.layout = DataLayout::columns;
      ++i;
      continue;
    }
    if (is(a, "--refine")) {
      c.options.refine = true;
      ++i;
      continue;
    }
    int next = take_eos(argc, argv, i, c);
    if (failed(c)) return c;
    if (next != i) {
      i = next;
      continue;
    }
    if (looks_like_option(a)) return refused(c, Command::unknown_option, a);
    if (c.kind == Command::batch) break;  // the first data file
    if (!stray) stray = a;
    ++i;
  }
  if (c.kind == Command::batch) {
    c.first_data = i;
    for (int k = i; k < argc && !options_ended; ++k)
      if (looks_like_option(argv[k])) return refused(c, Command::late_option, argv[k]);
    return c;
  }
  if (stray) return refused(c, Command::file_without_batch, stray);
  if (i < argc) return refused(c, Command::file_without_batch, argv[i]);  // after "--"
  return c;
}

void usage_error(const Command& c) {
  char text[2048 + ESCAPE_MAX * 256];
  int len = 0;
  text[0] = '\0';
  // The argument refused, escaped as the batch escapes file names and cut
  // at a length that keeps the line readable.
  char arg[ESCAPE_MAX * 256 + 1] = "";
  if (c.bad_name) {
    size_t n = std::strlen(c.bad_name);
    arg[escape_name(c.bad_name, n < 256 ? n : 256, arg, sizeof arg - 1)] = '\0';
  }
  bool forms = false;
  auto quoted = [&](const char* before, const char* name, const char* after) {
    append(text, sizeof text, &len, before);
    append(text, sizeof text, &len, name);
    append(text, sizeof text, &len, after);
  };
  switch (c.kind) {
    case Command::missing_form:
      append(text, sizeof text, &len, "murnaghan-fit: --eos needs the name of a form\n");
      forms = true;
      break;
    case Command::bad_form:
      quoted("murnaghan-fit: --eos: no form is named \"", c.bad_name, "\"\n");
      forms = true;
      break;
    case Command::unknown_option:
      quoted("murnaghan-fit: unknown option \"", arg, "\"\n");
      break;
    case Command::file_without_batch:
      quoted("murnaghan-fit: \"", arg, "\": to fit a data file named on the command line, put --batch before it\n");
      break;
    case Command::late_option:
      quoted("murnaghan-fit: \"", arg, "\" after a data file: options go before the data files (\"--\" ends them)\n");
      break;
    case Command::dialogue:
    case Command::batch:
    case Command::help:
    case Command::version:
      break;
  }
  if (forms) {
    append(text, sizeof text, &len, "murnaghan-fit: the forms: ");
    for (int k = 0; k < EOS_FORM_COUNT; ++k) {
      if (k > 0) append(text, sizeof text, &len, ", ");
      append_names(text, sizeof text, &len, EOS_FORMS[k]);
    }
    append(text, sizeof text, &len, "\n");
  } else {
    append(text, sizeof text, &len, USAGE_LINES);
  }
  (void)write_all(STDERR_FILENO, text, static_cast<size_t>(len));
  std::exit(STATUS_USAGE);
}

int describe_forms(char* out, int size) {
  int len = 0;
  out[0] = '\0';
  for (int k = 0; k < EOS_FORM_COUNT; ++k) {
    const EosForm& f = EOS_FORMS[k];
    append(out, size, &len, "  ");
    append_names(out, size, &len, f);
    append(out, size, &len, k == 0 ? ", the default\n      E = " : "\n      E = ");
    // A formula of two lines goes on under the first one's start.
    for (const char* p = f.formula; *p; ++p) {
      char c[2] = {*p, '\0'};
      append(out, size, &len, *p == '\n' ? "\n          " : c);
    }
    append(out, size, &len, "\n      ");
    append(out, size, &len, f.parameters);
    append(out, size, &len, "\n");
  }
  return len;
}
