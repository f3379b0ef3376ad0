// Writes the fuzzers' seed corpora: spectra of the bundled kind and files
// around the edges of what the reader and the renderer take.
#include <cstdio>
#include <fstream>
#include <string>

#include "example_spectra.h"

namespace {

void Write(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

std::string Le(std::uint32_t v, int bytes) {
  std::string s;
  for (int i = 0; i < bytes; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  return s;
}

// A side above 96 as the render target reads it: both top bits set, and the
// wanted size modulo 2049.
std::uint32_t BigSide(std::uint32_t side) { return 2049u * 24u + side; }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make-fuzz-seeds OUTDIR (with load/, render/, summary/, report/, peaks/, calibration/ inside)\n");
    return 2;
  }
  const std::string out = argv[1];
  const std::string example = EncodeSpectrumFile(GenerateWords(BundledExamples().front()));
  Write(out + "/load/example", std::string(1, '\0') + example);
  Write(out + "/load/zeros", std::string(1, '\0') + std::string(4106, '\0'));
  Write(out + "/load/ff", std::string(1, '\0') + std::string(4106, '\xFF'));
  Write(out + "/load/short-claims-4106", std::string(1, '\1') + example.substr(0, 2001));
  Write(out + "/load/one-byte-short", std::string(1, '\0') + example.substr(0, 4105));

  const std::string words = example.substr(6);
  Write(out + "/render/400x300-all", Le(BigSide(400), 2) + Le(BigSide(300), 2) + Le(15, 1) + Le(300, 4) + Le(700, 4) + Le(0, 4) + words);
  Write(out + "/render/1x1", Le(1, 2) + Le(1, 2) + Le(7, 1) + Le(1, 4) + Le(1024, 4) + Le(1, 4) + words);
  Write(out + "/render/min-scale", Le(BigSide(640), 2) + Le(BigSide(480), 2) + Le(5, 1) + Le(0x80000000u, 4) + Le(1, 4) +
                                       Le(0x80000000u, 4) + Le(0x80000000u, 4) + Le(1, 4));
  Write(out + "/summary/example", Le(3, 4) + Le(1, 4) + words);
  Write(out + "/summary/beyond-32-bits", Le(1, 4) + Le(1024, 4) + Le(0x7FFFFFFFu, 4));
  // The report: the example's peak, a region at each end, and a peak of the
  // largest count on the smallest.
  Write(out + "/report/example-peak", Le(300, 4) + Le(362, 4) + words);
  Write(out + "/report/ends", Le(1024, 4) + Le(1, 4) + words);
  Write(out + "/report/extremes", Le(2, 4) + Le(6, 4) + Le(0x80000000u, 4) + Le(0x80000000u, 4) + Le(0, 4) +
                                      Le(0x7FFFFFFFu, 4) + Le(0, 4));
  // The peak search: the example, and counts at the extremes.
  Write(out + "/peaks/example", Le(0, 4) + Le(0, 4) + words);
  Write(out + "/peaks/largest", Le(0, 4) + Le(0, 4) + Le(700, 4) + Le(0x7FFFFFFFu, 4));
  Write(out + "/peaks/alternating", Le(0, 4) + Le(0, 4) + Le(700, 4) + Le(0x7FFFFFFFu, 4) + Le(0x80000000u, 4));
  // The calibration file: as written, as an editor on Windows leaves it, and
  // one whose curvature turns the energy over.
  Write(out + "/calibration/written", "tavrin-calibration 1\na0 = -1.25\na1 = 0.2913\na2 = 1e-07\n");
  Write(out + "/calibration/crlf-bom", "\xEF\xBB\xBFtavrin-calibration 1\r\na0=0.5\r\na1 = 2.9\r\na2 = 0\r\n\r\n");
  Write(out + "/calibration/turns-over", "tavrin-calibration 1\na0 = 0\na1 = 1\na2 = -0.001\n");
  return 0;
}
