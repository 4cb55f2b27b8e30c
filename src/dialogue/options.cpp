// Reading the command line.
#include "dialogue/options.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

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

bool failed(const Command& c) { return c.kind == Command::bad_form || c.kind == Command::missing_form; }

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

Command parse_command_line(int argc, char* const argv[]) {
  Command c;
  c.form = &default_form();
  int i = 1;
  // Options before --batch.
  while (i < argc) {
    int next = take_eos(argc, argv, i, c);
    if (failed(c)) return c;
    if (next == i) break;
    i = next;
  }
  if (i < argc && std::strcmp(argv[i], "--batch") == 0) {
    ++i;
    while (i < argc) {
      int next = take_eos(argc, argv, i, c);
      if (failed(c)) return c;
      if (next == i) break;
      i = next;
    }
    c.kind = Command::batch;
    c.first_data = i;
    return c;
  }
  // The dialogue: --help and --version answered, --eos taken, the rest ignored.
  for (; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0) {
      c.kind = Command::help;
      return c;
    }
    if (std::strcmp(argv[i], "--version") == 0) {
      c.kind = Command::version;
      return c;
    }
    int next = take_eos(argc, argv, i, c);
    if (failed(c)) return c;
    if (next != i) i = next - 1;
  }
  return c;
}

void usage_error(const Command& c) {
  char text[2048];
  int len = 0;
  text[0] = '\0';
  if (c.kind == Command::missing_form) {
    append(text, sizeof text, &len, "murnaghan-fit: --eos needs the name of a form\n");
  } else {
    append(text, sizeof text, &len, "murnaghan-fit: --eos: no form is named \"");
    append(text, sizeof text, &len, c.bad_name);
    append(text, sizeof text, &len, "\"\n");
  }
  append(text, sizeof text, &len, "murnaghan-fit: the forms: ");
  for (int k = 0; k < EOS_FORM_COUNT; ++k) {
    if (k > 0) append(text, sizeof text, &len, ", ");
    append_names(text, sizeof text, &len, EOS_FORMS[k]);
  }
  append(text, sizeof text, &len, "\n");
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
