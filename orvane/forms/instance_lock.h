// The program folder's instance lock: the first monitor of a folder holds
// a file lock on ORVANE.lck for its whole life, and the kernel lets it go
// when that monitor ends, however it ends. What the file holds means
// nothing: a file left by a killed monitor, or naming a process id that a
// stranger (or this very process) now has, keeps no one away.
#pragma once
#include <QString>

namespace orvane::forms {

class InstanceLock {
 public:
  // Takes the lock when no live holder has it; never waits.
  explicit InstanceLock(const QString& path);
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  // False when another live instance holds it, or the file cannot be opened
  // at all (then no instance can be shown to be the only one).
  bool Held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

}  // namespace orvane::forms
