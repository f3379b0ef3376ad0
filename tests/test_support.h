#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tavrin/spectrum.h"

// Helpers shared by the test programs: a scratch folder that removes itself,
// whole-file byte I/O, and a second process that holds a file locked. Paths
// are UTF-8 with '/' between the parts, on Windows too.

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& Path() const { return m_path; }
  // The full name of `name` inside the folder.
  std::string operator/(const std::string& name) const { return m_path + "/" + name; }

 private:
  std::string m_path;
};

void WriteBytes(const std::string& path, const std::string& bytes);
std::string ReadBytes(const std::string& path);
bool Exists(const std::string& path);
// Takes away every write permission (on Windows: the read-only attribute).
bool MakeReadOnly(const std::string& path);
// Sets the file's modification time, in seconds since 1970 UTC.
bool SetModificationTime(const std::string& path, std::int64_t seconds);

// A UTF-8 path as the program's UTF-16 text.
std::u16string U16(const std::string& utf8);

// A file of `size` bytes that are all zero except `patch` written at `offset`.
std::string SpectrumBytes(std::size_t size = 4106, std::size_t offset = 0, const std::string& patch = "");
// The bytes of a spectrum file: the duration, then count(n) for channels 1..1024.
std::string SpectrumFile(std::int32_t duration, const std::function<std::int32_t(int channel)>& count);

// Counts with one peak, as the window's tests look at one: 900 above a
// background of 20 to 26, over channels 301 to 319.
std::int32_t PeakCounts(int channel);

// A spectrum of five known Gaussian lines (whole counts) on 30 counts a
// channel, the Peak List's tests' own: alone at 200.4 and 441.1 (Cs-137's
// 661.657 keV under 1.5 keV a channel), a doublet two widths apart at 600
// and 612, and a strong line at 850.
struct KnownLine {
  double centre, fwhm, area;
};
inline constexpr KnownLine kKnownLines[] = {
    {200.4, 5, 12000}, {441.1, 6, 20000}, {600, 6, 15000}, {612, 6, 9000}, {850, 8, 40000}};
std::int32_t KnownLinesCounts(int channel);
// `area` counts of a Gaussian line at `centre` with this FWHM, in channel n.
double GaussianLine(double centre, double fwhm, double area, int n);

// The 4 little-endian bytes of a word.
std::string Le32(std::int32_t value);

// The bytes of a regular file; empty for anything else or nothing there.
std::string RegularFileBytes(const std::string& path);

#ifndef _WIN32
// A zero device (reads give zeros, no length) of this test program's own.
// Opening a file for reading takes its lock, and /dev/zero is one file for
// the whole machine: two test runs at once would refuse each other's opens.
// The superuser makes a node of its own; anyone else gets /dev/zero.
const std::string& ZeroDevice();

// A folder on a small file system of its own (tmpfs) that Fill() makes full:
// what is already in it stays readable, nothing more fits. Mounting needs the
// superuser; Available() tells whether it could be made.
class FullFolder {
 public:
  FullFolder();
  ~FullFolder();
  FullFolder(const FullFolder&) = delete;
  FullFolder& operator=(const FullFolder&) = delete;

  bool Available() const { return m_mounted; }
  const std::string& Path() const { return m_path; }
  std::string operator/(const std::string& name) const { return m_path + "/" + name; }
  // Takes the room that is left (with a file named "filler").
  void Fill() const;
  // The names in the folder besides "filler", sorted.
  std::vector<std::string> Names() const;

 private:
  TempDir m_dir;
  std::string m_path;
  bool m_mounted = false;
};

// Names in a folder, sorted: what a run left there.
std::vector<std::string> FolderNames(const std::string& folder);

// Files a lab's share can hold that are no spectrum, made in dir:
// empty.dat (0 bytes), folder.dat (a folder), fifo.dat (a FIFO with no
// writer), broken.dat (a link to nothing) and loop-a.dat / loop-b.dat
// (links to each other). Returns false if the system refused one.
bool MakeHostileFiles(const TempDir& dir);
#endif

// Another process that opens `path` and holds an exclusive lock on it (on
// Windows: keeps it open without sharing) until this object goes away, as a
// second program would.
class HeldByOtherProcess {
 public:
  explicit HeldByOtherProcess(const std::string& path);
  ~HeldByOtherProcess();
  HeldByOtherProcess(const HeldByOtherProcess&) = delete;
  HeldByOtherProcess& operator=(const HeldByOtherProcess&) = delete;

 private:
#ifdef _WIN32
  void* m_process = nullptr;
  void* m_release = nullptr;  // closing this pipe end lets the child exit
#else
  int m_pid = -1;
  int m_release = -1;  // closing this pipe end lets the child exit
#endif
};

// For tests that load spectra or show the window: each starts with the global
// spectrum as a fresh run has it, whatever the tests before it loaded.
class FreshSpectrum : public testing::Test {
 protected:
  void SetUp() override { tavrin::Spectrum = tavrin::SpectrumRecord{}; }
};

#ifdef _WIN32
// What a finished program left behind.
struct ProgramRun {
  unsigned long status;
  std::string out;  // stdout's bytes as written
  std::string err;  // stderr's bytes as written
};

// Runs `program` (a name beside the test program, e.g. "tavrin-convert.exe")
// with UTF-8 arguments passed on as UTF-16, its stdout and stderr on pipes.
ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& args);
// The same with `arguments` put on the command line as they are (quotes
// and all), run in `folder`.
ProgramRun RunProgramWithLine(const std::string& program, const std::string& arguments, const std::string& folder);
#endif
