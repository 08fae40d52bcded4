// Reproducible builds: each package built twice, in two directories (the
// *_build and *_build_again tests make them first), comes out byte for byte
// the same: the Debian packages of debian/ (the program and its debug
// symbols) and the CPack package of scripts/package.sh.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "install_support.h"

namespace {

namespace fs = std::filesystem;
using install_support::runCommand;
using install_support::shellQuoted;

TEST(Reproducible, TwoBuildsInTwoDirectoriesGiveTheSameDebFiles) {
  struct Case {
    const char* name;
    fs::path first, second;
  } cases[] = {
      {"debian/", KQ_DEBIAN_DIR, KQ_DEBIAN_DIR "-again"},
      {"scripts/package.sh", KQ_PACKAGE_DIR, KQ_PACKAGE_DIR "-again"},
  };
  for (const Case& c : cases) {
    int debs = 0;
    for (const auto& e : fs::directory_iterator(c.first)) {
      if (e.path().extension() != ".deb") continue;
      ++debs;
      fs::path other = c.second / e.path().filename();
      ASSERT_TRUE(fs::exists(other)) << c.name << ": the second build made no " << other;
      std::string out;
      EXPECT_EQ(runCommand("cmp " + shellQuoted(e.path()) + " " + shellQuoted(other), &out), 0)
          << c.name << ": " << out;
    }
    EXPECT_GT(debs, 0) << c.name << ": no package in " << c.first;
  }
}

}  // namespace
