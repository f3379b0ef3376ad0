#include "tavrin/log_scale.h"

#include <cmath>
#include <cstdint>

namespace tavrin {

namespace {

// Double-double arithmetic: a value is hi + lo with |lo| at most half an
// ulp of hi, about 106 bits. Every step is an IEEE operation on doubles,
// which every build rounds alike (the file is built without contraction
// into fused multiply-adds).
struct DD {
  double hi;
  double lo;
};

DD QuickTwoSum(double a, double b) {  // |a| >= |b|
  const double s = a + b;
  return {s, b - (s - a)};
}

DD TwoSum(double a, double b) {
  const double s = a + b;
  const double bb = s - a;
  return {s, (a - (s - bb)) + (b - bb)};
}

DD Split(double a) {
  const double t = 134217729.0 * a;  // 2^27 + 1
  const double hi = t - (t - a);
  return {hi, a - hi};
}

DD TwoProd(double a, double b) {
  const double p = a * b;
  const DD as = Split(a);
  const DD bs = Split(b);
  return {p, ((as.hi * bs.hi - p) + as.hi * bs.lo + as.lo * bs.hi) + as.lo * bs.lo};
}

DD Add(DD a, DD b) {
  DD s = TwoSum(a.hi, b.hi);
  const DD t = TwoSum(a.lo, b.lo);
  s.lo += t.hi;
  s = QuickTwoSum(s.hi, s.lo);
  s.lo += t.lo;
  return QuickTwoSum(s.hi, s.lo);
}

DD Mul(DD a, DD b) {
  DD p = TwoProd(a.hi, b.hi);
  p.lo += a.hi * b.lo + a.lo * b.hi;
  return QuickTwoSum(p.hi, p.lo);
}

DD Neg(DD a) { return {-a.hi, -a.lo}; }

DD Div(DD a, DD b) {
  const double q1 = a.hi / b.hi;
  DD r = Add(a, Neg(Mul(b, {q1, 0.0})));
  const double q2 = r.hi / b.hi;
  r = Add(r, Neg(Mul(b, {q2, 0.0})));
  const double q3 = r.hi / b.hi;
  return Add(QuickTwoSum(q1, q2), {q3, 0.0});
}

// ln 2 to about 107 bits.
constexpr DD kLn2{0x1.62e42fefa39efp-1, 0x1.abc9e3b39803fp-56};
constexpr double kSqrtHalf = 0x1.6a09e667f3bcdp-1;
// Terms of the series; |s| <= 0.1716 makes s^44 / 45 fall below 2^-110.
constexpr int kTerms = 22;

}  // namespace

double NaturalLog(double x) {
  if (!(x > 0.0) || !std::isfinite(x)) return 0.0;
  // x = m * 2^e with m in [sqrt(1/2), sqrt(2)); frexp and the doubling are exact.
  int e = 0;
  double m = std::frexp(x, &e);
  if (m < kSqrtHalf) {
    m *= 2.0;
    --e;
  }
  // log m = 2 atanh s = 2 (s + s^3/3 + s^5/5 + ...), s = (m - 1) / (m + 1);
  // m - 1 is exact since m lies within a factor 2 of 1.
  const DD s = Div({m - 1.0, 0.0}, TwoSum(m, 1.0));
  const DD s2 = Mul(s, s);
  DD series{0.0, 0.0};
  for (int k = kTerms - 1; k >= 0; --k) {
    series = Add(Mul(series, s2), Div({1.0, 0.0}, {2.0 * k + 1.0, 0.0}));
  }
  const DD logM = Mul(Mul(s, series), {2.0, 0.0});
  const DD sum = Add(Mul(kLn2, {static_cast<double>(e), 0.0}), logM);
  return sum.hi;  // hi is hi + lo rounded to the nearest double
}

namespace {

constexpr double kTwoTo31 = 2147483648.0;

}  // namespace

LogRows::LogRows(std::int32_t upperEdge, std::int32_t height)
    : m_logScale(upperEdge > 0 ? NaturalLog(1.0 + static_cast<double>(upperEdge)) : 0.0), m_height(height) {}

std::int32_t LogRows::operator()(std::int32_t count) const { return (*this)(static_cast<double>(count)); }

std::int32_t LogRows::operator()(double value) const {
  if (!(m_logScale > 0.0)) return INT32_MAX;  // no scale: nothing lands on the field
  const double c = value > 0.0 ? value : 0.0;
  const double quotient = NaturalLog(1.0 + c) / m_logScale;
  const double scaled = quotient * static_cast<double>(m_height);
  const double v = scaled - 0.5;
  // v >= -0.5: a count is never below the field by more than the row H.
  if (v >= kTwoTo31) return INT32_MIN;
  const std::int64_t row = std::int64_t{m_height} - static_cast<std::int32_t>(v);
  return row < INT32_MIN ? INT32_MIN : static_cast<std::int32_t>(row);
}

}  // namespace tavrin
