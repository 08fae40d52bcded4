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

// The fresh file takes the mode of the regular file it replaces, so that a
// private file stays private; where no regular file stood (nothing, a link,
// a FIFO) it takes the mode a new file gets under the umask.
TEST_F(ReplaceFileTest, TheOldFilesModeIsKeptAndANewFileGetsTheUmasks) {
  std::ofstream(dir + "/victim") << "precious";
  chmod((dir + "/victim").c_str(), 0600);
  struct Case {
    const char* what;
    std::string setup;  // shell commands in the directory; empty: nothing there
    mode_t umask;
    mode_t expected;
  } cases[] = {
      {"private file", "echo old > '" + name + "' && chmod 600 '" + name + "'", 022, 0600},
      {"group-readable file", "echo old > '" + name + "' && chmod 640 '" + name + "'", 022, 0640},
      {"wider than the umask gives", "echo old > '" + name + "' && chmod 666 '" + name + "'", 077, 0666},
      {"executable file", "echo old > '" + name + "' && chmod 755 '" + name + "'", 022, 0755},
      {"read-only file", "echo old > '" + name + "' && chmod 444 '" + name + "'", 022, 0444},
      // The set-id bits belong to the program the file was, not to the data it is made.
      {"set-user-ID file", "echo old > '" + name + "' && chmod 4755 '" + name + "'", 022, 0755},
      {"set-user-ID and set-group-ID file", "echo old > '" + name + "' && chmod 6750 '" + name + "'", 022,
       0750},
      {"sticky file", "echo old > '" + name + "' && chmod 1644 '" + name + "'", 022, 01644},
      {"nothing there, umask 022", "", 022, 0644},
      {"nothing there, umask 077", "", 077, 0600},
      {"link to a private file", "ln -s victim '" + name + "'", 022, 0644},
      {"fifo", "mkfifo -m 600 '" + name + "'", 022, 0644},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    unlink(name.c_str());
    if (!c.setup.empty()) {
      ASSERT_EQ(std::system(("cd '" + dir + "' && " + c.setup).c_str()), 0);
    }
    mode_t was = umask(c.umask);
    int err = replace("new");
    umask(was);
    ASSERT_EQ(err, 0);
    struct stat st;
    ASSERT_EQ(lstat(name.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, c.expected);
    EXPECT_EQ(slurp(name), "new");
  }
  struct stat st;
  ASSERT_EQ(stat((dir + "/victim").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
}

// Run as root, the fresh file also takes the old one's owner and group: a
// user's private file does not become root's (or readable by root's group).
TEST_F(ReplaceFileTest, RootKeepsTheOldFilesOwnerAndGroup) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can give a file to another owner";
  std::ofstream(name) << "old";
  ASSERT_EQ(chown(name.c_str(), 12345, 23456), 0);
  ASSERT_EQ(chmod(name.c_str(), 0640), 0);
  ASSERT_EQ(replace("new"), 0);
  struct stat st;
  ASSERT_EQ(stat(name.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 12345u);
  EXPECT_EQ(st.st_gid, 23456u);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(slurp(name), "new");
  // Root replacing another user's set-id program does not give out a
  // set-id file of that user's: the owner stays, the bits go.
  ASSERT_EQ(chmod(name.c_str(), 06755), 0);
  ASSERT_EQ(replace("newer"), 0);
  ASSERT_EQ(stat(name.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 12345u);
  EXPECT_EQ(st.st_gid, 23456u);
  EXPECT_EQ(st.st_mode & 07777, 0755u);
  EXPECT_EQ(slurp(name), "newer");
}

TEST_F(ReplaceFileTest, NamesThatDoNotFitAreRefused) {
  ReplaceTarget t;
  std::string longName(ReplaceTarget::kMax, 'a');
  EXPECT_FALSE(prepareReplace(t, longName.c_str()));
  EXPECT_NE(replaceFile(t, "x", 1), 0);
  EXPECT_FALSE(prepareReplace(t, ""));
}

}  // namespace
