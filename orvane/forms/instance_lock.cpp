#include "instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include <QFile>

namespace orvane::forms {
namespace {

// A program folder the monitor may not write still has its lock file read.
int OpenLockFile(const QByteArray& name) {
  const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  return fd >= 0 ? fd : ::open(name.constData(), O_RDONLY | O_CLOEXEC);
}

}  // namespace

InstanceLock::InstanceLock(const QString& path) {
  const int fd = OpenLockFile(QFile::encodeName(path));
  if (fd < 0) return;
  // The lock goes with the open file, so a child that outlives the monitor
  // (the descriptor is closed on exec) never keeps it.
  int taken;
  do {
    taken = flock(fd, LOCK_EX | LOCK_NB);
  } while (taken != 0 && errno == EINTR);
  if (taken != 0) {
    ::close(fd);
    return;
  }
  fd_ = fd;
}

InstanceLock::~InstanceLock() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace orvane::forms
