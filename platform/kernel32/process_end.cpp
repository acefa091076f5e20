#include "kernel32/process_end.h"

#include <mutex>
#include <vector>

namespace plat {
namespace {

struct Steps {
  std::mutex mutex;
  std::vector<void (*)()> list;
};

// Lives through static destruction: steps are added from any library's code.
Steps& steps() {
  static Steps* instance = new Steps;
  return *instance;
}

}  // namespace

void AtProcessEnd(void (*step)()) {
  Steps& s = steps();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.list.push_back(step);
}

void RunProcessEndSteps() {
  std::vector<void (*)()> due;
  {
    Steps& s = steps();
    std::lock_guard<std::mutex> lock(s.mutex);
    due.swap(s.list);
  }
  for (void (*step)() : due) step();
}

}  // namespace plat
