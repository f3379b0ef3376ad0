#include "cli/convert_cli.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <ostream>
#include <set>
#include <system_error>

#include "cli/cli_paths.h"
#include "cli/output_buffer.h"
#include "cli/progress_line.h"
#include "cli/sum_command.h"
#include "tavrin/calibration.h"
#include "tavrin/canvas.h"
#include "tavrin/conversion.h"
#include "tavrin/file.h"
#include "tavrin/file_time.h"
#include "tavrin/messages.h"
#include "tavrin/open_spectrum.h"
#include "tavrin/parse.h"
#include "tavrin/png_writer.h"
#include "tavrin/region_report.h"
#include "tavrin/region_summary.h"
#include "tavrin/render_graph.h"
#include "tavrin/spe_writer.h"
#include "tavrin/spectrum.h"
#include "tavrin/text.h"
#include "tavrin/version.h"

using namespace tavrin;
using namespace convert;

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
    "  --csv            print what --info (the default here) and --summary give as\n"
    "                   one CSV table, a row per FILE, and no names of files written;\n"
    "                   with --summary the region's report follows the area: its\n"
    "                   background, net area with its uncertainty, centroid, FWHM,\n"
    "                   net area per second with its uncertainty, and the file's\n"
    "                   modification time (UTC)\n"
    "  --report A B     the same as --no-convert --csv --summary A B\n"
    "  --calib A0,A1[,A2]\n"
    "                   the energy calibration E(n) = A0 + A1*n + A2*n^2 keV of\n"
    "                   channels n = 1..1024 (A2 is 0 when left out); the region's\n"
    "                   report then ends with left_keV, right_keV, centroid_keV\n"
    "                   and fwhm_keV, and --spe files carry it\n"
    "  --fit-calib CH=KEV,CH=KEV[,...]\n"
    "                   print the calibration A0,A1,A2 through the points, which\n"
    "                   --calib takes: the line through two, the quadratic of\n"
    "                   least squares through three or more; then, on stderr,\n"
    "                   \"tavrin-convert: residual at CH=KEV: R keV\" for each\n"
    "                   point, R the fitted energy less KEV to 0.001 keV\n"
    "  --png OUT        draw the graph of one FILE into OUT, or of each FILE into\n"
    "                   OUT/<FILE's own name>.png when OUT is an existing folder\n"
    "                   (it must be one with several FILEs); --png - puts the\n"
    "                   picture of one FILE on standard output (not a\n"
    "                   terminal); with:\n"
    "    --size WxH       picture size in pixels, 1..4096 each (default 400x300)\n"
    "    --grid           dotted grid at the quarters\n"
    "    --ticks          tick marks along the left and bottom edges\n"
    "    --connect        join the points instead of single dots\n"
    "    --log            logarithmic scale: rows by log(1 + count)\n"
    "    --cursors A,B    cursor channels, 1..1024 (default 1,1024)\n"
    "  --spe DIR        write each FILE as an IAEA SPE text file DIR/<FILE's own\n"
    "                   name>.spe (DIR an existing folder); the text files are\n"
    "                   still written unless --no-convert\n"
    "  --sum OUT        write only the spectrum file OUT whose duration and counts\n"
    "                   are the exact sums of the FILEs', with the first FILE's\n"
    "                   header; nothing if a FILE is refused or a sum leaves the\n"
    "                   signed 32-bit range\n"
    "  -h, --help       show this help\n"
    "  --version        show the version\n"
    "\n"
    "With several FILEs, what --info, --summary and --stdout print comes in one\n"
    "block per FILE, headed \"==> FILE <==\".\n"
    "Exit status: 0 when every FILE was done, 1 when any failed, 2 for bad usage.\n";

struct Options {
  bool convert = true;
  bool listing = false;
  bool info = false;
  bool summary = false;
  bool csv = false;
  std::int32_t cursorA = 1;
  std::int32_t cursorB = 1;
  std::vector<std::u16string> files;
  // The picture, when --png asks for one.
  std::u16string pngPath;
  bool png = false;
  bool pngIntoFolder = false;  // pngPath is an existing folder
  bool pngToStdout = false;    // --png -: the picture is all that stdout holds
  bool pictureOption = false;  // a picture option given, with or without --png
  std::int32_t width = 400;
  std::int32_t height = 300;
  GraphOptions graph;
  // --spe DIR: an IAEA SPE file of each FILE in the folder DIR.
  std::u16string spePath;
  bool spe = false;
  // --sum OUT: the sum of the FILEs, and nothing else.
  std::u16string sumPath;
  bool sum = false;
  // The outputs that print to a terminal, where names are shown escaped.
  Terminals terminals;
  // --calib: the energies of the report's columns and of the SPE files.
  std::optional<Calibration> calibration;
};

// A cursor position: a channel from 1 to 1024.
bool ParseCursor(const std::u16string& text, std::int32_t& value) {
  const Result<std::int32_t> channel = ParseWholeNumber(text, kChannelCount);
  if (channel) value = *channel;
  return static_cast<bool>(channel);
}

// "<first><separator><second>", each a whole number from 1 to max.
bool ParsePair(const std::u16string& text, char16_t separator, std::int32_t max, std::int32_t& first,
               std::int32_t& second) {
  const std::size_t at = text.find(separator);
  if (at == std::u16string::npos) return false;
  const Result<std::int32_t> a = ParseWholeNumber(std::u16string_view(text).substr(0, at), max);
  const Result<std::int32_t> b = ParseWholeNumber(std::u16string_view(text).substr(at + 1), max);
  if (!a || !b) return false;
  first = *a;
  second = *b;
  return true;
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

// Where --png puts the picture of `file`: OUT itself, or a file in the folder OUT.
std::u16string PicturePath(const Options& options, const std::u16string& file) {
  if (!options.pngIntoFolder) return options.pngPath;
  const bool endsWithSlash = options.pngPath.back() == u'/';
  return options.pngPath + (endsWithSlash ? u"" : u"/") + OwnName(file) + u".png";
}

// Where --spe puts the SPE file of `file`.
std::u16string SpePath(const Options& options, const std::u16string& file) {
  return InFolder(options.spePath, OwnName(file) + u".spe");
}

class Runner {
 public:
  Runner(const Options& options, std::ostream& out, std::ostream& err, bool showProgress, bool outSharesTerminal)
      : m_options(options),
        m_progress(kProgram, err, out, showProgress && options.files.size() > 1, outSharesTerminal),
        m_out(m_progress.Output()),
        m_err(err),
        m_blocks(options.files.size() > 1 && !options.csv && (options.info || options.listing || options.summary)) {}

  int Run() {
    // The output folders are looked up once, before the first file: every
    // picture and SPE file of the run goes into the folder found then.
    if (m_options.pngIntoFolder) m_pngFolder.Open(m_options.pngPath, m_pngFolderError);
    if (m_options.spe) m_speFolder.Open(m_options.spePath, m_speFolderError);
    if (m_options.csv) PutCsvHeader();
    bool allDone = true;
    const std::size_t total = m_options.files.size();
    for (std::size_t i = 0; i < total; ++i) {
      m_progress.Update(i + 1, total);
      allDone = ProcessOne(m_options.files[i]) && allDone;
      // Output that cannot be written is lost for every later file too: the
      // run ends here and says why (see RunConvert).
      if (!m_out) break;
    }
    m_progress.End();
    m_out.flush();
    return allDone ? 0 : 1;
  }

 private:
  bool Refuse(const std::u16string& name, const std::string& why) {
    // One write, the progress line's erase included.
    m_err << m_progress.Erasing() + kProgram + ": " + Display(name, m_options.terminals.err) + ": " + why + "\n";
    return false;
  }

  bool ProcessOne(const std::u16string& path) {
    SpectrumRecord record{};
    // A file's CSV row is printed once everything asked of that file is done:
    // a refused file has no row.
    std::string row;
    try {
      const OpenResult opened = OpenSpectrumFile(
          path, record, {m_options.convert, m_options.listing},
          [this, &path](const SpectrumRecord& loaded, const std::u16string& listing) {
            if (!m_options.csv) BeginBlock(path);
            if (m_options.info && !m_options.csv) {
              m_out << ToUtf8(messages::kDurationLabel) << ' ' << loaded.words[0] << "\n"
                    << ToUtf8(messages::UpperEdge(loaded.upperEdge)) << "\n";
            }
            if (m_options.listing) PutWithLf(m_out, listing);
          });
      switch (opened.outcome) {
        case OpenOutcome::CannotOpen:
          return Refuse(path, ToUtf8(OpenMessage(opened.outcome)));
        case OpenOutcome::WrongLength:
          // The length the loader saw (0 for a FIFO or a device).
          return Refuse(path, ToUtf8(messages::WrongLength(opened.length)));
        case OpenOutcome::CannotWrite:
          return Refuse(opened.textFile, ToUtf8(OpenMessage(opened.outcome)));
        case OpenOutcome::Opened:
          break;
      }
      // The row takes the file's time from the open too: one look at one file.
      if (m_options.csv) row = CsvRow(path, record, opened.modified);
      // With --csv the table is all that stdout holds, as the picture is with --png -.
      if (m_options.convert && !m_options.csv && !m_options.pngToStdout) {
        m_out << Display(opened.textFile, m_options.terminals.out) << "\n";
      }
      if (m_options.summary && !m_options.csv) {
        PutWithLf(m_out, FormatRegionSummary(m_options.cursorA, m_options.cursorB, record));
        m_out << "\n";
      }
      if (m_options.png) {
        const std::u16string picture = PicturePath(m_options, path);
        // Every picture of a run has the same size: one canvas and one
        // encoder serve them all.
        if (!m_canvas) m_canvas = std::make_unique<Canvas>(m_options.width, m_options.height);
        RenderGraph(*m_canvas, record, m_options.graph);
        if (m_options.pngToStdout) {
          if (const std::error_code error = m_encoder.Encode(*m_canvas)) throw FileException(path, error);
          const std::vector<std::uint8_t>& bytes = m_encoder.Bytes();
          m_out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        } else if (m_options.pngIntoFolder) {
          if (!m_pngFolder.IsOpen()) throw FileException(picture, m_pngFolderError, "Cannot open for writing");
          m_encoder.Write(*m_canvas, m_pngFolder, OwnName(path) + u".png");
        } else {
          m_encoder.Write(*m_canvas, picture);
        }
      }
      if (m_options.spe && !WriteSpe(path, record, opened.modified)) return false;
    } catch (const FileException& e) {
      return Refuse(e.FileName(), e.Cause());
    } catch (const std::bad_alloc&) {
      // This file's picture or text did not fit in memory; the next may.
      return Refuse(path, ToUtf8(messages::kNotEnoughMemory));
    }
    m_out << row;
    return true;
  }

  // The IAEA SPE file of one FILE, its start worked out from the file's time.
  bool WriteSpe(const std::u16string& path, const SpectrumRecord& record, std::optional<std::int64_t> modified) {
    const std::u16string spe = SpePath(m_options, path);
    const std::optional<std::int64_t> start =
        modified ? MeasurementStart(*modified, record.words[0]) : std::optional<std::int64_t>();
    if (!m_speFolder.IsOpen() ||
        !WriteSpeFile(m_speFolder, OwnName(path) + u".spe",
                      FormatSpe(OwnName(path), kProgram + std::string(" ") + TAVRIN_VERSION, start, record,
                                CalibrationOrNone()))) {
      return Refuse(spe, ToUtf8(messages::kUnableToWrite));
    }
    return true;
  }

  // With several FILEs each file's block starts with "==> FILE <==", and an
  // empty line separates it from the one before, as head(1) does.
  void BeginBlock(const std::u16string& file) {
    if (!m_blocks) return;
    if (m_blockCount++ > 0) m_out << "\n";
    m_out << "==> " << Display(file, m_options.terminals.out) << " <==\n";
  }

  // The columns of --csv: the spectrum's, and with --summary the region's too.
  ReportColumns CsvColumns() const { return m_options.summary ? ReportColumns::WithRegion : ReportColumns::SpectrumOnly; }

  const Calibration* CalibrationOrNone() const { return m_options.calibration ? &*m_options.calibration : nullptr; }

  void PutCsvHeader() { m_out << ReportHeader(CsvColumns(), ',', CalibrationOrNone()) << "\n"; }

  // The region's row ends with the file's modification time: when its run ended.
  std::string CsvRow(const std::u16string& file, const SpectrumRecord& record,
                     std::optional<std::int64_t> modified) const {
    // The name's own bytes, for the table to name the real file; escaped
    // only where the table shows on a terminal.
    std::string row = QuoteField(Display(file, m_options.terminals.out), ',');
    AppendReportFields(row, CsvColumns(), ',', m_options.cursorA, m_options.cursorB, record, modified,
                       CalibrationOrNone());
    row.push_back('\n');
    return row;
  }

  const Options& m_options;
  ProgressLine m_progress;
  std::ostream& m_out;  // stdout, through the progress line when they share a terminal
  std::ostream& m_err;
  bool m_blocks;  // several FILEs, each with a block of output
  std::size_t m_blockCount = 0;
  std::unique_ptr<Canvas> m_canvas;  // --png's, made at the first picture
  PngEncoder m_encoder;
  Folder m_pngFolder;  // --png's folder, when OUT is one
  std::error_code m_pngFolderError;
  Folder m_speFolder;
  std::error_code m_speFolderError;
};

int BadUsage(std::ostream& err, const std::string& message) {
  err << kProgram << ": " << message << "\n"
      << "Try 'tavrin-convert --help' for more information.\n";
  return 2;
}

// A calibration or points that cannot be used: one line with what was given
// and why, and the status of bad usage.
int RefuseValue(std::ostream& err, const char* option, const std::u16string& value, const std::string& why) {
  err << kProgram << ": " << option << " '" << Display(value) << "': " << why << "\n";
  return 2;
}

// --fit-calib: the calibration through the points, as --calib takes it, on
// stdout; how far it misses each point, on stderr, so that stdout is still
// the one line --calib "$(tavrin-convert --fit-calib ...)" takes.
int RunFit(const std::u16string& text, std::ostream& out, std::ostream& err) {
  const Result<std::vector<CalibrationPoint>> points = ParseCalibrationPoints(ToUtf8(text));
  if (!points) return RefuseValue(err, "--fit-calib", text, points.Why());
  const Result<Calibration> fitted = FitCalibration(*points);
  if (!fitted) return RefuseValue(err, "--fit-calib", text, fitted.Why());
  // Out before the residuals, which follow it where both go to a terminal.
  out << FormatCalibration(*fitted) << "\n" << std::flush;
  std::string residuals;
  for (const CalibrationPoint& point : *points) {
    residuals.append(kProgram).append(": residual at ");
    AppendShortest(residuals, point.channel);
    residuals.push_back('=');
    AppendShortest(residuals, point.energy);
    residuals.append(": ");
    AppendFixed(residuals, Residual(*fitted, point), 3);
    residuals.append(" keV\n");
  }
  err << residuals;
  return 0;
}

}  // namespace

int RunConvert(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, bool showProgress,
               bool outSharesTerminal, const Terminals& terminals) {
  std::vector<std::u16string> text;
  text.reserve(args.size());
  for (const std::string& arg : args) text.push_back(PathFromNative(arg));
  return RunConvert(text, out, err, showProgress, outSharesTerminal, terminals);
}

namespace {

// A picture must never take the place of a spectrum it is drawn from, or of a
// text file the same run writes: that would lose the data. Each name is
// looked at once, the inputs as one set: a night's worth of FILEs costs a
// look at each input and each picture, not one for every pair.
std::string PictureOverlap(const Options& options) {
  const FileSet inputs(options.files);
  // The inputs by their own names, for the pictures named like a text file.
  std::multimap<std::u16string, const std::u16string*> byOwnName;
  if (options.convert) {
    for (const std::u16string& input : options.files) byOwnName.emplace(FoldCase(OwnName(input)), &input);
  }
  for (const std::u16string& file : options.files) {
    const std::u16string picture = PicturePath(options, file);
    if (const std::u16string* input = inputs.Find(picture)) {
      return "--png: the picture '" + Display(picture, options.terminals.err) + "' would replace the input '" + Display(*input, options.terminals.err) + "'";
    }
    if (!options.convert) continue;
    const std::u16string from = ConvertedFrom(OwnName(picture));
    if (from.empty()) continue;
    const auto [first, last] = byOwnName.equal_range(from);
    for (auto named = first; named != last; ++named) {
      if (MayBeConversionFileOf(picture, *named->second)) {
        return "--png: the picture '" + Display(picture, options.terminals.err) + "' would replace the text file written for '" +
               Display(*named->second, options.terminals.err) + "'";
      }
    }
  }
  return {};
}

// --sum writes the sum alone; the other outputs of a run would mix with it.
int RunSumOf(const Options& options, std::ostream& out, std::ostream& err) {
  if (options.listing || options.info || options.csv || options.summary || options.png || options.spe) {
    return BadUsage(err, "--sum writes only the sum: it cannot go with --stdout, --info, --summary, --csv, --report, "
                         "--png or --spe");
  }
  const SameFileAs isSum(options.sumPath);
  for (const std::u16string& input : options.files) {
    if (isSum(input)) {
      return BadUsage(err, "--sum: the sum '" + Display(options.sumPath, options.terminals.err) +
                               "' would replace the input '" + Display(input, options.terminals.err) + "'");
    }
  }
  return RunSum(options.sumPath, options.files, out, err, options.terminals);
}

// An SPE file goes into an existing folder, one for each FILE's own name,
// and never takes the place of an input or a picture of the run (a text
// file's name ends in "s.txt", never ".spe").
std::string SpeRefusal(const Options& options) {
  if (!IsFolder(options.spePath)) return "--spe needs OUT to be an existing folder";
  std::set<std::u16string> names;
  for (const std::u16string& file : options.files) {
    const std::u16string name = OwnName(file);
    if (!name.empty() && !names.insert(FoldCase(name)).second) {
      return "--spe: two FILEs named '" + Display(name, options.terminals.err) + "' would write the same SPE file";
    }
  }
  // A night's worth of FILEs: each name looked at once.
  const FileSet inputs(options.files);
  std::vector<std::u16string> pictures;
  if (options.png) {
    for (const std::u16string& input : options.files) pictures.push_back(PicturePath(options, input));
  }
  const FileSet picturesOfTheRun(pictures);
  for (const std::u16string& file : options.files) {
    const std::u16string spe = SpePath(options, file);
    const std::string shown = Display(spe, options.terminals.err);
    if (inputs.Contains(spe)) return "--spe: the SPE file '" + shown + "' would replace an input";
    if (picturesOfTheRun.Contains(spe)) return "--spe: the SPE file '" + shown + "' would replace a picture";
  }
  return {};
}

int RunArguments(const std::vector<std::u16string>& args, std::ostream& out, std::ostream& err, bool showProgress,
                 bool outSharesTerminal, const Terminals& terminals) {
  Options options;
  options.terminals = terminals;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::u16string& arg = args[i];
    if (optionsEnded || arg.empty() || arg[0] != u'-' || arg == u"-") {
      options.files.push_back(arg);
    } else if (arg == u"--") {
      optionsEnded = true;
    } else if (arg == u"-h" || arg == u"--help") {
      out << kUsage;
      return 0;
    } else if (arg == u"--version") {
      out << kProgram << " " << TAVRIN_VERSION << "\n";
      return 0;
    } else if (arg == u"--no-convert") {
      options.convert = false;
    } else if (arg == u"--stdout") {
      options.listing = true;
    } else if (arg == u"--info") {
      options.info = true;
    } else if (arg == u"--csv") {
      options.csv = true;
    } else if (arg == u"--summary" || arg == u"--report") {
      const std::string name = arg == u"--summary" ? "--summary" : "--report";
      if (i + 2 >= args.size()) {
        return BadUsage(err, name + " needs two cursor positions A and B");
      }
      if (!ParseCursor(args[i + 1], options.cursorA) || !ParseCursor(args[i + 2], options.cursorB)) {
        return BadUsage(err, "cursor positions must be whole numbers from 1 to 1024, got '" +
                                 Display(args[i + 1], options.terminals.err) + "' '" +
                                 Display(args[i + 2], options.terminals.err) + "'");
      }
      options.summary = true;
      if (arg == u"--report") {
        // --report A B is the table alone: --csv --summary A B, writing no
        // text files, so that it works on a share that cannot be written.
        options.csv = true;
        options.convert = false;
      }
      i += 2;
    } else if (arg == u"--calib") {
      if (i + 1 >= args.size()) return BadUsage(err, "--calib needs A0,A1[,A2]");
      const Result<Calibration> calibration = ParseCalibration(ToUtf8(args[i + 1]));
      if (!calibration) return RefuseValue(err, "--calib", args[i + 1], calibration.Why());
      options.calibration = *calibration;
      ++i;
    } else if (arg == u"--fit-calib") {
      if (i + 1 >= args.size()) return BadUsage(err, "--fit-calib needs CH=KEV,CH=KEV[,...]");
      // A question of its own: the answer is the whole output.
      if (args.size() != 2) return BadUsage(err, "--fit-calib takes its points alone, with no FILE or other option");
      return RunFit(args[i + 1], out, err);
    } else if (arg == u"--spe") {
      if (i + 1 >= args.size() || args[i + 1].empty()) return BadUsage(err, "--spe needs an output folder");
      options.spe = true;
      options.spePath = args[++i];
    } else if (arg == u"--sum") {
      if (i + 1 >= args.size() || args[i + 1].empty()) return BadUsage(err, "--sum needs an output file");
      options.sum = true;
      options.sumPath = args[++i];
    } else if (arg == u"--png") {
      if (i + 1 >= args.size() || args[i + 1].empty()) return BadUsage(err, "--png needs an output file or folder");
      options.png = true;
      options.pngPath = args[++i];
    } else if (arg == u"--size") {
      if (i + 1 >= args.size() || !ParsePair(args[i + 1], u'x', 4096, options.width, options.height)) {
        return BadUsage(err, "--size takes WxH, each a whole number from 1 to 4096");
      }
      options.pictureOption = true;
      ++i;
    } else if (arg == u"--cursors") {
      if (i + 1 >= args.size() ||
          !ParsePair(args[i + 1], u',', kChannelCount, options.graph.cursorA, options.graph.cursorB)) {
        return BadUsage(err, "--cursors takes A,B, each a whole number from 1 to 1024");
      }
      options.pictureOption = true;
      ++i;
    } else if (arg == u"--grid" || arg == u"--ticks" || arg == u"--connect") {
      (arg == u"--grid" ? options.graph.grid : arg == u"--ticks" ? options.graph.ticks : options.graph.joined) = true;
      options.pictureOption = true;
    } else if (arg == u"--log") {
      options.graph.logarithmic = true;
      options.pictureOption = true;
    } else {
      return BadUsage(err, "unknown option '" + Display(arg, options.terminals.err) + "'");
    }
  }
  if (options.files.empty()) return BadUsage(err, "no FILE given");
  if (options.pictureOption && !options.png) return BadUsage(err, "picture options need --png OUT");
  // A calibration that nothing uses would look as if it had been applied.
  if (options.calibration && !(options.csv && options.summary) && !options.spe) {
    return BadUsage(err, "--calib is for --report, --csv --summary and --spe");
  }
  if (options.sum) return RunSumOf(options, out, err);
  if (options.csv) {
    if (options.listing) return BadUsage(err, "--csv prints only its table: it cannot go with --stdout");
    if (!options.summary) options.info = true;  // --csv alone is --info --csv
  }
  if (options.png && options.pngPath == u"-") {
    options.pngToStdout = true;
    if (options.files.size() > 1) return BadUsage(err, "--png - writes the picture of one FILE to standard output");
    if (options.listing || options.info || options.csv || options.summary) {
      return BadUsage(err, "--png - puts the picture on standard output: it cannot go with --stdout, --info, "
                           "--summary, --csv or --report");
    }
    // A picture's bytes are noise on a terminal, and some of them would be
    // taken as the terminal's own commands.
    if (options.terminals.out) {
      return BadUsage(err, "--png - would write the picture's bytes to the terminal: send standard output to a "
                           "file or a pipe");
    }
  } else if (options.png) {
    options.pngIntoFolder = IsFolder(options.pngPath);
    if (options.files.size() > 1 && !options.pngIntoFolder) {
      return BadUsage(err, "--png with several FILEs needs OUT to be an existing folder");
    }
    if (options.pngIntoFolder) {
      // Two FILEs of one name would silently overwrite each other's picture.
      std::set<std::u16string> names;
      for (const std::u16string& file : options.files) {
        const std::u16string name = OwnName(file);
        if (!name.empty() && !names.insert(FoldCase(name)).second) {
          return BadUsage(err, "--png: two FILEs named '" + Display(name, options.terminals.err) + "' would write the same picture");
        }
      }
    }
    const std::string overlap = PictureOverlap(options);
    if (!overlap.empty()) return BadUsage(err, overlap);
    if (!options.pngIntoFolder) {
      const std::string refusal = NotARegularFile(options.pngPath);
      if (!refusal.empty()) return BadUsage(err, refusal);
    }
  }
  if (options.spe) {
    const std::string refusal = SpeRefusal(options);
    if (!refusal.empty()) return BadUsage(err, refusal);
  }
  return Runner(options, out, err, showProgress, outSharesTerminal).Run();
}

}  // namespace

int RunConvert(const std::vector<std::u16string>& args, std::ostream& out, std::ostream& err, bool showProgress,
               bool outSharesTerminal, const Terminals& terminals) {
  const int status = RunArguments(args, out, err, showProgress, outSharesTerminal, terminals);
  // Every write to standard output counts: one that failed (a full disk, a
  // closed pipe) fails the run, whatever was done with the files.
  if (!out.flush()) {
    err << kProgram << ": standard output: " << OutputFailure(out) << "\n";
    return status == 2 ? 2 : 1;
  }
  return status;
}
