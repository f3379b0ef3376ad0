// What a lab's file share can throw at the converter: each input gets the
// right message, the other files are still done, and no spectrum file is
// ever changed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <sstream>
#include <vector>

#include "cli/cli_paths.h"
#include "cli/convert_cli.h"
#include "cli_run.h"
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

  const std::string lengthWrong = "The length of the file is not right! (0 bytes; a spectrum file has 4106)";
  const std::string cannotOpen = "Unable to open file!";
  // The system's reason follows: the name too long, the file read-only.
  const std::string cannotWrite = "Unable to write file! (";
  const std::string tooLong = cannotWrite + std::strerror(ENAMETOOLONG) + ")";
  const std::string readOnly = cannotWrite + std::strerror(EACCES) + ")";
  const struct {
    std::string path;
    std::string reported;  // the name on the error line
    std::string message;
  } cases[] = {
      {dir / "empty.dat", dir / "empty.dat", lengthWrong},
      {dir / "folder.dat", dir / "folder.dat", cannotOpen},
      {dir / "fifo.dat", dir / "fifo.dat", lengthWrong},  // never blocks
      {ZeroDevice(), ZeroDevice(), lengthWrong},
      {dir / "broken.dat", dir / "broken.dat", cannotOpen},
      {dir / "loop-a.dat", dir / "loop-a.dat", cannotOpen},
      {dir / "gone.dat", dir / "gone.dat", cannotOpen},
      {p259, p259 + ".7s.txt", tooLong},  // opens; its text file's name is too long
      {p260, p260, cannotOpen},
      {p4000, p4000, cannotOpen},
      {dir / "ro-target.dat", dir / "ro-target.dat.8s.txt", readOnly},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path.substr(0, 80));
    const std::string before = RegularFileBytes(c.path);
    // Each hostile input beside a good file: the good one is still done.
    std::remove((good + ".60s.txt").c_str());
    const CliRun run = Convert({c.path, good});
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
    const CliRun run = Convert({"--", path});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, path + ".30s.txt\n");
    EXPECT_TRUE(Exists(path + ".30s.txt"));
    EXPECT_EQ(ReadBytes(path), Spectrum(30));
  }
}

namespace {

// In a child: becomes `program` with `args`, or ends with status 101.
[[noreturn]] void Become(const std::string& program, const std::vector<std::string>& args) {
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  execv(program.c_str(), argv.data());
  _exit(101);
}

// What is left to read from `fd` until its last writer has gone (EIO on a
// terminal), which then closes.
std::string ReadToEnd(int fd) {
  std::string text;
  char buffer[512];
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
  close(fd);
  return text;
}

// The exit status of `child` once it has ended; -1 when a signal ended it.
int ExitStatus(pid_t child) {
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs a copy of the converter (the build may sit in a folder only its owner
// can enter) as an ordinary user: root may write anywhere. The folder must
// be one that user can enter.
CliRun RunAsOrdinaryUser(const TempDir& dir, const std::vector<std::string>& args) {
  const std::string program = dir / "tavrin-convert";
  if (!Exists(program)) {
    WriteBytes(program, ReadBytes(TAVRIN_CONVERT));
    chmod(program.c_str(), 0755);
  }
  int outFds[2], errFds[2];
  if (pipe(outFds) != 0 || pipe(errFds) != 0) return {-1, "", "no pipe"};
  const pid_t child = fork();
  if (child < 0) return {-1, "", "no fork"};
  if (child == 0) {
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(100);
    dup2(outFds[1], STDOUT_FILENO);
    dup2(errFds[1], STDERR_FILENO);
    Become(program, args);
  }
  close(outFds[1]);
  close(errFds[1]);
  // The outputs are short: each fits its pipe, so reading one after the other cannot stall.
  CliRun outcome{-1, "", ""};
  outcome.err = ReadToEnd(errFds[0]);
  outcome.out = ReadToEnd(outFds[0]);
  outcome.status = ExitStatus(child);
  return outcome;
}

}  // namespace

TEST(HostileInputs, AFolderThatCannotBeWritten) {
  TempDir dir;
  ASSERT_EQ(chmod(dir.Path().c_str(), 0755), 0);
  const std::string locked = dir / "locked";
  mkdir(locked.c_str(), 0755);
  WriteBytes(locked + "/a.dat", Spectrum(3));
  ASSERT_EQ(chmod(locked.c_str(), 0555), 0);
  const CliRun run = RunAsOrdinaryUser(dir, {locked + "/a.dat"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "tavrin-convert: " + locked + "/a.dat.3s.txt: Unable to write file! (" + std::strerror(EACCES) +
                         ")\n");
  EXPECT_EQ(ReadBytes(locked + "/a.dat"), Spectrum(3));
}

TEST(HostileInputs, APictureFolderThatCannotBeWritten) {
  TempDir dir;
  ASSERT_EQ(chmod(dir.Path().c_str(), 0755), 0);
  const std::string pictures = dir / "pictures";
  ASSERT_EQ(mkdir(pictures.c_str(), 0555), 0);
  ASSERT_EQ(chmod(pictures.c_str(), 0555), 0);  // whatever the umask
  WriteBytes(dir / "a.dat", Spectrum(3));
  WriteBytes(dir / "b.dat", Spectrum(4));
  chmod((dir / "a.dat").c_str(), 0644);
  chmod((dir / "b.dat").c_str(), 0644);
  const CliRun run =
      RunAsOrdinaryUser(dir, {"--no-convert", "--info", "--png", pictures, dir / "a.dat", dir / "b.dat"});
  EXPECT_EQ(run.status, 1);
  // Each picture is refused with its name; the info blocks are still all printed.
  const std::string prefixA = "tavrin-convert: " + pictures + "/a.dat.png: ";
  const std::string prefixB = "tavrin-convert: " + pictures + "/b.dat.png: ";
  EXPECT_EQ(run.err.rfind(prefixA, 0), 0u) << run.err;
  EXPECT_NE(run.err.find("\n" + prefixB), std::string::npos) << run.err;
  EXPECT_EQ(run.out, "==> " + dir / "a.dat <==\nDuration(s): 3\nUpper edge = 105\n\n==> " +
                         dir / "b.dat <==\nDuration(s): 4\nUpper edge = 105\n");
  EXPECT_FALSE(Exists(pictures + "/a.dat.png"));
  EXPECT_FALSE(Exists(pictures + "/b.dat.png"));
}

namespace {

// A name with the sequence that retitles a terminal, and one with a byte that
// is no UTF-8 (a C1 control to a terminal that reads Latin-1).
const std::string kRetitling = "run\x1b]0;owned\x07.dat";
const std::string kLatin1 =
    "caf\xe9\x9b"
    "2J.dat";

// Runs the converter with its standard output and error on one terminal (a
// pty in raw mode, so that the bytes arrive as written), or on one pipe;
// what both printed is `out`.
CliRun RunOnTerminal(const std::vector<std::string>& args, bool terminal) {
  int master = -1;
  int pipeFds[2] = {-1, -1};
  std::string slaveName;
  if (terminal) {
    master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return {-1, "", "no pty"};
    slaveName = ptsname(master);
  } else if (pipe(pipeFds) != 0) {
    return {-1, "", "no pipe"};
  }
  const pid_t child = fork();
  if (child < 0) return {-1, "", "no fork"};
  if (child == 0) {
    int to = pipeFds[1];
    if (terminal) {
      setsid();
      to = open(slaveName.c_str(), O_RDWR);
      termios raw{};
      if (to < 0 || tcgetattr(to, &raw) != 0) _exit(100);
      cfmakeraw(&raw);
      tcsetattr(to, TCSANOW, &raw);
    }
    dup2(to, STDOUT_FILENO);
    dup2(to, STDERR_FILENO);
    Become(TAVRIN_CONVERT, args);
  }
  if (!terminal) close(pipeFds[1]);
  CliRun outcome{-1, "", ""};
  outcome.out = ReadToEnd(terminal ? master : pipeFds[0]);
  outcome.status = ExitStatus(child);
  return outcome;
}

}  // namespace

// Control characters, C1 controls and bytes that are no UTF-8 in a name go to
// a terminal quoted as the shell's $'...', which names the same file again;
// a name of printable text, quotes and all, stays as it is.
TEST(TerminalNames, ControlCharactersAreShownAsTheShellQuotesThem) {
  const struct {
    std::string name;
    std::string shown;
  } cases[] = {
      {"plain name.dat", "plain name.dat"},
      {"caf\xc3\xa9 'x' \\ \xe2\x82\xac \xf0\x9f\x94\xac.dat", "caf\xc3\xa9 'x' \\ \xe2\x82\xac \xf0\x9f\x94\xac.dat"},
      {kRetitling, "$'run\\e]0;owned\\a.dat'"},
      {"clear\x1b[2J.dat", "$'clear\\e[2J.dat'"},
      {"tab\tit's\\.dat", "$'tab\\tit\\'s\\\\.dat'"},
      {"line\nend\r\b\v\f.dat", "$'line\\nend\\r\\b\\v\\f.dat'"},
      {std::string("nul\0one\x01\x7f", 9), "$'nul\\x00one\\x01\\x7f'"},
      {"c1\xc2\x9b"
       "31m.dat",
       "$'c1\\xc2\\x9b31m.dat'"},
      {kLatin1, "$'caf\\xe9\\x9b2J.dat'"},
      {"cut\xe2\x82", "$'cut\\xe2\\x82'"},
      {"overlong\xc0\xaf surrogate\xed\xa0\x80", "$'overlong\\xc0\\xaf surrogate\\xed\\xa0\\x80'"},
  };
  for (const auto& c : cases) EXPECT_EQ(convert::ForTerminal(c.name), c.shown) << c.shown;
}

// On a terminal the converter's listings and messages show such names
// escaped; into a pipe or a file they go as the name's own bytes.
TEST(TerminalNames, TheConverterEscapesNamesOnATerminalOnly) {
  TempDir dir;
  WriteBytes(dir / kRetitling, Spectrum(7));
  const std::string text = dir / kRetitling + ".7s.txt";
  const std::string missing = dir / kLatin1;
  for (const bool terminal : {true, false}) {
    SCOPED_TRACE(terminal ? "on a terminal" : "on pipes");
    std::remove(text.c_str());
    const CliRun written = RunOnTerminal({dir / kRetitling}, terminal);
    EXPECT_EQ(written.status, 0) << written.out;
    EXPECT_EQ(written.out, terminal ? "$'" + dir.Path() + "/run\\e]0;owned\\a.dat.7s.txt'\n" : text + "\n");
    EXPECT_TRUE(Exists(text));
    const CliRun refused = RunOnTerminal({missing}, terminal);
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.out, "tavrin-convert: " + (terminal ? "$'" + dir.Path() + "/caf\\xe9\\x9b2J.dat'" : missing) +
                               ": Unable to open file!\n");
  }
}

// Every kind of output that names a file, in-process, with both outputs
// said to be terminals: the header of a block, a CSV row, the sum's name,
// a refusal and bad usages.
TEST(TerminalNames, EveryOutputThatNamesAFileEscapesOnATerminal) {
  TempDir dir;
  const std::string name = dir / kRetitling;
  const std::string shown = "$'" + dir.Path() + "/run\\e]0;owned\\a.dat'";
  WriteBytes(name, Spectrum(7));
  WriteBytes(dir / "b.dat", Spectrum(8));
  ASSERT_EQ(mkfifo((name + ".png").c_str(), 0600), 0);
  const struct {
    const char* what;
    std::vector<std::string> args;
    std::string out, err;
  } cases[] = {
      {"blocks", {"--no-convert", "--info", name, dir / "b.dat"}, "==> " + shown + " <==", ""},
      {"CSV row", {"--no-convert", "--csv", name}, "\n" + shown + ",7,", ""},
      {"sum", {"--sum", name + ".sum", dir / "b.dat"}, "$'" + dir.Path() + "/run\\e]0;owned\\a.dat.sum'\n", ""},
      {"refusal",
       {"--no-convert", "--info", name + "x"},
       "",
       "tavrin-convert: " + shown.substr(0, shown.size() - 1) + "x'"},
      {"bad usage", {"--\x1b[2J"}, "", "unknown option '$'--\\e[2J''"},
      {"a picture's place that is no file",
       {"--png", name + ".png", dir / "b.dat"},
       "",
       "--png: the picture '" + shown.substr(0, shown.size() - 1) + ".png'' is a FIFO"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::ostringstream out, err, plainOut, plainErr;
    RunConvert(c.args, out, err, false, false, convert::Terminals{true, true});
    EXPECT_NE(out.str().find(c.out), std::string::npos) << out.str();
    EXPECT_NE(err.str().find(c.err), std::string::npos) << err.str();
    EXPECT_EQ(out.str().find('\x1b'), std::string::npos);
    EXPECT_EQ(err.str().find('\x1b'), std::string::npos);
    // Off a terminal the name's bytes are kept: the CSV names the real file.
    RunConvert(c.args, plainOut, plainErr, false);
    EXPECT_NE((plainOut.str() + plainErr.str()).find('\x1b'), std::string::npos);
  }
}
