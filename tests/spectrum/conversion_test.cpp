#include "tavrin/conversion.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <unistd.h>
#endif

#include <cerrno>
#include <climits>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tavrin/file.h"
#include "tavrin/file_time.h"
#include "tavrin/open_spectrum.h"
#include "tavrin/spectrum.h"
#include "tavrin/text.h"
#include "memory_file.h"
#include "test_support.h"

using namespace tavrin;

TEST(ConversionFileName, AppendsDurationAndTxtToTheWholePath) {
  const struct {
    const char16_t* path;
    std::int32_t duration;
    const char16_t* name;
  } cases[] = {
      {u"/lab/co60.dat", 1800, u"/lab/co60.dat.1800s.txt"},       {u"/lab/run7.dat", 0, u"/lab/run7.dat.0s.txt"},
      {u"/lab/run7.dat", -5, u"/lab/run7.dat.-5s.txt"},           {u"/lab/run7.spe", 600, u"/lab/run7.spe.600s.txt"},
      {u"/lab/noext", INT32_MIN, u"/lab/noext.-2147483648s.txt"}, {u"/实验/谱.DAT", 60, u"/实验/谱.DAT.60s.txt"},
  };
  for (const auto& c : cases) EXPECT_EQ(ConversionFileName(c.path, c.duration), c.name);
}

TEST(WriteConversionFile, WritesTheListingAsUtf16LeWithoutBom) {
  TempDir dir;
  std::int32_t words[kWordCount] = {};
  words[1] = 17;
  words[2] = -3;
  const std::u16string listing = FormatRawListing(words);
  ASSERT_EQ(WriteConversionFile(U16(dir / "a.dat"), 300, listing), WriteOutcome::Written);
  const std::string bytes = ReadBytes(dir / "a.dat.300s.txt");
  ASSERT_EQ(bytes.size(), listing.size() * 2);
  EXPECT_EQ(bytes.substr(0, 12), std::string("1\0\t\0"
                                             "1\0"
                                             "7\0\r\0\n\0",
                                             12));
  EXPECT_EQ(bytes.substr(12, 14), std::string("2\0\t\0-\0"
                                              "3\0\r\0\n\0"
                                              "3\0",
                                              14));
  EXPECT_EQ(bytes.substr(bytes.size() - 4), std::string("\r\0\n\0", 4));
  for (std::size_t i = 0; i < listing.size(); ++i) {
    ASSERT_EQ(static_cast<unsigned char>(bytes[2 * i]), listing[i] & 0xFF);
    ASSERT_EQ(bytes[2 * i + 1], '\0');
  }
}

TEST(WriteConversionFile, ReplacesALongerExistingFileCompletely) {
  TempDir dir;
  WriteBytes(dir / "a.dat.0s.txt", std::string(50000, 'Q'));
  std::int32_t words[kWordCount] = {};
  const std::u16string listing = FormatRawListing(words);
  ASSERT_EQ(WriteConversionFile(U16(dir / "a.dat"), 0, listing), WriteOutcome::Written);
  EXPECT_EQ(ReadBytes(dir / "a.dat.0s.txt").size(), 14170u);
}

TEST(WriteConversionFile, CannotCreateLeavesEverythingAsItWas) {
  TempDir dir;
  WriteBytes(dir / "ro.dat.1s.txt", "read-only");
  ASSERT_TRUE(MakeReadOnly(dir / "ro.dat.1s.txt"));
  WriteBytes(dir / "held.dat.1s.txt", "held");
  auto holder = std::make_unique<HeldByOtherProcess>(dir / "held.dat.1s.txt");
  // 253 characters open fine as a .dat, but ".300s.txt" takes the name to 262.
  const std::string longDat = dir / std::string(253 - dir.Path().size() - 1, 'L');

  const struct {
    std::string path;
    std::int32_t duration;
  } cases[] = {{dir / "ro.dat", 1}, {dir / "held.dat", 1}, {dir / "no/such/folder.dat", 1}, {longDat, 300}};
  for (const auto& c : cases) {
    EXPECT_EQ(WriteConversionFile(U16(c.path), c.duration, u"1\t0\r\n"), WriteOutcome::CannotCreate) << c.path;
  }
  holder.reset();  // on Windows the held file cannot even be read before
  EXPECT_EQ(ReadBytes(dir / "ro.dat.1s.txt"), "read-only");
  EXPECT_EQ(ReadBytes(dir / "held.dat.1s.txt"), "held");
  EXPECT_FALSE(Exists(longDat + ".300s.txt"));
}

// One write of the whole listing, then a flush and a close; a full disk in
// the write ends it there with the file's name and the cause. (A real full
// disk: file_test.)
TEST(WriteConversionFile, OneWriteFlushCloseAndAFullDiskEndsIt) {
  const std::u16string listing = u"1\t17\r\n2\t-3\r\n";
  MemoryWritableFile roomy;
  WriteConversionFile(roomy, listing);
  EXPECT_EQ(roomy.calls, "write flush close");
  EXPECT_EQ(roomy.bytes, EncodeUtf16Le(listing));

  MemoryWritableFile full(10);
  try {
    WriteConversionFile(full, listing);
    FAIL() << "no exception";
  } catch (const FileException& e) {
    EXPECT_EQ(e.FileName(), u"/lab/run.dat.9s.txt");
    EXPECT_EQ(e.code(), std::errc::no_space_on_device);
  }
  EXPECT_EQ(full.calls, "write ");
}

// Units above 0xFF show the byte order; the file's bytes must not depend on
// whether they were copied.
TEST(Utf16LeBytes, SameBytesAsTheEncoderLowByteFirst) {
  const std::u16string texts[] = {u"", u"1\t-7\r\n", u"\u5149\u8C31 \U0001F4C8 \u00E9\uFFFF\u0100"};
  for (const std::u16string& text : texts) {
    const std::string encoded = EncodeUtf16Le(text);
    ASSERT_EQ(encoded.size(), text.size() * 2);
    for (std::size_t i = 0; i < text.size(); ++i) {
      EXPECT_EQ(static_cast<unsigned char>(encoded[2 * i]), text[i] & 0xFF);
      EXPECT_EQ(static_cast<unsigned char>(encoded[2 * i + 1]), text[i] >> 8);
    }
    std::string scratch;
    EXPECT_EQ(Utf16LeBytes(text, scratch), encoded);
  }
}

// The Open command's steps as the window and the converter share them: which
// outcome, which text file, what the caller saw in between, which message.
TEST(OpenSpectrumFile, OutcomesTextFilesAndMessages) {
  TempDir dir;
  WriteBytes(dir / "good.dat", SpectrumFile(60, [](int n) { return n % 5; }));
  WriteBytes(dir / "short.dat", SpectrumBytes(4105));
  WriteBytes(dir / "blocked.dat", SpectrumFile(7, [](int n) { return n; }));
  std::filesystem::create_directory(std::filesystem::u8path(dir / "blocked.dat.7s.txt"));  // cannot be created
  const struct {
    const char* file;
    OpenRequest request;
    OpenOutcome outcome;
    const char* textFile;  // "" for none
    bool loaded;
    bool listing;
    const char16_t* message;
  } cases[] = {
      {"good.dat", {true, false}, OpenOutcome::Opened, "good.dat.60s.txt", true, true, u""},
      {"good.dat", {false, true}, OpenOutcome::Opened, "", true, true, u""},
      {"good.dat", {false, false}, OpenOutcome::Opened, "", true, false, u""},
      {"missing.dat", {true, true}, OpenOutcome::CannotOpen, "", false, false, u"Unable to open file!"},
      {"short.dat", {true, true}, OpenOutcome::WrongLength, "", false, false, u"The length of the file is not right!"},
      {"blocked.dat", {true, false}, OpenOutcome::CannotWrite, "blocked.dat.7s.txt", true, true,
       u"Unable to write file!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.file << " convert " << c.request.convert << " listing " << c.request.listing);
    std::filesystem::remove(std::filesystem::u8path(dir / "good.dat.60s.txt"));
    SpectrumRecord record{};
    record.words[0] = -1;
    bool loaded = false;
    const OpenResult result =
        OpenSpectrumFile(U16(dir / c.file), record, c.request, [&](const SpectrumRecord& r, const std::u16string& l) {
          loaded = true;
          EXPECT_EQ(&r, &record);
          EXPECT_EQ(l.empty(), !c.listing);
          if (c.listing) {
            EXPECT_EQ(l, FormatRawListing(r.words));
          }
          EXPECT_FALSE(Exists(dir / "good.dat.60s.txt"));  // written only after the caller has seen the spectrum
        });
    EXPECT_EQ(result.outcome, c.outcome);
    EXPECT_EQ(result.textFile, *c.textFile ? U16(dir / c.textFile) : u"");
    EXPECT_EQ(loaded, c.loaded);
    EXPECT_EQ(record.words[0] != -1, c.loaded);  // a refused file leaves the record as it was
    EXPECT_EQ(OpenMessage(result.outcome), c.message);
    EXPECT_EQ(Exists(dir / "good.dat.60s.txt"), c.outcome == OpenOutcome::Opened && c.request.convert);
  }
}

// The text file goes into the folder the spectrum was read from, even when
// the folder's path names another folder by the time it is written: the
// owner of a folder can swap it for a link (or another folder) between the
// read and the write, and must not steer the text file elsewhere.
TEST(OpenSpectrumFile, TheTextFileGoesWhereTheSpectrumWasRead) {
  namespace fs = std::filesystem;
  const auto namesIn = [](const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(fs::u8path(folder))) names.push_back(entry.path().filename().u8string());
    return names;
  };
  enum class Swap { ForALink, ForAnotherFolder };
  const struct {
    const char* what;
    Swap swap;
  } cases[] = {
#ifndef _WIN32
      {"a link to another folder", Swap::ForALink},
#endif
      {"another folder", Swap::ForAnotherFolder},
  };
  const std::string spectrum = SpectrumFile(600, [](int n) { return n % 7; });
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir scratch;
    const std::string dir = scratch / "runs";
    const std::string moved = scratch / "runs.read";
    const std::string elsewhere = scratch / "elsewhere";
    fs::create_directory(fs::u8path(dir));
    fs::create_directory(fs::u8path(elsewhere));
    WriteBytes(dir + "/x.dat", spectrum);
    WriteBytes(elsewhere + "/x.dat.600s.txt", "another user's file");
    bool swapped = false;
    SpectrumRecord record{};
    const OpenResult result =
        OpenSpectrumFile(U16(dir + "/x.dat"), record, {true, false}, [&](const SpectrumRecord&, const std::u16string&) {
          // The moment between the read and the write.
          std::error_code error;
          fs::rename(fs::u8path(dir), fs::u8path(moved), error);
          if (error) return;  // a folder in use cannot be moved (Windows): nothing to steer
          swapped = true;
#ifndef _WIN32
          if (c.swap == Swap::ForALink) {
            ASSERT_EQ(symlink(elsewhere.c_str(), dir.c_str()), 0);
            return;
          }
#endif
          fs::create_directory(fs::u8path(dir));
        });
    EXPECT_TRUE(ReadBytes(elsewhere + "/x.dat.600s.txt") == "another user's file");
    if (swapped && c.swap == Swap::ForAnotherFolder) {
      EXPECT_EQ(namesIn(dir), std::vector<std::string>{});  // the folder that took the path got nothing
    }
    if (!swapped) {
      // The folder held its place (Windows: it is open without delete
      // sharing): the text file is simply there.
      EXPECT_EQ(result.outcome, OpenOutcome::Opened);
      EXPECT_TRUE(Exists(dir + "/x.dat.600s.txt"));
    } else if (result.outcome == OpenOutcome::Opened) {
      // Written where the spectrum was read (POSIX: the folder by its handle).
      EXPECT_TRUE(Exists(moved + "/x.dat.600s.txt"));
    } else {
      // Refused, the folder's change found before the new file took its name
      // (Windows): nothing written anywhere.
      EXPECT_EQ(result.outcome, OpenOutcome::CannotWrite);
      EXPECT_EQ(namesIn(moved), std::vector<std::string>{"x.dat"});
    }
#ifndef _WIN32
    EXPECT_TRUE(swapped);  // the POSIX layer never holds a folder against a move
#endif
  }
}

// The length a refusal names and the time a report shows are those of the
// file that was opened and read, from that one look: a file put in its place
// since, as an acquisition replaces a run's file, is not described instead.
TEST(OpenSpectrumFile, TheLengthAndTimeAreThoseOfTheFileOpened) {
  TempDir dir;
  const std::string spectrum = SpectrumFile(60, [](int n) { return n; });
  const struct {
    const char* name;
    std::string bytes;
    std::int64_t modified;
    bool replaced;  // another file takes its name between the open and the load
    OpenOutcome outcome;
  } cases[] = {
      {"good.dat", spectrum, 1709210096, false, OpenOutcome::Opened},
      {"old.dat", spectrum, -86400, false, OpenOutcome::Opened},
      {"half.dat", std::string(2048, '\1'), 951782400, false, OpenOutcome::WrongLength},
      {"empty.dat", "", 0, false, OpenOutcome::WrongLength},
#ifndef _WIN32  // a file open without sharing cannot be replaced on Windows
      {"good replaced.dat", spectrum, 1709210096, true, OpenOutcome::Opened},
      {"half replaced.dat", std::string(2048, '\1'), 951782400, true, OpenOutcome::WrongLength},
#endif
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir / c.name;
    WriteBytes(path, c.bytes);
    ASSERT_TRUE(SetModificationTime(path, c.modified));
    for (const bool convert : {false, true}) {
      SpectrumRecord record{};
      const OpenResult result = OpenSpectrumFile(
          U16(path), record, {convert, false}, {}, [&](const std::u16string& name) -> std::unique_ptr<ReadableFile> {
            auto file = std::make_unique<File>();
            if (!file->OpenForRead(name)) return nullptr;
            if (c.replaced) {
              // A file of another length and time under the name, the opened one still read.
              WriteBytes(dir / "next", std::string(4106 - 1, '\2'));
              EXPECT_TRUE(SetModificationTime(dir / "next", 86400));
              std::filesystem::rename(std::filesystem::u8path(dir / "next"), std::filesystem::u8path(path));
            }
            return file;
          });
      EXPECT_EQ(result.outcome, c.outcome);
      EXPECT_EQ(result.length, c.bytes.size());
      EXPECT_EQ(result.modified, c.modified);
      if (c.replaced) {
        EXPECT_EQ(FileModificationTime(U16(path)), 86400);  // a look by name would have seen this one
        WriteBytes(path, c.bytes);  // the case's file again, for the next round
        ASSERT_TRUE(SetModificationTime(path, c.modified));
      }
    }
  }
  // Nothing opened: nothing to describe.
  SpectrumRecord record{};
  const OpenResult missing = OpenSpectrumFile(U16(dir / "missing.dat"), record, {false, false}, {});
  EXPECT_EQ(missing.outcome, OpenOutcome::CannotOpen);
  EXPECT_EQ(missing.length, 0u);
  EXPECT_EQ(missing.modified, std::nullopt);
}
