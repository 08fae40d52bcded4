// The build as a distribution configures it (the distribution_build test
// makes it first): CMAKE_BUILD_TYPE=None and none of the project's options.
// Its programs link the shared C++ run-time, and no benchmark is configured.
#include <gtest/gtest.h>

#include <string>

#include "install_support.h"

namespace {

using install_support::runCommand;
using install_support::shellQuoted;

const std::string kDir = KQ_DISTRIBUTION_DIR;

TEST(DistributionBuild, ProgramsNeedTheSharedCxxRuntime) {
  if (runCommand("command -v readelf") != 0) GTEST_SKIP() << "readelf is not installed";
  for (const char* program : {"kavo", "quorvane"}) {
    std::string needed;
    ASSERT_EQ(
        runCommand("readelf -W -d " + shellQuoted(kDir + "/" + program) + " | grep '(NEEDED)'", &needed), 0)
        << program << ": " << needed;
    EXPECT_NE(needed.find("[libstdc++.so.6]"), std::string::npos) << program << ":\n" << needed;
  }
}

TEST(DistributionBuild, ConfiguresNoBenchmark) {
  std::string targets;
  ASSERT_EQ(
      runCommand(std::string("'") + KQ_CMAKE + "' --build " + shellQuoted(kDir) + " --target help", &targets),
      0)
      << targets;
  EXPECT_NE(targets.find("... kavo\n"), std::string::npos) << targets;
  for (const char* bench : {"term_bench", "make_fixtures", "loader_bench", "index_bench"})
    EXPECT_EQ(targets.find(std::string("... ") + bench + "\n"), std::string::npos) << bench;
}

}  // namespace
