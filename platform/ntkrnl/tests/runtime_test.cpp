// Registry queries, strings, pool, probes, copies to and from caller memory
// and the resource map.
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <fstream>
#include <iterator>
#include <utility>
#include <string>
#include <thread>
#include <vector>

#include "kernel_fixture.h"

using RuntimeTest = KernelTest;

namespace {

// Length counts bytes, so it is halved to get the number of UTF-16 units; no terminator is needed.
std::u16string wide(const UNICODE_STRING& s) { return std::u16string(s.Buffer, s.Length / 2); }

// The \Registry\Machine form of the key that createKey makes under HKEY_LOCAL_MACHINE, as
// RTL_REGISTRY_ABSOLUTE takes it.
const char16_t* kKeyPath = u"\\Registry\\Machine\\System\\CurrentControlSet\\Services\\Q\\GroupNumber1";

}  // namespace

TEST_F(RuntimeTest, RegistryQueriesReadTheWin32Store) {
  HKEY key = createKey("SYSTEM\\CurrentControlSet\\Services\\Q\\GroupNumber1");
  // An all-ones value checks that the whole 32 bits arrive unchanged.
  setDword(key, "IrqNo", 0xFFFFFFFF);
  setString(key, "BoardName", "ADA16-PCI");
  const char expandable[] = "%SystemRoot%\\x";
  // sizeof expandable includes the null byte, so the stored size covers the terminator.
  RegSetValueExA(key, "ImagePath", 0, REG_EXPAND_SZ, reinterpret_cast<const BYTE*>(expandable), sizeof expandable);
  RegCloseKey(key);
  // irq starts at 7 so the query must overwrite it, while missing keeps 1234 only if the absent
  // value leaves it alone.
  ULONG irq = 7;
  ULONG missing = 1234;
  UNICODE_STRING name{};
  // Four zeroed entries: only three are filled, and the all-zero fourth ends the table. "IRQNO"
  // differs in case from the stored "IrqNo", so the lookup must ignore case.
  RTL_QUERY_REGISTRY_TABLE table[4] = {};
  table[0] = {nullptr, RTL_QUERY_REGISTRY_DIRECT, const_cast<PWSTR>(u"IRQNO"), &irq, REG_NONE, nullptr, 0};
  table[1] = {nullptr, RTL_QUERY_REGISTRY_DIRECT, const_cast<PWSTR>(u"BoardNum"), &missing, REG_NONE, nullptr, 0};
  table[2] = {nullptr, RTL_QUERY_REGISTRY_DIRECT, const_cast<PWSTR>(u"BoardName"), &name, REG_NONE, nullptr, 0};
  // The pool count is taken before the queries, so the comparison at the end shows that every
  // string they allocate is released by RtlFreeUnicodeString.
  const ULONG blocks = NtkPoolOutstanding(nullptr);
  ASSERT_EQ(RtlQueryRegistryValues(RTL_REGISTRY_ABSOLUTE, kKeyPath, table, nullptr, nullptr), STATUS_SUCCESS);
  EXPECT_EQ(irq, 0xFFFFFFFFu);
  EXPECT_EQ(missing, 1234u) << "a missing value leaves the variable";
  EXPECT_EQ(wide(name), u"ADA16-PCI");
  RtlFreeUnicodeString(&name);
  // The type check fills a string from an expandable text as from a text.
  UNICODE_STRING image{};
  RTL_QUERY_REGISTRY_TABLE checked[2] = {};
  // The expected type goes in DefaultType, shifted up by RTL_QUERY_REGISTRY_TYPECHECK_SHIFT;
  // REG_SZ is asked for, yet the stored value is REG_EXPAND_SZ.
  checked[0] = {nullptr, RTL_QUERY_REGISTRY_DIRECT | RTL_QUERY_REGISTRY_TYPECHECK, const_cast<PWSTR>(u"ImagePath"),
                &image, REG_SZ << RTL_QUERY_REGISTRY_TYPECHECK_SHIFT, nullptr, 0};
  ASSERT_EQ(RtlQueryRegistryValues(RTL_REGISTRY_ABSOLUTE, kKeyPath, checked, nullptr, nullptr), STATUS_SUCCESS);
  // The text comes back unexpanded, with %SystemRoot% still literal.
  EXPECT_EQ(wide(image), u"%SystemRoot%\\x");
  RtlFreeUnicodeString(&image);

  const char16_t* absent = u"\\Registry\\Machine\\System\\CurrentControlSet\\Services\\Q\\GroupNumber2";
  // With RTL_REGISTRY_OPTIONAL a missing key is success; without it the same query reports
  // STATUS_OBJECT_NAME_NOT_FOUND.
  EXPECT_EQ(RtlQueryRegistryValues(RTL_REGISTRY_ABSOLUTE | RTL_REGISTRY_OPTIONAL, absent, table, nullptr, nullptr),
            STATUS_SUCCESS);
  EXPECT_EQ(RtlQueryRegistryValues(RTL_REGISTRY_ABSOLUTE, absent, table, nullptr, nullptr),
            STATUS_OBJECT_NAME_NOT_FOUND);
  EXPECT_EQ(NtkPoolOutstanding(nullptr), blocks);
}

TEST_F(RuntimeTest, StringsBuildAKeyPathAndStayInTheirBuffers) {
  const ULONG blocks = NtkPoolOutstanding(nullptr);
  WCHAR buffer[24];
  // Length 0 and MaximumLength of 48 bytes, the 24 WCHARs of buffer.
  UNICODE_STRING path{0, sizeof buffer, buffer};
  UNICODE_STRING number{0, 0, nullptr};
  // Eight bytes of room: "16" takes 4, leaving space for its terminator.
  WCHAR digits[4];
  number = {0, sizeof digits, digits};
  ASSERT_EQ(RtlAppendUnicodeToString(&path, u"\\GroupNumber"), STATUS_SUCCESS);
  ASSERT_EQ(RtlIntegerToUnicodeString(16, 10, &number), STATUS_SUCCESS);
  ASSERT_EQ(RtlAppendUnicodeStringToString(&path, &number), STATUS_SUCCESS);
  EXPECT_EQ(wide(path), u"\\GroupNumber16");
  // "\GroupNumber16" is 14 units, or 28 bytes, and "\BoardNumber1" adds 26, making 54 against a
  // maximum of 48; the whole append is refused and the path is left as it was.
  EXPECT_EQ(RtlAppendUnicodeToString(&path, u"\\BoardNumber1"), STATUS_BUFFER_TOO_SMALL);
  EXPECT_EQ(wide(path), u"\\GroupNumber16");
  // 123456 needs 6 digits, or 12 bytes, which does not fit the 8-byte number buffer.
  EXPECT_EQ(RtlIntegerToUnicodeString(123456, 10, &number), STATUS_BUFFER_OVERFLOW);

  // Into a fixed field: cut to fit beside the terminator.
  UNICODE_STRING model;
  RtlInitUnicodeString(&model, u"ABCDEFGH");
  // Six bytes: of the eight characters only five fit beside the terminator, as the next check
  // shows.
  char field[6];
  ANSI_STRING ansi{0, sizeof field, field};
  EXPECT_EQ(RtlUnicodeStringToAnsiString(&ansi, &model, FALSE), STATUS_BUFFER_OVERFLOW);
  EXPECT_STREQ(field, "ABCDE");
  // With TRUE a new buffer is allocated for the full text, so it must be released with
  // RtlFreeAnsiString before the pool count is checked.
  ASSERT_EQ(RtlUnicodeStringToAnsiString(&ansi, &model, TRUE), STATUS_SUCCESS);
  EXPECT_EQ(std::string(ansi.Buffer, ansi.Length), "ABCDEFGH");
  RtlFreeAnsiString(&ansi);
  EXPECT_EQ(NtkPoolOutstanding(nullptr), blocks);
}

// A counted string takes what fills it exactly, its terminator only where
// there is room beside the text, and refuses one character more whole.
TEST_F(RuntimeTest, CountedStringsFillToTheirLastByteAndNoFurther) {
  using Op = NTSTATUS (*)(PUNICODE_STRING);
  // Lambdas without captures convert to the plain function pointer Op.
  const Op four = [](PUNICODE_STRING s) { return RtlAppendUnicodeToString(s, u"ABCD"); };
  const Op five = [](PUNICODE_STRING s) { return RtlAppendUnicodeToString(s, u"ABCDE"); };
  const Op digits = [](PUNICODE_STRING s) { return RtlIntegerToUnicodeString(1234, 10, s); };
  // maximum is MaximumLength in bytes; length is the expected Length afterwards; terminated says
  // whether a zero unit must follow the text.
  struct Row {
    Op op;
    USHORT maximum;
    NTSTATUS status;
    USHORT length;
    bool terminated;
  } rows[] = {
      {four, 8, STATUS_SUCCESS, 8, false},   {five, 8, STATUS_BUFFER_TOO_SMALL, 0, false},
      {four, 10, STATUS_SUCCESS, 8, true},   {digits, 8, STATUS_SUCCESS, 8, false},
      {digits, 6, STATUS_BUFFER_OVERFLOW, 0, false}, {digits, 10, STATUS_SUCCESS, 8, true},
  };
  for (const Row& row : rows) {
    WCHAR buffer[8];
    // The buffer is filled with 0x7777 so that a written terminator can be told from an untouched
    // unit.
    std::fill(std::begin(buffer), std::end(buffer), WCHAR{0x7777});
    UNICODE_STRING text{0, row.maximum, buffer};
    // Traces: "ABCD" is 8 bytes, so a maximum of 8 takes it with no terminator and 10 adds one;
    // "ABCDE" is 10 bytes and is refused whole at 8; "1234" is 8 bytes, so at 6 it overflows and
    // at 10 it is terminated.
    EXPECT_EQ(row.op(&text), row.status) << row.maximum;
    EXPECT_EQ(text.Length, row.length) << row.maximum;
    // buffer[length / 2] is the unit just past the text, for example buffer[4] when Length is 8.
    EXPECT_EQ(buffer[row.length / 2], row.terminated ? 0 : 0x7777) << row.maximum;
  }

  // To ANSI: the terminator always has its byte within the buffer.
  struct AnsiRow {
    const char16_t* text;
    NTSTATUS status;
    const char* kept;
  } ansiRows[] = {{u"ABCDE", STATUS_SUCCESS, "ABCDE"}, {u"ABCDEF", STATUS_BUFFER_OVERFLOW, "ABCDE"}};
  for (const AnsiRow& row : ansiRows) {
    char field[8];
    std::memset(field, 'x', sizeof field);
    // MaximumLength 6 inside an 8-byte field: "ABCDE" plus its terminator fills it exactly, and
    // "ABCDEF" is cut to five characters.
    ANSI_STRING ansi{0, 6, field};
    UNICODE_STRING source;
    RtlInitUnicodeString(&source, row.text);
    EXPECT_EQ(RtlUnicodeStringToAnsiString(&ansi, &source, FALSE), row.status);
    EXPECT_STREQ(field, row.kept);
    // field[6] lies beyond MaximumLength, so it must keep its 'x'.
    EXPECT_EQ(field[6], 'x') << "past the buffer";
  }
  // The longest ANSI text a counted string holds: 0xFFFD bytes and the
  // terminator (two bytes to each kana); one byte more is refused.
  for (const auto& [kana, status] : {std::pair{size_t{0x7FFE}, STATUS_SUCCESS}, {0x7FFF, STATUS_INVALID_PARAMETER}}) {
    // A string of hiragana characters; the next line appends 'A' to the first row only.
    std::u16string wide(kana, u'\u3042');
    // Both rows then hold 0x7FFF units: 0x7FFE kana plus 'A' make 0x7FFE * 2 + 1 = 0xFFFD ANSI
    // bytes, while 0x7FFF kana make 0xFFFE bytes, whose terminator would need one byte more.
    if (kana == 0x7FFE) wide += u'A';
    // Length and MaximumLength are both 0xFFFE bytes, which still fits a USHORT.
    UNICODE_STRING source{static_cast<USHORT>(wide.size() * 2), static_cast<USHORT>(wide.size() * 2), wide.data()};
    ANSI_STRING ansi{};
    EXPECT_EQ(RtlUnicodeStringToAnsiString(&ansi, &source, TRUE), status) << kana;
    if (status == STATUS_SUCCESS) {
      EXPECT_EQ(ansi.Length, 0xFFFD);
      RtlFreeAnsiString(&ansi);
    }
  }
}

// The hook answers TRUE for one tag, and the allocation with that tag returns null; an untagged
// allocation is unaffected.
TEST_F(RuntimeTest, ThePoolCountsBlocksAndFailsWhereTheHookSays) {
  NtkSetPoolFailureHook([](POOL_TYPE, SIZE_T, ULONG tag, PVOID) -> BOOLEAN { return tag == 0x6B646444; }, nullptr);
  SIZE_T before = 0;
  // NtkPoolOutstanding returns the count of live blocks and writes their total size in bytes.
  const ULONG blocks = NtkPoolOutstanding(&before);
  EXPECT_EQ(ExAllocatePoolWithTag(NonPagedPool, 16, 0x6B646444), nullptr);
  void* block = ExAllocatePool(PagedPool, 100);
  ASSERT_NE(block, nullptr);
  SIZE_T bytes = 0;
  EXPECT_EQ(NtkPoolOutstanding(&bytes), blocks + 1);
  // The byte total grows by exactly the 100 bytes requested.
  EXPECT_EQ(bytes, before + 100);
  ExFreePool(block);
  EXPECT_EQ(NtkPoolOutstanding(nullptr), blocks);
}

TEST_F(RuntimeTest, ProbesFailCleanlyOnMemoryTheCallerCannotReach) {
  // The region holds four pages: writable, read-only, writable, then one that is unmapped.
  const long page = sysconf(_SC_PAGESIZE);
  // Writable, read-only, writable, a hole.
  auto* region = static_cast<char*>(mmap(nullptr, 4 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
  ASSERT_NE(region, MAP_FAILED);
  // Changing the protection of the middle page splits the mapping, so a probe has to walk several
  // entries of the list.
  ASSERT_EQ(mprotect(region + page, page, PROT_READ), 0);
  ASSERT_EQ(munmap(region + 3 * page, page), 0);
  struct Case {
    void* address;
    SIZE_T length;
    bool write;
    NTSTATUS status;
  } cases[] = {
      {region, 16, true, STATUS_SUCCESS},
      {region, static_cast<SIZE_T>(page), true, STATUS_SUCCESS},  // to the mapping's last byte
      {region + 2 * page, 16, true, STATUS_SUCCESS},              // just after the read-only page
      {region, 0, true, STATUS_SUCCESS},  // nothing to reach
      {nullptr, 4, false, STATUS_ACCESS_VIOLATION},
      {region + page - 8, 16, false, STATUS_SUCCESS},
      {region + page - 8, 16, true, STATUS_ACCESS_VIOLATION},  // runs into the read-only page
      {region + 3 * page - 4, 8, false, STATUS_ACCESS_VIOLATION},  // into the hole
      {reinterpret_cast<void*>(UINTPTR_MAX - 3), 8, false, STATUS_ACCESS_VIOLATION},  // wraps
      {region + 1, 4, false, STATUS_DATATYPE_MISALIGNMENT},
  };
  for (const Case& c : cases) {
    // Every case asks for 2-byte alignment, so region + 1 fails on alignment before any mapping is
    // looked at, and the null case fails before the list is read.
    const NTSTATUS status = c.write ? ProbeForWrite(c.address, c.length, 2) : ProbeForRead(c.address, c.length, 2);
    EXPECT_EQ(status, c.status) << static_cast<void*>(c.address) << " + " << c.length;
  }
  // Only the first three pages are still mapped; the fourth was unmapped above.
  munmap(region, 3 * page);
}

// The mappings are the process's: the main thread's end leaves them to be
// probed by the threads that go on.
TEST_F(RuntimeTest, ProbesHoldOnceTheMainThreadHasEnded) {
  // fork keeps the ending of the main thread inside the child, leaving the test process itself
  // untouched.
  const pid_t child = ::fork();
  if (child == 0) {
    // The thread captures the process id, which is also the main thread's task id.
    std::thread([main = ::getpid()] {
      const auto ended = [main] {
        // The main thread's own stat file; its state letter follows the last ')', which rfind
        // finds even when the command name itself holds parentheses.
        std::ifstream stat("/proc/self/task/" + std::to_string(main) + "/stat");
        std::string line;
        std::getline(stat, line);
        const size_t name = line.rfind(')');
        // A stat that cannot be read, or state Z, counts as ended.
        return name == std::string::npos || line.compare(name, 3, ") Z") == 0;
      };
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      // The wait lasts at most ten seconds; exit code 2 then reports that the main thread never
      // ended, 1 a failed probe and 0 success.
      while (!ended() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      // A static buffer lies in the process's data mapping, so it stays mapped whichever threads
      // remain.
      static char buffer[16];
      ::_exit(!ended() ? 2 : ProbeForWrite(buffer, sizeof buffer, 1) == STATUS_SUCCESS ? 0 : 1);
    }).detach();
    // The thread's end as pthread_exit makes it, without unwinding through
    // the test framework's frames, which would stop it.
    ::syscall(SYS_exit, 0);
  }
  int status = -1;
  // The child's exit code carries the result back to the parent.
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// The platform layer's copy does the work (its own tests hold the cases);
// here, that each call copies its own way round.
TEST_F(RuntimeTest, CopiesWithCallerMemoryAnswerAStatusWhereTheyWouldFault) {
  // The region holds three pages: writable, read-only and no access.
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  // Writable, read-only, no access.
  auto* region =
      static_cast<char*>(mmap(nullptr, 3 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
  ASSERT_NE(region, MAP_FAILED);
  ASSERT_EQ(mprotect(region + page, page, PROT_READ), 0);
  ASSERT_EQ(mprotect(region + 2 * page, page, PROT_NONE), 0);
  // 16 bytes: "to and from" with its null, and the rest zero-filled.
  char local[16] = "to and from";
  const struct {
    char* user;
    bool toUser;
    NTSTATUS status;
  } cases[] = {
      {region, true, STATUS_SUCCESS},
      {region + page, true, STATUS_ACCESS_VIOLATION},
      {region + page, false, STATUS_SUCCESS},
      {region + 2 * page, false, STATUS_ACCESS_VIOLATION},
  };
  for (const auto& c : cases) {
    // Writes go to the user address and reads come from it; the read-only page can be read but not
    // written, and the no-access page cannot be read.
    const NTSTATUS status = c.toUser ? SafeCopyToUser(c.user, local, sizeof local)
                                     : SafeCopyFromUser(local, c.user, sizeof local);
    EXPECT_EQ(status, c.status) << static_cast<void*>(c.user) << (c.toUser ? " to" : " from");
  }
  // Only the first case wrote into region, so its text is what a successful copy to the user
  // leaves.
  EXPECT_STREQ(region, "to and from");
  munmap(region, 3 * page);
}

// Two devices of one driver report in turn, so conflicts between them show how the map compares
// claims.
TEST_F(RuntimeTest, TheResourceMapFindsOverlapsUnlessBothShare) {
  DRIVER_OBJECT driver{};
  PDEVICE_OBJECT a = nullptr;
  PDEVICE_OBJECT b = nullptr;
  UNICODE_STRING nameA;
  UNICODE_STRING nameB;
  RtlInitUnicodeString(&nameA, u"\\Device\\BoardA_01");
  RtlInitUnicodeString(&nameB, u"\\Device\\BoardB_02");
  ASSERT_EQ(IoCreateDevice(&driver, 0, &nameA, 50000, 0, FALSE, &a), STATUS_SUCCESS);
  ASSERT_EQ(IoCreateDevice(&driver, 0, &nameB, 50000, 0, FALSE, &b), STATUS_SUCCESS);
  auto report = [&](PDEVICE_OBJECT device, ULONG port, UCHAR portShare, UCHAR irqShare) {
    // CM_RESOURCE_LIST holds one partial descriptor inline; more sits right after it, so a partial
    // Count of 2 reaches into it as the second descriptor.
    struct {
      CM_RESOURCE_LIST list;
      CM_PARTIAL_RESOURCE_DESCRIPTOR more;
    } r{};
    r.list.Count = 1;
    r.list.List[0].InterfaceType = PCIBus;
    CM_PARTIAL_RESOURCE_LIST& partial = r.list.List[0].PartialResourceList;
    partial.Count = 2;
    partial.PartialDescriptors[0].Type = CmResourceTypePort;
    partial.PartialDescriptors[0].ShareDisposition = portShare;
    partial.PartialDescriptors[0].Flags = CM_RESOURCE_PORT_IO;
    // Each port claim spans 16 ports from port, so 0x300 covers 0x300 to 0x30F.
    partial.PartialDescriptors[0].u.Port.Start.QuadPart = port;
    partial.PartialDescriptors[0].u.Port.Length = 16;
    r.more.Type = CmResourceTypeInterrupt;
    r.more.ShareDisposition = irqShare;
    r.more.u.Interrupt.Level = r.more.u.Interrupt.Vector = 5;
    // 2 is neither TRUE nor FALSE, so the result shows that the call wrote conflict.
    BOOLEAN conflict = 2;
    EXPECT_EQ(IoReportResourceUsage(nullptr, &driver, nullptr, 0, device, &r.list, sizeof r, FALSE, &conflict),
              STATUS_SUCCESS);
    return conflict == TRUE;
  };
  const UCHAR exclusive = CmResourceShareDeviceExclusive;
  const UCHAR shared = CmResourceShareShared;
  EXPECT_FALSE(report(a, 0x300, exclusive, shared));
  EXPECT_FALSE(report(b, 0x310, exclusive, shared)) << "adjacent ports, a shared line";
  // 0x308 to 0x317 overlaps a's ports at 0x308 to 0x30F.
  EXPECT_TRUE(report(b, 0x308, exclusive, shared)) << "ports overlap";
  EXPECT_TRUE(report(b, 0x320, exclusive, exclusive)) << "the line is not to be shared";
  // 0x2F8 to 0x307 would overlap a's earlier 0x300 claim; no conflict is expected because that
  // claim is replaced.
  EXPECT_FALSE(report(a, 0x2F8, exclusive, shared)) << "a device's new report replaces its own";
  IoDeleteDevice(b);
  IoDeleteDevice(a);
}

// Port ranges of different drivers may touch but not share a port, in
// either order; and a list holds exactly what its size has room for.
TEST_F(RuntimeTest, PortClaimsMeetAtTheirEndsWithoutConflict) {
  DRIVER_OBJECT holder{};
  DRIVER_OBJECT other{};
  DRIVER_OBJECT third{};
  CM_RESOURCE_LIST list{};
  list.Count = 1;
  list.List[0].InterfaceType = PCIBus;
  list.List[0].PartialResourceList.Count = 1;
  CM_PARTIAL_RESOURCE_DESCRIPTOR& port = list.List[0].PartialResourceList.PartialDescriptors[0];
  port.Type = CmResourceTypePort;
  port.ShareDisposition = CmResourceShareDriverExclusive;
  port.Flags = CM_RESOURCE_PORT_IO;
  auto claim = [&](DRIVER_OBJECT& driver, ULONG start, ULONG length) {
    port.u.Port.Start.QuadPart = start;
    port.u.Port.Length = length;
    BOOLEAN conflict = 2;
    EXPECT_EQ(IoReportResourceUsage(nullptr, &driver, &list, sizeof list, nullptr, nullptr, 0, FALSE, &conflict),
              STATUS_SUCCESS);
    return conflict == TRUE;
  };
  // holder takes 0x310 to 0x31F.
  ASSERT_FALSE(claim(holder, 0x310, 16));
  const struct {
    ULONG start, length;
    bool conflict;
  } rows[] = {
      {0x300, 16, false}, {0x301, 16, true}, {0x320, 16, false}, {0x31F, 1, true}, {0x30F, 1, false},
  };
  for (const auto& row : rows) EXPECT_EQ(claim(other, row.start, row.length), row.conflict) << std::hex << row.start;
  // Both hold their ranges now.
  ASSERT_FALSE(claim(other, 0x300, 16));
  // third now meets other's 0x300 to 0x30F at 0x30F and holder's range at 0x310.
  EXPECT_TRUE(claim(third, 0x30F, 1));
  EXPECT_TRUE(claim(third, 0x310, 1));

  // A list of no descriptors, and a descriptor of no partials, at the sizes
  // they take; a byte short is refused.
  const ULONG countOnly = sizeof list.Count;
  // One full descriptor whose partial list holds no descriptors ends where its PartialDescriptors
  // array would begin.
  const ULONG full = offsetof(CM_RESOURCE_LIST, List) +
                     offsetof(CM_FULL_RESOURCE_DESCRIPTOR, PartialResourceList.PartialDescriptors);
  list.List[0].PartialResourceList.Count = 0;
  const struct {
    ULONG count, size;
    NTSTATUS status;
  } sizes[] = {
      {0, countOnly, STATUS_SUCCESS}, {0, countOnly - 1, STATUS_INVALID_PARAMETER},
      {1, full, STATUS_SUCCESS}, {1, full - 1, STATUS_INVALID_PARAMETER},
  };
  for (const auto& row : sizes) {
    list.Count = row.count;
    BOOLEAN conflict = 2;
    // The list's real size is larger, so only the size argument decides whether each row is
    // accepted.
    EXPECT_EQ(IoReportResourceUsage(nullptr, &third, &list, row.size, nullptr, nullptr, 0, FALSE, &conflict),
              row.status)
        << row.count << " " << row.size;
  }
}
