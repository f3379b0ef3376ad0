// tavrin-convert.exe as a Windows program: its own process, its arguments
// as UTF-16 from the command line, its output bytes on pipes.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "tavrin/file.h"
#include "tavrin/file_time.h"
#include "tavrin/version.h"
#include "tavrin/windows_api.h"
#include "test_support.h"

namespace {

// Count n at channel n.
std::string Spectrum(std::int32_t duration) {
  return SpectrumFile(duration, [](int n) { return n; });
}

ProgramRun Convert(const std::vector<std::string>& args) { return RunProgram("tavrin-convert.exe", args); }

}  // namespace

TEST(ConvertExe, NamesOutsideAnyCodePageArriveWhole) {
  // CJK, and a letter beyond the BMP (a surrogate pair in UTF-16): no ANSI
  // code page holds both, so only UTF-16 arguments can carry the names.
  TempDir dir;
  const std::string names[] = {dir / "能谱 run 7.dat", dir / "\xF0\xA0\x80\x80 b.dat"};
  for (const std::string& name : names) WriteBytes(name, Spectrum(1800));
  const ProgramRun run = Convert({names[0], names[1]});
  EXPECT_EQ(run.status, 0u) << run.err;
  EXPECT_EQ(run.out, names[0] + ".1800s.txt\n" + names[1] + ".1800s.txt\n");
  EXPECT_EQ(run.err, "");  // stderr is a pipe: no progress line
  // 1024 lines "n<TAB>n<CR><LF>" of 9050 UTF-16 units in all.
  for (const std::string& name : names) EXPECT_EQ(ReadBytes(name + ".1800s.txt").size(), 2u * 9050u) << name;
}

TEST(ConvertExe, OutputIsUtf8WithLfOnly) {
  TempDir dir;
  WriteBytes(dir / "a.dat", Spectrum(60));
  const ProgramRun run = Convert({"--no-convert", "--info", "--stdout", dir / "a.dat"});
  EXPECT_EQ(run.status, 0u) << run.err;
  EXPECT_EQ(run.out.substr(0, 45), "Duration(s): 60\nUpper edge = 1126\n1\t1\n2\t2\n3\t3");
  EXPECT_EQ(run.out.find('\r'), std::string::npos);
  EXPECT_EQ(run.out.size(), 34u + 9u * 4 + 90u * 6 + 900u * 8 + 25u * 10);
}

TEST(ConvertExe, MessagesAndExitStatus) {
  TempDir dir;
  WriteBytes(dir / "held.dat", Spectrum(5));
  WriteBytes(dir / "ro.dat", Spectrum(6));
  WriteBytes(dir / "ro.dat.6s.txt", "old");
  ASSERT_TRUE(MakeReadOnly(dir / "ro.dat.6s.txt"));
  {
    HeldByOtherProcess holder(dir / "held.dat");
    const ProgramRun run = Convert({dir / "held.dat", dir / "ro.dat"});
    EXPECT_EQ(run.status, 1u);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "tavrin-convert: " + dir / "held.dat: Unable to open file!\n" + "tavrin-convert: " + dir /
                           "ro.dat.6s.txt: Unable to write file! (" + tavrin::SystemFileError(ERROR_ACCESS_DENIED).message() +
                           ")\n");
  }
  EXPECT_EQ(ReadBytes(dir / "held.dat"), Spectrum(5));
  EXPECT_EQ(ReadBytes(dir / "ro.dat.6s.txt"), "old");

  const ProgramRun bad = Convert({"--summary", "0", "5", dir / "held.dat"});
  EXPECT_EQ(bad.status, 2u);
  EXPECT_EQ(bad.err,
            "tavrin-convert: cursor positions must be whole numbers from 1 to 1024, got '0' '5'\n"
            "Try 'tavrin-convert --help' for more information.\n");
  // An option given twice: one of the two would be dropped without a word.
  const ProgramRun twice = Convert({"--report", "40", "61", "--report", "111", "141", dir / "held.dat"});
  EXPECT_EQ(twice.status, 2u);
  EXPECT_EQ(twice.out, "");
  EXPECT_EQ(twice.err,
            "tavrin-convert: --report can be given only once\n"
            "Try 'tavrin-convert --help' for more information.\n");
  const ProgramRun version = Convert({"--version"});
  EXPECT_EQ(version.status, 0u);
  EXPECT_EQ(version.out, std::string("tavrin-convert ") + TAVRIN_VERSION + "\n");
}

// The sum of a night takes the time its last run ended, whatever the
// order of the FILEs, under names no code page holds.
TEST(ConvertExe, TheSumTakesTheTimeOfItsLastRun) {
  TempDir dir;
  const std::string runs[] = {dir / "能谱 1.dat", dir / "能谱 2.dat"};
  WriteBytes(runs[0], Spectrum(1800));
  WriteBytes(runs[1], Spectrum(1800));
  ASSERT_TRUE(SetModificationTime(runs[0], 1709210096));
  ASSERT_TRUE(SetModificationTime(runs[1], 1709210096 - 1800));
  const std::string night = dir / "能谱 night.dat";
  const ProgramRun run = Convert({"--sum", night, runs[0], runs[1]});
  EXPECT_EQ(run.status, 0u) << run.err;
  EXPECT_EQ(run.out, night + "\n");
  EXPECT_EQ(tavrin::FileModificationTime(U16(night)), 1709210096);
}

TEST(ConvertExe, APictureUnderACjkName) {
  TempDir dir;
  WriteBytes(dir / "a.dat", Spectrum(60));
  const std::string picture = dir / "能谱 图.png";
  const ProgramRun run = Convert({"--no-convert", "--png", picture, "--size", "64x48", dir / "a.dat"});
  EXPECT_EQ(run.status, 0u) << run.err;
  EXPECT_EQ(ReadBytes(picture).substr(0, 8), "\x89PNG\r\n\x1A\n");
}

// Windows names files without regard to case: the guards that keep a
// picture (or SPE file) off an input, off a text file of the same run and off
// another picture compare names that way too. Bad usage, nothing written.
TEST(ConvertExe, OutputGuardsIgnoreCaseAsTheFileSystemDoes) {
  TempDir dir;
  for (const char* folder : {"runs", "a", "b", "out"}) {
    ASSERT_TRUE(std::filesystem::create_directory(std::filesystem::u8path(dir / folder))) << folder;
  }
  WriteBytes(dir / "runs/x.dat", Spectrum(600));
  WriteBytes(dir / "a/Run7.dat", Spectrum(60));
  WriteBytes(dir / "b/run7.dat", Spectrum(61));
  const struct {
    const char* what;
    std::vector<std::string> args;
    const char* refusal;
  } cases[] = {
      {"two FILEs whose names differ in case", {"--png", dir / "out", dir / "a\\Run7.dat", dir / "b\\run7.dat"},
       "would write the same picture"},
      {"the text file of the run, in capitals", {"--png", dir / "RUNS/X.DAT.600S.TXT", dir / "runs/x.dat"},
       "would replace the text file"},
      {"the input, in capitals", {"--png", dir / "RUNS/X.DAT", dir / "runs/x.dat"}, "would replace the input"},
      {"two SPE files whose names differ in case", {"--spe", dir / "out", dir / "a/Run7.dat", dir / "b/run7.dat"},
       "would write the same SPE file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const ProgramRun run = Convert(c.args);
    EXPECT_EQ(run.status, 2u) << run.err;
    EXPECT_NE(run.err.find(c.refusal), std::string::npos) << run.err;
    EXPECT_EQ(ReadBytes(dir / "runs/x.dat"), Spectrum(600));
    EXPECT_FALSE(Exists(dir / "runs/x.dat.600s.txt"));
    EXPECT_FALSE(Exists(dir / "a/Run7.dat.60s.txt"));
    EXPECT_FALSE(Exists(dir / "out/run7.dat.png"));
    EXPECT_FALSE(Exists(dir / "out/run7.dat.spe"));
  }
}

// `--png -` puts the picture's bytes on standard output unchanged (no CR
// added before a LF byte); a device such as NUL is no file to replace.
TEST(ConvertExe, APictureOnStandardOutputAndNoneOnADevice) {
  TempDir dir;
  WriteBytes(dir / "a.dat", Spectrum(60));
  const ProgramRun file = Convert({"--no-convert", "--png", dir / "a.png", dir / "a.dat"});
  ASSERT_EQ(file.status, 0u) << file.err;
  const ProgramRun piped = Convert({"--no-convert", "--png", "-", dir / "a.dat"});
  EXPECT_EQ(piped.status, 0u) << piped.err;
  EXPECT_TRUE(piped.out == ReadBytes(dir / "a.png")) << piped.out.size() << " bytes";
  const ProgramRun device = Convert({"--png", "NUL", dir / "a.dat"});
  EXPECT_EQ(device.status, 2u);
  EXPECT_NE(device.err.find("not a regular file"), std::string::npos) << device.err;
  EXPECT_FALSE(Exists(dir / "a.dat.60s.txt"));
}

// The program carries the application's icon (every size) and its version
// information, as Explorer and the installer show them.
TEST(ConvertExe, CarriesTheIconAndVersionInformation) {
  wchar_t self[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH);
  ASSERT_GT(length, 0u);
  std::wstring program(self, length);
  program = program.substr(0, program.find_last_of(L"\\/") + 1) + L"tavrin-convert.exe";

  const HMODULE module = LoadLibraryExW(program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  ASSERT_NE(module, nullptr);
  const HRSRC group = FindResourceW(module, MAKEINTRESOURCEW(128), MAKEINTRESOURCEW(14));  // RT_GROUP_ICON
  ASSERT_NE(group, nullptr);
  const auto* header = static_cast<const unsigned char*>(LockResource(LoadResource(module, group)));
  ASSERT_NE(header, nullptr);
  // Nine sizes, all 32 bits a pixel: up to 128 as bitmaps with alpha, 256 as a PNG.
  const struct {
    int side;
    bool png;
  } sizes[] = {{16, false}, {24, false}, {32, false}, {48, false}, {64, false},
               {72, false}, {96, false}, {128, false}, {256, true}};
  ASSERT_EQ(header[4] | (header[5] << 8), static_cast<int>(std::size(sizes))) << "icon sizes";
  for (std::size_t i = 0; i < std::size(sizes); ++i) {
    SCOPED_TRACE(sizes[i].side);
    const unsigned char* entry = header + 6 + 14 * i;  // GRPICONDIRENTRY
    EXPECT_EQ(entry[0] == 0 ? 256 : entry[0], sizes[i].side);
    EXPECT_EQ(entry[1] == 0 ? 256 : entry[1], sizes[i].side);
    EXPECT_EQ(entry[6] | (entry[7] << 8), 32) << "bits a pixel";
    const int id = entry[12] | (entry[13] << 8);
    const HRSRC image = FindResourceW(module, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(3));  // RT_ICON
    ASSERT_NE(image, nullptr);
    const auto* bytes = static_cast<const unsigned char*>(LockResource(LoadResource(module, image)));
    const DWORD size = SizeofResource(module, image);
    if (sizes[i].png) {
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes), 8), "\x89PNG\r\n\x1A\n");
      continue;
    }
    BITMAPINFOHEADER info{};
    ASSERT_GE(size, sizeof info);
    std::memcpy(&info, bytes, sizeof info);
    EXPECT_EQ(info.biWidth, sizes[i].side);
    EXPECT_EQ(info.biHeight, 2 * sizes[i].side);  // the colours, then the mask
    EXPECT_EQ(info.biBitCount, 32);
    EXPECT_EQ(info.biCompression, static_cast<DWORD>(BI_RGB));
    const std::size_t pixels = static_cast<std::size_t>(sizes[i].side) * static_cast<std::size_t>(sizes[i].side);
    const std::size_t maskRow = (static_cast<std::size_t>(sizes[i].side) + 31) / 32 * 4;
    ASSERT_EQ(size, sizeof info + pixels * 4 + maskRow * static_cast<std::size_t>(sizes[i].side));
    // A real alpha channel: clear corners, an opaque middle.
    const unsigned char* bgra = bytes + sizeof info;
    EXPECT_EQ(bgra[3], 0) << "bottom-left corner";
    const std::size_t middle = (pixels + static_cast<std::size_t>(sizes[i].side)) / 2;
    EXPECT_EQ(bgra[middle * 4 + 3], 255) << "middle";
  }
  FreeLibrary(module);

  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(program.c_str(), &ignored);
  ASSERT_GT(size, 0u);
  std::vector<unsigned char> info(size);
  ASSERT_TRUE(GetFileVersionInfoW(program.c_str(), 0, size, info.data()));
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT fixedSize = 0;
  ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &fixedSize));
  EXPECT_EQ(fixed->dwFileVersionMS, (1u << 16) | 0u);
  EXPECT_EQ(fixed->dwFileVersionLS, (0u << 16) | 4u);
  EXPECT_EQ(fixed->dwFileFlags & fixed->dwFileFlagsMask, 0x20u);  // a special build
  const auto text = [&](const wchar_t* name) {
    wchar_t* value = nullptr;
    UINT units = 0;
    const std::wstring key = std::wstring(L"\\StringFileInfo\\080403a8\\") + name;
    if (!VerQueryValueW(info.data(), key.c_str(), reinterpret_cast<void**>(&value), &units) || value == nullptr) {
      return std::wstring();
    }
    return std::wstring(value);
  };
  const std::string version = TAVRIN_VERSION;
  EXPECT_TRUE(text(L"FileVersion") == std::wstring(version.begin(), version.end()));
  EXPECT_TRUE(text(L"ProductName") == L"Tavrin data processor");
  EXPECT_TRUE(text(L"OriginalFilename") == L"tavrin-convert.exe");
  EXPECT_TRUE(text(L"SpecialBuild") == L"Pell");
}

// "*.dat" as a Windows program takes it: the names that match in the folder,
// in name order whatever their case; a quoted pattern, or one that matches
// nothing, as typed.
TEST(ConvertExe, ExpandsWildcardsInUnquotedArguments) {
  TempDir dir;
  for (const char* name : {"b.dat", "A.dat", "c10.dat", "c9.dat", "notes.txt"}) WriteBytes(dir / name, Spectrum(5));
  const struct {
    std::string line;
    ProgramRun expected;
  } cases[] = {
      {"--no-convert --csv *.dat", {0, "file,duration_s,upper_edge\nA.dat,5,1126\nb.dat,5,1126\nc10.dat,5,1126\nc9.dat,5,1126\n", ""}},
      {"--no-convert --csv c?.dat b*", {0, "file,duration_s,upper_edge\nc9.dat,5,1126\nb.dat,5,1126\n", ""}},
      {"--no-convert --csv \"*.dat\"", {1, "file,duration_s,upper_edge\n", "tavrin-convert: *.dat: Unable to open file!\n"}},
      {"--no-convert --csv *.spe", {1, "file,duration_s,upper_edge\n", "tavrin-convert: *.spe: Unable to open file!\n"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const ProgramRun run = RunProgramWithLine("tavrin-convert.exe", c.line, dir.Path());
    EXPECT_EQ(run.status, c.expected.status) << run.err;
    EXPECT_EQ(run.out, c.expected.out);
    EXPECT_EQ(run.err, c.expected.err);
  }
  // A folder part is kept before each name.
  const ProgramRun folder =
      RunProgramWithLine("tavrin-convert.exe", "--no-convert --csv " + dir.Path() + "/b*", dir.Path());
  EXPECT_EQ(folder.status, 0u) << folder.err;
  EXPECT_EQ(folder.out, "file,duration_s,upper_edge\n" + dir / "b.dat,5,1126\n");
}

// The system's search matches a pattern against short 8.3 names as well:
// "r3.data" is R3~1.DAT to it, "r1.dat~" R1DAT~1.DAT or the like. A user
// reads "*.dat" as "ends in .dat", and only those are taken.
TEST(ConvertExe, WildcardsMatchTheLongNamesOnly) {
  TempDir dir;
  for (const char* name : {"r1.dat", "r2.dat", "r1.dat~", "r1.dat.orig", "r3.data"}) WriteBytes(dir / name, Spectrum(5));
  const ProgramRun csv = RunProgramWithLine("tavrin-convert.exe", "--no-convert --csv *.dat", dir.Path());
  EXPECT_EQ(csv.status, 0u) << csv.err;
  EXPECT_EQ(csv.out, "file,duration_s,upper_edge\nr1.dat,5,1126\nr2.dat,5,1126\n");
  const ProgramRun sum = RunProgramWithLine("tavrin-convert.exe", "--sum night.dat *.dat", dir.Path());
  EXPECT_EQ(sum.status, 0u) << sum.err;
  EXPECT_TRUE(ReadBytes(dir / "night.dat") == SpectrumFile(10, [](int n) { return 2 * n; })) << "the sum of r1 and r2";
  // Upper and lower case are one to the system, and to the match.
  const ProgramRun upper = RunProgramWithLine("tavrin-convert.exe", "--no-convert --csv R?.DAT", dir.Path());
  EXPECT_EQ(upper.out, "file,duration_s,upper_edge\nr1.dat,5,1126\nr2.dat,5,1126\n");
}

// A file the converter names in a folder it was given reads as Windows
// writes names: ".\\x.dat.spe", with the system's backslash.
TEST(ConvertExe, NamesMadeInAFolderUseBackslashes) {
  TempDir dir;
  WriteBytes(dir / "x.dat", Spectrum(5));
  for (const char* made : {"x.dat.spe", "x.dat.png"}) {
    WriteBytes(dir / made, "old");
    ASSERT_TRUE(MakeReadOnly(dir / made));
  }
  const std::string denied = tavrin::SystemFileError(ERROR_ACCESS_DENIED).message();
  const ProgramRun spe = RunProgramWithLine("tavrin-convert.exe", "--no-convert --spe . x.dat", dir.Path());
  EXPECT_EQ(spe.status, 1u);
  EXPECT_EQ(spe.err, "tavrin-convert: .\\x.dat.spe: Unable to write file! (" + denied + ")\n");
  const ProgramRun png = RunProgramWithLine("tavrin-convert.exe", "--no-convert --png . x.dat", dir.Path());
  EXPECT_EQ(png.status, 1u);
  EXPECT_EQ(png.err, "tavrin-convert: .\\x.dat.png: Cannot open for writing: " + denied + "\n");
  // A folder named with a separator at its end gets no second one.
  const ProgramRun ended = RunProgramWithLine("tavrin-convert.exe", "--no-convert --spe .\\ x.dat", dir.Path());
  EXPECT_EQ(ended.err, "tavrin-convert: .\\x.dat.spe: Unable to write file! (" + denied + ")\n");
  EXPECT_EQ(ReadBytes(dir / "x.dat.spe"), "old");
}
