// FormatRegionSummary with any words and cursors: the text has its 14 lines,
// the positions ordered within 1..1024, the counts of those channels, and the
// Area equal to the true sum.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tavrin/region_summary.h"
#include "tavrin/text.h"

using namespace tavrin;

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t pos; (pos = text.find("\r\n", start)) != std::string::npos; start = pos + 2) {
    lines.push_back(text.substr(start, pos - start));
  }
  lines.push_back(text.substr(start));
  return lines;
}

long long Number(const std::string& s) { return std::stoll(s); }

int Clamp(std::int32_t p) { return p < 1 ? 1 : (p > 1024 ? 1024 : p); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 8) return 0;
  std::int32_t a, b;
  std::memcpy(&a, data, 4);
  std::memcpy(&b, data + 4, 4);
  data += 8;
  size -= 8;
  SpectrumRecord record{};
  for (std::size_t k = 0; k < kWordCount && size >= 4; ++k) {
    std::memcpy(&record.words[k], data + (4 * k) % (size - size % 4), 4);
  }
  const std::vector<std::string> lines = Lines(ToUtf8(FormatRegionSummary(a, b, record)));
  Check(lines.size() == 14);
  Check(lines[0].empty() && lines[1] == "Left Pos:" && lines[3] == "Left Count:" && lines[5].empty() &&
        lines[6] == "Right Pos:" && lines[8] == "Right Count:" && lines[10].empty() && lines[11] == "------------" &&
        lines[12] == "Area:");
  const int left = std::min(Clamp(a), Clamp(b));
  const int right = std::max(Clamp(a), Clamp(b));
  Check(Number(lines[2]) == left && Number(lines[7]) == right);
  Check(Number(lines[4]) == record.words[left] && Number(lines[9]) == record.words[right]);
  long long sum = 0;
  for (int c = left; c <= right; ++c) sum += record.words[c];
  Check(Number(lines[13]) == sum);
  return 0;
}
