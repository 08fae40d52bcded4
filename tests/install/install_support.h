// What the install and package tests share: running a shell command and
// reading the files it leaves.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace install_support {

// Runs a shell command; its exit status and what it printed (both streams).
inline int runCommand(const std::string& cmd, std::string* output = nullptr) {
  std::string out;
  FILE* p = popen((cmd + " 2>&1").c_str(), "r");
  if (!p) return -1;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  int status = pclose(p);
  if (output) *output = out;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline std::string shellQuoted(const std::string& s) { return "'" + s + "'"; }

inline std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// lintian with its informational, pedantic and experimental tags on the
// files named (shell words): every tag it emits but the overridden ones, one
// line each, and the tags the overrides silenced.
struct LintianReport {
  int status = -1;
  std::string text, emitted;
  std::set<std::string> overridden;
};
inline LintianReport runLintian(const std::string& files) {
  LintianReport r;
  r.status = runCommand(
      "lintian --display-info --display-experimental --pedantic --show-overrides --tag-display-limit=0 " +
          files,
      &r.text);
  // "E: kavo-quorvane: tag context", or with the package type after the name.
  std::regex tagLine(R"(^([EWIPXO]): kavo-quorvane(?: [a-z]+)?: ([a-z0-9][a-z0-9+.-]*)(.*)$)");
  for (const std::string& line : lines(r.text)) {
    std::smatch m;
    if (!std::regex_match(line, m, tagLine)) continue;
    if (m[1] == "O")
      r.overridden.insert(m[2]);
    else
      r.emitted += line + "\n";
  }
  return r;
}

// The tags a lintian overrides file names, each with whether a comment just
// above it (no blank line between) gives its reason; a line that is no
// override is returned with the tag empty.
struct Override {
  std::string line, tag;
  bool reasoned = false;
};
inline std::vector<Override> readOverrides(const std::string& text) {
  std::vector<Override> out;
  bool reasoned = false;
  for (const std::string& line : lines(text)) {
    if (line.empty()) {
      reasoned = false;
      continue;
    }
    if (line[0] == '#') {
      reasoned = true;
      continue;
    }
    std::smatch m;
    std::regex_match(line, m, std::regex(R"(^(?:kavo-quorvane(?: binary| source)?: )?([a-z0-9+.-]+)\b.*)"));
    out.push_back({line, m.empty() ? "" : m[1].str(), reasoned});
  }
  return out;
}

}  // namespace install_support
