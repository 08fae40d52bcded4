// The newcomer's scripts: run-viewer.sh builds both programs where the user
// sees it happen and shows a sample that looks right in the viewer;
// install-deps.sh waits for a dpkg lock held by another package manager and
// takes the clang run-time of the clang release there is.
// Each runs in a copy of the scripts with stand-in commands first on PATH.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "scratch_dir.h"

namespace {

namespace fs = std::filesystem;

std::string readAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

struct Scripts : ::testing::Test {
  ScratchDir scratch{"kq_scripts"};
  const fs::path tmp = scratch.path, root = tmp / "tree", bin = tmp / "bin";
  void SetUp() override {
    fs::create_directories(root);
    fs::create_directories(bin);
    fs::copy(fs::path(KQ_SOURCE_DIR) / "scripts", root / "scripts", fs::copy_options::recursive);
    fs::copy(fs::path(KQ_SOURCE_DIR) / "samples", root / "samples", fs::copy_options::recursive);
  }
  void stub(const std::string& name, const std::string& body) {
    fs::path p = bin / name;
    std::ofstream(p) << "#!/bin/sh\n" << body << "\n";
    fs::permissions(p, fs::perms::owner_all);
  }
  // Runs a script of the copied tree with the stand-ins first on PATH; its
  // exit status and everything it printed.
  int run(const std::string& script, const std::string& args, std::string* output) {
    std::string cmd = "PATH='" + bin.string() + "':\"$PATH\" '" + (root / "scripts" / script).string() +
                      "' " + args + " </dev/null 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return -1;
    char buf[4096];
    size_t n;
    output->clear();
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) output->append(buf, n);
    int status = pclose(p);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // Every package counts as installed, so install-deps.sh does nothing.
  void allInstalled() { stub("dpkg-query", "printf 'install ok installed'"); }
  // A cmake that says what it was asked and, on --build, leaves two
  // programs in build/ that report how they were started.
  void fakeCmake() {
    stub("cmake",
         "echo \"cmake-stand-in $*\"\n"
         "if [ \"$1\" = --build ]; then\n"
         "  echo '[100%] Built target kavo'\n"
         "  mkdir -p \"$2\"\n"
         "  for p in kavo quorvane; do printf '#!/bin/sh\\necho \"%s ran with: $*\"\\n' $p > \"$2/$p\"; "
         "chmod +x \"$2/$p\"; done\n"
         "fi");
  }
};

TEST_F(Scripts, RunViewerBuildsBothProgramsVisiblyAndShowsTheSample) {
  allInstalled();
  fakeCmake();
  struct Case {
    const char* name;
    std::string args;
    std::string shown;
  } cases[] = {
      {"no file", "", (root / "samples" / "orders.txt").string()},
      {"a file", "notes.txt", "notes.txt"},
  };
  for (const Case& c : cases) {
    std::string out;
    ASSERT_EQ(run("run-viewer.sh", c.args, &out), 0) << c.name << "\n" << out;
    // The build's own progress reaches the user.
    EXPECT_NE(out.find("[100%] Built target kavo"), std::string::npos) << c.name << "\n" << out;
    std::istringstream lines(out);
    std::string line, build;
    while (std::getline(lines, line))
      if (line.rfind("cmake-stand-in --build", 0) == 0) build = line;
    EXPECT_NE(build.find(" kavo"), std::string::npos) << c.name << "\n" << out;
    EXPECT_NE(build.find(" quorvane"), std::string::npos) << c.name << "\n" << out;
    EXPECT_NE(out.find("kavo ran with: " + c.shown + "\n"), std::string::npos) << c.name << "\n" << out;
  }
}

TEST_F(Scripts, TheSampleIsPlainPrintableRecords) {
  std::string sample = readAll(root / "samples" / "orders.txt");
  ASSERT_FALSE(sample.empty());
  ASSERT_EQ(sample.back(), '\n');
  size_t width = sample.find('\n');
  for (size_t start = 0; start < sample.size();) {
    size_t end = sample.find('\n', start);
    std::string record = sample.substr(start, end - start);
    for (char ch : record) EXPECT_TRUE(ch >= ' ' && ch <= '~') << int(ch) << " in " << record;
    EXPECT_EQ(record.size(), width) << record;
    start = end + 1;
  }
}

TEST_F(Scripts, InstallDepsWaitsForTheDpkgLockAndSaysSo) {
  stub("dpkg-query", "exit 1");  // nothing is installed
  stub("id", "echo 0");
  fs::path calls = tmp / "apt-calls";
  stub("apt-get", "echo \"$*\" >> '" + calls.string() + "'");
  std::string out;
  ASSERT_EQ(run("install-deps.sh", "", &out), 0) << out;
  EXPECT_NE(out.find("dpkg lock"), std::string::npos) << out;
  std::istringstream lines(readAll(calls));
  std::string line;
  int count = 0;
  while (std::getline(lines, line)) {
    ++count;
    size_t at = line.find("-o DPkg::Lock::Timeout=");
    ASSERT_NE(at, std::string::npos) << line;
    EXPECT_GT(std::atoi(line.c_str() + at + 23), 0) << line;
  }
  EXPECT_EQ(count, 2);  // update, then install
}

// The clang run-time that install-deps.sh installs is the one of the clang
// release the system has, or else of the one apt would install: no release is
// written into the script.
TEST_F(Scripts, InstallDepsTakesTheClangRuntimeOfTheClangRelease) {
  stub("id", "echo 0");
  fs::path calls = tmp / "apt-calls";
  stub("apt-get", "echo \"$*\" >> '" + calls.string() + "'");
  struct Case {
    const char* name;
    std::string dpkgQuery;  // the stand-in's body; $pkg is the package asked about
    std::string aptCache;
    std::string want, unwanted;
  } cases[] = {
      {"clang 19 installed, its run-time missing",
       "case $pkg in clang) printf 'install ok installed|clang-19 (>= 1:19.1), libc6\\n';;"
       " libclang-rt-19-dev) exit 1;; *) printf 'install ok installed';; esac",
       "echo 'clang'; echo '  Depends: clang-16'", " libclang-rt-19-dev", "libclang-rt-16"},
      {"no clang, apt's is 16", "exit 1", "echo 'clang'; echo '  Depends: clang-16'", " libclang-rt-16-dev",
       "libclang-rt-14"},
  };
  for (const Case& c : cases) {
    fs::remove(calls);
    stub("dpkg-query", "for pkg; do :; done\n" + c.dpkgQuery);
    stub("apt-cache", c.aptCache);
    std::string out;
    ASSERT_EQ(run("install-deps.sh", "", &out), 0) << c.name << "\n" << out;
    std::string apt = readAll(calls), install;
    std::istringstream lines(apt);
    for (std::string line; std::getline(lines, line);)
      if (line.find(" install ") != std::string::npos) install = line + " ";
    EXPECT_NE(install.find(c.want + " "), std::string::npos) << c.name << "\n" << apt;
    EXPECT_EQ(install.find(c.unwanted), std::string::npos) << c.name << "\n" << apt;
  }
}

}  // namespace
