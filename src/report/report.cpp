// The results file, block by block. Every line is assembled in a small
// buffer from its literals and number fields and handed over as soon as it
// is complete, so the lines of the rough estimate are in the file while the
// fit runs.
#include "report/report.h"

#include <cstring>

#include "eos/murnaghan.h"
#include "report/fields.h"
#include "storage.h"

namespace {

// Field shapes: table rows, parameter blocks, the result code.
constexpr int ROW_W = 18, ROW_D = 8;
constexpr int PAR_W = 12, PAR_D = 6;
constexpr int CODE_W = 4;

constexpr int CURVE_POINTS = 401;

// One line under construction.
class Line {
 public:
  Line& text(const char* s) {
    size_t n = std::strlen(s);
    std::memcpy(buf_ + len_, s, n);
    len_ += static_cast<int>(n);
    return *this;
  }
  Line& blanks(int n) {
    std::memset(buf_ + len_, ' ', static_cast<size_t>(n));
    len_ += n;
    return *this;
  }
  Line& fixed(double x, int w, int d) {
    fixed_field(x, w, d, buf_ + len_);
    len_ += w;
    return *this;
  }
  Line& integer(int k, int w) {
    integer_field(k, w, buf_ + len_);
    len_ += w;
    return *this;
  }
  void write(ResultsFile& file) const { results_line(file, buf_, len_); }

 private:
  char buf_[MAXLINE];
  int len_ = 0;
};

void write_text(ResultsFile& file, const char* s) { Line().text(s).write(file); }

}  // namespace

void parameter_block(ResultsFile& file, const double x[4]) {
  write_text(file, "");
  Line().text("#  Equilibrium volume, A0^3 :").fixed(x[1], PAR_W, PAR_D).write(file);
  Line().text("#  Minimum energy, Ry         :").fixed(x[0], PAR_W, PAR_D).write(file);
  Line().text("#  Bulk modulus, GPa          :").fixed(x[2] * RY_BOHR3_TO_GPA, PAR_W, PAR_D).write(file);
  Line().text("#  BP                         :").fixed(x[3], PAR_W, PAR_D).write(file);
}

void report_estimate(ResultsFile& file, const double x[4]) {
  write_text(file, "#");
  write_text(file, "#  Rough estimate !!! from the 2d order polynomial fit:");
  parameter_block(file, x);
}

void report_fit(ResultsFile& file, int info, int n, const double* vol,
                const double* ene, const double* y, const double x[4]) {
  Line().text("#  Fit to Murnaghan equation of state, info code=").integer(info, CODE_W).write(file);
  write_text(file, "#");
  Line().text("#   Input V,(A0)^3").blanks(5).text("Input E (Ry)").blanks(4).text("Absolute fit error").write(file);
  for (int i = 0; i < n; ++i) {
    Line().fixed(vol[i], ROW_W, ROW_D).fixed(ene[i], ROW_W, ROW_D).fixed(y[i], ROW_W, ROW_D).write(file);
  }

  parameter_block(file, x);

  write_text(file, "#");
  write_text(file, "#  Total energy fitted to Murnahgan EOS:");
  Line().text("#    Volume(A0^3)").blanks(7).text("Energy(Ry)").blanks(5).text("Pressure (Gpa)")
      .blanks(6).text("Enthalpy(Ry)").write(file);
  // Each volume is computed afresh from j rather than summed step by step,
  // so the grid carries no accumulated rounding: row 1 is vol(1) exactly.
  double dV = (vol[n - 1] - vol[0]) / 400.0;
  for (int j = 1; j <= CURVE_POINTS; ++j) {
    double V = static_cast<double>(j - 1) * dV + vol[0];
    double E, P, H;
    eosval(x, V, &E, &P, &H);
    Line().fixed(V, ROW_W, ROW_D).fixed(E, ROW_W, ROW_D).fixed(P, ROW_W, ROW_D).fixed(H, ROW_W, ROW_D)
        .write(file);
  }
}
