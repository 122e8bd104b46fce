/*
 * Reads and writes whole files, and reports failures as text built from errno. ReadJsonFile chains
 * ReadFileText, which bounds the size, and ParseJsonText, which runs CheckJsonText before the
 * parser. WriteFileReplacing fills a temporary file and renames it over the target as its last
 * step. OutputFile instead writes straight to its target through a stdio stream and remembers the
 * first failure. Since later calls may change errno, each failure turns it into text before
 * cleaning up.
 */
#include "engine/data/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace engine {

namespace fs = std::filesystem;

namespace {

std::string Reason(std::string_view what, int error) {
  return std::string(what) + " (" + std::strerror(error) + ")";
}

// Shifting by 20 rounds down to whole units: a limit of 64 << 20 bytes reads "64 MB".
std::string Megabytes(std::size_t bytes) { return std::to_string(bytes >> 20) + " MB"; }

// Owns one descriptor. A negative one, from a failed open, is accepted and left alone; copying is
// deleted because two owners would close the same number twice.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }
  // Closes now; the result counts for writes, whose last errors show here.
  bool Close() {
    const int fd = fd_;
    // Cleared before the close, so the destructor does not close the number again, even when this
    // close reports an error.
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

// A single write may take only part of the bytes, so the loop drops what was taken and goes on. On
// false, errno holds the reason.
bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write of zero bytes sets no errno, so one is supplied for the caller's message.
      if (n == 0) errno = EIO;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// A new file beside `path`, created exclusively.
int CreateTemporary(const fs::path& path, std::string& temp) {
  // Same directory as the target, so the rename stays within one directory. For "a.json" in
  // process 42 the names run from "a.json.tmp42-0" to "a.json.tmp42-99".
  const std::string base = path.string() + ".tmp" + std::to_string(::getpid()) + "-";
  for (int i = 0; i < 100; ++i) {
    temp = base + std::to_string(i);
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    // Only a taken name is worth another try; any other error goes straight back with errno
    // intact.
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

}  // namespace

bool ReadFileText(const fs::path& path, std::size_t limit, std::string& out, std::string& error) {
  // Non-blocking, so opening a FIFO returns at once and is refused below.
  FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (fd.get() < 0) {
    error = Reason("cannot be read", errno);
    return false;
  }
  struct stat st {};
  // Asks about the open descriptor, not the path, so the checks apply to the very file that is
  // read, even if the path is replaced meanwhile.
  if (::fstat(fd.get(), &st) != 0) {
    error = Reason("cannot be read", errno);
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    error = S_ISDIR(st.st_mode) ? "is a folder, not a file" : "is not a regular file";
    return false;
  }
  if (static_cast<std::uintmax_t>(st.st_size) > limit) {
    error = "is larger than " + Megabytes(limit);
    return false;
  }
  // The reported size is only a first guess; the loop below copes with a file that grows or
  // shrinks while it is read.
  std::string text(static_cast<std::size_t>(st.st_size), '\0');
  std::size_t used = 0;
  // The buffer always has room before a read, since a request for zero bytes would return 0 and
  // look like the end. A 10-byte file fills its buffer, which grows to 10 + 5 + 4096 = 4111, and
  // the next read returns 0.
  for (;;) {
    // One byte more than the limit shows a file that grew past it.
    if (used == text.size()) text.resize(std::min(limit + 1, used + (used / 2) + 4096));
    const ssize_t n = ::read(fd.get(), text.data() + used, text.size() - used);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = Reason("cannot be read", errno);
      return false;
    }
    if (n == 0) break;
    used += static_cast<std::size_t>(n);
    if (used > limit) {
      error = "is larger than " + Megabytes(limit);
      return false;
    }
  }
  text.resize(used);
  // The caller's string is touched only on success.
  out = std::move(text);
  return true;
}

bool CheckJsonText(std::string_view text, std::string& error) {
  if (const std::size_t nul = text.find('\0'); nul != std::string_view::npos) {
    error = "a NUL byte at byte " + std::to_string(nul + 1);
    return false;
  }
  // Brackets outside strings are the structure of any valid document; an
  // invalid one is refused by the parser anyway.
  int depth = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') {
        // Skips the escaped character, so the quote in \" does not end the string.
        ++i;
      } else if (c == '"') {
        inString = false;
      }
      continue;
    }
    if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > kJsonDepthLimit) {
        error = "nested deeper than " + std::to_string(kJsonDepthLimit) + " levels (byte " +
                std::to_string(i + 1) + ")";
        return false;
      }
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return true;
}

bool ParseJsonText(std::string_view text, Json& out, std::string& error) {
  if (!CheckJsonText(text, error)) return false;
  try {
    out = Json::parse(text);
  } catch (const Json::parse_error& e) {
    error = "not valid JSON (byte " + std::to_string(e.byte) + ")";
    return false;
  } catch (const Json::exception&) {
    // Must follow the parse_error handler, as this base type would catch those too and lose the
    // byte position.
    error = "not valid JSON (a number out of range)";
    return false;
  }
  return true;
}

bool ReadJsonFile(const fs::path& path, std::size_t limit, Json& out, std::string& error) {
  std::string text;
  return ReadFileText(path, limit, text, error) && ParseJsonText(text, out, error);
}

bool CanReplace(const fs::path& path, std::string& error) {
  std::error_code ec;
  const fs::file_status st = fs::status(path, ec);
  // Tested before ec, because a missing file may set ec as well and still counts as replaceable.
  if (st.type() == fs::file_type::not_found || st.type() == fs::file_type::regular) return true;
  error = ec ? Reason("cannot be checked", ec.value()) : "exists and is not a regular file";
  return false;
}

bool WriteFileReplacing(const fs::path& path, std::string_view bytes, std::string& error) {
  if (!CanReplace(path, error)) return false;
  std::string temp;
  FileDescriptor fd(CreateTemporary(path, temp));
  if (fd.get() < 0) {
    error = Reason("cannot be created", errno);
    return false;
  }
  const auto fail = [&](std::string_view what) {
    // Taken before the unlink, which may change errno.
    error = Reason(what, errno);
    ::unlink(temp.c_str());
    return false;
  };
  if (!WriteAll(fd.get(), bytes)) return fail("cannot be written");
  // Forces the bytes to disk before the rename gives them the target's name. EINVAL means the file
  // does not support syncing, which is not a failed write.
  if (::fsync(fd.get()) != 0 && errno != EINVAL) return fail("cannot be written");
  if (!fd.Close()) return fail("cannot be written");
  if (::rename(temp.c_str(), path.c_str()) != 0) return fail("cannot be replaced");
  return true;
}

// A failure here has nowhere to go; a caller who needs the result calls Close first.
OutputFile::~OutputFile() {
  std::string ignored;
  Close(ignored);
}

bool OutputFile::Open(const fs::path& path, std::string& error) {
  file_ = std::fopen(path.c_str(), "wb");
  if (file_ == nullptr) {
    error = Reason("cannot be created", errno);
    return false;
  }
  error_.clear();
  return true;
}

bool OutputFile::Fail() {
  // Later failures keep the first reason. The text is never empty, which is what lets Failed()
  // test error_ alone.
  if (error_.empty()) error_ = Reason("cannot be written", errno);
  return false;
}

bool OutputFile::Write(std::string_view bytes) {
  if (file_ == nullptr || Failed()) return false;
  // Success may only mean the bytes reached the stream's buffer; a full disk can first show in
  // Flush or Close.
  if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) return Fail();
  return true;
}

bool OutputFile::Flush() {
  if (file_ == nullptr || Failed()) return false;
  return std::fflush(file_) == 0 || Fail();
}

bool OutputFile::Close(std::string& error) {
  // A repeated Close gives the same result as the first one.
  if (file_ == nullptr) {
    error = error_;
    return !Failed();
  }
  if (!Failed()) Flush();
  // Runs even after an earlier failure, so the stream is released either way.
  if (std::fclose(file_) != 0) Fail();
  file_ = nullptr;
  error = error_;
  return !Failed();
}

}  // namespace engine
