// FormatRegionSummary with any words and cursors: the text has its 14 lines,
// the positions ordered within 1..1024, the counts of those channels, and the
// Area equal to the true sum.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "region_input.h"
#include "tavrin/region_summary.h"
#include "tavrin/text.h"

using namespace tavrin;

namespace {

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  RegionInput in;
  if (!ReadRegionInput(data, size, in)) return 0;
  const std::int32_t a = in.a;
  const std::int32_t b = in.b;
  const SpectrumRecord& record = in.record;
  const int left = in.left;
  const int right = in.right;
  const std::vector<std::string> lines = Lines(ToUtf8(FormatRegionSummary(a, b, record)));
  Check(lines.size() == 14);
  Check(lines[0].empty() && lines[1] == "Left Pos:" && lines[3] == "Left Count:" && lines[5].empty() &&
        lines[6] == "Right Pos:" && lines[8] == "Right Count:" && lines[10].empty() && lines[11] == "------------" &&
        lines[12] == "Area:");
  Check(Number(lines[2]) == left && Number(lines[7]) == right);
  Check(Number(lines[4]) == record.words[left] && Number(lines[9]) == record.words[right]);
  long long sum = 0;
  for (int c = left; c <= right; ++c) sum += record.words[c];
  Check(Number(lines[13]) == sum);
  return 0;
}
