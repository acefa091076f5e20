// Module loading, exports and DllMain, through the small modtest* libraries
// (tests/libs): modtestb and modtestd link modtesta, modtestc is linked
// into this program, modtestfail refuses its attach.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <windows.h>

#include <platform/debug_sink.h>

#include "scratch_folder.h"

// Bound when the program is linked, so these reach modtestc without GetProcAddress and without the
// layer counting a reference.
extern "C" int ModTestAttachCount();  // of modtestc, linked
// The tests expect this to equal GetModuleHandleA("modtestc"), the handle modtestc's DllMain
// received.
extern "C" HINSTANCE ModTestInstance();

namespace {

// Holds the debug lines written while an instance is alive, by installing collect as the sink with
// this object as its context.
class DebugLines {
 public:
  DebugLines() { PlatSetDebugSink(&DebugLines::collect, this); }
  // Destruction sets the sink to null rather than restoring an earlier one, so two instances must
  // not be alive at once.
  ~DebugLines() { PlatSetDebugSink(nullptr, nullptr); }
  // Copies are deleted because the sink holds this object's address; a copy would collect nothing,
  // and destroying it would remove the sink.
  DebugLines(const DebugLines&) = delete;
  DebugLines& operator=(const DebugLines&) = delete;

  // The lines of the modtest libraries, in order.
  std::vector<std::string> events() {
    // Lines can arrive from other threads, such as one a DllMain starts, so a locked copy is
    // returned for comparison.
    std::lock_guard<std::mutex> lock(mutex_);
    return lines_;
  }

 private:
  // The libraries write "<tag> attach"; the layer's own notes are longer.
  static void collect(const char* text, void* self) {
    // self is the this pointer the constructor passed to PlatSetDebugSink.
    auto* lines = static_cast<DebugLines*>(self);
    std::string line(text);
    // Only text with exactly one space is kept: "a attach" and "thread joined" pass, while text
    // with no spaces or with two or more is dropped.
    if (std::count(line.begin(), line.end(), ' ') != 1) return;
    std::lock_guard<std::mutex> lock(lines->mutex_);
    lines->lines_.push_back(line);
  }
  // Guards lines_ for collect and events.
  std::mutex mutex_;
  std::vector<std::string> lines_;
};

// Through void(*)(), the cast between unrelated function types that
// -Wcast-function-type accepts.
using AnyFunction = void (*)();

// GetProcAddress gives null for a missing export, and the cast keeps it null, so callers can test
// the result before calling it.
template <class F>
F function(HMODULE module, LPCSTR name) {
  return reinterpret_cast<F>(reinterpret_cast<AnyFunction>(GetProcAddress(module, name)));
}

// A missing export gives "" instead of a crash, so the EXPECT_EQ comparison fails in a readable
// way.
std::string tagOf(HMODULE module) {
  auto tag = function<const char* (*)()>(module, "ModTestTag");
  return tag != nullptr ? tag() : "";
}

// -1 marks a missing export, since no real attach count is negative.
int attachCountOf(HMODULE module) {
  auto count = function<int (*)()>(module, "ModTestAttachCount");
  return count != nullptr ? count() : -1;
}

// nullptr marks a missing export; the tests compare it against a real handle.
HINSTANCE instanceOf(HMODULE module) {
  auto instance = function<HINSTANCE (*)()>(module, "ModTestInstance");
  return instance != nullptr ? instance() : nullptr;
}

// Only the returned length is used, so the string holds no terminator; a failed call returns 0 and
// gives an empty string. A null module names the program itself.
std::string fileNameOf(HMODULE module) {
  char buffer[MAX_PATH * 4];
  DWORD length = GetModuleFileNameA(module, buffer, sizeof buffer);
  return std::string(buffer, length);
}

// GetModuleHandleA takes no reference, so this check never keeps a module loaded. Tests that count
// references rely on that.
bool isLoaded(LPCSTR name) { return GetModuleHandleA(name) != nullptr; }

// A library of the tests opened with the dynamic loader itself, as a
// program may; nullptr when it is not there.
void* openedByTheProgram(const char* file) {
  // Takes modtestc's folder as the build folder. rfind('/') + 1 keeps the slash:
  // "/x/build/libmodtestc.so" becomes "/x/build/" followed by file.
  std::string path = fileNameOf(GetModuleHandleA("modtestc"));
  path = path.substr(0, path.rfind('/') + 1) + file;
  // RTLD_NOW resolves every symbol when the file is opened. A missing file or an unresolvable
  // symbol returns nullptr.
  return ::dlopen(path.c_str(), RTLD_NOW);
}

// Each LoadLibraryA of a name that already resolves to modtesta adds a reference to the same
// handle instead of loading anew; the test balances every one with a FreeLibrary.
TEST(ModuleLoading, NameCaseFolderAndExtensionNameOneLibrary) {
  HMODULE a = LoadLibraryA("modtesta.dll");
  ASSERT_NE(a, nullptr);
  // The handle is expected to fit below 0x80000000.
  EXPECT_LT(reinterpret_cast<uintptr_t>(a), 0x80000000u);
  EXPECT_EQ(tagOf(a), "a");
  // Case, a bare trailing dot, a missing extension, and a Windows or relative folder all fold to
  // the same library.
  const char* names[] = {"MODTESTA.DLL", "ModTestA", "modtesta.", "C:\\Windows\\system32\\ModTestA.Dll",
                         "..\\lib\\modtesta.dll"};
  for (const char* name : names) EXPECT_EQ(LoadLibraryA(name), a) << name;
  EXPECT_EQ(GetModuleHandleA("MoDtEsTa.DlL"), a);
  // Six loads gave only one attach.
  EXPECT_EQ(attachCountOf(a), 1);
  // The Windows name maps to the file lib<name>.so.
  EXPECT_EQ(fileNameOf(a).substr(fileNameOf(a).rfind('/')), "/libmodtesta.so");
  // Frees five of the six references, one for each name in the list. The first LoadLibraryA still
  // holds one.
  for (size_t i = 0; i < std::size(names); ++i) EXPECT_TRUE(FreeLibrary(a));
  EXPECT_TRUE(isLoaded("modtesta")) << "one reference is still held";
  EXPECT_TRUE(FreeLibrary(a));
  // Clearing the error first shows that the code checked next comes from this lookup.
  SetLastError(0);
  EXPECT_EQ(GetModuleHandleA("modtesta"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
  EXPECT_FALSE(FreeLibrary(a)) << "the module is gone";
}

TEST(ModuleLoading, MissingLibraryGivesModNotFound) {
  // The empty name, a bare extension, a folder and "modtest", which is a prefix of real names,
  // must all fail; none of them may match part of a name.
  const char* names[] = {"nosuchlibrary.dll", "", ".dll", "C:\\Windows\\", "modtest"};
  for (const char* name : names) {
    SetLastError(0);
    EXPECT_EQ(LoadLibraryA(name), nullptr) << name;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND)) << name;
    SetLastError(0);
    EXPECT_EQ(GetModuleHandleA(name), nullptr) << name;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND)) << name;
  }
  // A null name fails. Its error code is not checked.
  EXPECT_EQ(LoadLibraryA(nullptr), nullptr);
  EXPECT_EQ(LoadLibraryExA("nosuchlibrary.dll", nullptr, LOAD_WITH_ALTERED_SEARCH_PATH), nullptr);
  EXPECT_FALSE(FreeLibrary(nullptr));
}

TEST(ModuleLoading, LibraryPathIsSearchedFirst) {
  // The built modtesta sits beside libmodtestc.so, so its path is derived from modtestc's file
  // name.
  std::string builtA = fileNameOf(GetModuleHandleA("modtestc"));
  builtA = builtA.substr(0, builtA.rfind('/')) + "/libmodtesta.so";
  const ScratchFolder scratch("modules_test");
  const std::filesystem::path folder = scratch.path();
  // A copy of modtesta under the name of modtestb, which also exists in
  // the build folder: the copy must win.
  std::filesystem::copy_file(builtA, folder / "libmodtestb.so",
                             std::filesystem::copy_options::overwrite_existing);
  // The list holds a folder that does not exist and an empty entry between the two colons. The
  // search must pass over both and reach the scratch folder.
  std::string list = "/nonexistent-folder::" + folder.string();
  ::setenv("ORVANE_LIBRARY_PATH", list.c_str(), 1);

  // The Windows folder is ignored; only the file name is used, with its case folded.
  HMODULE module = LoadLibraryExA("D:\\Program Files\\Orvane\\MODTESTB.DLL", nullptr, 0);
  ASSERT_NE(module, nullptr);
  // Tag "a" shows that the copy in the search path was loaded, not the real modtestb.
  EXPECT_EQ(tagOf(module), "a");
  EXPECT_EQ(fileNameOf(module), (folder / "libmodtestb.so").string());
  EXPECT_TRUE(FreeLibrary(module));

  ::unsetenv("ORVANE_LIBRARY_PATH");
}

// Two loaded libraries of one file name, from two folders: the name asks
// for the one loaded first, as the loader's own list has them.
TEST(ModuleLoading, ANameTwoLoadedLibrariesShareIsTheEarlierOne) {
  HMODULE b = LoadLibraryA("modtestb.dll");
  ASSERT_NE(b, nullptr);
  std::string builtA = fileNameOf(GetModuleHandleA("modtestc"));
  builtA = builtA.substr(0, builtA.rfind('/')) + "/libmodtesta.so";
  const ScratchFolder scratch("modules_test");
  // The copy has the same file name as modtestb but lives in another folder.
  const std::filesystem::path copy = std::filesystem::path(scratch.path()) / "libmodtestb.so";
  std::filesystem::copy_file(builtA, copy, std::filesystem::copy_options::overwrite_existing);
  // Opened with the dynamic loader directly, so this later library is not loaded through the
  // layer.
  void* later = ::dlopen(copy.c_str(), RTLD_NOW);
  ASSERT_NE(later, nullptr) << ::dlerror();
  // Even with both loaded, the name still gives the handle loaded first.
  EXPECT_EQ(GetModuleHandleA("modtestb"), b);
  EXPECT_EQ(tagOf(GetModuleHandleA("modtestb")), "b");
  EXPECT_EQ(::dlclose(later), 0);
  EXPECT_TRUE(FreeLibrary(b));
}

TEST(ModuleFileName, ProgramAndLibraryPathsWithWindowsTruncation) {
  char exe[4096];
  // readlink does not write a terminator, so its length builds the string.
  ssize_t exeLength = ::readlink("/proc/self/exe", exe, sizeof exe);
  ASSERT_GT(exeLength, 0);
  EXPECT_EQ(fileNameOf(nullptr), std::string(exe, static_cast<size_t>(exeLength)));
  EXPECT_EQ(fileNameOf(GetModuleHandleA(nullptr)), std::string(exe, static_cast<size_t>(exeLength)));

  HMODULE c = GetModuleHandleA("modtestc.dll");
  std::string path = fileNameOf(c);
  // More than 16 characters, so the 15-character suffix exists and there is a folder in front of
  // it.
  ASSERT_GT(path.size(), 16u);
  EXPECT_EQ(path[0], '/');
  EXPECT_EQ(path.substr(path.size() - 15), "/libmodtestc.so");

  // size excludes the terminator, so size + 1 is exactly enough room.
  auto size = static_cast<DWORD>(path.size());
  std::vector<char> buffer(path.size() + 8, 'x');
  EXPECT_EQ(GetModuleFileNameA(c, buffer.data(), size + 1), size);
  EXPECT_EQ(std::string(buffer.data()), path);

  // One byte short of room for the terminator: cut, terminated, nSize back.
  std::fill(buffer.begin(), buffer.end(), 'x');
  SetLastError(0);
  // With nSize equal to the path length, the result is path minus its last character plus a
  // terminator. The call returns nSize, e.g. 30 for a 30-character path, and sets
  // ERROR_INSUFFICIENT_BUFFER.
  EXPECT_EQ(GetModuleFileNameA(c, buffer.data(), size), size);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(std::string(buffer.data()), path.substr(0, path.size() - 1));

  std::fill(buffer.begin(), buffer.end(), 'x');
  // With nSize 5, four characters and a terminator are written and 5 is returned.
  EXPECT_EQ(GetModuleFileNameA(c, buffer.data(), 5), 5u);
  EXPECT_EQ(std::string(buffer.data()), path.substr(0, 4));
  EXPECT_EQ(buffer[5], 'x') << "nothing written past nSize";

  SetLastError(0);
  // With no room at all, the call returns 0 and reports that the buffer is too small.
  EXPECT_EQ(GetModuleFileNameA(c, buffer.data(), 0), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  SetLastError(0);
  // An address that is not a module handle gives ERROR_MOD_NOT_FOUND rather than a path.
  EXPECT_EQ(GetModuleFileNameA(reinterpret_cast<HMODULE>(0x7ffffff0), buffer.data(), 64), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
}

TEST(GetProcAddress, ByNameFindsOnlyTheLibrarysOwnExports) {
  HMODULE b = LoadLibraryA("modtestb.dll");
  ASSERT_NE(b, nullptr);
  // modtesta is present only because b links it; looking up its handle adds no reference.
  HMODULE a = GetModuleHandleA("modtesta.dll");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(tagOf(b), "b");
  EXPECT_EQ(tagOf(a), "a");
  EXPECT_NE(GetProcAddress(a, "ModTestAOnly"), nullptr);
  SetLastError(0);
  // b can call ModTestAOnly through its link, yet lookup by name searches only b's own exports.
  EXPECT_EQ(GetProcAddress(b, "ModTestAOnly"), nullptr) << "an export of the linked library";
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
  SetLastError(0);
  EXPECT_EQ(GetProcAddress(b, "NoSuchExport"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
  SetLastError(0);
  EXPECT_EQ(GetProcAddress(reinterpret_cast<HMODULE>(0x7ffffff0), "ModTestTag"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
  // A null module fails. Its error code is not checked.
  EXPECT_EQ(GetProcAddress(nullptr, "ModTestTag"), nullptr);
  EXPECT_TRUE(FreeLibrary(b));
}

TEST(GetProcAddress, ByOrdinalUsesThatLibrarysTable) {
  HMODULE b = LoadLibraryA("modtestb.dll");
  ASSERT_NE(b, nullptr);
  HMODULE a = GetModuleHandleA("modtesta.dll");
  // In modtesta's table, ordinal 2 is ModTestTag.
  auto tag = function<const char* (*)()>(a, MAKEINTRESOURCE(2));
  ASSERT_NE(tag, nullptr);
  EXPECT_STREQ(tag(), "a");
  EXPECT_EQ(GetProcAddress(a, MAKEINTRESOURCE(4)), GetProcAddress(a, "ModTestAttachCount")) << "its first row";

  // Each of these ordinals must fail with ERROR_PROC_NOT_FOUND: zero, the unused rows and the
  // largest WORD.
  const WORD missing[] = {0, 1, 3, 7 /* names no export */, 0xFFFF};
  for (WORD ordinal : missing) {
    SetLastError(0);
    EXPECT_EQ(GetProcAddress(a, MAKEINTRESOURCE(ordinal)), nullptr) << ordinal;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND)) << ordinal;
  }
  SetLastError(0);
  // An ordinal that works on a finds nothing through b.
  EXPECT_EQ(GetProcAddress(b, MAKEINTRESOURCE(2)), nullptr) << "b has no table; a's is not b's";
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
  // The program module has no ordinal table either.
  EXPECT_EQ(GetProcAddress(GetModuleHandleA(nullptr), MAKEINTRESOURCE(2)), nullptr);
  EXPECT_TRUE(FreeLibrary(b));
}

TEST(KernelPseudoModule, NamesThisLayerAndItsOwnExportsOnly) {
  HMODULE kernel = GetModuleHandleA("kernel32.dll");
  ASSERT_NE(kernel, nullptr);
  EXPECT_EQ(GetModuleHandleA("KERNEL32.DLL"), kernel);
  EXPECT_EQ(GetModuleHandleA("kernel32"), kernel);
  // A full system path folds to the same pseudo-module.
  EXPECT_EQ(LoadLibraryA("C:\\WINDOWS\\SYSTEM32\\KERNEL32.DLL"), kernel);
  EXPECT_EQ(LoadLibraryA("KERNEL32.DLL"), kernel);
  std::string path = fileNameOf(kernel);
  // The pseudo-module's file is the layer's own library.
  EXPECT_EQ(path.substr(path.rfind('/')), "/libplatform.so");

  // Looking up GetLastError by name gives the same address the test program links against.
  EXPECT_EQ(function<DWORD (*)()>(kernel, "GetLastError"), &GetLastError);
  SetLastError(0);
  // A symbol the process has but the layer does not export is not found.
  EXPECT_EQ(GetProcAddress(kernel, "malloc"), nullptr) << "the C library is not kernel32";
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
  EXPECT_EQ(GetProcAddress(kernel, "Wow64NoSuchEntry"), nullptr);

  // Three frees against the two loads above all succeed.
  EXPECT_TRUE(FreeLibrary(kernel));
  EXPECT_TRUE(FreeLibrary(kernel));
  EXPECT_TRUE(FreeLibrary(kernel)) << "a linked library stays loaded";
  // Exports still resolve after the extra free.
  EXPECT_EQ(function<DWORD (*)()>(kernel, "GetLastError"), &GetLastError);
}

TEST(DllMain, DependencyAttachesFirstAndDetachesLast) {
  DebugLines lines;
  HMODULE b = LoadLibraryA("modtestb.dll");
  ASSERT_NE(b, nullptr);
  // a attaches before b because b links it.
  EXPECT_EQ(lines.events(), (std::vector<std::string>{"a attach", "b attach"}));
  // b's ModTestAttachesSeenOfA is expected to return 1.
  EXPECT_EQ(function<int (*)()>(b, "ModTestAttachesSeenOfA")(), 1);
  EXPECT_TRUE(FreeLibrary(b));
  // Detaches run in reverse order: first b, then its dependency.
  EXPECT_EQ(lines.events(), (std::vector<std::string>{"a attach", "b attach", "b detach", "a detach"}));
  EXPECT_FALSE(isLoaded("modtestb"));
  // Nothing else held a, so it is unloaded together with b.
  EXPECT_FALSE(isLoaded("modtesta"));
}

TEST(DllMain, InstanceIsTheModuleHandle) {
  HMODULE b = LoadLibraryA("modtestb.dll");
  ASSERT_NE(b, nullptr);
  // The instance passed to DllMain equals the handle LoadLibraryA returned, for a loaded library
  // and for its dependency.
  EXPECT_EQ(instanceOf(b), b);
  HMODULE a = GetModuleHandleA("modtesta.dll");
  EXPECT_EQ(instanceOf(a), a);
  EXPECT_EQ(ModTestInstance(), GetModuleHandleA("modtestc"));
  EXPECT_TRUE(FreeLibrary(b));
}

TEST(DllMain, LinkedLibraryAttachesOnceWhenAlsoLoadedByName) {
  // modtestc was attached before main.
  EXPECT_EQ(ModTestAttachCount(), 1);
  // Loading by name a library linked at startup returns its existing handle and runs no second
  // attach.
  HMODULE c = LoadLibraryA("ModTestC.dll");
  EXPECT_EQ(c, ModTestInstance());
  EXPECT_EQ(ModTestAttachCount(), 1);
  EXPECT_TRUE(FreeLibrary(c));
  // Freeing that name reference leaves the linked library loaded.
  EXPECT_EQ(GetModuleHandleA("modtestc"), c);

  // modtesta, linked by modtestb, then loaded by name as well.
  DebugLines lines;
  HMODULE b = LoadLibraryA("modtestb.dll");
  // a is now held twice, by b's link and by name.
  HMODULE a = LoadLibraryA("modtesta.dll");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(instanceOf(a), a);
  EXPECT_EQ(attachCountOf(a), 1);
  EXPECT_TRUE(FreeLibrary(b));
  // Freeing b detaches only b, because the name reference keeps a attached.
  EXPECT_EQ(lines.events(), (std::vector<std::string>{"a attach", "b attach", "b detach"}));
  EXPECT_TRUE(FreeLibrary(a));
  EXPECT_EQ(lines.events().back(), "a detach");
}

// Whichever of its holders goes first, a library that a loaded library
// still links stays attached until the last of them goes.
TEST(DllMain, LinkedLibraryStaysAttachedWhileALoadedLibraryLinksIt) {
  // Each row sets what is loaded after modtestb, which of the two is freed first, and the events
  // expected after that first free.
  const struct {
    const char* second;  // loaded after modtestb
    bool bFreedFirst;
    std::vector<std::string> events;  // once the first is freed
  } rows[] = {
      {"modtestd", true, {"a attach", "b attach", "d attach", "b detach"}},
      {"modtesta", false, {"a attach", "b attach"}},
  };
  for (const auto& row : rows) {
    // The trace names the row so a failure shows which order failed.
    SCOPED_TRACE(std::string(row.second) + (row.bFreedFirst ? ", modtestb freed first" : " freed first"));
    DebugLines lines;
    HMODULE b = LoadLibraryA("modtestb");
    HMODULE second = LoadLibraryA(row.second);
    ASSERT_NE(b, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(FreeLibrary(row.bFreedFirst ? b : second));
    EXPECT_EQ(lines.events(), row.events);
    // a's attach count stays 1 in both orders: nothing reattached it.
    EXPECT_EQ(attachCountOf(GetModuleHandleA("modtesta")), 1);
    EXPECT_TRUE(FreeLibrary(row.bFreedFirst ? second : b));
    // a detaches only when its last holder goes.
    EXPECT_EQ(lines.events().back(), "a detach");
    EXPECT_FALSE(isLoaded("modtesta"));
  }
}

// Without the flag that leaves the count, the call holds a reference that
// one more FreeLibrary gives back.
TEST(ModuleLoading, GetModuleHandleExCountsAReferenceUnlessToldNot) {
  // Each row says whether the GetModuleHandleExA call adds a reference that must be freed.
  const struct {
    DWORD flags;
    bool counts;
  } rows[] = {
      {0, true},
      {GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, true},
      {GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT, false},
      {GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT | GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.flags);
    HMODULE a = LoadLibraryA("modtesta");
    ASSERT_NE(a, nullptr);
    const bool byAddress = (row.flags & GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS) != 0;
    // The address of an export inside modtesta, passed as the name argument, which is the form
    // FROM_ADDRESS takes.
    auto inside = reinterpret_cast<LPCSTR>(GetProcAddress(a, "ModTestTag"));
    HMODULE found = nullptr;
    ASSERT_TRUE(GetModuleHandleExA(row.flags, byAddress ? inside : "modtesta", &found));
    EXPECT_EQ(found, a);
    // This drops the LoadLibraryA reference. Only a counting call still holds modtesta after it.
    EXPECT_TRUE(FreeLibrary(a));
    EXPECT_EQ(isLoaded("modtesta"), row.counts);
    if (row.counts) {
      // Returns the reference the counting call took.
      EXPECT_TRUE(FreeLibrary(found));
    }
    EXPECT_FALSE(isLoaded("modtesta"));
  }
}

TEST(DllMain, RefusedAttachFailsTheLoadAndUnloads) {
  DebugLines lines;
  // Two rounds show that a refused load leaves nothing behind to change the next attempt.
  for (int round = 0; round < 2; ++round) {
    SetLastError(0);
    // Each refused attach is followed by a detach, as the event list checks.
    EXPECT_EQ(LoadLibraryA("modtestfail.dll"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DLL_INIT_FAILED));
    EXPECT_FALSE(isLoaded("modtestfail"));
  }
  EXPECT_EQ(lines.events(),
            (std::vector<std::string>{"fail attach", "fail detach", "fail attach", "fail detach"}));
}

TEST(DllMain, AttachThatStartsAThreadReturns) {
  HMODULE module = LoadLibraryA("modtestthread.dll");
  ASSERT_NE(module, nullptr);
  // Cast directly rather than through function, so the result is checked before the call.
  auto result = reinterpret_cast<DWORD (*)()>(GetProcAddress(module, "ModTestStartedThreadResult"));
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result(), 7u);
  EXPECT_TRUE(FreeLibrary(module));
}

// The attach waits for the thread it started to run, the detach for it
// to call the loader and end: neither may run inside the dynamic loader.
TEST(DllMain, ThreadsTheAttachAndDetachWaitForRun) {
  DebugLines lines;
  HMODULE module = LoadLibraryA("modtestthread.dll");
  ASSERT_NE(module, nullptr);
  EXPECT_TRUE(FreeLibrary(module));
  // The thread's start is logged between the attach and the detach, and its join after the detach.
  EXPECT_EQ(lines.events(), (std::vector<std::string>{"thread attach", "thread started", "thread detach", "thread joined"}));
}

// A program may load and unload a library with the dynamic loader itself:
// that unload is no end of the process either.
TEST(DllMain, AnUnloadByTheDynamicLoaderIsNoProcessEnd) {
  DebugLines lines;
  // The layer is bypassed, yet opening the file attaches a and b.
  void* b = openedByTheProgram("libmodtestb.so");
  ASSERT_NE(b, nullptr);
  ::dlclose(b);
  // dlclose alone runs both detaches, in reverse order.
  EXPECT_EQ(lines.events(), (std::vector<std::string>{"a attach", "b attach", "b detach", "a detach"}));
  EXPECT_FALSE(isLoaded("modtestb"));
}

// The program's own unload runs the detach inside the dynamic loader's
// lock: the thread the detach waits for still finds its module by name
// and an export of it, and ends in time.
TEST(DllMain, ThreadsADetachUnderTheProgramsOwnUnloadWaitsForRun) {
  DebugLines lines;
  void* library = openedByTheProgram("libmodtestlater.so");
  ASSERT_NE(library, nullptr);
  // Found with dlsym because the library was opened with the dynamic loader, not LoadLibraryA.
  auto startThread = reinterpret_cast<void (*)()>(::dlsym(library, "ModTestStartThread"));
  ASSERT_NE(startThread, nullptr);
  // The thread is started before dlclose, so the detach has a live thread to wait for.
  startThread();
  ::dlclose(library);
  EXPECT_EQ(lines.events(), (std::vector<std::string>{"later attach", "later started", "later detach", "later joined"}));
  EXPECT_FALSE(isLoaded("modtestlater"));
}

// Asked for a library while another thread loads and unloads it, and
// another library in turn, the layer answers that library or nothing.
TEST(ModuleLookup, ANameAskedDuringUnloadsOnAnotherThreadIsThatLibraryOrNone) {
  const struct {
    // The label for the trace: which unload path the unloader thread takes.
    const char* road;
    void (*loadAndUnload)(const char* file);
  } roads[] = {
      {"FreeLibrary",
       [](const char* file) {
         HMODULE module = LoadLibraryA(file);
         if (module == nullptr || !FreeLibrary(module)) ADD_FAILURE() << file;
       }},
      {"dlclose",
       [](const char* file) {
         // The dynamic loader needs the file name, so "modtestb" becomes "libmodtestb.so".
         void* library = openedByTheProgram((std::string("lib") + file + ".so").c_str());
         if (library == nullptr || ::dlclose(library) != 0) ADD_FAILURE() << file;
       }},
  };
  for (const auto& road : roads) {
    SCOPED_TRACE(road.road);
    std::atomic<bool> done{false};
    std::thread unloader([&] {
      // Over 150 rounds, b and d are loaded and unloaded in turn while the main thread keeps
      // asking for b.
      for (int round = 0; round < 150; ++round) {
        road.loadAndUnload("modtestb");
        road.loadAndUnload("modtestd");
      }
      done = true;
    });
    int answers = 0;
    std::vector<std::string> wrong;
    // Polls without pausing until the unloader ends, to catch lookups in the middle of an unload.
    while (!done) {
      HMODULE b = GetModuleHandleA("modtestb");
      if (b == nullptr) continue;
      ++answers;
      char path[MAX_PATH * 4];
      // If b was unloaded between the two calls, the length is 0. That answer is accepted, and
      // only a wrong file name counts as a failure.
      DWORD length = GetModuleFileNameA(b, path, sizeof path);
      std::string name(path, length);
      // A module gone by now has no name.
      if (length != 0 && name.substr(name.rfind('/') + 1) != "libmodtestb.so") wrong.push_back(name);
    }
    unloader.join();
    // The number of answers shows how many lookups found b.
    EXPECT_EQ(wrong, std::vector<std::string>{}) << "of " << answers << " answers";
    EXPECT_FALSE(isLoaded("modtestb"));
    EXPECT_FALSE(isLoaded("modtestd"));
  }
}

TEST(DllMain, ReloadAttachesAgain) {
  DebugLines lines;
  for (int round = 0; round < 2; ++round) {
    HMODULE a = LoadLibraryA("modtesta.dll");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(instanceOf(a), a);
    EXPECT_TRUE(FreeLibrary(a));
  }
  // Each load after a full unload runs a fresh attach and gets its own detach.
  EXPECT_EQ(lines.events(), (std::vector<std::string>{"a attach", "a detach", "a attach", "a detach"}));
}

TEST(DllMain, ConcurrentLoadsAndFreesStayBalanced) {
  DebugLines lines;
  std::vector<std::thread> threads;
  // Four threads each load and free b 40 times. Overlapping loads share one attach, so fewer than
  // 160 attaches are expected.
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([] {
      for (int i = 0; i < 40; ++i) {
        HMODULE b = LoadLibraryA("modtestb.dll");
        if (b == nullptr || tagOf(b) != "b" || !FreeLibrary(b)) ADD_FAILURE() << "round " << i;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_FALSE(isLoaded("modtestb"));
  EXPECT_FALSE(isLoaded("modtesta"));
  std::vector<std::string> events = lines.events();
  auto count = [&](const char* line) { return std::count(events.begin(), events.end(), line); };
  EXPECT_GE(count("b attach"), 1);
  // Every attach is matched by a detach, and a attaches exactly as often as b, whatever the
  // interleaving.
  EXPECT_EQ(count("b attach"), count("b detach"));
  EXPECT_EQ(count("a attach"), count("a detach"));
  EXPECT_EQ(count("a attach"), count("b attach"));
}

TEST(ModuleLoading, DisableThreadLibraryCallsIsAccepted) {
  // The call succeeds for a library linked at startup.
  EXPECT_TRUE(DisableThreadLibraryCalls(GetModuleHandleA("modtestc")));
}

}  // namespace
