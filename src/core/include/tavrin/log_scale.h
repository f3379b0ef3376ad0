#pragma once

#include <cstdint>

namespace tavrin {

// The natural logarithm of a positive finite x, correctly rounded to the
// nearest double. The C libraries of Linux and of MinGW round some values of
// log(1 + n) to different neighbours (about one in five thousand), so the
// logarithmic graph carries this one, the same on every build: it uses only
// additions, multiplications and divisions of doubles. 0 for x <= 0 or not
// finite, where the graph never asks.
double NaturalLog(double x);

// Rows of the logarithmic scale on a graph H pixels high with full scale U:
// py(c) = H - trunc(((log(1 + c) / log(1 + U)) * H) - 0.5), in doubles, one
// operation at a time in that order; a count below 0 lies where 0 does. Only
// for U > 0 (below that no point has a place). A row beyond the 32-bit range
// goes far above the field.
class LogRows {
 public:
  LogRows(std::int32_t upperEdge, std::int32_t height);
  std::int32_t operator()(std::int32_t count) const;
  // The same for a value that need not be whole; a whole count lands where
  // the count does.
  std::int32_t operator()(double value) const;

 private:
  double m_logScale;  // log(1 + U), worked out once for a whole curve
  std::int32_t m_height;
};

}  // namespace tavrin
