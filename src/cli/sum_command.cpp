#include "cli/sum_command.h"

#include <new>
#include <optional>
#include <ostream>

#include "cli/cli_paths.h"
#include "tavrin/file.h"
#include "tavrin/messages.h"
#include "tavrin/spectrum_sum.h"
#include "tavrin/text.h"

using namespace tavrin;
using namespace convert;

namespace {

void Refuse(std::ostream& err, bool terminal, const std::u16string& name, const std::string& why) {
  err << "tavrin-convert: " + Display(name, terminal) + ": " + why + "\n";
}

// "word 0 (the duration)", "word 17 (channel 17)".
std::string WordName(std::size_t k) {
  const std::string number = std::to_string(k);
  return "word " + number + (k == 0 ? " (the duration)" : " (channel " + number + ")");
}

}  // namespace

int RunSum(const std::u16string& sumPath, const std::vector<std::u16string>& files, std::ostream& out,
           std::ostream& err, const Terminals& terminals) {
  SpectrumSum sum;
  bool allRead = true;
  SpectrumFileBytes bytes{};
  for (const std::u16string& path : files) {
    try {
      std::uint64_t length = 0;
      switch (ReadSpectrumFileBytes(path, bytes, length)) {
        case LoadOutcome::CannotOpen:
          Refuse(err, terminals.err, path, ToUtf8(messages::kUnableToOpen));
          allRead = false;
          continue;
        case LoadOutcome::WrongLength:
          Refuse(err, terminals.err, path, ToUtf8(messages::WrongLength(length)));
          allRead = false;
          continue;
        case LoadOutcome::Loaded:
          break;
      }
    } catch (const FileException& e) {
      Refuse(err, terminals.err, e.FileName(), e.Cause());
      allRead = false;
      continue;
    }
    if (!sum.Add(bytes)) {
      Refuse(err, terminals.err, path, "too many files to sum");
      return 1;
    }
  }
  // A sum of fewer files than asked would pass for the night's: nothing is written.
  if (!allRead) {
    Refuse(err, terminals.err, sumPath, "not written: a FILE was refused");
    return 1;
  }
  if (const std::optional<std::size_t> word = sum.FirstOutOfRange()) {
    Refuse(err, terminals.err, sumPath,
           "not written: the sum of " + WordName(*word) + ", " + std::to_string(sum.Word(*word)) +
               ", is outside the signed 32-bit range");
    return 1;
  }
  try {
    if (!WriteSpectrumFile(sumPath, sum.Bytes())) {
      Refuse(err, terminals.err, sumPath, ToUtf8(messages::kUnableToWrite));
      return 1;
    }
  } catch (const FileException& e) {
    Refuse(err, terminals.err, e.FileName(), e.Cause());
    return 1;
  } catch (const std::bad_alloc&) {
    Refuse(err, terminals.err, sumPath, ToUtf8(messages::kNotEnoughMemory));
    return 1;
  }
  out << Display(sumPath, terminals.out) << "\n";
  return 0;
}
