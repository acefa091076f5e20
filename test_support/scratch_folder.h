// A folder of one test's own, made under the test's temporary folder and
// removed with everything in it when its holder ends, so that parallel
// tests never share one and a failed test leaves nothing behind.
#pragma once
#include <string>
#include <string_view>

class ScratchFolder {
 public:
  // `prefix` begins the folder's name: a folder a killed test leaves
  // behind tells whose it was. `base` is where it is made; empty is the
  // test's temporary folder.
  explicit ScratchFolder(std::string_view prefix, std::string_view base = {});
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
};
