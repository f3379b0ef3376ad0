// Writes the bundled example spectra into the folder named on the command line.
#include <cstdio>
#include <fstream>
#include <string>

#include "example_spectra.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make-examples OUTDIR\n");
    return 2;
  }
  for (const ExampleSpectrum& example : BundledExamples()) {
    const std::string path = std::string(argv[1]) + "/" + example.fileName;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << EncodeSpectrumFile(GenerateWords(example));
    if (!out.flush()) {
      std::fprintf(stderr, "make-examples: cannot write %s\n", path.c_str());
      return 1;
    }
    std::printf("%s\n", path.c_str());
  }
  return 0;
}
