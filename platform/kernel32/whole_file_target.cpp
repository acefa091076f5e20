// Where a whole-file write lands. The write makes a fresh file and renames
// it over the path; done on the path itself, that rename would swap a
// symbolic link, a FIFO or a device for a regular file, so the link is
// followed first and anything that is not a regular file is left alone.
#include "kernel32/whole_file_target.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "kernel32/errno_map.h"

namespace plat {

namespace {

// The kernel's own bound on the links one lookup follows.
constexpr int kMostLinks = 40;

// A link's relative text names a file beside the link, not in the current
// folder.
std::string besideLink(const std::string& link, const std::string& text) {
  if (text.starts_with('/')) return text;
  const size_t slash = link.rfind('/');
  return slash == std::string::npos ? text : link.substr(0, slash + 1) + text;
}

}  // namespace

DWORD wholeFileTarget(const std::string& linuxPath, std::string& target) {
  target = linuxPath;
  for (int links = 0;; ++links) {
    struct stat st {};
    if (::lstat(target.c_str(), &st) != 0) {
      // Nothing there yet: writing to the name makes the file, also the
      // one a dangling link names, as any write through the link would.
      return errno == ENOENT ? ERROR_SUCCESS : errorFromErrno(errno);
    }
    if (S_ISREG(st.st_mode)) return ERROR_SUCCESS;
    if (!S_ISLNK(st.st_mode)) return ERROR_ACCESS_DENIED;
    if (links == kMostLinks) return errorFromErrno(ELOOP);
    char text[PATH_MAX];
    const ssize_t length = ::readlink(target.c_str(), text, sizeof text);
    if (length < 0) return errorFromErrno(errno);
    if (static_cast<size_t>(length) == sizeof text) return errorFromErrno(ENAMETOOLONG);
    target = besideLink(target, std::string(text, static_cast<size_t>(length)));
  }
}

}  // namespace plat
