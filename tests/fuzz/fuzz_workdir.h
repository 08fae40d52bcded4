// For fuzz targets that run whole programs: they work in a scratch directory
// of their own, where input files and the programs' own files go. The
// fuzzer's paths (corpus, artifacts) are made absolute first so they still
// name what they named once the working directory has changed.
#pragma once
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "scratch_dir.h"

inline void enterScratchDirectory(int* argc, char*** argv, const char* name) {
  char cwd[4096];
  if (!getcwd(cwd, sizeof cwd)) std::abort();
  static std::vector<std::string> args;
  args.reserve(size_t(*argc));
  for (int i = 0; i < *argc; ++i) {
    std::string a = (*argv)[i];
    const std::string prefix = "-artifact_prefix=";
    if (a.rfind(prefix, 0) == 0 && a.size() > prefix.size() && a[prefix.size()] != '/')
      a = prefix + cwd + "/" + a.substr(prefix.size());
    else if (i > 0 && !a.empty() && a[0] != '-' && a[0] != '/')
      a = std::string(cwd) + "/" + a;
    args.push_back(a);
  }
  static std::vector<char*> pointers;
  for (auto& a : args) pointers.push_back(a.data());
  pointers.push_back(nullptr);
  *argv = pointers.data();
  static ScratchDir scratch(name);  // removed when the process ends normally
  scratch.enter();
}
