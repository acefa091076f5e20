/*
 * Tests of the serial port calls against a pseudo-terminal. The fixture opens the master side and
 * publishes the slave path in ORVANE_COM7; each test then opens COM7 through CreateFileA and
 * writes to or reads from the master as the device would. Helpers send bytes, set time-outs, and
 * poll ClearCommError until bytes are queued. The tests check name mapping, exclusive opening, DCB
 * and time-out round trips, the read time-out rules, purging, and failure once the line hangs up.
 * One plain test checks plat::comPortNumber on its own.
 */
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <windows.h>
#include <gtest/gtest.h>
#include <platform/serial_port_name.h>

#include <atomic>
#include <cstring>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// Uses the steady clock, so wall-clock changes cannot skew the timing checks.
long msSince(Clock::time_point start) {
  return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

// Whether a thread of this process sleeps in the kernel, as a reader blocked
// on the port does.
bool asleep(pid_t thread) {
  // The state letter follows the ')' that ends the command name, plus a space; rfind is used
  // because the name itself may contain ')'. An unreadable file leaves the line empty and gives
  // false.
  std::ifstream stat("/proc/self/task/" + std::to_string(thread) + "/stat");
  std::string line;
  std::getline(stat, line);
  const std::size_t name = line.rfind(')');
  return name != std::string::npos && name + 2 < line.size() && line[name + 2] == 'S';
}

// A pseudo-terminal whose slave side is COM7; the test plays the serial unit
// on the master side.
class SerialTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // O_NOCTTY keeps the master from becoming the test's controlling terminal; grantpt and
    // unlockpt must succeed before the slave can be opened.
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(master_, 0);
    ASSERT_EQ(::grantpt(master_), 0);
    ASSERT_EQ(::unlockpt(master_), 0);
    // ptsname names the slave device that COM7 is mapped to.
    ASSERT_EQ(::setenv("ORVANE_COM7", ::ptsname(master_), 1), 0);
  }
  void TearDown() override {
    // Tests that close port_ themselves set it back to INVALID_HANDLE_VALUE, so it is not closed
    // twice.
    if (port_ != INVALID_HANDLE_VALUE) CloseHandle(port_);
    ::close(master_);
    ::unsetenv("ORVANE_COM7");
  }

  HANDLE openPort(const char* name = "COM7") {
    // Share mode 0 asks for exclusive use, which the refused second open relies on.
    return CreateFileA(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  }
  void openAndSetTimeouts(DWORD interval, DWORD multiplier, DWORD constant) {
    port_ = openPort();
    ASSERT_NE(port_, INVALID_HANDLE_VALUE);
    // Fields in COMMTIMEOUTS order: read interval, read multiplier, read constant, write
    // multiplier, then a write constant of 1000 ms.
    COMMTIMEOUTS timeouts{interval, multiplier, constant, 0, 1000};
    ASSERT_TRUE(SetCommTimeouts(port_, &timeouts));
  }
  // As with any helper, a failed ASSERT here only returns from send, and the test goes on.
  void send(const char* bytes) { ASSERT_EQ(::write(master_, bytes, strlen(bytes)), static_cast<ssize_t>(strlen(bytes))); }
  // Waits (bounded) until the port has `count` bytes queued.
  void waitQueued(DWORD count) {
    COMSTAT status{};
    // 500 rounds of 2 ms bound the wait to about a second plus the calls' own time.
    for (int i = 0; i < 500; ++i) {
      ASSERT_TRUE(ClearCommError(port_, nullptr, &status));
      if (status.cbInQue >= count) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    FAIL() << "bytes did not arrive";
  }

  int master_ = -1;
  HANDLE port_ = INVALID_HANDLE_VALUE;
};

TEST_F(SerialTest, PortOpensByMappedNameAndOnlyOnce) {
  port_ = openPort();
  ASSERT_NE(port_, INVALID_HANDLE_VALUE);
  // Another spelling of the same device, with the device prefix and lower case, is refused while
  // the first handle is open.
  EXPECT_EQ(openPort("\\\\.\\com7"), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  ASSERT_TRUE(CloseHandle(port_));
  port_ = openPort("\\\\.\\COM7");
  EXPECT_NE(port_, INVALID_HANDLE_VALUE) << "closing frees the port";
}

// The port a device name opens, as tools that set a port up beforehand ask
// for it: COM1 to COM255 under both device prefixes, nothing else.
TEST(SerialPortName, NamesOpenPortsOneTo255) {
  const struct {
    const char* name;
    int port;
  } kCases[] = {{"COM1", 1},     {"com255", 255}, {"COM256", 0},         {"COM0", 0},
                {"COM07", 0},    {"COM3:", 3},    {"\\\\.\\COM3", 3},    {"\\\\?\\com3", 3},
                {"\\\\?\\C:\\COM3", 0}, {"COM3x", 0},  {"COM", 0},            {"", 0}};
  // A leading zero, port 0 and 256 all give 0, a trailing colon is allowed, and a path that merely
  // ends in COM3 is no device name.
  for (const auto& c : kCases) EXPECT_EQ(plat::comPortNumber(c.name), c.port) << c.name;
  EXPECT_EQ(plat::comPortNumber(nullptr), 0);
}

TEST_F(SerialTest, MissingOrNonTerminalDeviceIsNotFound) {
  // A path that does not exist and a device that is not a terminal both end as not found.
  ASSERT_EQ(::setenv("ORVANE_COM9", "/nonexistent/tty", 1), 0);
  EXPECT_EQ(openPort("COM9"), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  ASSERT_EQ(::setenv("ORVANE_COM9", "/dev/null", 1), 0);
  EXPECT_EQ(openPort("COM9"), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  ::unsetenv("ORVANE_COM9");
}

TEST_F(SerialTest, CommStateRoundTripsWhatThePortKeeps) {
  port_ = openPort();
  ASSERT_NE(port_, INVALID_HANDLE_VALUE);
  DCB dcb{};
  dcb.DCBlength = sizeof dcb;
  ASSERT_TRUE(GetCommState(port_, &dcb));
  // 460800 is passed as a plain number rather than a CBR_ constant, and must still come back as
  // given.
  for (DWORD baud : {DWORD{CBR_115200}, DWORD{460800}, DWORD{CBR_9600}}) {
    dcb.BaudRate = baud;
    dcb.ByteSize = 8;
    dcb.Parity = NOPARITY;
    dcb.StopBits = ONESTOPBIT;
    dcb.fBinary = 0;
    dcb.fOutxCtsFlow = 0;
    dcb.fOutxDsrFlow = 0;
    dcb.fDtrControl = DTR_CONTROL_DISABLE;
    dcb.fRtsControl = RTS_CONTROL_DISABLE;
    dcb.XonChar = 0x21;
    ASSERT_TRUE(SetCommState(port_, &dcb)) << baud;
    DCB back{};
    ASSERT_TRUE(GetCommState(port_, &back));
    EXPECT_EQ(back.BaudRate, baud);
    EXPECT_EQ(back.ByteSize, 8);
    EXPECT_EQ(back.Parity, NOPARITY);
    EXPECT_EQ(back.StopBits, ONESTOPBIT);
    EXPECT_EQ(back.fOutxCtsFlow, 0u);
    EXPECT_EQ(back.fDtrControl, static_cast<DWORD>(DTR_CONTROL_DISABLE)) << "flags stay as set";
    EXPECT_EQ(back.XonChar, 0x21);
  }
  // Stop bits are kept by a pseudo-terminal too (it forces 8 bits, no parity).
  dcb.StopBits = TWOSTOPBITS;
  ASSERT_TRUE(SetCommState(port_, &dcb));
  DCB back{};
  ASSERT_TRUE(GetCommState(port_, &back));
  EXPECT_EQ(back.StopBits, TWOSTOPBITS);
}

TEST_F(SerialTest, UnsupportedSettingsAreRefusedAndChangeNothing) {
  port_ = openPort();
  ASSERT_NE(port_, INVALID_HANDLE_VALUE);
  DCB good{};
  ASSERT_TRUE(GetCommState(port_, &good));
  good.BaudRate = CBR_115200;
  ASSERT_TRUE(SetCommState(port_, &good));
  const struct {
    DWORD baud;
    BYTE size, parity, stop;
  } bad[] = {{12345, 8, NOPARITY, ONESTOPBIT},     {CBR_14400, 8, NOPARITY, ONESTOPBIT},
             {CBR_9600, 9, NOPARITY, ONESTOPBIT},  {CBR_9600, 4, NOPARITY, ONESTOPBIT},
             {CBR_9600, 8, MARKPARITY, ONESTOPBIT}, {CBR_9600, 8, NOPARITY, ONE5STOPBITS}};
  // Each bad row starts from the accepted DCB and changes the four format fields: an unlisted
  // baud, 14400, sizes 9 and 4, mark parity, and 1.5 stop bits.
  for (const auto& b : bad) {
    DCB dcb = good;
    dcb.BaudRate = b.baud;
    dcb.ByteSize = b.size;
    dcb.Parity = b.parity;
    dcb.StopBits = b.stop;
    EXPECT_FALSE(SetCommState(port_, &dcb)) << b.baud;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  }
  DCB back{};
  ASSERT_TRUE(GetCommState(port_, &back));
  // The refused calls left the earlier 115200 in place.
  EXPECT_EQ(back.BaudRate, static_cast<DWORD>(CBR_115200));
  EXPECT_FALSE(SetCommState(port_, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_FALSE(SetCommTimeouts(port_, nullptr));

  // A handle of the wrong kind, an event, is refused as an invalid handle.
  HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  EXPECT_FALSE(GetCommState(event, &back));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  CloseHandle(event);
}

TEST_F(SerialTest, TimeoutsRoundTrip) {
  port_ = openPort();
  ASSERT_NE(port_, INVALID_HANDLE_VALUE);
  COMMTIMEOUTS set{1000, 0, 1000, 0, 1000};
  ASSERT_TRUE(SetCommTimeouts(port_, &set));
  COMMTIMEOUTS back{};
  ASSERT_TRUE(GetCommTimeouts(port_, &back));
  EXPECT_EQ(back.ReadIntervalTimeout, 1000u);
  EXPECT_EQ(back.ReadTotalTimeoutConstant, 1000u);
  EXPECT_EQ(back.WriteTotalTimeoutConstant, 1000u);
  // SetupComm's queue sizes are accepted.
  EXPECT_TRUE(SetupComm(port_, 4096, 4096));
}

TEST_F(SerialTest, TotalTimeoutReturnsTheBytesThatCameWithShortCount) {
  // Only a total limit of 150 ms applies, so the 16-byte read gets 3 bytes and waits out the rest;
  // the check against 120 leaves slack for timer granularity.
  openAndSetTimeouts(0, 0, 150);
  send("abc");
  char buffer[16] = {};
  DWORD got = 0;
  const auto start = Clock::now();
  ASSERT_TRUE(ReadFile(port_, buffer, sizeof buffer, &got, nullptr));
  EXPECT_EQ(got, 3u);
  EXPECT_EQ(std::string(buffer, got), "abc");
  EXPECT_GE(msSince(start), 120) << "waited for the rest until the total limit";

  // Nothing at all: TRUE with no bytes at the limit.
  ASSERT_TRUE(ReadFile(port_, buffer, sizeof buffer, &got, nullptr));
  EXPECT_EQ(got, 0u);
}

TEST_F(SerialTest, IntervalTimeoutEndsTheReadAfterTheLastByte) {
  openAndSetTimeouts(60, 0, 0);  // no total limit
  send("xy");
  // Both bytes are queued before the read starts, so the 60 ms gap after the last of them ends the
  // read with 2.
  waitQueued(2);
  char buffer[16];
  DWORD got = 0;
  ASSERT_TRUE(ReadFile(port_, buffer, sizeof buffer, &got, nullptr));
  EXPECT_EQ(got, 2u);

  // The interval only starts with the first byte: a late first byte still
  // arrives.
  std::thread late([&] {
    // 150 ms is more than twice the 60 ms interval, so a timer started by the read itself would
    // end it empty.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    send("z");
  });
  ASSERT_TRUE(ReadFile(port_, buffer, sizeof buffer, &got, nullptr));
  late.join();
  EXPECT_EQ(got, 1u);
  EXPECT_EQ(buffer[0], 'z');
}

TEST_F(SerialTest, ReadEndsAsSoonAsTheCountIsThere) {
  openAndSetTimeouts(1000, 0, 1000);  // the settings the acquisition code uses
  send("12345");
  char buffer[5];
  DWORD got = 0;
  const auto start = Clock::now();
  ASSERT_TRUE(ReadFile(port_, buffer, sizeof buffer, &got, nullptr));
  EXPECT_EQ(got, 5u);
  // 900 stays below the 1000 ms constant, so a read that waited out the limit fails here.
  EXPECT_LT(msSince(start), 900) << "no wait once every byte came";
}

TEST_F(SerialTest, MaxIntervalWithZeroTotalsReturnsAtOnce) {
  // A MAXDWORD interval with zero totals returns whatever is queued at once, even nothing.
  openAndSetTimeouts(MAXDWORD, 0, 0);
  char buffer[16];
  // got starts at 99, so a read that leaves it unset is caught.
  DWORD got = 99;
  ASSERT_TRUE(ReadFile(port_, buffer, sizeof buffer, &got, nullptr));
  EXPECT_EQ(got, 0u);
  send("hi");
  waitQueued(2);
  ASSERT_TRUE(ReadFile(port_, buffer, sizeof buffer, &got, nullptr));
  EXPECT_EQ(got, 2u);
}

TEST_F(SerialTest, ZeroTimeoutsWaitForEveryByte) {
  // With all time-outs zero, the read blocks until all 4 bytes of the buffer arrive.
  openAndSetTimeouts(0, 0, 0);
  char buffer[4];
  DWORD got = 0;
  BOOL ok = FALSE;
  std::atomic<bool> done{false};
  std::thread reader([&] {
    ok = ReadFile(port_, buffer, sizeof buffer, &got, nullptr);
    done = true;
  });
  send("ab");
  // 30 ms gives the reader time to take the first two bytes and still be waiting.
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_FALSE(done.load()) << "half the bytes do not end the read";
  send("cd");
  reader.join();
  EXPECT_TRUE(ok);
  EXPECT_EQ(std::string(buffer, got), "abcd");
}

TEST_F(SerialTest, ClosingThePortEndsABlockedRead) {
  openAndSetTimeouts(0, 0, 0);
  // The reader uses a copy of the handle, since the main thread sets port_ to INVALID_HANDLE_VALUE
  // while the read runs.
  HANDLE port = port_;
  char buffer[4];
  DWORD got = 0;
  BOOL ok = TRUE;
  DWORD error = 0;
  std::atomic<pid_t> thread{0};
  std::thread reader([&] {
    // gettid gives the kernel thread id that /proc/self/task lists, which asleep needs.
    thread = static_cast<pid_t>(::syscall(SYS_gettid));
    ok = ReadFile(port, buffer, sizeof buffer, &got, nullptr);
    error = GetLastError();
  });
  // The close must meet the read blocked: one that came before the read
  // would leave it an invalid handle instead.
  const Clock::time_point bound = Clock::now() + std::chrono::seconds(10);
  while ((thread == 0 || !asleep(thread)) && Clock::now() < bound) std::this_thread::yield();
  EXPECT_TRUE(asleep(thread)) << "the reader never blocked";
  ASSERT_TRUE(CloseHandle(port_));
  // Reset so TearDown does not close the handle a second time.
  port_ = INVALID_HANDLE_VALUE;
  reader.join();
  EXPECT_FALSE(ok);
  EXPECT_EQ(error, static_cast<DWORD>(ERROR_OPERATION_ABORTED));
}

TEST_F(SerialTest, WriteReachesTheOtherEnd) {
  openAndSetTimeouts(0, 0, 0);
  DWORD sent = 0;
  // The 9 bytes include the two control bytes and the CRLF.
  ASSERT_TRUE(WriteFile(port_, "\x01\x02hello\r\n", 9, &sent, nullptr));
  EXPECT_EQ(sent, 9u);
  std::string received;
  // The pseudo-terminal may deliver the bytes in several chunks; each poll waits up to 2 s, and at
  // most 100 reads are taken.
  for (int i = 0; i < 100 && received.size() < 9; ++i) {
    pollfd fd{master_, POLLIN, 0};
    ASSERT_GT(::poll(&fd, 1, 2000), 0);
    char chunk[16];
    ssize_t n = ::read(master_, chunk, sizeof chunk);
    ASSERT_GT(n, 0);
    received.append(chunk, static_cast<size_t>(n));
  }
  EXPECT_EQ(received, std::string("\x01\x02hello\r\n", 9)) << "raw: no line-end translation";
}

TEST_F(SerialTest, ClearCommErrorCountsQueuedBytesAndPurgeDropsThem) {
  openAndSetTimeouts(MAXDWORD, 0, 0);
  send("12345678");
  waitQueued(8);
  // errors starts at 99, so seeing it set to 0 proves it was written.
  DWORD errors = 99;
  COMSTAT status{};
  ASSERT_TRUE(ClearCommError(port_, &errors, &status));
  EXPECT_EQ(errors, 0u);
  EXPECT_EQ(status.cbInQue, 8u);
  // Purging the receive side drops the 8 queued bytes, so the next read with a MAXDWORD interval
  // returns 0 at once.
  ASSERT_TRUE(PurgeComm(port_, PURGE_RXCLEAR | PURGE_RXABORT));
  ASSERT_TRUE(ClearCommError(port_, nullptr, &status));
  EXPECT_EQ(status.cbInQue, 0u);
  char buffer[8];
  DWORD got = 99;
  ASSERT_TRUE(ReadFile(port_, buffer, sizeof buffer, &got, nullptr));
  EXPECT_EQ(got, 0u);
  EXPECT_FALSE(PurgeComm(port_, 0x100));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

// An unplugged device hangs its tty up; each call that would tell the
// caller what arrived fails, where a count of 0 would pass for silence.
TEST_F(SerialTest, AHungUpLineFailsTheCountAndTheRead) {
  openAndSetTimeouts(MAXDWORD, 0, 0);
  char buffer[8];
  DWORD got = 0;
  COMSTAT status{};
  // Both calls succeed on an open line with nothing queued, the state a hang-up must not be
  // mistaken for.
  EXPECT_TRUE(ClearCommError(port_, nullptr, &status)) << "an open, silent line";
  EXPECT_TRUE(ReadFile(port_, buffer, sizeof buffer, &got, nullptr));
  ::close(master_);
  // Set to -1 so TearDown does not close this descriptor number again after it may have been
  // reused.
  master_ = -1;
  struct Row {
    const char* call;
    bool read;
    COMMTIMEOUTS timeouts;
  } const rows[] = {
      {"ClearCommError", false, {MAXDWORD, 0, 0, 0, 0}},
      {"ReadFile, what is there now", true, {MAXDWORD, 0, 0, 0, 0}},
      {"ReadFile, the units' time-outs", true, {1000, 0, 1000, 0, 1000}},
      {"ReadFile, until every byte came", true, {0, 0, 0, 0, 0}},
  };
  // Rows are copied because SetCommTimeouts takes a non-const pointer. The rows cover each
  // time-out mode, including all zeros, which would block on a silent line rather than fail.
  for (Row row : rows) {
    SCOPED_TRACE(row.call);
    ASSERT_TRUE(SetCommTimeouts(port_, &row.timeouts));
    // The last error is cleared first, so a code left from an earlier call cannot make the check
    // pass.
    SetLastError(0);
    const BOOL ok = row.read ? ReadFile(port_, buffer, sizeof buffer, &got, nullptr)
                             : ClearCommError(port_, nullptr, &status);
    EXPECT_FALSE(ok);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_GEN_FAILURE));
  }
}

}  // namespace
