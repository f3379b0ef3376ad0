#include "tavrin/file.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include "tavrin/windows_api.h"
#else
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#endif

#include <algorithm>
#include <functional>

#include "test_support.h"

using namespace tavrin;

namespace {

// A path of exactly `length` characters inside dir.
std::string PathOfLength(const TempDir& dir, std::size_t length) {
  const std::size_t prefix = dir.Path().size() + 1;
  return dir / std::string(length - prefix, 'n');
}

}  // namespace

TEST(FileOpen, RefusesWhatCannotBeOpenedWithAPlainFalse) {
  TempDir dir;
  WriteBytes(dir / "present", "x");
  File file;
  EXPECT_FALSE(file.OpenForRead(U16(dir / "missing")));
  EXPECT_FALSE(file.OpenForRead(U16(dir.Path())));  // a folder is not a file
  EXPECT_FALSE(file.OpenForRead(u""));
  EXPECT_FALSE(file.CreateForWrite(U16(dir / "no-such-folder/out.txt")));
  EXPECT_FALSE(file.CreateForWrite(U16(dir.Path())));
  EXPECT_FALSE(file.IsOpen());
  EXPECT_TRUE(file.OpenForRead(U16(dir / "present")));
}

TEST(FileOpen, NamesOf260CodeUnitsOrMoreAreRefused) {
  TempDir dir;
  const std::string ok = PathOfLength(dir, 259);
  const std::string tooLong = PathOfLength(dir, 260);
  WriteBytes(ok, "x");
  WriteBytes(tooLong, "x");  // the OS itself would open it
  File a, b, c;
  EXPECT_TRUE(a.OpenForRead(U16(ok)));
  EXPECT_FALSE(b.OpenForRead(U16(tooLong)));
  EXPECT_FALSE(c.CreateForWrite(U16(tooLong)));
  // Code units, not bytes: 100 CJK letters are 300 bytes but 100 units.
  std::string cjk;
  for (int i = 0; i < 80; ++i) cjk += "光";
  WriteBytes(dir / cjk, "x");
  File d;
  EXPECT_TRUE(d.OpenForRead(U16(dir / cjk)));
}

TEST(FileOpen, AFileHeldByAnotherProcessCannotBeOpened) {
  TempDir dir;
  const std::string path = dir / "held.txt";
  WriteBytes(path, "keep me");
  {
    HeldByOtherProcess holder(path);
    File reader, writer;
    EXPECT_FALSE(reader.OpenForRead(U16(path)));
    EXPECT_FALSE(writer.CreateForWrite(U16(path)));
  }
  // A refused create must not have emptied the holder's file. (Read once the
  // holder is gone: on Windows nobody else can read it before.)
  EXPECT_EQ(ReadBytes(path), "keep me");
  File again;
  EXPECT_TRUE(again.OpenForRead(U16(path)));
}

TEST(FileOpen, NoSharingWithinTheProgramEither) {
  TempDir dir;
  WriteBytes(dir / "f", "x");
  File first, second;
  ASSERT_TRUE(first.OpenForRead(U16(dir / "f")));
  EXPECT_FALSE(second.OpenForRead(U16(dir / "f")));
  first.Close();
  EXPECT_TRUE(second.OpenForRead(U16(dir / "f")));
}

TEST(FileOpen, AReadOnlyTargetIsNotReplaced) {
  TempDir dir;
  const std::string path = dir / "ro.txt";
  WriteBytes(path, "old");
  ASSERT_TRUE(MakeReadOnly(path));
  File file;
  EXPECT_FALSE(file.CreateForWrite(U16(path)));
  EXPECT_EQ(ReadBytes(path), "old");
}

#ifndef _WIN32
TEST(FileOpen, SpecialFilesNeverBlock) {
  TempDir dir;
  const std::string fifo = dir / "pipe";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  File reader;
  ASSERT_TRUE(reader.OpenForRead(U16(fifo)));  // no writer, yet no hang
  EXPECT_EQ(reader.GetLength(), 0u);
  File writer;
  EXPECT_FALSE(writer.CreateForWrite(U16(fifo)));  // no reader: refused at once, not a hang
  File device;
  ASSERT_TRUE(device.OpenForRead(u"/dev/zero"));
  EXPECT_EQ(device.GetLength(), 0u);
}
#endif

TEST(FileWrite, CreateEmptiesAnExistingFileAndWritesAll) {
  TempDir dir;
  const std::string path = dir / "out";
  WriteBytes(path, std::string(1000, 'z'));
  File file;
  ASSERT_TRUE(file.CreateForWrite(U16(path)));
  file.Write("abc", 3);
  file.Flush();
  file.Close();
  EXPECT_FALSE(file.IsOpen());
  EXPECT_EQ(ReadBytes(path), "abc");
}

#ifndef _WIN32
TEST(FileWrite, AFullDiskRaisesWithTheNameAndCause) {
  File file;
  ASSERT_TRUE(file.CreateForWrite(u"/dev/full"));
  try {
    file.Write("abc", 3);
    FAIL() << "no exception";
  } catch (const FileException& e) {
    EXPECT_EQ(e.FileName(), u"/dev/full");
    EXPECT_EQ(e.OsError(), ENOSPC);
    EXPECT_NE(e.Cause().find("space"), std::string::npos) << e.Cause();
    EXPECT_NE(std::string(e.what()).find("/dev/full"), std::string::npos);
  }
}

// A file-size limit makes the kernel accept only part of a write: that counts
// as a full disk, and over a longer old file it leaves the new bytes that made
// it and none of the old ones.
TEST(FileWrite, AShortWriteCountsAsAFullDisk) {
  const struct {
    const char* name;
    std::string old;
  } cases[] = {{"a new file", ""}, {"over a longer file", std::string(1000, 'o')}};
  for (const auto& c : cases) {
    TempDir dir;
    const std::string path = dir / "limited";
    if (!c.old.empty()) WriteBytes(path, c.old);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      signal(SIGXFSZ, SIG_IGN);
      const rlimit limit{100, 100};
      setrlimit(RLIMIT_FSIZE, &limit);
      File file;
      if (!file.CreateForWrite(U16(path))) _exit(10);
      const std::string data(1000, 'x');
      try {
        file.Write(data.data(), data.size());
      } catch (const FileException& e) {
        _exit(e.OsError() == ENOSPC ? 0 : 11);
      }
      _exit(12);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << c.name;
    EXPECT_EQ(ReadBytes(path), std::string(100, 'x')) << c.name;
  }
}
#endif

TEST(FileRead, ReadsUpToTheCountAndZeroAtTheEnd) {
  TempDir dir;
  WriteBytes(dir / "f", "0123456789");
  File file;
  ASSERT_TRUE(file.OpenForRead(U16(dir / "f")));
  EXPECT_EQ(file.GetLength(), 10u);
  file.Seek(6);
  char buffer[16] = {};
  EXPECT_EQ(file.Read(buffer, sizeof buffer), 4u);
  EXPECT_EQ(std::string(buffer), "6789");
  EXPECT_EQ(file.Read(buffer, sizeof buffer), 0u);
}

TEST(FileRead, EachReadGoesOnWhereTheLastEndedAndSeekMovesThePlace) {
  TempDir dir;
  WriteBytes(dir / "f", "0123456789");
  File file;
  ASSERT_TRUE(file.OpenForRead(U16(dir / "f")));
  const struct {
    std::uint64_t seek;  // UINT64_MAX: no seek before this read
    std::size_t count;
    std::string expected;
  } steps[] = {{UINT64_MAX, 3, "012"},
               {UINT64_MAX, 3, "345"},
               {2, 3, "234"},
               {UINT64_MAX, 2, "56"},
               {9, 8, "9"},
               {UINT64_MAX, 8, ""},
               {20, 8, ""},
               {0, 10, "0123456789"}};
  for (const auto& step : steps) {
    if (step.seek != UINT64_MAX) file.Seek(step.seek);
    char buffer[16] = {};
    ASSERT_EQ(file.Read(buffer, step.count), step.expected.size()) << step.expected;
    EXPECT_EQ(std::string(buffer, step.expected.size()), step.expected);
  }
}

#ifndef _WIN32
TEST(FileRead, ADeviceIsReadAsAStream) {
  File file;
  ASSERT_TRUE(file.OpenForRead(u"/dev/zero"));
  file.Seek(6);
  char buffer[8];
  std::fill(std::begin(buffer), std::end(buffer), 'x');
  EXPECT_EQ(file.Read(buffer, sizeof buffer), sizeof buffer);
  EXPECT_TRUE(std::all_of(std::begin(buffer), std::end(buffer), [](char c) { return c == 0; }));
}
#endif

// An existing file keeps its bytes until the first write, which must leave
// exactly the new bytes whatever was there: longer, as long, shorter, none.
TEST(FileWrite, ReplacingLeavesExactlyTheNewBytes) {
  TempDir dir;
  const std::string fresh(300, 'n');
  const std::string old[] = {std::string(1000, 'o'), std::string(300, 'o'), std::string(299, 'o'), "o", ""};
  for (const std::string& before : old) {
    const std::string path = dir / "out";
    WriteBytes(path, before);
    File file;
    ASSERT_TRUE(file.CreateForWrite(U16(path)));
    file.Write(fresh.data(), 100);
    file.Write(fresh.data() + 100, 200);
    file.Flush();
    file.Close();
    EXPECT_EQ(ReadBytes(path), fresh) << before.size() << " bytes before";
  }
}

// Every way of finishing without a write still empties the old file.
TEST(FileWrite, NoWriteStillEmptiesTheOldFile) {
  TempDir dir;
  const std::string path = dir / "out";
  const std::function<void(File&)> finishes[] = {
      [](File& f) { f.Close(); },
      [](File& f) {
        f.Flush();
        f.Close();
      },
      [](File&) {},  // the destructor
  };
  for (const auto& finish : finishes) {
    WriteBytes(path, "old bytes");
    {
      File file;
      ASSERT_TRUE(file.CreateForWrite(U16(path)));
      finish(file);
    }
    EXPECT_EQ(ReadBytes(path), "");
  }
}

TEST(FileWrite, AFirstWriteAfterASeekFindsNoOldBytesBeforeIt) {
  TempDir dir;
  const std::string path = dir / "out";
  WriteBytes(path, std::string(50, 'o'));
  File file;
  ASSERT_TRUE(file.CreateForWrite(U16(path)));
  file.Seek(10);
  file.Write("new", 3);
  file.Close();
  EXPECT_EQ(ReadBytes(path), std::string(10, '\0') + "new");
}

#ifdef _WIN32
TEST(FileOpen, DevicesHaveNoLengthAndAreNeverRead) {
  File device;
  ASSERT_TRUE(device.OpenForRead(u"NUL"));
  EXPECT_EQ(device.GetLength(), 0u);
}

TEST(FileOpen, ForwardAndBackSlashesNameTheSameFile) {
  TempDir dir;
  WriteBytes(dir / "f", "x");
  std::u16string back = U16(dir / "f");
  for (char16_t& c : back) {
    if (c == u'/') c = u'\\';
  }
  File first, second;
  ASSERT_TRUE(first.OpenForRead(back));
  EXPECT_FALSE(second.OpenForRead(U16(dir / "f")));  // one file, held by first
}

// Wine shows its host's /dev/full as Z:\dev\full; Windows itself has no
// device that is always full.
TEST(FileWrite, AFullDiskRaisesWithTheNameAndTheSystemsText) {
  const std::u16string full = u"Z:\\dev\\full";
  File file;
  if (!file.CreateForWrite(full)) GTEST_SKIP() << "no always-full device here (there is one under Wine only)";
  try {
    file.Write("abc", 3);
    file.Flush();
    FAIL() << "no exception";
  } catch (const FileException& e) {
    EXPECT_EQ(e.FileName(), full);
    EXPECT_EQ(e.OsError(), static_cast<int>(ERROR_DISK_FULL));
    // FormatMessageW's text, as UTF-8, without its line end.
    EXPECT_FALSE(e.Cause().empty());
    EXPECT_NE(e.Cause().back(), '\n');
    EXPECT_EQ(std::string(e.what()), "Z:\\dev\\full: " + e.Cause());
  }
}
#endif
