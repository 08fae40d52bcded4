// Replacing a file never writes through the name's old contents.
#include "console/replace_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "scratch_dir.h"

namespace {

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class ReplaceFileTest : public ::testing::Test {
 protected:
  ScratchDir scratch{"replace-file"};
  void SetUp() override {
    dir = scratch.path;
    name = dir + "/RESULT.$$$";
  }
  int replace(const std::string& text) {
    ReplaceTarget t;
    if (!prepareReplace(t, name.c_str())) return ENAMETOOLONG;
    return replaceFile(t, text.data(), text.size());
  }
  std::string dir, name;
};

TEST_F(ReplaceFileTest, WritesANewFileAndReplacesAnOldOne) {
  ASSERT_EQ(replace("first\r\n"), 0);
  EXPECT_EQ(slurp(name), "first\r\n");
  ASSERT_EQ(replace("x"), 0);
  EXPECT_EQ(slurp(name), "x");
}

// A link, a dangling link and a FIFO at the name are replaced by a regular
// file; what a link pointed at is untouched, and nothing blocks.
TEST_F(ReplaceFileTest, PlantedNamesAreReplacedNotFollowed) {
  std::string victim = dir + "/victim";
  std::ofstream(victim) << "precious";
  struct Case {
    const char* what;
    std::string setup;
  } cases[] = {
      {"link", "ln -s victim '" + name + "'"},
      {"dangling link", "ln -s nowhere '" + name + "'"},
      {"fifo", "mkfifo '" + name + "'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    unlink(name.c_str());
    ASSERT_EQ(std::system(("cd '" + dir + "' && " + c.setup).c_str()), 0);
    ASSERT_EQ(replace("\r\n"), 0);
    struct stat st;
    ASSERT_EQ(lstat(name.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(slurp(name), "\r\n");
    EXPECT_EQ(slurp(victim), "precious");
    EXPECT_NE(access((dir + "/nowhere").c_str(), F_OK), 0);
  }
}

TEST_F(ReplaceFileTest, FailuresLeaveTheNameAsItWasAndNoTemporaryBehind) {
  ASSERT_EQ(replace("old"), 0);
  chmod(dir.c_str(), 0500);
  if (access(dir.c_str(), W_OK) == 0) GTEST_SKIP() << "running as root: a read-only directory is writable";
  EXPECT_EQ(replace("new"), EACCES);
  chmod(dir.c_str(), 0700);
  EXPECT_EQ(slurp(name), "old");
  EXPECT_EQ(std::system(("test $(ls -A '" + dir + "' | wc -l) -eq 1").c_str()), 0);
}

TEST_F(ReplaceFileTest, NamesThatDoNotFitAreRefused) {
  ReplaceTarget t;
  std::string longName(ReplaceTarget::kMax, 'a');
  EXPECT_FALSE(prepareReplace(t, longName.c_str()));
  EXPECT_NE(replaceFile(t, "x", 1), 0);
  EXPECT_FALSE(prepareReplace(t, ""));
}

}  // namespace
