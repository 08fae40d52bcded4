// Installing: cmake --install puts both programs and their manual pages
// under the prefix (and under DESTDIR when it is set), the installed kavo
// runs, and cpack makes a Debian package that depends on what the programs
// link and nothing else.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "harness.h"
#include "scratch_dir.h"

namespace {

namespace fs = std::filesystem;

// Runs a shell command; its exit status and what it printed.
int runCommand(const std::string& cmd, std::string* output = nullptr) {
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

bool executable(const fs::path& p) { return access(p.c_str(), X_OK) == 0 && fs::is_regular_file(p); }

struct Install : ::testing::Test {
  ScratchDir scratch{"kq_install"};
  const fs::path tmp = scratch.path;
  // The files an install under prefix root puts in place.
  void expectInstalled(const fs::path& root) {
    fs::path bin = root / KQ_INSTALL_BINDIR, man = root / KQ_INSTALL_MANDIR / "man1";
    EXPECT_TRUE(executable(bin / "kavo")) << bin;
    EXPECT_TRUE(executable(bin / "quorvane")) << bin;
    EXPECT_TRUE(fs::is_regular_file(man / "kavo.1")) << man;
    EXPECT_TRUE(fs::is_regular_file(man / "quorvane.1")) << man;
  }
};

TEST_F(Install, IntoAPrefixAndTheInstalledKavoRuns) {
  fs::path prefix = tmp / "prefix";
  std::string log;
  ASSERT_EQ(runCommand(std::string("'") + KQ_CMAKE + "' --install '" + KQ_BUILD_DIR + "' --prefix '" +
                           prefix.string() + "'",
                       &log),
            0)
      << log;
  expectInstalled(prefix);
  EXPECT_EQ(std::string(KQ_INSTALL_MANDIR), "share/man");

  std::ofstream(tmp / "notes.txt") << "installed and running\nsecond line\n";
  e2e::PtyRun run;
  e2e::RunOptions options;
  options.workdir = tmp.string();
  ASSERT_TRUE(run.start({(prefix / KQ_INSTALL_BINDIR / "kavo").string(), "notes.txt"}, options));
  ASSERT_TRUE(run.waitFor([](const e2e::VirtualTerminal& t) {
    return t.rowText(0).find("notes.txt") == 0 && t.rowText(0).find("R1      , C1") != std::string::npos;
  })) << run.screen().dump();
  EXPECT_EQ(run.rowText(1).rfind("installed and running◙", 0), 0u) << run.rowText(1);
  run.send(e2e::keys::kEsc);
  ASSERT_TRUE(run.waitExit());
  EXPECT_EQ(run.exitCode(), 0);
  EXPECT_EQ(run.stty(), run.sttyAtStart());
}

TEST_F(Install, DestdirIsHonoured) {
  fs::path stage = tmp / "stage";
  std::string log;
  ASSERT_EQ(runCommand("DESTDIR='" + stage.string() + "' '" + KQ_CMAKE + "' --install '" + KQ_BUILD_DIR +
                           "' --prefix /opt/kq-install-test",
                       &log),
            0)
      << log;
  expectInstalled(stage / "opt/kq-install-test");
  EXPECT_FALSE(fs::exists("/opt/kq-install-test"));
}

TEST_F(Install, DebianPackageDependsOnWhatTheProgramsLink) {
  if (runCommand("command -v dpkg-deb && command -v dpkg-shlibdeps") != 0)
    GTEST_SKIP() << "dpkg-dev is not installed";
  std::string log;
  ASSERT_EQ(runCommand(std::string("'") + KQ_CPACK + "' -G DEB -B '" + tmp.string() + "' --config '" +
                           KQ_BUILD_DIR + "/CPackConfig.cmake'",
                       &log),
            0)
      << log;
  fs::path deb;
  for (const auto& e : fs::directory_iterator(tmp))
    if (e.path().extension() == ".deb") deb = e.path();
  ASSERT_FALSE(deb.empty()) << log;

  std::string depends, contents;
  ASSERT_EQ(runCommand("dpkg-deb -f '" + deb.string() + "' Depends", &depends), 0) << depends;
  // The packages the programs' shared libraries come from, and nothing else:
  // libtinfo6 always, the C++ run-time only when it is not linked in.
  std::string build = KQ_BUILD_DIR, linked;
  ASSERT_EQ(runCommand("for p in $(ldd '" + build + "/kavo' '" + build +
                           "/quorvane' | awk '/=>/ {print $3}' | sort -u); do "
                           "dpkg -S \"$p\" 2>/dev/null || dpkg -S \"$(realpath \"$p\")\"; done | "
                           "cut -d: -f1 | sort -u",
                       &linked),
            0)
      << linked;
  std::set<std::string> want, got;
  std::istringstream lines(linked);
  for (std::string name; lines >> name;) want.insert(name);
  std::istringstream entries(depends);
  for (std::string entry; std::getline(entries, entry, ',');) {
    size_t from = entry.find_first_not_of(' ');
    if (from != std::string::npos) got.insert(entry.substr(from, entry.find_first_of(" (", from) - from));
  }
  EXPECT_EQ(got, want) << "Depends: " << depends;
  EXPECT_TRUE(got.count("libtinfo6")) << depends;

  ASSERT_EQ(runCommand("dpkg-deb -c '" + deb.string() + "'", &contents), 0);
  for (const char* file : {"./usr/bin/kavo", "./usr/bin/quorvane", "./usr/share/man/man1/kavo.1",
                           "./usr/share/man/man1/quorvane.1"})
    EXPECT_NE(contents.find(file), std::string::npos) << file << " missing from:\n" << contents;
  std::string package;
  runCommand("dpkg-deb -f '" + deb.string() + "' Package Architecture Section", &package);
  EXPECT_NE(package.find("Package: kavo-quorvane"), std::string::npos) << package;
}

}  // namespace
