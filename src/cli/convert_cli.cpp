#include "cli/convert_cli.h"

#include <cstdint>
#include <ostream>

#include "cli/png_writer.h"
#include "tavrin/canvas.h"
#include "tavrin/conversion.h"
#include "tavrin/file.h"
#include "tavrin/region_summary.h"
#include "tavrin/render_graph.h"
#include "tavrin/spectrum.h"
#include "tavrin/text.h"
#include "tavrin/version.h"

using namespace tavrin;

namespace {

constexpr const char* kProgram = "tavrin-convert";

constexpr const char* kUsage =
    "Usage: tavrin-convert [OPTIONS] FILE...\n"
    "Load each spectrum FILE and write FILE.<duration>s.txt beside it (UTF-16LE,\n"
    "one \"channel<TAB>count\" line per channel), printing each name written.\n"
    "\n"
    "  --no-convert     write no text file\n"
    "  --stdout         print each FILE's raw listing on stdout (UTF-8, LF)\n"
    "  --info           print \"Duration(s): <d>\" and \"Upper edge = <u>\" for each FILE\n"
    "  --summary A B    print the region summary between cursors A and B (1..1024)\n"
    "  --png OUT.png    draw the graph of the one FILE into OUT.png, with:\n"
    "    --size WxH       picture size in pixels, 1..4096 each (default 400x300)\n"
    "    --grid           dotted grid at the quarters\n"
    "    --ticks          tick marks along the left and bottom edges\n"
    "    --connect        join the points instead of single dots\n"
    "    --cursors A,B    cursor channels, 1..1024 (default 1,1024)\n"
    "  -h, --help       show this help\n"
    "  --version        show the version\n"
    "\n"
    "Exit status: 0 when every FILE was done, 1 when any failed, 2 for bad usage.\n";

struct Options {
  bool convert = true;
  bool listing = false;
  bool info = false;
  bool summary = false;
  std::int32_t cursorA = 1;
  std::int32_t cursorB = 1;
  std::vector<std::string> files;
  // The picture, when --png asks for one.
  std::string pngPath;
  bool png = false;
  bool pictureOption = false;  // a picture option given, with or without --png
  std::int32_t width = 400;
  std::int32_t height = 300;
  GraphOptions graph;
};

// Plain decimal digits with a value from 1 to max.
bool ParseNumber(const std::string& text, std::int32_t max, std::int32_t& value) {
  if (text.empty() || text.size() > 4) return false;
  std::int32_t v = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  if (v < 1 || v > max) return false;
  value = v;
  return true;
}

bool ParseCursor(const std::string& text, std::int32_t& value) { return ParseNumber(text, kChannelCount, value); }

// "<first><separator><second>", each part parsed by ParseNumber.
bool ParsePair(const std::string& text, char separator, std::int32_t max, std::int32_t& first, std::int32_t& second) {
  const std::size_t at = text.find(separator);
  return at != std::string::npos && ParseNumber(text.substr(0, at), max, first) &&
         ParseNumber(text.substr(at + 1), max, second);
}

// Text for the terminal: the name's own bytes where it has them.
std::string Display(const std::u16string& path) {
  std::string native;
  return PathToNative(path, native) ? native : ToUtf8(path);
}

// CR LF line ends become LF; everything else is ASCII or UTF-8 already.
void PutWithLf(std::ostream& out, const std::u16string& text) {
  std::string utf8 = ToUtf8(text);
  std::string lf;
  lf.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    if (utf8[i] == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n') continue;
    lf.push_back(utf8[i]);
  }
  out << lf;
}

class Runner {
 public:
  Runner(const Options& options, std::ostream& out, std::ostream& err, bool showProgress)
      : m_options(options), m_out(out), m_err(err), m_progress(showProgress && options.files.size() > 1) {}

  int Run() {
    bool allDone = true;
    const std::size_t total = m_options.files.size();
    for (std::size_t i = 0; i < total; ++i) {
      if (m_progress) {
        m_err << "\r" << kProgram << ": " << (i + 1) << "/" << total << std::flush;
      }
      allDone = ProcessOne(m_options.files[i]) && allDone;
    }
    if (m_progress) m_err << "\r\033[K" << std::flush;
    m_out.flush();
    return allDone ? 0 : 1;
  }

 private:
  bool Refuse(const std::u16string& name, const std::string& why) {
    if (m_progress) m_err << "\r\033[K";
    m_err << kProgram << ": " << Display(name) << ": " << why << "\n";
    return false;
  }

  bool ProcessOne(const std::string& argument) {
    const std::u16string path = PathFromNative(argument);
    SpectrumRecord record{};
    try {
      switch (LoadSpectrumFile(path, record)) {
        case LoadOutcome::CannotOpen:
          return Refuse(path, "Unable to open file!");
        case LoadOutcome::WrongLength:
          return Refuse(path, "The length of the file is not right!");
        case LoadOutcome::Loaded:
          break;
      }
      if (m_options.info) {
        m_out << "Duration(s): " << record.words[0] << "\n"
              << "Upper edge = " << record.upperEdge << "\n";
      }
      if (m_options.listing || m_options.convert) {
        const std::u16string listing = FormatRawListing(record.words);
        if (m_options.listing) PutWithLf(m_out, listing);
        if (m_options.convert) {
          const std::int32_t duration = record.words[0];
          if (WriteConversionFile(path, duration, listing) == WriteOutcome::CannotCreate) {
            return Refuse(ConversionFileName(path, duration), "Unable to write file!");
          }
          m_out << Display(ConversionFileName(path, duration)) << "\n";
        }
      }
      if (m_options.summary) {
        PutWithLf(m_out, FormatRegionSummary(m_options.cursorA, m_options.cursorB, record));
        m_out << "\n";
      }
      if (m_options.png) {
        Canvas canvas(m_options.width, m_options.height);
        RenderGraph(canvas, record, m_options.graph);
        std::string error;
        if (!WritePng(canvas, m_options.pngPath, error)) return Refuse(PathFromNative(m_options.pngPath), error);
      }
    } catch (const FileException& e) {
      return Refuse(e.FileName(), e.Cause());
    }
    return true;
  }

  const Options& m_options;
  std::ostream& m_out;
  std::ostream& m_err;
  bool m_progress;
};

int BadUsage(std::ostream& err, const std::string& message) {
  err << kProgram << ": " << message << "\n"
      << "Try 'tavrin-convert --help' for more information.\n";
  return 2;
}

}  // namespace

int RunConvert(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, bool showProgress) {
  Options options;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (optionsEnded || arg.empty() || arg[0] != '-' || arg == "-") {
      options.files.push_back(arg);
    } else if (arg == "--") {
      optionsEnded = true;
    } else if (arg == "-h" || arg == "--help") {
      out << kUsage;
      return 0;
    } else if (arg == "--version") {
      out << kProgram << " " << TAVRIN_VERSION << "\n";
      return 0;
    } else if (arg == "--no-convert") {
      options.convert = false;
    } else if (arg == "--stdout") {
      options.listing = true;
    } else if (arg == "--info") {
      options.info = true;
    } else if (arg == "--summary") {
      if (i + 2 >= args.size()) {
        return BadUsage(err, "--summary needs two cursor positions A and B");
      }
      if (!ParseCursor(args[i + 1], options.cursorA) || !ParseCursor(args[i + 2], options.cursorB)) {
        return BadUsage(err, "cursor positions must be whole numbers from 1 to 1024, got '" + args[i + 1] + "' '" +
                                 args[i + 2] + "'");
      }
      options.summary = true;
      i += 2;
    } else if (arg == "--png") {
      if (i + 1 >= args.size() || args[i + 1].empty()) return BadUsage(err, "--png needs an output file name");
      options.png = true;
      options.pngPath = args[++i];
    } else if (arg == "--size") {
      if (i + 1 >= args.size() || !ParsePair(args[i + 1], 'x', 4096, options.width, options.height)) {
        return BadUsage(err, "--size takes WxH, each a whole number from 1 to 4096");
      }
      options.pictureOption = true;
      ++i;
    } else if (arg == "--cursors") {
      if (i + 1 >= args.size() ||
          !ParsePair(args[i + 1], ',', kChannelCount, options.graph.cursorA, options.graph.cursorB)) {
        return BadUsage(err, "--cursors takes A,B, each a whole number from 1 to 1024");
      }
      options.pictureOption = true;
      ++i;
    } else if (arg == "--grid" || arg == "--ticks" || arg == "--connect") {
      (arg == "--grid" ? options.graph.grid : arg == "--ticks" ? options.graph.ticks : options.graph.joined) = true;
      options.pictureOption = true;
    } else {
      return BadUsage(err, "unknown option '" + arg + "'");
    }
  }
  if (options.files.empty()) return BadUsage(err, "no FILE given");
  if (options.pictureOption && !options.png) return BadUsage(err, "picture options need --png OUT.png");
  if (options.png && options.files.size() != 1) return BadUsage(err, "--png takes exactly one FILE");
  return Runner(options, out, err, showProgress).Run();
}
