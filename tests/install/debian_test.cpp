// The Debian source package built from debian/ (the debian_build test runs
// scripts/debian-build.sh first, with the test suite) beside the CPack package
// of scripts/package.sh (package_build): lintian reports nothing on the
// .changes and the .dsc but what the overrides justify, the build ran the
// tests, its programs are hardened and link the shared C++ run-time, and the
// two packages agree on their files, documents and fields.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <tuple>

#include "install_support.h"
#include "scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using install_support::readFile;
using install_support::runCommand;
using install_support::shellQuoted;

const std::string kSource = KQ_SOURCE_DIR;

// The one file of a directory whose name ends so.
fs::path findOne(const fs::path& dir, const std::string& ending) {
  fs::path found;
  for (const auto& e : fs::directory_iterator(dir)) {
    std::string name = e.path().filename().string();
    if (name.size() >= ending.size() &&
        name.compare(name.size() - ending.size(), ending.size(), ending) == 0 &&
        name.find("-dbgsym_") == std::string::npos) {
      EXPECT_TRUE(found.empty()) << "more than one *" << ending << " in " << dir;
      found = e.path();
    }
  }
  EXPECT_FALSE(found.empty()) << "no *" << ending << " in " << dir;
  return found;
}

struct Unpacked {
  fs::path deb, tree;
  std::set<std::string> files;
  std::string field(const std::string& name) const {
    std::string value;
    EXPECT_EQ(runCommand("dpkg-deb -f " + shellQuoted(deb) + " " + name, &value), 0) << value;
    while (!value.empty() && value.back() == '\n') value.pop_back();
    return value;
  }
  // A file of the package, gunzipped when its name ends in .gz.
  std::string text(const std::string& file) const {
    fs::path p = tree / file;
    if (p.extension() != ".gz") return readFile(p);
    std::string out;
    EXPECT_EQ(runCommand("gzip -dc " + shellQuoted(p), &out), 0) << p << ": " << out;
    return out;
  }
};

struct Debian : ::testing::Test {
  ScratchDir scratch{"kq_debian"};
  Unpacked debian, cpack;
  void SetUp() override {
    for (auto [package, dir, name] : {std::tuple{&debian, fs::path(KQ_DEBIAN_DIR), "debian"},
                                      std::tuple{&cpack, fs::path(KQ_PACKAGE_DIR), "cpack"}}) {
      package->deb = findOne(dir, ".deb");
      ASSERT_FALSE(package->deb.empty());
      package->tree = fs::path(scratch.path) / name;
      std::string log;
      ASSERT_EQ(
          runCommand("dpkg-deb -x " + shellQuoted(package->deb) + " " + shellQuoted(package->tree), &log), 0)
          << log;
      for (const auto& e : fs::recursive_directory_iterator(package->tree))
        if (!e.is_directory()) package->files.insert(fs::relative(e.path(), package->tree).string());
    }
  }
};

// lintian on the .changes (the source and binary packages) and on the .dsc:
// nothing but what debian/source/lintian-overrides and the binary package's
// overrides list, each after a comment giving its reason and each still
// needed.
TEST_F(Debian, LintianReportsNothingOnTheChangesAndTheDscButWhatTheOverridesJustify) {
  if (runCommand("command -v lintian") != 0)
    GTEST_SKIP() << "lintian is not installed (scripts/install-deps.sh)";
  std::set<std::string> overridden;
  for (const std::string ending : {".changes", ".dsc"}) {
    install_support::LintianReport report =
        install_support::runLintian(shellQuoted(findOne(KQ_DEBIAN_DIR, ending)));
    EXPECT_EQ(report.status, 0) << ending << "\n" << report.text;
    EXPECT_EQ(report.emitted, "") << ending << ": lintian:\n" << report.text;
    overridden.insert(report.overridden.begin(), report.overridden.end());
  }
  for (const char* file : {"/debian/source/lintian-overrides", "/debian/kavo-quorvane.lintian-overrides"})
    for (const auto& o : install_support::readOverrides(readFile(kSource + file))) {
      ASSERT_NE(o.tag, "") << file << ": " << o.line;
      EXPECT_TRUE(o.reasoned) << file << ": no comment gives the reason for: " << o.line;
      EXPECT_TRUE(overridden.count(o.tag))
          << file << ": lintian no longer emits the overridden tag: " << o.line;
    }
}

// dpkg-buildpackage ran the test suite (dh_auto_test) and it passed.
TEST_F(Debian, TheBuildRanTheTests) {
  std::string log = readFile(fs::path(KQ_DEBIAN_DIR) / "debian-build.log");
  std::smatch m;
  ASSERT_TRUE(
      std::regex_search(log, m, std::regex(R"((\d+)% tests passed, (\d+) tests failed out of (\d+))")))
      << "no test run in the build's log";
  EXPECT_EQ(m[2], "0") << m[0];
  EXPECT_NE(m[3], "0") << m[0];
}

// Built as debhelper builds (CMAKE_BUILD_TYPE=None, dpkg-buildflags with
// hardening=+all), the programs are hardened, link the shared C++ run-time,
// and the package depends on it.
TEST_F(Debian, ProgramsAreHardenedAndNeedTheSharedCxxRuntime) {
  if (runCommand("command -v readelf") != 0) GTEST_SKIP() << "readelf is not installed";
  for (const char* program : {"kavo", "quorvane"}) {
    std::string path = (debian.tree / "usr/bin" / program).string(), symbols, dynamic, segments;
    ASSERT_EQ(runCommand("readelf -W --dyn-syms " + shellQuoted(path), &symbols), 0) << symbols;
    ASSERT_EQ(runCommand("readelf -W -d " + shellQuoted(path), &dynamic), 0) << dynamic;
    ASSERT_EQ(runCommand("readelf -W -l " + shellQuoted(path), &segments), 0) << segments;
    EXPECT_NE(dynamic.find("[libstdc++.so.6]"), std::string::npos) << program << dynamic;
    EXPECT_NE(dynamic.find("BIND_NOW"), std::string::npos) << program;
    EXPECT_NE(dynamic.find("PIE"), std::string::npos) << program;
    EXPECT_NE(segments.find("GNU_RELRO"), std::string::npos) << program;
    EXPECT_NE(symbols.find("__stack_chk_fail"), std::string::npos) << program;
    EXPECT_NE(symbols.find("_chk@"), std::string::npos) << program << " calls no fortified function";
  }
  EXPECT_NE(debian.field("Depends").find("libstdc++6"), std::string::npos) << debian.field("Depends");
}

// scripts/package.sh and debian/ make the same package but for the programs'
// bytes (their flags differ): the same files, the same manual pages,
// copyright, changelog, NEWS and overrides, and the same fields.
TEST_F(Debian, AgreesWithTheCpackPackage) {
  EXPECT_EQ(debian.files, cpack.files);
  for (const std::string& file : debian.files) {
    if (file.rfind("usr/bin/", 0) == 0 || !cpack.files.count(file)) continue;
    EXPECT_EQ(debian.text(file), cpack.text(file)) << file;
  }
  for (const char* field :
       {"Package", "Version", "Architecture", "Maintainer", "Section", "Priority", "Description"})
    EXPECT_EQ(debian.field(field), cpack.field(field)) << field;
  // The same packages depended on (dpkg-shlibdeps may word the versions
  // differently).
  auto names = [](const std::string& depends) {
    std::set<std::string> out;
    std::istringstream entries(depends);
    for (std::string entry; std::getline(entries, entry, ',');) {
      size_t from = entry.find_first_not_of(' ');
      if (from != std::string::npos) out.insert(entry.substr(from, entry.find_first_of(" (", from) - from));
    }
    return out;
  };
  EXPECT_EQ(names(debian.field("Depends")), names(cpack.field("Depends"))) << debian.field("Depends") << "\n"
                                                                           << cpack.field("Depends");
  // The version is the project's and the changelog's.
  EXPECT_EQ(debian.field("Version").rfind(std::string(KQ_VERSION) + "-", 0), 0u) << debian.field("Version");
}

}  // namespace
