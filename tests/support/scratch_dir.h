// A fresh temporary directory for one test, removed with everything in it
// when the test ends (permissions a test took away given back first). With
// enter() it is also the working directory until then.
#pragma once
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

// `count` lines "line 1", "line 2", ... (or another prefix before the
// number), each filled with dots to `width` characters, then a line feed.
inline std::string dottedLines(int count, int width, const std::string& prefix = "line ") {
  std::string text;
  for (int i = 0; i < count; ++i) {
    std::string line = prefix + std::to_string(i + 1);
    line.resize(size_t(width), '.');
    text += line + "\n";
  }
  return text;
}

struct ScratchDir {
  std::string path;  // the directory's canonical host path

  explicit ScratchDir(const std::string& prefix = "kq_test") {
    std::string templ = "/tmp/" + prefix + "_XXXXXX";
    if (!mkdtemp(templ.data())) throw std::runtime_error("cannot make a directory from " + templ);
    path = std::filesystem::canonical(templ).string();
  }
  ~ScratchDir() {
    if (entered) std::filesystem::current_path(oldCwd, ignored);
    unlock(path);
    std::filesystem::remove_all(path, ignored);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  // Makes it the working directory; the one before comes back at the end.
  void enter() {
    oldCwd = std::filesystem::current_path();
    std::filesystem::current_path(path);
    entered = true;
  }
  // The host path of `rel` inside it.
  std::string operator/(const std::string& rel) const { return path + "/" + rel; }
  // Writes a file inside it, making the folders on the way.
  void write(const std::string& rel, const std::string& bytes) const {
    std::filesystem::path p = std::filesystem::path(path) / rel;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
  }

 private:
  std::filesystem::path oldCwd;
  bool entered = false;
  std::error_code ignored;

  // Gives the owner every permission again on a directory and the folders
  // below it (not through links), so that everything can be removed.
  void unlock(const std::filesystem::path& dir) {
    std::filesystem::permissions(dir, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                 ignored);
    for (const auto& e : std::filesystem::directory_iterator(dir, ignored))
      if (e.is_directory(ignored) && !e.is_symlink(ignored)) unlock(e.path());
  }
};
