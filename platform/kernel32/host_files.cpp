// C-runtime opens through the path mapping, and whole-file replacement.
#include <fcntl.h>
#include <platform/host_files.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "kernel32/errno_map.h"
#include "kernel32/paths.h"
#include "kernel32/unique_fd.h"
#include "kernel32/whole_file_target.h"

namespace plat {

// A null or empty Windows path gives an empty string without consulting the path mapping.
std::string HostPath(const char* windowsPath) {
  if (windowsPath == nullptr || *windowsPath == '\0') return {};
  return mapWindowsPath(windowsPath);
}

CFile OpenFile(const char* windowsPath, const char* mode) {
  const std::string path = mappedOrFail(windowsPath);
  // An empty mapped path or a null mode gives an empty CFile; a failed fopen reports errno against
  // the mapped path.
  if (path.empty() || mode == nullptr) return CFile();
  CFile file(std::fopen(path.c_str(), mode));
  if (!file) failPath(errno, path);
  return file;
}

namespace {

// Loops because one write may move fewer bytes than asked; EINTR retries, and a write of zero
// bytes is reported as ENOSPC instead of looping forever.
bool writeAll(int fd, const void* data, size_t size) {
  const char* at = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = ::write(fd, at, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = ENOSPC;
      return false;
    }
    at += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

bool WholeFileTarget(const std::string& linuxPath, std::string& target) {
  const DWORD error = wholeFileTarget(linuxPath, target);
  if (error == ERROR_SUCCESS) return true;
  SetLastError(error);
  return false;
}

bool WriteWholeHostFile(const std::string& linuxPath, const void* data, size_t size) {
  if (linuxPath.empty() || (data == nullptr && size > 0)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  std::string target;
  if (!WholeFileTarget(linuxPath, target)) return false;
  // The temporary sits beside the target so the final rename replaces it in one step; mkstemp
  // fills in the six X's.
  std::string temporary = target + ".XXXXXX";
  UniqueFd fd(::mkstemp(temporary.data()));
  if (!fd) return failPath(errno, target) != FALSE;
  // mkstemp makes 0600; a replaced file keeps its mode, a new one gets the
  // mode an ordinary create would give it.
  struct stat old {};
  if (::stat(target.c_str(), &old) == 0) {
    ::fchmod(fd.get(), old.st_mode & 07777);
  } else {
    // The umask can only be read by setting it, so it is restored at once; with umask 022 the file
    // gets 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd.get(), 0666 & ~mask);
  }
  // The fsync comes before the rename so the target never names data that is not yet on disk.
  const bool written = writeAll(fd.get(), data, size) && ::fsync(fd.get()) == 0;
  // Saved before close and rename can overwrite errno.
  const int error = errno;
  if (!fd.close() || !written || ::rename(temporary.c_str(), target.c_str()) != 0) {
    // A failed write reports its saved errno; otherwise the failure came from close or rename.
    const int failure = written ? errno : error;
    ::unlink(temporary.c_str());
    SetLastError(errorFromErrno(failure));
    return false;
  }
  return true;
}

bool WriteWholeFile(const char* windowsPath, const void* data, size_t size) {
  const std::string path = mappedOrFail(windowsPath);
  return !path.empty() && WriteWholeHostFile(path, data, size);
}

}  // namespace plat
