// What a lab's file share can throw at the converter: each input gets the
// right message, the other files are still done, and no spectrum file is
// ever changed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <sstream>

#include "cli/convert_cli.h"
#include "test_support.h"

namespace {

std::string Spectrum(std::int32_t duration) {
  return SpectrumFile(duration, [](int n) { return n % 97; });
}

// A path of exactly `length` characters: folders of 200 'd's, then a name.
std::string PathOfLength(const TempDir& dir, std::size_t length) {
  std::string path = dir.Path();
  while (length - path.size() > 255 + 1) {
    path += "/" + std::string(200, 'd');
    mkdir(path.c_str(), 0755);
  }
  return path + "/" + std::string(length - path.size() - 5, 'n') + ".dat";
}

struct Outcome {
  int status;
  std::string out, err;
};

Outcome Convert(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  const int status = RunConvert(args, out, err, false);
  return {status, out.str(), err.str()};
}

}  // namespace

TEST(HostileInputs, EachGetsItsMessageAndNothingIsLost) {
  TempDir dir;
  const std::string good = dir / "good.dat";
  WriteBytes(good, Spectrum(60));
  ASSERT_TRUE(MakeHostileFiles(dir));
  const std::string p259 = PathOfLength(dir, 259);
  WriteBytes(p259, Spectrum(7));
  const std::string p260 = PathOfLength(dir, 260);
  WriteBytes(p260, Spectrum(7));
  const std::string p4000 = PathOfLength(dir, 4000);
  WriteBytes(dir / "ro-target.dat", Spectrum(8));
  WriteBytes(dir / "ro-target.dat.8s.txt", "keep");
  chmod((dir / "ro-target.dat.8s.txt").c_str(), 0444);
  WriteBytes(dir / "full.dat", Spectrum(9));
  ASSERT_EQ(symlink("/dev/full", (dir / "full.dat.9s.txt").c_str()), 0);

  const std::string lengthWrong = "The length of the file is not right!";
  const std::string cannotOpen = "Unable to open file!";
  const std::string cannotWrite = "Unable to write file!";
  const struct {
    std::string path;
    std::string reported;  // the name on the error line
    std::string message;
  } cases[] = {
      {dir / "empty.dat", dir / "empty.dat", lengthWrong},
      {dir / "folder.dat", dir / "folder.dat", cannotOpen},
      {dir / "fifo.dat", dir / "fifo.dat", lengthWrong},  // never blocks
      {"/dev/zero", "/dev/zero", lengthWrong},
      {dir / "broken.dat", dir / "broken.dat", cannotOpen},
      {dir / "loop-a.dat", dir / "loop-a.dat", cannotOpen},
      {dir / "gone.dat", dir / "gone.dat", cannotOpen},
      {p259, p259 + ".7s.txt", cannotWrite},  // opens; its text file's name is too long
      {p260, p260, cannotOpen},
      {p4000, p4000, cannotOpen},
      {dir / "ro-target.dat", dir / "ro-target.dat.8s.txt", cannotWrite},
      {dir / "full.dat", dir / "full.dat.9s.txt", "No space left on device"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path.substr(0, 80));
    const std::string before = RegularFileBytes(c.path);
    // Each hostile input beside a good file: the good one is still done.
    std::remove((good + ".60s.txt").c_str());
    const Outcome run = Convert({c.path, good});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "tavrin-convert: " + c.reported + ": " + c.message + "\n");
    EXPECT_EQ(run.out, good + ".60s.txt\n");
    EXPECT_EQ(RegularFileBytes(c.path), before);
  }
  EXPECT_EQ(ReadBytes(dir / "ro-target.dat.8s.txt"), "keep");
  EXPECT_EQ(Convert({"--no-convert", "--info", p259}).status, 0);
}

TEST(HostileInputs, OddNamesWork) {
  TempDir dir;
  for (const std::string name : {"with space.dat", "new\nline.dat", "光谱 测量.dat", "-leading-dash.dat"}) {
    const std::string path = dir / name;
    WriteBytes(path, Spectrum(30));
    const Outcome run = Convert({"--", path});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, path + ".30s.txt\n");
    EXPECT_TRUE(Exists(path + ".30s.txt"));
    EXPECT_EQ(ReadBytes(path), Spectrum(30));
  }
}

TEST(HostileInputs, AFolderThatCannotBeWritten) {
  TempDir dir;
  ASSERT_EQ(chmod(dir.Path().c_str(), 0755), 0);
  const std::string locked = dir / "locked";
  mkdir(locked.c_str(), 0755);
  WriteBytes(locked + "/a.dat", Spectrum(3));
  ASSERT_EQ(chmod(locked.c_str(), 0555), 0);
  // A copy of the program where that user may run it (the build may sit in
  // a folder only its owner can enter).
  const std::string program = dir / "tavrin-convert";
  WriteBytes(program, ReadBytes(TAVRIN_CONVERT));
  ASSERT_EQ(chmod(program.c_str(), 0755), 0);
  // Root may write anywhere, so the converter runs as an ordinary user then.
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(100);
    dup2(pipeFds[1], STDERR_FILENO);
    execl(program.c_str(), program.c_str(), (locked + "/a.dat").c_str(), static_cast<char*>(nullptr));
    _exit(101);
  }
  close(pipeFds[1]);
  std::string err;
  char buffer[512];
  for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;) err.append(buffer, static_cast<std::size_t>(n));
  close(pipeFds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(err, "tavrin-convert: " + locked + "/a.dat.3s.txt: Unable to write file!\n");
  EXPECT_EQ(ReadBytes(locked + "/a.dat"), Spectrum(3));
}
