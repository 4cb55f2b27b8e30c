// Number fields: the table of known renderings, and fixed_field checked
// against an independent exact reference over many doubles.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "bits.h"
#include "results/fields.h"

namespace {

constexpr double INF = std::numeric_limits<double>::infinity();
constexpr double NAN_ = std::numeric_limits<double>::quiet_NaN();

// The field as a string; fails the test if the renderer writes outside it.
std::string fixed(double x, int w, int d) {
  char buf[MAX_FIELD + 2];
  std::memset(buf, '\x7f', sizeof buf);
  fixed_field(x, w, d, buf);
  EXPECT_EQ(buf[w], '\x7f') << "wrote past the field for " << x << " (" << w << ", " << d << ")";
  return std::string(buf, static_cast<size_t>(w));
}

std::string integer(int k, int w) {
  char buf[MAX_FIELD + 2];
  std::memset(buf, '\x7f', sizeof buf);
  integer_field(k, w, buf);
  EXPECT_EQ(buf[w], '\x7f') << "wrote past the field for " << k;
  return std::string(buf, static_cast<size_t>(w));
}


// --- An independent reference: the exact value of the double, expanded with
// integer arithmetic and rounded half to even by hand. -----------------------

// Non-negative integer of any size, 32-bit limbs, least significant first.
struct Big {
  std::vector<uint32_t> limb;

  explicit Big(uint64_t v) {
    limb.push_back(static_cast<uint32_t>(v));
    limb.push_back(static_cast<uint32_t>(v >> 32));
  }
  void mul(uint32_t f) {
    uint64_t carry = 0;
    for (uint32_t& l : limb) {
      uint64_t p = static_cast<uint64_t>(l) * f + carry;
      l = static_cast<uint32_t>(p);
      carry = p >> 32;
    }
    if (carry) limb.push_back(static_cast<uint32_t>(carry));
  }
  void add_one() {
    for (uint32_t& l : limb) {
      if (++l != 0) return;
    }
    limb.push_back(1);
  }
  bool bit(int i) const {
    size_t k = static_cast<size_t>(i) / 32;
    return k < limb.size() && ((limb[k] >> (i % 32)) & 1);
  }
  bool any_below(int i) const {  // some bit below bit i is set
    for (size_t k = 0; k < limb.size() && static_cast<int>(k) * 32 < i; ++k) {
      int n = i - static_cast<int>(k) * 32;
      uint32_t mask = n >= 32 ? 0xffffffffu : (1u << n) - 1;
      if (limb[k] & mask) return true;
    }
    return false;
  }
  void shift_left(int s) {
    limb.insert(limb.begin(), static_cast<size_t>(s / 32), 0);
    for (int i = 0; i < s % 32; ++i) mul(2);
  }
  void shift_right(int s) {
    size_t whole = static_cast<size_t>(s / 32);
    int part = s % 32;
    limb.erase(limb.begin(), limb.begin() + static_cast<std::ptrdiff_t>(std::min(whole, limb.size())));
    for (size_t i = 0; i < limb.size(); ++i) {
      uint64_t two = limb[i] | (i + 1 < limb.size() ? static_cast<uint64_t>(limb[i + 1]) << 32 : 0);
      limb[i] = static_cast<uint32_t>(two >> part);
    }
  }
  bool is_zero() const {
    for (uint32_t l : limb) {
      if (l) return false;
    }
    return true;
  }
  uint32_t divmod(uint32_t d) {  // divides in place, returns the remainder
    uint64_t rem = 0;
    for (size_t i = limb.size(); i-- > 0;) {
      uint64_t cur = (rem << 32) | limb[i];
      limb[i] = static_cast<uint32_t>(cur / d);
      rem = cur % d;
    }
    return static_cast<uint32_t>(rem);
  }
  std::string decimal() const {
    Big t = *this;
    std::string s;
    do {
      uint32_t chunk = t.divmod(1000000000);
      for (int i = 0; i < 9; ++i, chunk /= 10) s.push_back(static_cast<char>('0' + chunk % 10));
    } while (!t.is_zero());
    while (s.size() > 1 && s.back() == '0') s.pop_back();
    return std::string(s.rbegin(), s.rend());
  }
};

// |x| (finite) rounded to d digits after the point, as "int.frac".
std::string exact_fixed(double x, int d) {
  uint64_t b = bits(x);
  int biased = static_cast<int>((b >> 52) & 0x7ff);
  uint64_t m = b & ((uint64_t{1} << 52) - 1);
  int e = -1074;
  if (biased != 0) {
    m |= uint64_t{1} << 52;
    e = biased - 1075;
  }
  Big n(m);  // |x| * 10^d = m * 2^e * 10^d
  for (int i = 0; i < d; ++i) n.mul(10);
  if (e >= 0) {
    n.shift_left(e);
  } else {
    int s = -e;
    bool half = n.bit(s - 1), beyond = n.any_below(s - 1);
    n.shift_right(s);
    if (half && (beyond || n.bit(0))) n.add_one();
  }
  std::string digits = n.decimal();
  if (digits.size() < static_cast<size_t>(d) + 1) digits.insert(0, static_cast<size_t>(d) + 1 - digits.size(), '0');
  digits.insert(digits.size() - static_cast<size_t>(d), ".");
  return digits;
}

std::string reference_field(double x, int w, int d) {
  std::string text;
  if (std::isnan(x)) {
    text = "NaN";
  } else if (std::isinf(x)) {
    text = x > 0 ? (w >= 8 ? "Infinity" : "Inf") : (w >= 9 ? "-Infinity" : "-Inf");
  } else {
    std::string digits = exact_fixed(x, d);
    bool zero = digits.find_first_not_of("0.") == std::string::npos;
    text = (std::signbit(x) && !zero ? "-" : "") + digits;
    size_t zero_at = text[0] == '-' ? 1 : 0;
    if (text.size() > static_cast<size_t>(w) && text.compare(zero_at, 2, "0.") == 0) text.erase(zero_at, 1);
  }
  if (text.size() > static_cast<size_t>(w)) return std::string(static_cast<size_t>(w), '*');
  return std::string(static_cast<size_t>(w) - text.size(), ' ') + text;
}

TEST(Fields, KnownRenderings) {
  struct Fixed {
    double x;
    int w, d;
    const char* text;
  };
  const Fixed fixed_cases[] = {
      {-1.5, 12, 6, "   -1.500000"},
      {123456789.123, 12, 6, "************"},
      {123456789.123, 18, 8, "123456789.12300000"},
      {0.5, 12, 6, "    0.500000"},
      {-0.5, 12, 6, "   -0.500000"},
      {-0.0, 12, 6, "    0.000000"},
      {-0.0000001, 12, 6, "    0.000000"},
      {-0.0000001, 18, 8, "       -0.00000010"},
      {-0.0000006, 12, 6, "   -0.000001"},
      {0.0078125, 12, 6, "    0.007812"},    // halfway, down to even
      {0.0234375, 12, 6, "    0.023438"},    // halfway, up to even
      {0.001953125, 18, 8, "        0.00195312"},
      {0.0000005, 12, 6, "    0.000000"},    // held just below the half
      {0.000000005, 18, 8, "        0.00000001"},  // held just above it
      {0.9999999, 12, 6, "    1.000000"},
      {2.0 / 3.0, 18, 8, "        0.66666667"},
      {99999.999999, 12, 6, "99999.999999"},
      {99999.9999996, 12, 6, "************"},
      {100000.0, 18, 8, "   100000.00000000"},
      {-9999.999999, 12, 6, "-9999.999999"},
      {-12345.678, 12, 6, "************"},
      {-10000.0, 12, 6, "************"},
      {-10000.0, 18, 8, "   -10000.00000000"},
      {-99999999.99999999, 18, 8, "-99999999.99999999"},
      {std::nextafter(1e9, 0.0), 18, 8, "999999999.99999988"},
      {1e9, 18, 8, "******************"},
      {1e300, 18, 8, "******************"},
      {-1e308, 12, 6, "************"},
      {5e-324, 18, 8, "        0.00000000"},
      {-5e-324, 18, 8, "        0.00000000"},
      {NAN_, 12, 6, "         NaN"},
      {-NAN_, 18, 8, "               NaN"},
      {from_bits(0x7ff0000000000001), 12, 6, "         NaN"},  // signalling, payload 1
      {NAN_, 3, 1, "NaN"},
      {NAN_, 2, 1, "**"},
      {INF, 12, 6, "    Infinity"},
      {-INF, 12, 6, "   -Infinity"},
      {-INF, 18, 8, "         -Infinity"},
      {INF, 8, 6, "Infinity"},
      {INF, 7, 6, "    Inf"},
      {INF, 2, 1, "**"},
      {-INF, 9, 6, "-Infinity"},
      {-INF, 8, 6, "    -Inf"},
      {-INF, 3, 1, "***"},
      {0.5, 7, 6, ".500000"},
      {-0.5, 8, 6, "-.500000"},
      {-0.5, 7, 6, "*******"},
      {-0.0000001, 7, 6, ".000000"},  // no sign, then the "0" goes
      {1.5, 7, 6, "*******"},
  };
  for (const Fixed& c : fixed_cases) {
    EXPECT_EQ(fixed(c.x, c.w, c.d), c.text) << "value " << c.x << " in (" << c.w << ", " << c.d << ")";
    // The reference of the property test below must know these too.
    EXPECT_EQ(reference_field(c.x, c.w, c.d), c.text) << "reference, value " << c.x;
  }

  struct Integer {
    int k;
    const char* text;
  };
  const Integer integer_cases[] = {
      {0, "   0"},     {7, "   7"},    {-5, "  -5"},    {9999, "9999"},
      {-999, "-999"},  {10000, "****"}, {-1000, "****"},
      {std::numeric_limits<int>::min(), "****"},       {std::numeric_limits<int>::max(), "****"},
  };
  for (const Integer& c : integer_cases) EXPECT_EQ(integer(c.k, 4), c.text) << "value " << c.k;
  EXPECT_EQ(integer(std::numeric_limits<int>::min(), 12), " -2147483648");
}

struct Shape {
  int w, d;
};
// The report's shapes, and narrow ones where the "0" before the point goes.
const Shape SHAPES[] = {{18, 8}, {12, 6}, {7, 6}, {8, 6}, {9, 8}, {10, 8}};

int mismatches = 0;

void check(double x) {
  for (const Shape& s : SHAPES) {
    std::string want = reference_field(x, s.w, s.d);
    std::string got = fixed(x, s.w, s.d);
    if (got != want && ++mismatches <= 20) {
      ADD_FAILURE() << "bits 0x" << std::hex << bits(x) << std::dec << " (" << x << ") in (" << s.w << ", "
                    << s.d << "): got \"" << got << "\", want \"" << want << "\"";
    }
  }
}

// x and its neighbours, `ulps` steps to each side.
void check_around(double x, int ulps) {
  double lo = x, hi = x;
  check(x);
  for (int i = 0; i < ulps; ++i) {
    lo = std::nextafter(lo, -INF);
    hi = std::nextafter(hi, INF);
    check(lo);
    check(hi);
  }
}

TEST(Fields, FixedFieldMatchesExactReference) {
  mismatches = 0;
  std::mt19937_64 rng(20240611);

  // Any bit pattern: every magnitude, subnormals, infinities and NaN.
  for (int i = 0; i < 30000; ++i) check(from_bits(rng()));

  // Magnitudes the tables meet, 2^-40 to 2^40, both signs.
  std::uniform_int_distribution<uint64_t> exponent(1023 - 40, 1023 + 40);
  for (int i = 0; i < 200000; ++i) {
    uint64_t b = (rng() & 0x800fffffffffffff) | (exponent(rng) << 52);
    check(from_bits(b));
  }

  // Exact halfway cases: x * 10^d ends in exactly .5 when x is an odd
  // multiple of 2^-(d+1). Their neighbours lie just off the tie.
  for (int d : {6, 8}) {
    for (int i = 0; i < 20000; ++i) {
      int bits = static_cast<int>(rng() % 53);
      uint64_t odd = ((rng() & ((uint64_t{1} << bits) - 1)) << 1) | 1;
      if (odd >= uint64_t{1} << 53) odd -= 2;
      double x = std::ldexp(static_cast<double>(odd), -(d + 1));
      check_around(rng() & 1 ? -x : x, 2);
    }
  }

  // The edges of the fields and of the sign rule.
  const double edges[] = {99999.9999995, -9999.9999995,   999999999.999999995, -99999999.999999995,
                          0.0000005,     -0.0000005,      0.000000005,         -0.000000005,
                          1e5,           -1e4,            1e9,                 -1e8,
                          0.5,           -0.5,            9.9999995,           0.0};
  for (double x : edges) check_around(x, 200);

  EXPECT_EQ(mismatches, 0);
}

}  // namespace
