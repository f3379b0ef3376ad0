#include "cli/sum_command.h"

#include <new>
#include <optional>
#include <ostream>

#include "cli/cli_paths.h"
#include "cli/output_guard.h"
#include "tavrin/file.h"
#include "tavrin/file_time.h"
#include "tavrin/messages.h"
#include "tavrin/open_spectrum.h"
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
           std::ostream& err, const Terminals& terminals, const SpectrumOpener& open) {
  SpectrumSum sum;
  bool allRead = true;
  // When the last run ended: the latest time any FILE was written.
  std::optional<std::int64_t> latest;
  SpectrumFileBytes bytes{};
  for (const std::u16string& path : files) {
    try {
      const OpenResult read = ReadSpectrumFile(path, bytes, open);
      if (read.outcome != OpenOutcome::Opened) {
        Refuse(err, terminals.err, path, ToUtf8(OpenMessage(read)));
        allRead = false;
        continue;
      }
      if (read.modified && (!latest || *read.modified > *latest)) latest = read.modified;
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
  if (sumPath == u"-") {
    // Standard output holds the sum alone: no name, and no time to set.
    const SpectrumFileBytes sumBytes = sum.Bytes();
    out.write(reinterpret_cast<const char*>(sumBytes.data()), static_cast<std::streamsize>(sumBytes.size()));
    return 0;
  }
  try {
    std::error_code why;
    if (!WriteSpectrumFile(sumPath, sum.Bytes(), why)) {
      Refuse(err, terminals.err, sumPath, UnableToWrite(why ? why.message() : std::string()));
      return 1;
    }
    // The sum is the night's spectrum: its time is when the night's last
    // run ended, as an SPE file or a report made from it reads it.
    if (latest && !SetFileModificationTime(sumPath, *latest, why)) {
      throw FileException(sumPath, why, "Cannot set the modification time");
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
