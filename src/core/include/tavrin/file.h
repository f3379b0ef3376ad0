#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <system_error>

namespace tavrin {

// The system's error codes on files: errno values on POSIX (the generic
// category), GetLastError() codes on Windows, with the system's own texts
// (there a full disk compares equal to std::errc::no_space_on_device).
const std::error_category& SystemFileCategory();
inline std::error_code SystemFileError(int code) { return {code, SystemFileCategory()}; }

// Failures of a file that no system code names.
enum class FileErrc { kUnexpectedEnd = 1 };
std::error_code make_error_code(FileErrc error);

// An error on a file: the file's name and the cause, as an error code in its
// category. `doing` says what failed, for a cause of "<doing>: <message>".
class FileException : public std::system_error {
 public:
  FileException(std::u16string fileName, std::error_code code, const std::string& doing = {});

  const std::u16string& FileName() const { return m_fileName; }
  // The cause as the user reads it; what() is "<name>: <cause>".
  const std::string& Cause() const { return m_cause; }

 private:
  std::u16string m_fileName;
  std::string m_cause;
};

// What reading a spectrum needs of an open file. A seam, so that the loader
// can be driven through failures that a real disk cannot be made to show.
class ReadableFile {
 public:
  virtual ~ReadableFile() = default;
  virtual std::uint64_t GetLength() = 0;
  virtual void Seek(std::uint64_t offset) = 0;
  // One read of up to count bytes; fewer (0 at end of file) is not an error here.
  virtual std::size_t Read(void* buffer, std::size_t count) = 0;
  virtual void Close() = 0;
  virtual const std::u16string& Name() const = 0;
  // When the open file was last written, in seconds since 1970 UTC as
  // FileModificationTime gives it; none when the system cannot say.
  virtual std::optional<std::int64_t> ModificationTime() { return std::nullopt; }
};

// What writing a whole file needs. A seam like ReadableFile, so that the
// writers can be driven through a full disk without filling one.
class WritableFile {
 public:
  virtual ~WritableFile() = default;
  // All bytes or FileException with the system's reason.
  virtual void Write(const void* buffer, std::size_t count) = 0;
  virtual void Flush() = 0;
  // Completes the file: only now does it appear under its name.
  virtual void Close() = 0;
  virtual const std::u16string& Name() const = 0;
};

// A file opened without sharing: an exclusive flock (on Windows, share mode
// 0) that a holder elsewhere makes fail; on a file system that cannot lock
// (NFS without its lock service) it is opened without. Opening returns a plain false, with
// the reason as an error code for whoever asks; every later error throws
// FileException. The file is closed when the object goes
// away.
//
// Writing never touches the file already at the name: the bytes go to a new
// file in the same folder, which Close moves over the name once they are all
// written and forced out. A link at the name is replaced as a name, never
// written through; a replaced file's permission bits, extended attributes
// and ACL (where the file system keeps them) and, for the superuser, its
// owner carry over. An error, or an object that goes away
// without Close, leaves the old file as it was and no new file behind.
struct UnfinishedFile;  // where an interrupt finds a new file to take away

// A path cut before its own name: "runs/run7.dat" is the folder "runs/" and
// the name "run7.dat"; a bare name has the folder "" (the current one). On
// Windows a backslash, or a drive's "C:", ends the folder too.
void SplitPath(const std::u16string& path, std::u16string& folder, std::u16string& name);

// What goes between a folder and a name the program puts together: the
// system's own separator, so that a name shown reads as the system writes
// it (".\x.dat.spe" on Windows, "./x.dat.spe" elsewhere).
#ifdef _WIN32
inline constexpr char16_t kFolderSeparator = u'\\';
#else
inline constexpr char16_t kFolderSeparator = u'/';
#endif

// A folder opened once by its path (links in the path followed), so that a
// file read in it and the files written beside it are in that one folder,
// whatever its path names meanwhile. A folder whose path is swapped for a
// link or another folder is not followed there. Must outlive the files
// opened in it.
class Folder {
 public:
  Folder() = default;
  ~Folder() { Close(); }
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;

  // `path` as SplitPath gives it: "" is the current folder.
  bool Open(const std::u16string& path, std::error_code& why);
  void Close() noexcept;
  bool IsOpen() const {
#ifdef _WIN32
    return m_handle != nullptr;
#else
    return m_fd >= 0;
#endif
  }
  // The path as given; a file in the folder is named after it.
  const std::u16string& Path() const { return m_path; }
  // "<path>/<name>" (kFolderSeparator between), with no second separator
  // where the path ends in one.
  std::u16string NameOf(const std::u16string& name) const;

 private:
  friend class File;
  std::u16string m_path;
#ifdef _WIN32
  // Held without delete sharing, so the folder cannot be moved away
  // meanwhile; its identity, checked again before a file of it is used,
  // catches a system that lets it move anyway.
  void* m_handle = nullptr;
  std::uint64_t m_volume = 0;
  std::uint64_t m_index = 0;
  bool StillAtItsPath() const;
#else
  int m_fd = -1;
#endif
};

class File final : public ReadableFile, public WritableFile {
 public:
  // The longest name the program accepts, in UTF-16 code units.
  static constexpr std::size_t kMaxNameLength = 259;

  File() = default;
  ~File() override;
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  // An existing file, read only. Never blocks, even on a FIFO or a device.
  bool OpenForRead(const std::u16string& path, std::error_code& why);
  bool OpenForRead(const std::u16string& path) {
    std::error_code why;
    return OpenForRead(path, why);
  }
  // Starts a file that Close puts at `path`, new or replacing what is there.
  // Refused (false, and `why`) when the folder is missing or cannot be
  // written, or the name holds a folder, a device or FIFO, a file held by
  // another program, or a read-only file (no write permission bit at all,
  // whoever runs us).
  bool CreateForWrite(const std::u16string& path, std::error_code& why);
  bool CreateForWrite(const std::u16string& path) {
    std::error_code why;
    return CreateForWrite(path, why);
  }
  // The same for the file `name` in an open folder: the file is opened, or
  // made and moved over its name, in that folder itself.
  bool OpenForRead(const Folder& folder, const std::u16string& name, std::error_code& why);
  bool CreateForWrite(const Folder& folder, const std::u16string& name, std::error_code& why);

  bool IsOpen() const {
#ifdef _WIN32
    return m_handle != nullptr;
#else
    return m_fd >= 0;
#endif
  }
  const std::u16string& Name() const override { return m_name; }

  // The length when the file was opened and locked; 0 for FIFOs and devices.
  std::uint64_t GetLength() override;
  // From the same look at the open file as the length, so the two always
  // describe one file.
  std::optional<std::int64_t> ModificationTime() override;
  void Seek(std::uint64_t offset) override;
  std::size_t Read(void* buffer, std::size_t count) override;
  // Writes all bytes: one system call on POSIX (another for the rest of a
  // short write, which gives the system's reason); on Windows one WriteFile
  // per GiB, the most one call moves, and a short write is a full disk.
  // POSIX: a file that would pass the size limit (`ulimit -f`) is refused
  // as too large (EFBIG) before the system would end the program for it.
  void Write(const void* buffer, std::size_t count) override;
  // Forces written data out to the storage device.
  void Flush() override;
  // For reading: closes. For writing: forces out what is not yet, moves the
  // new file over the name and makes that move durable.
  void Close() override;

 private:
  [[noreturn]] void Fail(int osError) const;
  // Takes away the new file that was never completed.
  void Discard() noexcept;
#ifndef _WIN32
  bool OpenForReadIn(int folder, const std::u16string& path, const std::u16string& shownAs, std::error_code& why);
#endif

  std::u16string m_name;
  bool m_writing = false;
  bool m_flushed = false;  // nothing written since the last Flush
#ifdef _WIN32
  void* m_handle = nullptr;  // a HANDLE, kept out of this header's includes
  std::wstring m_target;     // for writing: the name, and the new file beside it
  std::wstring m_temporary;
  const Folder* m_inFolder = nullptr;  // checked again before the move
#else
  int m_fd = -1;
  std::uint64_t m_length = 0;
  std::int64_t m_modified = 0;  // for reading: st_mtime of the open's fstat
  // Regular files are read and written at m_offset with pread and pwrite;
  // others with plain read and write.
  bool m_positioned = false;
  std::uint64_t m_offset = 0;
  std::uint64_t m_sizeLimit = UINT64_MAX;  // for writing: the most bytes a file may have
  // For writing: the folder, the new file's name in it, the name it goes to,
  // and the old file at that name, locked until the move.
  int m_folder = -1;
  Folder m_ownFolder;  // the folder of a file created by its path alone
  std::string m_temporary;
  std::string m_target;
  int m_old = -1;
#endif
  UnfinishedFile* m_unfinished = nullptr;
};

// From now on an interrupt (Ctrl+C; Ctrl+Break on a Windows console), a
// hang-up, a request to terminate, and on POSIX every other signal that
// would end the program (a timer, a limit, a closed pipe, a fault) first
// takes away the new files not yet moved over their names, then ends the
// program as it would have ended it. A signal the program was started
// ignoring stays ignored, and one that already has a handler keeps it.
// Called from the thread that writes the files.
void RemoveUnfinishedFilesOnInterrupt();

// Whether both names lead to one existing file (links followed), by the
// file system's identity of it; false when either does not exist.
bool IsSameExistingFile(const std::u16string& a, const std::u16string& b);

}  // namespace tavrin

template <>
struct std::is_error_code_enum<tavrin::FileErrc> : std::true_type {};
