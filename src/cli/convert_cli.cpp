#include "cli/convert_cli.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <ostream>
#include <system_error>
#include <vector>

#include "cli/cli_paths.h"
#include "cli/convert_options.h"
#include "cli/output_buffer.h"
#include "cli/output_guard.h"
#include "cli/peak_table.h"
#include "cli/peak_workers.h"
#include "cli/progress_line.h"
#include "cli/sum_command.h"
#include "tavrin/background.h"
#include "tavrin/calibration.h"
#include "tavrin/calibration_file.h"
#include "tavrin/canvas.h"
#include "tavrin/conversion.h"
#include "tavrin/file.h"
#include "tavrin/file_time.h"
#include "tavrin/messages.h"
#include "tavrin/nuclide_library.h"
#include "tavrin/open_spectrum.h"
#include "tavrin/parse.h"
#include "tavrin/peak_marks.h"
#include "tavrin/png_writer.h"
#include "tavrin/reference_lines.h"
#include "tavrin/region_report.h"
#include "tavrin/region_summary.h"
#include "tavrin/render_graph.h"
#include "tavrin/spe_writer.h"
#include "tavrin/spectrum.h"
#include "tavrin/text.h"
#include "tavrin/version.h"

using namespace tavrin;
using namespace convert;

namespace convert {

// What the options set, for the run to read.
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
  // --calib-file CFILE: the same, read from the file once the usage is settled.
  std::u16string calibrationPath;
  bool calibrationFile = false;
  // --peaks: the table of each FILE's peaks, and nothing else on stdout;
  // with --png the pictures mark them, as the window does while its Peak
  // List is shown.
  bool peaks = false;
  // --background BFILE: a background spectrum, scaled to each FILE's time
  // and subtracted in the report and the picture; read once, before any FILE.
  std::u16string backgroundPath;
  bool background = false;
  SpectrumRecord backgroundRecord{};
  // --reference-lines: the nuclides whose library lines the picture shows,
  // placed through the calibration.
  std::vector<const Nuclide*> referenceNuclides;
  // Which options were given, as the rules on them see it.
  OptSet given;
};

}  // namespace convert

namespace {

constexpr const char* kProgram = "tavrin-convert";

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
  return InFolder(options.pngPath, OwnName(file) + u".png");
}

// Where --spe puts the SPE file of `file`.
std::u16string SpePath(const Options& options, const std::u16string& file) {
  return InFolder(options.spePath, OwnName(file) + u".spe");
}

// A FILE that the background cannot be scaled to: thrown from the loader's
// look at it, before anything of that file is written or printed.
struct Unscalable {
  std::string why;
};

class Runner {
 public:
  Runner(const Options& options, OutputGuard& guard, std::ostream& out, std::ostream& err, bool showProgress,
         bool outSharesTerminal)
      : m_options(options),
        m_guard(guard),
        m_progress(kProgram, err, out, showProgress && options.files.size() > 1, outSharesTerminal),
        m_out(m_progress.Output()),
        m_err(err),
        m_blocks(options.files.size() > 1 && !options.csv && (options.info || options.listing || options.summary)),
        m_referenceLines(options.calibration ? PlaceReferenceLines(options.referenceNuclides, *options.calibration)
                                             : ReferenceLines{}),
        m_workers([this](JobOutput& done) { PutJobOutput(done); },
                  options.peaks && options.files.size() > 1 ? PeakWorkers::HelpersForThisMachine() : 0) {}

  int Run() {
    // The output folders are looked up once, before the first file: every
    // picture and SPE file of the run goes into the folder found then.
    if (m_options.pngIntoFolder) m_pngFolder.Open(m_options.pngPath, m_pngFolderError);
    if (m_options.spe) m_speFolder.Open(m_options.spePath, m_speFolderError);
    if (m_options.csv) PutCsvHeader();
    if (m_options.peaks) m_out << PeakTableHeader(CalibrationOrNone()) << "\n";
    bool allDone = true;
    const std::size_t total = m_options.files.size();
    for (std::size_t i = 0; i < total; ++i) {
      m_progress.Update(i + 1, total);
      allDone = ProcessOne(m_options.files[i]) && allDone;
      // Output that cannot be written is lost for every later file too: the
      // run ends here and says why (see RunConvert).
      if (!m_out) break;
    }
    m_workers.Finish();
    m_progress.End();
    m_out.flush();
    return allDone && !m_jobFailed ? 0 : 1;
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
      // The text file meets the run's guards when its name is known: once
      // the duration has been read.
      const OutputCheck check = [this](const std::u16string& textFile) -> std::optional<std::string> {
        if (const std::optional<OutputRefusal> refusal = m_guard.Claim(textFile, OutputKind::TextFile)) {
          return "it " + refusal->why;
        }
        return std::nullopt;
      };
      const OpenResult opened = OpenSpectrumFile(
          path, record, {m_options.convert, m_options.listing, check},
          [this, &path](const SpectrumRecord& loaded, const std::u16string& listing) {
            ScaleBackgroundTo(loaded);
            if (!m_options.csv) BeginBlock(path);
            if (m_options.info && !m_options.csv) {
              m_out << ToUtf8(messages::kDurationLabel) << ' ' << loaded.words[0] << "\n"
                    << ToUtf8(messages::UpperEdge(loaded.upperEdge)) << "\n";
            }
            if (m_options.listing) PutWithLf(m_out, listing);
          });
      // A wrong length names the size the loader saw (0 for a FIFO or a device).
      if (opened.outcome == OpenOutcome::CannotWrite) return Refuse(opened.textFile, UnableToWrite(opened.notWritten));
      if (opened.outcome != OpenOutcome::Opened) return Refuse(path, ToUtf8(OpenMessage(opened)));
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
        RenderGraph(*m_canvas, record, m_options.graph, Background(),
                    m_referenceLines.empty() ? nullptr : &m_referenceLines, PeakMarks(record));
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
    } catch (const Unscalable& e) {
      return Refuse(path, e.why);
    } catch (const std::bad_alloc&) {
      // This file's picture or text did not fit in memory; the next may.
      return Refuse(path, ToUtf8(messages::kNotEnoughMemory));
    }
    m_out << row;
    if (m_options.peaks) m_workers.Add(PeaksJob(path, record));
    return true;
  }

  // The search of one FILE for --peaks and its rows, done beside the
  // reading of the next FILEs: it takes copies of all it reads but the
  // options and the background's words, which stay as they are for the run.
  PeakWorkers::Job PeaksJob(const std::u16string& path, const SpectrumRecord& record) const {
    return [path, words = record, background = m_scaled, calibration = CalibrationOrNone(),
            shown = Display(path, m_options.terminals.out)]() {
      JobOutput done;
      try {
        const PeakSearch found = SearchSpectrum(words.words, background ? &*background : nullptr);
        AppendPeakRows(done.out, shown, words.words[0], found, calibration);
      } catch (const std::bad_alloc&) {
        done.out.clear();
        done.file = path;
        done.refusal = ToUtf8(messages::kNotEnoughMemory);
      }
      return done;
    };
  }

  // A job's rows, or its refusal, in the order of the FILEs.
  void PutJobOutput(JobOutput& done) {
    if (!done.refusal.empty()) {
      m_jobFailed = true;
      Refuse(done.file, done.refusal);
      return;
    }
    m_out << done.out;
  }

  // The background scaled to this FILE's time; a FILE without a positive
  // time of its own is refused.
  void ScaleBackgroundTo(const SpectrumRecord& loaded) {
    m_scaled.reset();
    if (!m_options.background) return;
    const Result<ScaledBackground> scaled = ScaleBackground(loaded.words, m_options.backgroundRecord.words);
    if (!scaled) throw Unscalable{scaled.Why()};
    m_scaled = *scaled;
  }

  // The background scaled to the FILE being done, when one is given: the
  // report and the picture take the difference by it, and so will the peak
  // search of --peaks, on SubtractBackground's counts and variances.
  const ScaledBackground* Background() const { return m_scaled ? &*m_scaled : nullptr; }
  // With --peaks, the centroids of the peaks of the spectrum as the picture
  // draws it (less the background with --background): the marks the window
  // draws. Nothing to mark otherwise.
  const std::vector<double>* PeakMarks(const SpectrumRecord& record) {
    if (!m_options.peaks) return nullptr;
    const ScaledBackground* subtracted = m_options.graph.subtractBackground ? Background() : nullptr;
    m_peakMarks = PeakCentroids(SearchShownPeaks(record, subtracted));
    return &m_peakMarks;
  }

  // The IAEA SPE file of one FILE, its start worked out from the file's time.
  bool WriteSpe(const std::u16string& path, const SpectrumRecord& record, std::optional<std::int64_t> modified) {
    const std::u16string spe = SpePath(m_options, path);
    const std::optional<std::int64_t> start = modified ? MeasurementStart(*modified, record.words[0]) : std::nullopt;
    std::error_code why = m_speFolderError;
    if (!m_speFolder.IsOpen() ||
        !WriteSpeFile(m_speFolder, OwnName(path) + u".spe",
                      FormatSpe(OwnName(path), kProgram + std::string(" ") + TAVRIN_VERSION, start, record,
                                CalibrationOrNone()),
                      why)) {
      return Refuse(spe, UnableToWrite(why ? why.message() : std::string()));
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

  void PutCsvHeader() { m_out << ReportHeader(CsvColumns(), ',', CalibrationOrNone(), m_options.background) << "\n"; }

  // The region's row ends with the file's modification time: when its run ended.
  std::string CsvRow(const std::u16string& file, const SpectrumRecord& record,
                     std::optional<std::int64_t> modified) const {
    // The name's own bytes, for the table to name the real file; escaped
    // only where the table shows on a terminal.
    std::string row = QuoteField(Display(file, m_options.terminals.out), ',');
    AppendReportFields(row, CsvColumns(), ',', m_options.cursorA, m_options.cursorB, record, modified,
                       CalibrationOrNone(), Background());
    row.push_back('\n');
    return row;
  }

  const Options& m_options;
  OutputGuard& m_guard;  // the run's: each text file is claimed as it is written
  ProgressLine m_progress;
  std::ostream& m_out;  // stdout, through the progress line when they share a terminal
  std::ostream& m_err;
  bool m_blocks;  // several FILEs, each with a block of output
  std::size_t m_blockCount = 0;
  std::unique_ptr<Canvas> m_canvas;  // --png's, made at the first picture
  std::vector<double> m_peakMarks;   // --png --peaks': those of the last picture
  PngEncoder m_encoder;
  Folder m_pngFolder;  // --png's folder, when OUT is one
  std::error_code m_pngFolderError;
  Folder m_speFolder;
  std::error_code m_speFolderError;
  std::optional<ScaledBackground> m_scaled;  // the background scaled to the FILE being done
  ReferenceLines m_referenceLines;           // --reference-lines', the same in every picture
  bool m_jobFailed = false;                  // a job of m_workers refused its FILE
  PeakWorkers m_workers;                     // --peaks' searches; last, so it ends first
};

// One line on what cannot be done, with the pointer to the help when it is
// a question of usage, and the status of bad usage.
int BadUsage(std::ostream& err, const std::string& message, bool tryHelp = true) {
  err << kProgram << ": " << message << "\n";
  if (tryHelp) err << "Try 'tavrin-convert --help' for more information.\n";
  return 2;
}

// A calibration or points that cannot be used: what was given and why, both
// quoted as names on a terminal are, wherever they go: a typed value (and a
// reason that echoes part of it) may hold the sequences that retitle or
// redraw a terminal, and unlike a name it is not wanted back byte for byte.
std::string ValueRefusal(const char* option, const std::u16string& value, const std::string& why) {
  return option + std::string(" '") + ForTerminal(Display(value)) + "': " + ForTerminal(why);
}

// That line alone, with the status of bad usage.
int RefuseValue(std::ostream& err, const char* option, const std::u16string& value, const std::string& why) {
  return BadUsage(err, ValueRefusal(option, value, why), false);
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

// --nuclide NAME[,NAME...]: the lines of each nuclide named, in the order
// named (one named twice once), each by rising energy.
int RunNuclides(const std::u16string& text, std::ostream& out, std::ostream& err) {
  const NuclideLibrary& library = BuiltInNuclideLibrary();
  std::vector<const Nuclide*> named;
  const std::string names = ToUtf8(text);
  for (std::size_t start = 0;;) {
    const std::size_t comma = names.find(',', start);
    const std::string name = names.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    const Result<const Nuclide*> nuclide = library.Find(Trimmed(name));
    if (!nuclide) return RefuseValue(err, "--nuclide", PathFromNative(name), nuclide.Why());
    if (std::find(named.begin(), named.end(), *nuclide) == named.end()) named.push_back(*nuclide);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  std::string table = NuclideTableHeader() + "\n";
  for (const Nuclide* nuclide : named) {
    for (const NuclideLine& line : nuclide->lines) AppendNuclideRow(table, line, nuclide);
  }
  out << table;
  return 0;
}

// --lines E[,TOL]: the lines within TOL keV (1 when left out) of E, nearest
// first, then by falling emission probability.
int RunLines(const std::u16string& text, std::ostream& out, std::ostream& err) {
  const std::string value = ToUtf8(text);
  const std::size_t comma = value.find(',');
  const Result<double> energy = ParseNumber(value.substr(0, comma));
  if (!energy) return RefuseValue(err, "--lines", text, "the energy: " + energy.Why());
  double tolerance = 1;
  if (comma != std::string::npos) {
    const Result<double> given = ParseNumber(value.substr(comma + 1));
    if (!given) return RefuseValue(err, "--lines", text, "the tolerance: " + given.Why());
    tolerance = *given;
  }
  const NuclideLibrary& library = BuiltInNuclideLibrary();
  const Result<std::vector<NuclideLine>> lines = library.LinesNear(*energy, tolerance);
  if (!lines) return RefuseValue(err, "--lines", text, lines.Why());
  std::string table = NuclideTableHeader() + "\n";
  for (const NuclideLine& line : *lines) {
    const Result<const Nuclide*> nuclide = library.Find(line.nuclide);
    AppendNuclideRow(table, line, nuclide ? *nuclide : nullptr);
  }
  out << table;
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

// What the run reads: the FILEs, and the background spectrum.
std::vector<std::u16string> Inputs(const Options& options) {
  std::vector<std::u16string> inputs = options.files;
  if (options.background) inputs.push_back(options.backgroundPath);
  return inputs;
}

// Every picture of the run, claimed before anything is written: none may
// take the place of an input, of a text file the run writes, or of what is
// no regular file.
std::string PictureRefusal(const Options& options, OutputGuard& guard) {
  const std::size_t pictures = options.pngIntoFolder ? options.files.size() : 1;
  for (std::size_t i = 0; i < pictures; ++i) {
    const std::u16string picture = PicturePath(options, options.files[i]);
    if (const std::optional<OutputRefusal> refusal = guard.Claim(picture, OutputKind::Picture)) {
      return "--png: the picture '" + Display(picture, options.terminals.err) + "' " + refusal->why +
             (refusal->notAFile ? "; --png - writes the picture to standard output" : "");
    }
  }
  return {};
}

// --sum writes the sum alone (the rules keep the other outputs off it): to
// OUT, which the run's guards keep off its FILEs, or with "-" to standard
// output. A FILE given twice, by any two of its names, would count twice.
int RunSumOf(const Options& options, OutputGuard& guard, std::ostream& out, std::ostream& err) {
  const bool terminal = options.terminals.err;
  if (const auto& repeated = guard.RepeatedInput()) {
    return BadUsage(err, "--sum: '" + Display(repeated->first, terminal) + "' and '" + Display(repeated->second, terminal) +
                             "' are one file, which would be counted twice");
  }
  if (options.sumPath == u"-") {
    if (options.terminals.out) {
      return BadUsage(err, "--sum - would write the sum's bytes to the terminal: send standard output to a file or a "
                           "pipe");
    }
  } else if (const std::optional<OutputRefusal> refusal = guard.Claim(options.sumPath, OutputKind::Sum)) {
    return BadUsage(err, "--sum: the sum '" + Display(options.sumPath, terminal) + "' " + refusal->why +
                             (refusal->notAFile ? "; --sum - writes the sum to standard output" : ""));
  }
  return RunSum(options.sumPath, options.files, out, err, options.terminals);
}

// An SPE file goes into an existing folder, one for each FILE's own name,
// and meets the run's guards like every output.
std::string SpeRefusal(const Options& options, OutputGuard& guard) {
  const bool terminal = options.terminals.err;
  if (options.spePath == u"-") {
    return "--spe -: SPE files go into a folder, not to standard output ('./-' names a folder called -)";
  }
  if (const std::optional<std::string> why = NotAFolder(options.spePath)) {
    return "--spe needs DIR to be an existing folder: '" + Display(options.spePath, terminal) + "': " + *why;
  }
  const std::u16string shared = SharedOwnName(options.files);
  if (!shared.empty()) {
    return "--spe: two FILEs named '" + Display(shared, terminal) + "' would write the same SPE file";
  }
  for (const std::u16string& file : options.files) {
    const std::u16string spe = SpePath(options, file);
    if (const std::optional<OutputRefusal> refusal = guard.Claim(spe, OutputKind::Spe)) {
      return "--spe: the SPE file '" + Display(spe, terminal) + "' " + refusal->why;
    }
  }
  return {};
}

// --background BFILE, read with the checks of every spectrum file and its
// duration's own: why it cannot be used, or nothing. Never a file the run's
// text files would replace.
std::string BackgroundRefusal(Options& options) {
  const std::u16string& path = options.backgroundPath;
  const auto refusal = [&](const std::string& why) {
    return "--background '" + Display(path, options.terminals.err) + "': " + why;
  };
  if (options.convert) {
    for (const std::u16string& file : options.files) {
      if (MayBeConversionFileOf(path, file)) {
        return refusal("the text file written for '" + Display(file, options.terminals.err) + "' may replace it");
      }
    }
  }
  try {
    const OpenResult opened = OpenSpectrumFile(path, options.backgroundRecord, {false, false}, {});
    if (opened.outcome != OpenOutcome::Opened) return refusal(ToUtf8(OpenMessage(opened)));
  } catch (const FileException& e) {
    return refusal(e.Cause());
  }
  const Result<Ok> duration = CheckBackgroundDuration(options.backgroundRecord.words[0]);
  if (!duration) return refusal(duration.Why());
  return {};
}

// --calib-file CFILE: the calibration it holds, into the options; why it
// cannot be used, or nothing.
std::string CalibrationFileRefusal(Options& options) {
  const std::u16string& path = options.calibrationPath;
  const auto refusal = [&](const std::string& why) {
    return "--calib-file '" + Display(path, options.terminals.err) + "': " + why;
  };
  try {
    const Result<Calibration> read = ReadCalibrationFile(path);
    if (!read) return refusal(read.Why());
    options.calibration = *read;
  } catch (const FileException& e) {
    return refusal(e.Cause());
  }
  return {};
}

// The options: each a row of the table below, the rules on which go together
// after it. The help is laid out from the rows.

constexpr const char* kUsageHead =
    "Usage: tavrin-convert [OPTIONS] FILE...\n"
    "Load each spectrum FILE and write FILE.<duration>s.txt beside it (UTF-16LE,\n"
    "one \"channel<TAB>count\" line per channel), printing each name written.\n"
    "\n";

constexpr const char* kUsageTail =
    "\n"
    "With several FILEs, what --info, --summary and --stdout print comes in one\n"
    "block per FILE, headed \"==> FILE <==\".\n"
    "An option that takes values may be given once; a flag given twice counts once.\n"
    "Exit status: 0 when every FILE was done, 1 when any failed, 2 for bad usage.\n";

// What --summary and --png print on, and the picture's options.
constexpr OptSet kPrinting = {Opt::Stdout, Opt::Info, Opt::Csv, Opt::Summary, Opt::Report};
constexpr OptSet kPicture = {Opt::Size, Opt::Cursors, Opt::Range, Opt::Grid, Opt::Ticks, Opt::Connect, Opt::Log,
                             Opt::ReferenceLines};
// What a picture's option goes with: what --png goes with.
constexpr OptSet kWithPicture =
    OptSet{Opt::NoConvert, Opt::Calib, Opt::Png, Opt::PngToStdout, Opt::Spe} | kPrinting | kPicture;

// One of --png's options: it goes where --png goes, and the help shows it
// under --png.
OptionRow OfPicture(OptionRow row) { return row.GoesWith(kWithPicture).Under(); }
OptionRow PictureFlag(Opt id, const char* name, FlagSetter set, const char* help) {
  return OfPicture(Option(id, {name}).Flag(set).Help(help));
}

// A value that the row's usage line refuses, or nothing.
std::optional<Refusal> UsageUnless(bool valid) { return valid ? std::nullopt : std::optional<Refusal>(Refusal{}); }

// --summary A B and --report A B: the region between two cursors.
std::optional<Refusal> SetRegion(Options& options, const std::u16string* values) {
  if (!ParseCursor(values[0], options.cursorA) || !ParseCursor(values[1], options.cursorB)) {
    return Refusal{"cursor positions must be whole numbers from 1 to 1024, got '" +
                   Display(values[0], options.terminals.err) + "' '" + Display(values[1], options.terminals.err) + "'"};
  }
  options.summary = true;
  return std::nullopt;
}

std::optional<Refusal> SetCalibration(Options& options, const std::u16string* values) {
  const Result<Calibration> calibration = ParseCalibration(ToUtf8(values[0]));
  if (!calibration) return Refusal{ValueRefusal("--calib", values[0], calibration.Why()), false};
  options.calibration = *calibration;
  return std::nullopt;
}

// --reference-lines NAME[,NAME...]: nuclides of the library, at least one.
std::optional<Refusal> SetReferenceLines(Options& options, const std::u16string* values) {
  const Result<std::vector<const Nuclide*>> found = FindNuclides(BuiltInNuclideLibrary(), ToUtf8(values[0]));
  if (!found) return Refusal{ValueRefusal("--reference-lines", values[0], found.Why()), false};
  if (found->empty()) return Refusal{};
  options.referenceNuclides = *found;
  return std::nullopt;
}

// --png OUT, --spe DIR, --sum OUT: any name but an empty one, and the
// output given.
template <std::u16string Options::*path, bool Options::*given>
std::optional<Refusal> SetPath(Options& options, const std::u16string* values) {
  if (values[0].empty()) return Refusal{};
  options.*path = values[0];
  options.*given = true;
  return std::nullopt;
}

// --range A,B: the channels the picture shows, as the window's zoom shows
// them; never fewer than the window shows.
std::optional<Refusal> SetRange(Options& options, const std::u16string* values) {
  std::int32_t first = 0;
  std::int32_t last = 0;
  if (!ParsePair(values[0], u',', kChannelCount, first, last) || last - first + 1 < kMinimumShownChannels) {
    return Refusal{};
  }
  options.graph.range = {first, last};
  return std::nullopt;
}

std::string Usage() { return kUsageHead + OptionsHelp() + kUsageTail; }

}  // namespace

namespace convert {

const std::vector<OptionRow>& OptionRows() {
  static const std::vector<OptionRow> rows = {
      Option(Opt::NoConvert, {"--no-convert"})
          .Flag([](Options& o) { o.convert = false; })
          .GoesWith(OptSet::Every())
          .Help("write no text file"),
      Option(Opt::Stdout, {"--stdout"})
          .Flag([](Options& o) { o.listing = true; })
          .GoesWith(OptSet{Opt::NoConvert, Opt::Info, Opt::Summary, Opt::Calib, Opt::Png, Opt::Spe} | kPicture)
          .Help("print each FILE's raw listing on stdout (UTF-8, LF)"),
      Option(Opt::Info, {"--info"})
          .Flag([](Options& o) { o.info = true; })
          .GoesWith(
              OptSet{Opt::NoConvert, Opt::Stdout, Opt::Csv, Opt::Summary, Opt::Report, Opt::Calib, Opt::Png, Opt::Spe} |
              kPicture)
          .Help("print \"Duration(s): <d>\" and \"Upper edge = <u>\" for each FILE"),
      Option(Opt::Summary, {"--summary"})
          .Takes(2, "A B", "--summary needs two cursor positions A and B", SetRegion)
          .GoesWith(OptSet{Opt::NoConvert, Opt::Stdout, Opt::Info, Opt::Csv, Opt::Calib, Opt::Png, Opt::Spe} | kPicture)
          .Help("print the region summary between cursors A and B (1..1024)"),
      Option(Opt::Csv, {"--csv"})
          .Flag([](Options& o) { o.csv = true; })
          .GoesWith(OptSet{Opt::NoConvert, Opt::Info, Opt::Summary, Opt::Report, Opt::Calib, Opt::Png, Opt::Spe} |
                    kPicture)
          .Help("print what --info (the default here) and --summary give as\n"
                "one CSV table, a row per FILE, and no names of files written;\n"
                "with --summary the region's report follows the area: its\n"
                "background, net area with its uncertainty, centroid, FWHM,\n"
                "net area per second with its uncertainty, the file's\n"
                "modification time (UTC), and the detection limits: the\n"
                "critical level, the detection limit and that per second"),
      Option(Opt::Report, {"--report"})
          .Takes(2, "A B", "--report needs two cursor positions A and B",
                 [](Options& o, const std::u16string* values) {
                   // The table alone, writing no text files, so that it
                   // works on a share that cannot be written.
                   o.csv = true;
                   o.convert = false;
                   return SetRegion(o, values);
                 })
          .GoesWith(OptSet{Opt::NoConvert, Opt::Info, Opt::Csv, Opt::Calib, Opt::Png, Opt::Spe} | kPicture)
          .Help("the same as --no-convert --csv --summary A B"),
      Option(Opt::Calib, {"--calib"})
          .Takes(1, "A0,A1[,A2]", "--calib needs A0,A1[,A2]", SetCalibration)
          .GoesWith(OptSet{Opt::NoConvert, Opt::Png, Opt::PngToStdout, Opt::Spe} | kPrinting | kPicture)
          .Help("the energy calibration E(n) = A0 + A1*n + A2*n^2 keV of\n"
                "channels n = 1..1024 (A2 is 0 when left out); the region's\n"
                "report then ends with left_keV, right_keV, centroid_keV\n"
                "and fwhm_keV, the peaks' with their energies and nuclides,\n"
                "and --spe files carry it"),
      Option(Opt::CalibFile, {"--calib-file"})
          .Takes(1, "CFILE", "--calib-file needs a calibration file",
                 SetPath<&Options::calibrationPath, &Options::calibrationFile>)
          .GoesWith(OptSet{Opt::NoConvert, Opt::Background, Opt::Png, Opt::PngToStdout, Opt::Spe, Opt::Peaks} | kPrinting |
                    kPicture)
          .Help("the calibration of --calib, read from the file CFILE that\n"
                "the window's Energy Calibration box saves"),
      Option(Opt::Background, {"--background"})
          .Takes(1, "BFILE", "--background needs a background spectrum file",
                 [](Options& o, const std::u16string* values) {
                   o.graph.subtractBackground = true;  // the picture the window shows
                   return SetPath<&Options::backgroundPath, &Options::background>(o, values);
                 })
          .GoesWith(OptSet{Opt::NoConvert, Opt::Calib, Opt::Png, Opt::PngToStdout, Opt::Spe} | kPrinting | kPicture)
          .Help("a background spectrum measured for t_b seconds (the room's\n"
                "own lines), scaled by k = t / t_b to each FILE's t seconds\n"
                "and subtracted: the region's report of --report and --csv\n"
                "--summary is that of the difference c - k*b (variances\n"
                "c + k^2*b; area stays the gross counts) and ends with\n"
                "background_spectrum_area and background_spectrum_scale;\n"
                "--peaks searches the difference; --png draws it, and k*b\n"
                "in grey; a FILE whose duration is not positive is refused"),
      Option(Opt::Peaks, {"--peaks"})
          .Flag([](Options& o) {
            // The table alone, as --report.
            o.peaks = true;
            o.convert = false;
          })
          .GoesWith(OptSet{Opt::NoConvert, Opt::Calib, Opt::CalibFile, Opt::Background, Opt::Spe, Opt::Png} | kPicture)
          .Help("print a CSV table of each FILE's peaks, found and fitted:\n"
                "file,peak,left,right,centroid,centroid_sigma,fwhm,\n"
                "net_area,net_area_sigma,significance,net_area_per_s,\n"
                "net_area_per_s_sigma, a row a peak by centroid (channels);\n"
                "with --calib centroid_keV,fwhm_keV,nuclides follow (up to\n"
                "three nuclides with a line of 1 % or more within\n"
                "max(fwhm_keV/2, 2 x the energy's uncertainty)); writes no\n"
                "text files; with --png OUT each picture marks the peaks\n"
                "found, as the window's Peak List does: a red triangle at\n"
                "the top over the centroid's channel"),
      Option(Opt::FitCalib, {"--fit-calib"})
          .Answers(1, "CH=KEV,CH=KEV[,...]", "--fit-calib needs CH=KEV,CH=KEV[,...]",
                   [](const std::u16string* values, std::ostream& out, std::ostream& err) {
                     return RunFit(values[0], out, err);
                   })
          .Alone("--fit-calib takes its points alone, with no FILE or other option")
          .Help("print the calibration A0,A1,A2 through the points, which\n"
                "--calib takes: the line through two, the quadratic of\n"
                "least squares through three or more; then, on stderr,\n"
                "\"tavrin-convert: residual at CH=KEV: R keV\" for each\n"
                "point, R the fitted energy less KEV to 0.001 keV"),
      Option(Opt::Nuclide, {"--nuclide"})
          .Answers(1, "NAME[,NAME...]", "--nuclide needs NAME[,NAME...]",
                   [](const std::u16string* values, std::ostream& out, std::ostream& err) {
                     return RunNuclides(values[0], out, err);
                   })
          .Alone("--nuclide takes its names alone, with no FILE or other option")
          .Help("print nuclide,energy_keV,intensity_percent,half_life_s for\n"
                "the lines of each nuclide named (Cs-137, co60, 99mTc; any\n"
                "case) from the program's library, by rising energy"),
      Option(Opt::Lines, {"--lines"})
          .Answers(1, "E[,TOL]", "--lines needs E[,TOL] in keV",
                   [](const std::u16string* values, std::ostream& out, std::ostream& err) {
                     return RunLines(values[0], out, err);
                   })
          .Alone("--lines takes its energy alone, with no FILE or other option")
          .Help("print the same columns for the library's lines within TOL\n"
                "keV (default 1) of E keV, nearest first, then by emission\n"
                "probability"),
      Option(Opt::Png, {"--png"})
          .Takes(1, "OUT", "--png needs an output file or folder", SetPath<&Options::pngPath, &Options::png>)
          .GoesWith(OptSet{Opt::NoConvert, Opt::Calib, Opt::PngToStdout, Opt::Spe} | kPrinting | kPicture)
          .Help("draw the graph of one FILE into OUT, or of each FILE into\n"
                "OUT/<FILE's own name>.png when OUT is an existing folder\n"
                "(it must be one with several FILEs); --png - puts the\n"
                "picture of one FILE on standard output (not a\n"
                "terminal); with:"),
      // The picture is then all that standard output holds.
      Mode(Opt::PngToStdout, Opt::Png, u"-")
          .GoesWith(OptSet{Opt::NoConvert, Opt::Calib, Opt::Png, Opt::Spe} | kPicture),
      OfPicture(Option(Opt::Size, {"--size"})
                    .Takes(1, "WxH", "--size takes WxH, each a whole number from 1 to 4096",
                           [](Options& o, const std::u16string* values) {
                             return UsageUnless(ParsePair(values[0], u'x', 4096, o.width, o.height));
                           })
                    .Help("picture size in pixels, 1..4096 each (default 400x300)")),
      PictureFlag(
          Opt::Grid, "--grid", [](Options& o) { o.graph.grid = true; }, "dotted grid at the quarters"),
      PictureFlag(
          Opt::Ticks, "--ticks", [](Options& o) { o.graph.ticks = true; },
          "tick marks along the left and bottom edges"),
      PictureFlag(
          Opt::Connect, "--connect", [](Options& o) { o.graph.joined = true; },
          "join the points instead of single dots"),
      PictureFlag(
          Opt::Log, "--log", [](Options& o) { o.graph.logarithmic = true; },
          "logarithmic scale: rows by log(1 + count)"),
      OfPicture(Option(Opt::Cursors, {"--cursors"})
                    .Takes(1, "A,B", "--cursors takes A,B, each a whole number from 1 to 1024",
                           [](Options& o, const std::u16string* values) {
                             return UsageUnless(
                                 ParsePair(values[0], u',', kChannelCount, o.graph.cursorA, o.graph.cursorB));
                           })
                    .Help("cursor channels, 1..1024 (default 1,1024)")),
      OfPicture(Option(Opt::Range, {"--range"})
                    .Takes(1, "A,B", "--range takes A,B, channels from 1 to 1024, B at least A + 15", SetRange)
                    .Help("show only channels A..B over the whole width, on the\n"
                          "scale of their own largest count, as the window's zoom\n"
                          "does; at least 16 channels (default 1,1024)")),
      OfPicture(Option(Opt::ReferenceLines, {"--reference-lines"})
                    .Takes(1, "NAME[,NAME...]", "--reference-lines needs nuclide names NAME[,NAME...]",
                           SetReferenceLines)
                    .Help("with --calib, the library lines of these nuclides (any\n"
                          "case) at their channels, heights by emission probability,\n"
                          "each nuclide's name beside its strongest line")),
      Option(Opt::Spe, {"--spe"})
          .Takes(1, "DIR", "--spe needs an output folder", SetPath<&Options::spePath, &Options::spe>)
          .GoesWith(OptSet{Opt::NoConvert, Opt::Calib, Opt::Png, Opt::PngToStdout} | kPrinting | kPicture)
          .Help("write each FILE as an IAEA SPE text file DIR/<FILE's own\n"
                "name>.spe (DIR an existing folder); the text files are\n"
                "still written unless --no-convert"),
      Option(Opt::Sum, {"--sum"})
          .Takes(1, "OUT", "--sum needs an output file", SetPath<&Options::sumPath, &Options::sum>)
          .GoesWith({Opt::NoConvert})
          .Help("write only the spectrum file OUT whose duration and counts\n"
                "are the exact sums of the FILEs', with the first FILE's\n"
                "header and the latest of their modification times (when\n"
                "the last run ended); nothing if a FILE is refused or a\n"
                "sum leaves the signed 32-bit range; --sum - puts the sum\n"
                "on standard output (not a terminal)"),
      Option(Opt::Help, {"-h", "--help"})
          .Answers(0, "", nullptr,
                   [](const std::u16string*, std::ostream& out, std::ostream&) {
                     out << Usage();
                     return 0;
                   })
          .Help("show this help"),
      Option(Opt::Version, {"--version"})
          .Answers(0, "", nullptr,
                   [](const std::u16string*, std::ostream& out, std::ostream&) {
                     out << kProgram << " " << TAVRIN_VERSION << "\n";
                     return 0;
                   })
          .Help("show the version"),
  };
  return rows;
}

// Checked in this order once every option has been read; the first rule
// broken is the bad usage told.
const std::vector<OptionRule>& OptionRules() {
  static const std::vector<OptionRule> rules = {
      NeedsFile("no FILE given"),
      Needs(kPicture, {{Opt::Png}}, "picture options need --png OUT"),
      // A calibration that nothing uses would look as if it had been applied.
      // The lines stand at the energies of a calibration.
      Needs({Opt::ReferenceLines}, {{Opt::Calib}, {Opt::CalibFile}}, "--reference-lines needs --calib A0,A1[,A2] or --calib-file CFILE"),
      Needs({Opt::Calib}, {{Opt::Report}, {Opt::Csv, Opt::Summary}, {Opt::Peaks}, {Opt::Spe}, {Opt::ReferenceLines}},
            "--calib is for --report, --csv --summary, --peaks, --spe and --reference-lines"),
      Needs({Opt::CalibFile}, {{Opt::Report}, {Opt::Csv, Opt::Summary}, {Opt::Peaks}, {Opt::Spe}, {Opt::ReferenceLines}},
            "--calib-file is for --report, --csv --summary, --peaks, --spe and --reference-lines"),
      Excludes({Opt::Calib}, {Opt::CalibFile}, "--calib and --calib-file each give the calibration: give one of them"),
      // The same for a background.
      Needs({Opt::Background}, {{Opt::Report}, {Opt::Csv, Opt::Summary}, {Opt::Peaks}, {Opt::Png}},
            "--background is for --report, --csv --summary, --peaks and --png"),
      // Its table is all that stdout holds; a picture would draw no peaks.
      Excludes({Opt::Peaks}, {Opt::Stdout, Opt::Info, Opt::Summary, Opt::Csv, Opt::Report, Opt::Sum},
               "--peaks prints only its table: it cannot go with --stdout, --info, --summary, --csv, --report or "
               "--sum"),
      Excludes({Opt::Peaks}, {Opt::PngToStdout},
               "--peaks prints its table on standard output: it cannot go with --png -, whose picture goes there"),
      // The other outputs of a run would mix with the sum.
      Excludes({Opt::Sum}, {Opt::Stdout, Opt::Info, Opt::Summary, Opt::Csv, Opt::Report, Opt::Png, Opt::Spe},
               "--sum writes only the sum: it cannot go with --stdout, --info, --summary, --csv, --report, --png or "
               "--spe"),
      Excludes({Opt::Report}, {Opt::Summary}, "--report and --summary each give the region: give one of them"),
      Excludes({Opt::Csv, Opt::Report}, {Opt::Stdout}, "--csv prints only its table: it cannot go with --stdout"),
      OneFile({Opt::PngToStdout}, "--png - writes the picture of one FILE to standard output"),
      Excludes({Opt::PngToStdout}, kPrinting,
               "--png - puts the picture on standard output: it cannot go with --stdout, --info, --summary, --csv "
               "or --report"),
  };
  return rules;
}

}  // namespace convert

namespace {

int RunArguments(const std::vector<std::u16string>& args, std::ostream& out, std::ostream& err, bool showProgress,
                 bool outSharesTerminal, const Terminals& terminals) {
  Options options;
  options.terminals = terminals;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::u16string& arg = args[i];
    if (optionsEnded || arg.empty() || arg[0] != u'-' || arg == u"-") {
      options.files.push_back(arg);
      continue;
    }
    if (arg == u"--") {
      optionsEnded = true;
      continue;
    }
    const OptionRow* row = FindOption(arg);
    if (row == nullptr) return BadUsage(err, "unknown option '" + Display(arg, options.terminals.err) + "'");
    // Given twice, one of the two would be dropped without a word.
    if (options.given.Has(row->id) && !row->repeatable) return BadUsage(err, ToUtf8(arg) + " can be given only once");
    const auto count = static_cast<std::size_t>(row->values);
    if (args.size() - i - 1 < count) return BadUsage(err, row->usage);
    const std::u16string* values = args.data() + i + 1;
    if (row->alone != nullptr && args.size() != 1 + count) return BadUsage(err, row->alone);
    if (row->answer != nullptr) return row->answer(values, out, err);
    if (row->setFlag != nullptr) row->setFlag(options);
    if (row->setValues != nullptr) {
      if (const std::optional<Refusal> refusal = row->setValues(options, values)) {
        return BadUsage(err, refusal->message.empty() ? row->usage : refusal->message, refusal->tryHelp);
      }
    }
    NoteGiven(options.given, *row, values);
    i += count;
  }
  if (const OptionRule* broken = BrokenRule(options.given, options.files.size())) {
    return BadUsage(err, broken->message);
  }
  if (const auto pair = UndeclaredPair(options.given)) {
    return BadUsage(err, NameOf(pair->first) + " cannot go with " + NameOf(pair->second));
  }
  // Every output of the run meets the same guards: those named now, and
  // each text file when it is written.
  // The guard keeps a reference to the inputs: they live as long as it does.
  const std::vector<std::u16string> inputs = Inputs(options);
  OutputGuard guard(inputs, options.convert && !options.sum, options.terminals.err);
  if (options.sum) return RunSumOf(options, guard, out, err);
  if (options.csv && !options.summary) options.info = true;  // --csv alone is --info --csv
  if (options.given.Has(Opt::PngToStdout)) {
    options.pngToStdout = true;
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
      const std::u16string shared = SharedOwnName(options.files);
      if (!shared.empty()) {
        return BadUsage(err, "--png: two FILEs named '" + Display(shared, options.terminals.err) +
                                 "' would write the same picture");
      }
    }
    const std::string refusal = PictureRefusal(options, guard);
    if (!refusal.empty()) return BadUsage(err, refusal);
  }
  if (options.spe) {
    const std::string refusal = SpeRefusal(options, guard);
    if (!refusal.empty()) return BadUsage(err, refusal);
  }
  // Read last, once every other question of usage is settled.
  if (options.calibrationFile) {
    const std::string refusal = CalibrationFileRefusal(options);
    if (!refusal.empty()) return BadUsage(err, refusal, false);
  }
  if (options.background) {
    const std::string refusal = BackgroundRefusal(options);
    if (!refusal.empty()) return BadUsage(err, refusal, false);
  }
  return Runner(options, guard, out, err, showProgress, outSharesTerminal).Run();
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
