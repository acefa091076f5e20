// A program that ends while a Halvik function runs, with no stop and no
// close: the exit ends the function and nothing it leaves running writes
// into memory the exit has freed. Under the sanitizers such a write is a
// report on the program's error output and an exit other than 0.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "installed_halvik.h"

namespace {

class EndWhileRunningTest : public InstalledHalvik {
 protected:
  void SetUp() override {
    InstalledHalvik::SetUp();
    install();
  }

  struct Outcome {
    int status = -1;
    std::string errors;
  };
  Outcome run(const char* running, const char* end) const {
    const std::string errorsPath = dir_ + "/errors.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorsPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    char* argv[] = {const_cast<char*>(HALVIK_END_WHILE_RUNNING), const_cast<char*>(running), const_cast<char*>(end),
                    nullptr};
    pid_t child = 0;
    Outcome outcome;
    if (::posix_spawn(&child, HALVIK_END_WHILE_RUNNING, &actions, nullptr, argv, environ) == 0) {
      int status = 0;
      if (::waitpid(child, &status, 0) == child) outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    std::ostringstream errors;
    errors << std::ifstream(errorsPath).rdbuf();
    outcome.errors = errors.str();
    return outcome;
  }
};

// What runs, on which road, and how the program ends.
TEST_F(EndWhileRunningTest, AProgramThatEndsWithAFunctionRunningExitsCleanly) {
  const struct {
    const char* running;
    const char* end;
  } rows[] = {
      {"input-kernel", "return"},
      {"input-bus", "exit"},
      {"output-hand-over", "thread"},
      {"counter-callback", "return"},
      {"counter-callback-past-the-close", "exit"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.running) + " then " + row.end);
    const Outcome outcome = run(row.running, row.end);
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.errors.find("Sanitizer"), std::string::npos) << outcome.errors;
  }
}

// Tracing on: the trace log's flush thread, started by each load, never
// runs in the library after an unload.
TEST_F(EndWhileRunningTest, AProgramThatUnloadsTheLibraryRoundAfterRoundWithTracingOnExitsCleanly) {
  ASSERT_FALSE(halviksim::InstallDebugSwitch().empty());
  halviksim::Rescan();
  const Outcome outcome = run("unload-loop", "return");
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.errors.find("Sanitizer"), std::string::npos) << outcome.errors;
}

}  // namespace
