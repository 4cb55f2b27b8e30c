// Reading the command line.
#include "dialogue/options.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "eos/held_parameters.h"
#include "eos/pv_forms.h"
#include "escape.h"
#include "io.h"

namespace {

// An option with a value, "--eos NAME" or "--eos=NAME": when argv[i] is
// option (name, "--eos"), its value into *value and the index after it into
// *next; *value null when the value is missing (the option last). Returns
// whether argv[i] is that option.
bool option_value(int argc, char* const argv[], int i, const char* name, const char** value, int* next) {
  const size_t len = std::strlen(name);
  if (std::strcmp(argv[i], name) == 0) {
    *value = i + 1 < argc ? argv[i + 1] : nullptr;
    *next = i + 2;
    return true;
  }
  if (std::strncmp(argv[i], name, len) == 0 && argv[i][len] == '=') {
    *value = argv[i] + len + 1;
    *next = i + 1;
    return true;
  }
  return false;
}

// When argv[i] is an --eos option, takes it (and its name), sets the form
// or the failure in c, and returns the index after it; otherwise returns i.
int take_eos(int argc, char* const argv[], int i, Command& c) {
  const char* name;
  int next;
  if (!option_value(argc, argv, i, "--eos", &name, &next)) return i;
  if (!name) {
    c.kind = Command::missing_form;
    return argc;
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

// When argv[i] is a --fix option, takes it (and its NAME=VALUE) into
// c.fixed and returns the index after it; otherwise returns i.
int take_fix(int argc, char* const argv[], int i, Command& c) {
  const char* given;
  int next;
  if (!option_value(argc, argv, i, "--fix", &given, &next)) return i;
  if (!read_fix_option(given, &c.fixed)) {
    c.kind = Command::bad_fix;
    c.bad_name = given ? given : "";
    return argc;
  }
  return next;
}

Command refused(Command c, Command::Kind kind, const char* arg);

// When argv[i] is --sigma or --pv-columns, takes it (and its value) into c
// and returns the index after it; otherwise returns i.
int take_pv_option(int argc, char* const argv[], int i, Command& c) {
  const char* given;
  int next;
  if (option_value(argc, argv, i, "--sigma", &given, &next)) {
    if (given && std::strcmp(given, "scaled") == 0) c.sigma = PvSigma::scaled;
    else if (given && std::strcmp(given, "absolute") == 0) c.sigma = PvSigma::absolute;
    else {
      c.kind = Command::bad_sigma;
      c.bad_name = given ? given : "";
      return argc;
    }
    if (!c.pv_option) c.pv_option = "--sigma";
    return next;
  }
  if (option_value(argc, argv, i, "--pv-columns", &given, &next)) {
    if (!given || !read_pv_columns(given, &c.pv_columns)) {
      c.kind = Command::bad_pv_columns;
      c.bad_name = given ? given : "";
      return argc;
    }
    if (!c.pv_option) c.pv_option = "--pv-columns";
    return next;
  }
  return i;
}

// An energy fit's parameters held (--fix without --pv): BP, and the
// fourth order's B'' in 1/GPa, which the fit holds in atomic units.
Command checked_energy_fix(Command c) {
  int k = 0;
  switch (energy_hold_refusal(*c.form, c.fixed, &k)) {
    case HoldRefusal::none:
      c.options.held = c.fixed;
      return c;
    case HoldRefusal::not_energy: return refused(c, Command::fix_not_energy, pv_parameter_name(k));
    case HoldRefusal::not_in_form:
    case HoldRefusal::not_above_0: break;
  }
  return refused(c, Command::fix_not_in_form, pv_parameter_name(k));
}

// The P(V) run's checks once every option is known, or those of an energy
// fit's --fix.
Command checked_pv(Command c, bool form_given) {
  if (c.pv && c.kind != Command::batch) return refused(c, Command::pv_without_batch, "--pv");
  if (!c.pv && c.pv_option) return refused(c, Command::pv_only, c.pv_option);
  if (!c.pv) return checked_energy_fix(c);
  // Refused rather than passed over: a user who asks for them would take
  // the fit for one that had them.
  if (c.layout == DataLayout::columns) return refused(c, Command::not_for_pv, "--columns");
  if (c.options.refine) return refused(c, Command::not_for_pv, "--refine");
  if (!form_given) c.form = find_form("birch-murnaghan");
  const PvForm* f = pv_form_of(*c.form);
  if (!f) return refused(c, Command::no_pv_form, c.form->name);
  int k = 0;
  switch (pv_hold_refusal(*f, c.fixed, &k)) {
    case HoldRefusal::none: return c;
    case HoldRefusal::not_above_0: return refused(c, Command::fix_not_above_0, pv_parameter_name(k));
    case HoldRefusal::not_energy:
    case HoldRefusal::not_in_form: break;
  }
  return refused(c, Command::fix_not_in_form, pv_parameter_name(k));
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

bool command_refused(const Command& c) {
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
    case Command::bad_fix:
    case Command::fix_not_in_form:
    case Command::fix_not_energy:
    case Command::fix_not_above_0:
    case Command::no_pv_form:
    case Command::pv_without_batch:
    case Command::not_for_pv:
    case Command::bad_sigma:
    case Command::bad_pv_columns:
    case Command::pv_only:
      break;
  }
  return true;
}

const char USAGE_LINES[] =
    "usage: murnaghan-fit [--eos NAME] [--refine] [--columns] [--help | --version]\n"
    "       murnaghan-fit [--eos NAME] [--refine] [--columns] --batch [--] DATA...\n"
    "       murnaghan-fit --pv [--eos NAME] [--fix NAME=VALUE]... [--sigma KIND]\n"
    "                     [--pv-columns LIST] --batch DATA...\n"
    "       murnaghan-fit --fix NAME=VALUE... [--eos NAME] [--batch DATA...]\n";

Command parse_command_line(int argc, char* const argv[]) {
  Command c;
  c.form = &default_form();
  // The dialogue's first argument that is no option: refused once every
  // option has been looked at, so that --help or a bad --eos still answers.
  const char* stray = nullptr;
  bool options_ended = false;
  bool form_given = false;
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
    if (is(a, "--pv")) {
      c.pv = true;
      ++i;
      continue;
    }
    if (is(a, "--refine")) {
      c.options.refine = true;
      ++i;
      continue;
    }
    int next = take_eos(argc, argv, i, c);
    if (command_refused(c)) return c;
    if (next != i) {
      form_given = true;
      i = next;
      continue;
    }
    next = take_fix(argc, argv, i, c);
    if (command_refused(c)) return c;
    if (next != i) {
      i = next;
      continue;
    }
    next = take_pv_option(argc, argv, i, c);
    if (command_refused(c)) return c;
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
    return checked_pv(c, form_given);
  }
  if (stray) return refused(c, Command::file_without_batch, stray);
  if (i < argc) return refused(c, Command::file_without_batch, argv[i]);  // after "--"
  return checked_pv(c, form_given);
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
    case Command::bad_fix:
      quoted("murnaghan-fit: --fix \"", arg,
             "\": give NAME=VALUE, NAME one of V0 (A^3), B0 (GPa), BP, B'' or BPP (1/GPa), VALUE a finite number\n");
      break;
    case Command::fix_not_in_form:
      quoted("murnaghan-fit: --fix ", arg, ": the form fitted has no such parameter\n");
      break;
    case Command::fix_not_above_0:
      quoted("murnaghan-fit: --fix ", arg, ": a volume or a bulk modulus is held above 0\n");
      break;
    case Command::fix_not_energy:
      quoted("murnaghan-fit: --fix ", arg,
             ": an energy fit holds BP, or the fourth order's B'' (BPP); V0 and B0 are held in a P(V) fit (--pv)\n");
      break;
    case Command::no_pv_form:
      quoted("murnaghan-fit: --pv: the form \"", arg, "\" has no P(V) fit; the forms of --pv: ");
      for (int k = 0; k < PV_FORM_COUNT; ++k) {
        if (k > 0) append(text, sizeof text, &len, ", ");
        append(text, sizeof text, &len, PV_FORMS[k].name);
      }
      append(text, sizeof text, &len, "\n");
      break;
    case Command::pv_without_batch:
      quoted("murnaghan-fit: ", arg, " fits P(V) data files: put --batch before them\n");
      break;
    case Command::not_for_pv:
      quoted("murnaghan-fit: ", arg,
             std::strcmp(arg, "--columns") == 0
                 ? " is not used with --pv: a P(V) data file's numbers are read from column 1 always\n"
                 : " is not used with --pv: a P(V) fit always ends at the least-squares minimum\n");
      break;
    case Command::bad_sigma:
      quoted("murnaghan-fit: --sigma \"", arg, "\": give scaled (errors scaled by chi2_w/(n - p)) or absolute\n");
      break;
    case Command::bad_pv_columns:
      quoted("murnaghan-fit: --pv-columns \"", arg,
             "\": give the columns in their order, V and P and, where the file has them, SP (sigmaP) and SV "
             "(sigmaV), each once, parted by commas: V,P,SP,SV or P,SP,V,SV\n");
      break;
    case Command::pv_only:
      quoted("murnaghan-fit: ", arg, " is for P(V) fits: give --pv\n");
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
