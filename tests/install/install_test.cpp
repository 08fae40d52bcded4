// Installing: cmake --install puts both programs, their manual pages, their
// shell completions and NEWS.md under the prefix (and under DESTDIR when it is set), and nothing of
// the Debian package's own; the installed kavo runs, and the programs of the
// build are hardened.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "harness.h"
#include "install_support.h"
#include "scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using install_support::runCommand;

bool executable(const fs::path& p) { return access(p.c_str(), X_OK) == 0 && fs::is_regular_file(p); }

struct Install : ::testing::Test {
  ScratchDir scratch{"kq_install"};
  const fs::path tmp = scratch.path;
  // The files an install under prefix root puts in place: the manual pages
  // gzipped, as man reads them and as Debian ships them, and the upstream
  // NEWS.md. The Debian changelog, the copyright file and lintian overrides
  // are the Debian package's, which debhelper would write there too.
  void expectInstalled(const fs::path& root) {
    std::set<std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(root))
      if (!e.is_directory()) files.insert(fs::relative(e.path(), root).string());
    std::string bindir = KQ_INSTALL_BINDIR, man1 = std::string(KQ_INSTALL_MANDIR) + "/man1";
    std::set<std::string> want = {bindir + "/kavo", bindir + "/quorvane", man1 + "/kavo.1.gz",
                                  man1 + "/quorvane.1.gz", "share/doc/kavo-quorvane/NEWS.md"};
    // The shell completions, where bash, zsh and fish look for them.
    for (std::string program : {"kavo", "quorvane"})
      want.insert({"share/bash-completion/completions/" + program, "share/zsh/vendor-completions/_" + program,
                   "share/fish/vendor_completions.d/" + program + ".fish"});
    EXPECT_EQ(files, want);

    fs::path bin = root / KQ_INSTALL_BINDIR, man = root / KQ_INSTALL_MANDIR / "man1";
    EXPECT_TRUE(executable(bin / "kavo")) << bin;
    EXPECT_TRUE(executable(bin / "quorvane")) << bin;
    for (const char* page : {"kavo.1", "quorvane.1"}) {
      std::string text;
      EXPECT_EQ(runCommand("gzip -dc '" + (man / page).string() + ".gz'", &text), 0) << man / page << text;
      EXPECT_EQ(text, install_support::readFile(std::string(KQ_SOURCE_DIR) + "/man/" + page)) << page;
    }
    EXPECT_EQ(install_support::readFile(root / "share/doc/kavo-quorvane/NEWS.md"),
              install_support::readFile(std::string(KQ_SOURCE_DIR) + "/NEWS.md"));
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

// The programs of this build as the build options make them: hardened when
// optimised (a stack protector, fortified C library calls, read-only
// relocations bound at load), and with the C++ run-time inside or linked.
TEST(Build, ProgramsAreHardenedAndLinkTheRuntimeAsConfigured) {
  if (runCommand("command -v readelf") != 0) GTEST_SKIP() << "readelf is not installed";
  for (const char* program : {"kavo", "quorvane"}) {
    std::string path = e2e::buildPath(program), symbols, dynamic, segments;
    ASSERT_EQ(runCommand("readelf -W --dyn-syms '" + path + "'", &symbols), 0) << symbols;
    ASSERT_EQ(runCommand("readelf -W -d '" + path + "'", &dynamic), 0) << dynamic;
    ASSERT_EQ(runCommand("readelf -W -l '" + path + "'", &segments), 0) << segments;
    // A static program holds the C library's own checking functions whatever
    // the flags: the calls to them show only where the C library is shared.
    if (KQ_HARDENED && !KQ_STATIC_LINK) {
      EXPECT_NE(symbols.find("__stack_chk_fail"), std::string::npos) << program;
      EXPECT_NE(symbols.find("_chk@"), std::string::npos) << program << " calls no fortified function";
    }
    if (KQ_HARDENED) {
      EXPECT_NE(dynamic.find("BIND_NOW"), std::string::npos) << program << dynamic;
      EXPECT_NE(segments.find("GNU_RELRO"), std::string::npos) << program;
    }
    EXPECT_EQ(dynamic.find("libstdc++") == std::string::npos, KQ_RUNTIME_INSIDE) << program << dynamic;
  }
}

// NEWS.md, the upstream record of changes: one "## version" section each,
// newest first, from this build's version back to 1.1, none empty.
TEST(News, EachVersionNewestFirstBackToTheFirstRecorded) {
  std::istringstream in(install_support::readFile(std::string(KQ_SOURCE_DIR) + "/NEWS.md"));
  std::vector<std::pair<std::string, int>> sections;  // version, its items
  std::smatch m;
  for (std::string line; std::getline(in, line);) {
    if (std::regex_match(line, m, std::regex(R"(## ([0-9]+(\.[0-9]+)+))")))
      sections.push_back({m[1], 0});
    else if (!sections.empty() && line.rfind("- ", 0) == 0)
      ++sections.back().second;
  }
  ASSERT_FALSE(sections.empty());
  EXPECT_EQ(sections.front().first, KQ_VERSION) << "no section for this version";
  EXPECT_EQ(sections.back().first, "1.1");
  auto parts = [](const std::string& v) {
    std::vector<int> out;
    std::istringstream s(v);
    for (std::string n; std::getline(s, n, '.');) out.push_back(std::stoi(n));
    return out;
  };
  for (size_t i = 0; i < sections.size(); ++i) {
    EXPECT_GT(sections[i].second, 0) << sections[i].first << " lists no change";
    if (i > 0) {
      EXPECT_LT(parts(sections[i].first), parts(sections[i - 1].first)) << sections[i].first;
    }
  }
}

}  // namespace
