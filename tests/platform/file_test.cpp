#include "tavrin/file.h"
#include "tavrin/text.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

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
#include <cstdio>
#include <functional>
#include <optional>
#include <vector>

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

// A refused open says why, in the system's terms.
TEST(FileOpen, ARefusalGivesItsReasonAsAnErrorCode) {
  TempDir dir;
  const std::string tooLong = PathOfLength(dir, 260);
  WriteBytes(tooLong, "x");
  const struct {
    const char* what;
    std::function<bool(File&, std::error_code&)> open;
    std::errc reason;
  } cases[] = {
      {"read, missing", [&](File& f, std::error_code& e) { return f.OpenForRead(U16(dir / "missing"), e); },
       std::errc::no_such_file_or_directory},
      {"read, too long", [&](File& f, std::error_code& e) { return f.OpenForRead(U16(tooLong), e); },
       std::errc::filename_too_long},
      {"write, no folder",
       [&](File& f, std::error_code& e) { return f.CreateForWrite(U16(dir / "no-such-folder/out.txt"), e); },
       std::errc::no_such_file_or_directory},
      {"write, too long", [&](File& f, std::error_code& e) { return f.CreateForWrite(U16(tooLong), e); },
       std::errc::filename_too_long},
  };
  for (const auto& c : cases) {
    File file;
    std::error_code why;
    EXPECT_FALSE(c.open(file, why)) << c.what;
    EXPECT_EQ(why, c.reason) << c.what << ": " << why.message();
    EXPECT_EQ(why.category(), SystemFileCategory()) << c.what;
    EXPECT_FALSE(why.message().empty()) << c.what;
  }
}

// An error names the file, and says what failed when the caller said so.
TEST(FileException, WhatNamesTheFileAndTheCause) {
  const struct {
    std::error_code code;
    const char* doing;
    std::string cause;
  } cases[] = {
      {make_error_code(FileErrc::kUnexpectedEnd), "", "unexpected end of file"},
      {SystemFileError(7), "", SystemFileError(7).message()},
      {make_error_code(FileErrc::kUnexpectedEnd), "Cannot write", "Cannot write: unexpected end of file"},
  };
  for (const auto& c : cases) {
    const FileException e(u"/lab/光.dat", c.code, c.doing);
    EXPECT_EQ(e.code(), c.code);
    EXPECT_EQ(e.FileName(), u"/lab/光.dat");
    EXPECT_EQ(e.Cause(), c.cause);
    EXPECT_EQ(std::string(e.what()), "/lab/光.dat: " + c.cause);
  }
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
  ASSERT_TRUE(device.OpenForRead(U16(ZeroDevice())));
  EXPECT_EQ(device.GetLength(), 0u);
}
#endif

#ifndef _WIN32
// A link to a FIFO, a device or a socket at the name is no file to replace:
// whoever put it there meant the data to go through it. Refused, left as it is.
TEST(FileWrite, ALinkToASpecialFileIsNotReplaced) {
  TempDir dir;
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0644), 0);
  const struct {
    const char* what;
    std::string target;
  } cases[] = {{"a FIFO", dir / "fifo"}, {"a device", ZeroDevice()}, {"the system's null device", "/dev/null"}};
  for (const auto& c : cases) {
    const std::string link = dir / "out.png";
    ASSERT_EQ(symlink(c.target.c_str(), link.c_str()), 0) << c.what;
    File file;
    std::error_code why;
    EXPECT_FALSE(file.CreateForWrite(U16(link), why)) << c.what;
    EXPECT_EQ(why, std::errc::invalid_argument) << c.what;
    struct stat st {};
    ASSERT_EQ(lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << c.what;
    ASSERT_EQ(unlink(link.c_str()), 0);
  }
}

// Files opened in a Folder are in that folder, whatever its path names by
// then: moved away and a link or another folder put at its path, the folder
// still gets the file read and the file written, and the other one nothing.
TEST(Folder, FilesStayInTheFolderOpenedWhenItsPathChanges) {
  const struct {
    const char* what;
    bool link;
  } cases[] = {{"a link at the path", true}, {"another folder at the path", false}};
  for (const auto& c : cases) {
    TempDir scratch;
    const std::string path = scratch / "runs";
    ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
    ASSERT_EQ(mkdir((scratch / "elsewhere").c_str(), 0755), 0);
    WriteBytes(path + "/in", "mine");
    WriteBytes(scratch / "elsewhere/in", "theirs");
    Folder folder;
    std::error_code why;
    ASSERT_TRUE(folder.Open(U16(path + "/"), why)) << why.message();
    EXPECT_EQ(folder.NameOf(u"in"), U16(path + "/in"));
    ASSERT_EQ(rename(path.c_str(), (scratch / "moved").c_str()), 0);
    if (c.link) {
      ASSERT_EQ(symlink((scratch / "elsewhere").c_str(), path.c_str()), 0);
    } else {
      ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
    }
    File reader;
    ASSERT_TRUE(reader.OpenForRead(folder, u"in", why)) << c.what;
    EXPECT_EQ(reader.Name(), U16(path + "/in"));
    char bytes[8] = {};
    EXPECT_EQ(reader.Read(bytes, sizeof bytes), 4u) << c.what;
    EXPECT_EQ(std::string(bytes), "mine") << c.what;
    reader.Close();
    File writer;
    ASSERT_TRUE(writer.CreateForWrite(folder, u"out", why)) << c.what;
    writer.Write("new", 3);
    writer.Close();
    EXPECT_EQ(ReadBytes(scratch / "moved/out"), "new") << c.what;
    EXPECT_FALSE(Exists(path + "/out")) << c.what;
    EXPECT_FALSE(Exists(scratch / "elsewhere/out")) << c.what;
  }
}
#endif

// A name for a file in a folder is its own name: no folder in it, and not
// the folder itself.
TEST(Folder, TakesOnlyNamesOfItsOwnFiles) {
  TempDir dir;
  Folder folder;
  std::error_code why;
  ASSERT_TRUE(folder.Open(U16(dir.Path()), why));
  for (const char16_t* name : {u"", u".", u"..", u"a/b"}) {
    File file;
    EXPECT_FALSE(file.CreateForWrite(folder, name, why)) << ToUtf8(name);
  }
  Folder missing;
  EXPECT_FALSE(missing.Open(U16(dir / "missing"), why));
  File file;
  EXPECT_FALSE(file.OpenForRead(missing, u"x", why));
}

TEST(SplitPath, CutsBeforeTheOwnName) {
  const struct {
    const char16_t* path;
    const char16_t* folder;
    const char16_t* name;
  } cases[] = {
      {u"runs/run7.dat", u"runs/", u"run7.dat"}, {u"run7.dat", u"", u"run7.dat"},
      {u"/run7.dat", u"/", u"run7.dat"},         {u"a/b/", u"a/b/", u""},
#ifdef _WIN32
      {u"C:run7.dat", u"C:", u"run7.dat"},       {u"C:\\runs\\run7.dat", u"C:\\runs\\", u"run7.dat"},
      {u"runs\\a/run7.dat", u"runs\\a/", u"run7.dat"},
#else
      {u"runs\\run7.dat", u"", u"runs\\run7.dat"},  // a backslash is part of a POSIX name
#endif
  };
  for (const auto& c : cases) {
    std::u16string folder, name;
    SplitPath(c.path, folder, name);
    EXPECT_EQ(folder, c.folder) << ToUtf8(c.path);
    EXPECT_EQ(name, c.name) << ToUtf8(c.path);
  }
}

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
// A full disk is an error naming the file and the cause, and it costs nothing:
// the old file is still there whole and no new file is left behind.
TEST(FileWrite, AFullDiskRaisesAndKeepsTheOldFile) {
  FullFolder full;
  if (!full.Available()) GTEST_SKIP() << "mounting a small file system needs the superuser";
  const std::string path = full / "out.txt";
  WriteBytes(path, "the old file, complete");
  full.Fill();
  {
    File file;
    ASSERT_TRUE(file.CreateForWrite(U16(path)));
    const std::string data(100000, 'x');
    try {
      file.Write(data.data(), data.size());
      file.Flush();
      file.Close();
      FAIL() << "no exception";
    } catch (const FileException& e) {
      EXPECT_EQ(e.FileName(), U16(path));
      EXPECT_EQ(e.code(), std::errc::no_space_on_device) << e.Cause();
      EXPECT_NE(e.Cause().find("space"), std::string::npos) << e.Cause();
      EXPECT_NE(std::string(e.what()).find(path), std::string::npos);
    }
  }
  EXPECT_EQ(ReadBytes(path), "the old file, complete");
  EXPECT_EQ(full.Names(), std::vector<std::string>{"out.txt"});
}

// A write past the file-size limit (`ulimit -f`), which the kernel would
// take only in part or answer with SIGXFSZ, is refused as too large (EFBIG),
// whether that signal is ignored or not; the name keeps what it held
// (nothing, or the old file).
TEST(FileWrite, AWritePastTheFileSizeLimitIsRefusedAsTooLarge) {
  const struct {
    const char* name;
    std::string old;
    bool signalIgnored;
    std::size_t before;  // bytes written first, within the limit
  } cases[] = {
      {"a new file", "", true, 0},
      {"over a longer file", std::string(1000, 'o'), true, 0},
      {"the limit's signal not ignored", "", false, 0},
      {"after bytes up to the limit", std::string(1000, 'o'), false, 100},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const std::string path = dir / "limited";
    if (!c.old.empty()) WriteBytes(path, c.old);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      if (c.signalIgnored) signal(SIGXFSZ, SIG_IGN);
      const rlimit limit{100, 100};
      setrlimit(RLIMIT_FSIZE, &limit);
      int code = 12;
      {
        File file;
        if (!file.CreateForWrite(U16(path))) _exit(10);
        const std::string data(1000, 'x');
        try {
          if (c.before > 0) file.Write(data.data(), c.before);
          file.Write(data.data(), data.size());
        } catch (const FileException& e) {
          code = e.code() == std::errc::file_too_large ? 0 : 11;
        }
      }  // gone without Close: nothing of it may stay
      _exit(code);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << c.name;
    if (c.old.empty()) {
      EXPECT_EQ(FolderNames(dir.Path()), std::vector<std::string>{}) << c.name;
    } else {
      EXPECT_EQ(ReadBytes(path), c.old) << c.name;
      EXPECT_EQ(FolderNames(dir.Path()), std::vector<std::string>{"limited"}) << c.name;
    }
  }
}

// What a shared folder can hold at the name: each is replaced as a name and
// never written through, and nothing it points at changes.
TEST(FileWrite, LinksAtTheNameAreReplacedNotWrittenThrough) {
  enum class Planted { Symbolic, Dangling, Hard };
  const struct {
    const char* what;
    Planted planted;
  } cases[] = {{"a symbolic link to another file", Planted::Symbolic},
               {"a link to nothing", Planted::Dangling},
               {"a hard link of another file", Planted::Hard}};
  for (const auto& c : cases) {
    TempDir dir;
    const std::string victim = dir / "settings.conf";
    const std::string target = dir / "run.dat.600s.txt";
    switch (c.planted) {
      case Planted::Symbolic:
        WriteBytes(victim, "precious");
        ASSERT_EQ(symlink(victim.c_str(), target.c_str()), 0);
        break;
      case Planted::Dangling:
        ASSERT_EQ(symlink(victim.c_str(), target.c_str()), 0);
        break;
      case Planted::Hard:
        WriteBytes(victim, "precious");
        ASSERT_EQ(link(victim.c_str(), target.c_str()), 0);
        break;
    }
    File file;
    ASSERT_TRUE(file.CreateForWrite(U16(target))) << c.what;
    file.Write("new", 3);
    file.Flush();
    file.Close();
    struct stat st {};
    ASSERT_EQ(lstat(target.c_str(), &st), 0) << c.what;
    EXPECT_TRUE(S_ISREG(st.st_mode)) << c.what;
    EXPECT_EQ(st.st_nlink, 1u) << c.what;
    EXPECT_EQ(ReadBytes(target), "new") << c.what;
    if (c.planted == Planted::Dangling) {
      EXPECT_FALSE(Exists(victim)) << c.what;
    } else {
      EXPECT_EQ(ReadBytes(victim), "precious") << c.what;
    }
  }
}

// A replaced file keeps its permission bits and, when the superuser replaces
// it, its owner; a new file gets what the umask allows.
TEST(FileWrite, AReplacedFileKeepsItsModeAndOwner) {
  TempDir dir;
  const std::string path = dir / "kept";
  WriteBytes(path, "old");
  ASSERT_EQ(chmod(path.c_str(), 0640), 0);
  const bool root = geteuid() == 0;
  if (root) {
    ASSERT_EQ(chown(path.c_str(), 1234, 5678), 0);
  }
  File file;
  ASSERT_TRUE(file.CreateForWrite(U16(path)));
  file.Write("new", 3);
  file.Close();
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  if (root) {
    EXPECT_EQ(st.st_uid, 1234u);
    EXPECT_EQ(st.st_gid, 5678u);
  }

  const mode_t mask = umask(027);
  File fresh;
  ASSERT_TRUE(fresh.CreateForWrite(U16(dir / "fresh")));
  fresh.Close();
  umask(mask);
  ASSERT_EQ(stat((dir / "fresh").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// Until Close the name shows the old file (or nothing); the new file's bytes
// are nowhere under it, and nothing but the name is left afterwards.
TEST(FileWrite, TheNameChangesOnlyAtClose) {
  TempDir dir;
  const std::string path = dir / "out";
  WriteBytes(path, "old");
  File file;
  ASSERT_TRUE(file.CreateForWrite(U16(path)));
  file.Write("new bytes", 9);
  file.Flush();
  EXPECT_EQ(ReadBytes(path), "old");
  file.Close();
  EXPECT_EQ(ReadBytes(path), "new bytes");
  EXPECT_EQ(FolderNames(dir.Path()), std::vector<std::string>{"out"});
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
  ASSERT_TRUE(file.OpenForRead(U16(ZeroDevice())));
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

// Closing without a write leaves an empty file; going away without Close
// leaves the old one as it was.
TEST(FileWrite, OnlyCloseReplacesTheOldFile) {
  TempDir dir;
  const std::string path = dir / "out";
  const struct {
    const char* what;
    std::function<void(File&)> finish;
    std::string after;
  } cases[] = {
      {"Close", [](File& f) { f.Close(); }, ""},
      {"Flush and Close",
       [](File& f) {
         f.Flush();
         f.Close();
       },
       ""},
      {"a write, then no Close", [](File& f) { f.Write("new", 3); }, "old bytes"},
      {"nothing at all", [](File&) {}, "old bytes"},
  };
  for (const auto& c : cases) {
    WriteBytes(path, "old bytes");
    {
      File file;
      ASSERT_TRUE(file.CreateForWrite(U16(path)));
      c.finish(file);
    }
    EXPECT_EQ(ReadBytes(path), c.after) << c.what;
#ifndef _WIN32
    EXPECT_EQ(FolderNames(dir.Path()), std::vector<std::string>{"out"}) << c.what;
#endif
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

// Windows has no device that is always full: the test run mounts a small
// file system (TAVRIN_FULL_FOLDER, under Wine a host tmpfs seen through Z:),
// and the test fills it.
TEST(FileWrite, AFullDiskRaisesWithTheNameAndTheSystemsTextAndKeepsTheOldFile) {
  const char* folder = std::getenv("TAVRIN_FULL_FOLDER");
  if (folder == nullptr || *folder == '\0') GTEST_SKIP() << "no small file system to fill here";
  const std::wstring wide(folder, folder + std::strlen(folder));
  ULARGE_INTEGER total{};
  // Never fill a real disk: only a file system of at most a megabyte.
  if (!GetDiskFreeSpaceExW(wide.c_str(), nullptr, &total, nullptr) || total.QuadPart > (1u << 20)) {
    GTEST_SKIP() << folder << " is not a small file system";
  }
  const std::string path = std::string(folder) + "\\out.txt";
  const std::string filler = std::string(folder) + "\\filler";
  WriteBytes(path, "old");
  {
    std::ofstream fill(filler, std::ios::binary);
    const std::string block(4096, 'f');
    while (fill.write(block.data(), static_cast<std::streamsize>(block.size())) && fill.flush()) {
    }
  }
  {
    File file;
    ASSERT_TRUE(file.CreateForWrite(U16(path)));
    const std::string data(100000, 'x');
    try {
      file.Write(data.data(), data.size());
      file.Flush();
      file.Close();
      ADD_FAILURE() << "no exception";
    } catch (const FileException& e) {
      EXPECT_EQ(e.FileName(), U16(path));
      EXPECT_EQ(e.code(), SystemFileError(ERROR_DISK_FULL));
      EXPECT_EQ(e.code(), std::errc::no_space_on_device);
      // FormatMessageW's text, as UTF-8, without its line end.
      EXPECT_FALSE(e.Cause().empty());
      EXPECT_NE(e.Cause().back(), '\n');
      EXPECT_EQ(std::string(e.what()), path + ": " + e.Cause());
    }
  }
  EXPECT_EQ(ReadBytes(path), "old");
  std::remove(filler.c_str());
  std::remove(path.c_str());
}
#endif

// The time of the open file, from the same look as its length; nothing for
// a file not open for reading.
TEST(FileRead, ModificationTimeIsTheOpenFilesOwn) {
  TempDir dir;
  const std::string path = dir / "f";
  WriteBytes(path, "0123456789");
  for (const std::int64_t modified : {std::int64_t{1709210096}, std::int64_t{0}, std::int64_t{-1}}) {
    SCOPED_TRACE(modified);
    ASSERT_TRUE(SetModificationTime(path, modified));
    File file;
    EXPECT_EQ(file.ModificationTime(), std::nullopt);
    ASSERT_TRUE(file.OpenForRead(U16(path)));
    EXPECT_EQ(file.ModificationTime(), modified);
    EXPECT_EQ(file.GetLength(), 10u);
#ifndef _WIN32
    // Another file under the name since: the open one keeps its own time.
    WriteBytes(dir / "next", "x");
    ASSERT_TRUE(SetModificationTime(dir / "next", 86400));
    ASSERT_EQ(::rename((dir / "next").c_str(), path.c_str()), 0);
    EXPECT_EQ(file.ModificationTime(), modified);
    WriteBytes(path, "0123456789");
#endif
  }
  File writing;
  ASSERT_TRUE(writing.CreateForWrite(U16(dir / "out")));
  EXPECT_EQ(writing.ModificationTime(), std::nullopt);
}
