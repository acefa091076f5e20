// A simulated serial unit A for a monitor run on a serial board, on a
// pseudo-terminal of its own:
//   orvane_serial_unit CHANNELS PID
// Prints the terminal's path, which a COM port is then mapped to, and sends
// its known signal, 1,000 lines a second, between the host's start and end
// commands, for as long as process PID (the monitor) runs.
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "serialunit.h"

namespace {

constexpr double kLinesPerSecond = 1000;

bool Number(const char* text, long low, long high, long& value) {
  char* end = nullptr;
  value = std::strtol(text, &end, 10);
  return *text != '\0' && *end == '\0' && value >= low && value <= high;
}

}  // namespace

int main(int argc, char** argv) {
  long channels = 0, pid = 0;
  if (argc != 3 || !Number(argv[1], 1, 32, channels) || !Number(argv[2], 1, 0x7fffffff, pid)) {
    std::fprintf(stderr, "usage: orvane_serial_unit CHANNELS(1-32) PID\n");
    return 2;
  }
  // The process to outlive no longer: its descriptor reads once it ends.
  const int watched = static_cast<int>(::syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0));
  if (watched < 0) {
    std::fprintf(stderr, "orvane_serial_unit: no process %ld to serve\n", pid);
    return 1;
  }
  serialunit::SerialUnit unit(
      serialunit::UnitOptions{serialunit::Protocol::Commands, static_cast<int>(channels), kLinesPerSecond});
  if (unit.portPath().empty()) {
    std::fprintf(stderr, "orvane_serial_unit: no pseudo-terminal could be made\n");
    return 1;
  }
  std::printf("%s\n", unit.portPath().c_str());
  std::fflush(stdout);
  pollfd end{watched, POLLIN, 0};
  int ready = 0;
  do ready = ::poll(&end, 1, -1);
  while (ready < 0 && errno == EINTR);
  return 0;
}
