#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cli/cli_paths.h"

// Every file the converter writes is claimed here before it is written: the
// text files, the pictures, the SPE files, the sum, and any output added
// later. One set of guards for all of them, in this one place, so that no
// output can miss one. A name is refused when it is
//  - "-", which on the command line names standard output, never a file (an
//    output that can go to standard output takes "-" before it gets here);
//  - an input of the run, by any of its names (a link, another spelling of
//    the path, on Windows another case);
//  - another output of the run, or the text file the run writes for an input
//    in that folder;
//  - anything but a regular file or nothing: a device, FIFO or socket, a link
//    to one, or a link to one of the program's own standard streams
//    (/dev/stdout: as root, replacing that link breaks the system's).
// Each name is looked at once (the inputs at the first question, so that a
// run that writes nothing looks at none), and a night's worth of FILEs costs
// a look at each, not one for every pair.
namespace convert {

// What an output is, for the refusals to name it ("the picture").
enum class OutputKind { TextFile, Picture, Spe, Sum };
const char* NameOf(OutputKind kind);

// Why a name may not be written: words that follow the output's name ("would
// replace the input 'x'"), and whether it is because what stands there is no
// file to replace (a device, a link to standard output...).
struct OutputRefusal {
  std::string why;
  bool notAFile = false;
};

// The converter's line for an output that could not be written: "Unable to
// write file!", and the reason when there is one.
std::string UnableToWrite(const std::string& why);

class OutputGuard {
 public:
  // `inputs` are the run's FILEs (the guard keeps a copy); `textFiles`:
  // the run writes each FILE's text file beside it. Names in refusals are
  // escaped for a `terminal`.
  OutputGuard(const std::vector<std::u16string>& inputs, bool textFiles, bool terminal);

  // Claims `path` for an output of that kind: nothing when it may be
  // written, and it is the run's from then on; else why not, as words that
  // follow the output's name: "would replace the input 'x'", "is a FIFO, not
  // a regular file, and is never replaced". A text file claimed again is the
  // same input's again (given twice, or by two names): the same bytes.
  std::optional<OutputRefusal> Claim(const std::u16string& path, OutputKind kind);

  // The first input given again, by any of its names, after the name it was
  // first given by: (first, again); nothing when each is given once.
  const std::optional<std::pair<std::u16string, std::u16string>>& RepeatedInput();

 private:
  void LookAtInputs();
  std::optional<OutputRefusal> WouldReplace(const std::u16string& path, OutputKind kind) const;

  std::vector<std::u16string> m_inputNames;
  bool m_textFiles;
  bool m_terminal;
  bool m_looked = false;  // at the inputs
  FileSet m_inputs;
  std::optional<std::pair<std::u16string, std::u16string>> m_repeated;
  // The inputs by their own names, for an output named like a text file.
  std::multimap<std::u16string, std::u16string> m_byOwnName;
  FileSet m_outputs;
  std::map<std::u16string, OutputKind> m_kinds;  // each output's name in m_outputs: what it is
  // The identities of the program's standard input, output and error.
  std::vector<std::pair<unsigned long long, unsigned long long>> m_streams;
};

}  // namespace convert
