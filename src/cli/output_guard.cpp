#include "cli/output_guard.h"

#ifdef _WIN32
#include "tavrin/windows_api.h"
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "tavrin/messages.h"
#include "tavrin/text.h"

namespace convert {

namespace {

// Why what stands at `path` is no file to replace, or nothing.
std::optional<std::string> NotARegularFile(const std::u16string& path,
                                           const std::vector<std::pair<unsigned long long, unsigned long long>>& streams) {
  const std::string never = ", not a regular file, and is never replaced";
#ifdef _WIN32
  static_cast<void>(streams);
  // Devices (NUL, CON, COM1...) and pipes have no place on a disk.
  const HANDLE file = CreateFileW(FsPath(path).c_str(), FILE_READ_ATTRIBUTES,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  const bool disk = GetFileType(file) == FILE_TYPE_DISK;
  CloseHandle(file);
  if (disk) return std::nullopt;
  return "is a device or pipe" + never;
#else
  const std::filesystem::path name = FsPath(path);
  struct stat at {};
  if (::lstat(name.c_str(), &at) != 0) return std::nullopt;  // nothing there yet
  struct stat to = at;
  if (S_ISLNK(at.st_mode) && ::stat(name.c_str(), &to) != 0) return std::nullopt;  // a link to nothing: a name
  const std::string link = S_ISLNK(at.st_mode) ? "a link to " : "";
  if (!S_ISREG(to.st_mode) && !S_ISDIR(to.st_mode)) {
    const char* const kind = S_ISFIFO(to.st_mode) ? "a FIFO" : S_ISSOCK(to.st_mode) ? "a socket" : "a device";
    return "is " + link + kind + never;
  }
  if (S_ISLNK(at.st_mode)) {
    // /dev/stdout and its kind: a link to one of the program's own streams.
    static const char* const kStreams[] = {"standard input", "standard output", "standard error"};
    for (std::size_t fd = 0; fd < streams.size(); ++fd) {
      if (streams[fd] == std::make_pair(static_cast<unsigned long long>(to.st_dev),
                                        static_cast<unsigned long long>(to.st_ino))) {
        return "is a link to " + std::string(kStreams[fd]) + never;
      }
    }
  }
  return std::nullopt;
#endif
}

}  // namespace

std::string UnableToWrite(const std::string& why) {
  const std::string line = tavrin::ToUtf8(tavrin::messages::kUnableToWrite);
  return why.empty() ? line : line + " (" + why + ")";
}

const char* NameOf(OutputKind kind) {
  switch (kind) {
    case OutputKind::TextFile:
      return "the text file";
    case OutputKind::Picture:
      return "the picture";
    case OutputKind::Spe:
      return "the SPE file";
    case OutputKind::Sum:
      return "the sum";
  }
  return "the output";
}

OutputGuard::OutputGuard(const std::vector<std::u16string>& inputs, bool textFiles, bool terminal)
    : m_inputNames(inputs), m_textFiles(textFiles), m_terminal(terminal) {
#ifndef _WIN32
  for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    struct stat open {};
    // A stream that is closed matches nothing.
    m_streams.emplace_back(::fstat(fd, &open) == 0 ? std::make_pair(static_cast<unsigned long long>(open.st_dev),
                                                                     static_cast<unsigned long long>(open.st_ino))
                                                   : std::make_pair(~0ULL, ~0ULL));
  }
#endif
}

void OutputGuard::LookAtInputs() {
  if (m_looked) return;
  m_looked = true;
  for (const std::u16string& input : m_inputNames) {
    const std::u16string* earlier = m_inputs.Add(input);
    if (earlier != nullptr && !m_repeated) m_repeated.emplace(*earlier, input);
    if (m_textFiles) m_byOwnName.emplace(FoldCase(OwnName(input)), input);
  }
}

const std::optional<std::pair<std::u16string, std::u16string>>& OutputGuard::RepeatedInput() {
  LookAtInputs();
  return m_repeated;
}

std::optional<OutputRefusal> OutputGuard::WouldReplace(const std::u16string& path, OutputKind kind) const {
  if (path == u"-") return OutputRefusal{"is standard output's name on the command line, not a file's"};
  if (const std::u16string* input = m_inputs.Find(path)) {
    return OutputRefusal{"would replace the input '" + Display(*input, m_terminal) + "'"};
  }
  if (const std::u16string* output = m_outputs.Find(path)) {
    const OutputKind earlier = m_kinds.at(*output);
    if (earlier == OutputKind::TextFile && kind == OutputKind::TextFile) return std::nullopt;
    return OutputRefusal{"would replace " + std::string(NameOf(earlier)) + " '" + Display(*output, m_terminal) + "'"};
  }
  // A text file is looked at when it is written, by its own name; before
  // that, any other output named like one is kept off it.
  const std::u16string from = kind == OutputKind::TextFile ? std::u16string() : ConvertedFrom(OwnName(path));
  if (!from.empty()) {
    const auto [first, last] = m_byOwnName.equal_range(from);
    for (auto named = first; named != last; ++named) {
      if (MayBeConversionFileOf(path, named->second)) {
        return OutputRefusal{"would replace the text file written for '" + Display(named->second, m_terminal) + "'"};
      }
    }
  }
  if (std::optional<std::string> standing = NotARegularFile(path, m_streams)) {
    return OutputRefusal{std::move(*standing), true};
  }
  return std::nullopt;
}

std::optional<OutputRefusal> OutputGuard::Claim(const std::u16string& path, OutputKind kind) {
  LookAtInputs();
  std::optional<OutputRefusal> refusal = WouldReplace(path, kind);
  if (!refusal && m_outputs.Add(path) == nullptr) m_kinds.emplace(path, kind);
  return refusal;
}

}  // namespace convert
