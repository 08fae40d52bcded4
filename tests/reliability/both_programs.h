// Either program of the build on its usual arguments, for the tests that
// run both the same way: the viewer on notes.txt, the selector on *.*.
#pragma once
#include <string>
#include <vector>

#include "harness.h"

enum class Program { viewer, selector };

inline std::vector<std::string> argvOf(Program p) {
  if (p == Program::viewer) return {e2e::buildPath("kavo"), "notes.txt"};
  return {e2e::buildPath("quorvane"), "*.*"};
}
