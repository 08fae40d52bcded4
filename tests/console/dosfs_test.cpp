#include "console/dosfs.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <string>

#include "scratch_dir.h"

namespace {

// A temporary tree the test works in, as the process's working directory:
//   Notes.TXT  news.txt  README  .hidden  Sub/  Sub/deep.c  .git/  link-to-sub -> Sub  dangling -> nowhere
struct DosFsTest : ::testing::Test {
  ScratchDir scratch{"dosfs"};
  const std::string root = scratch.path;
  void SetUp() override {
    scratch.enter();
    for (const char* f : {"Notes.TXT", "news.txt", "README", ".hidden", "Sub/deep.c"}) {
      mkdir("Sub", 0755);
      std::ofstream(f) << "x";
    }
    mkdir(".git", 0755);
    ASSERT_EQ(symlink("Sub", "link-to-sub"), 0);
    ASSERT_EQ(symlink("nowhere", "dangling"), 0);
  }
  // C: form of the temporary root, as "C:\tmp\dosfs-abc".
  std::string consoleRoot() {
    std::string s = "C:" + root;
    std::replace(s.begin(), s.end(), '/', '\\');
    return s;
  }
  std::set<std::string> find(const std::string& pattern, std::set<std::string>* dirs = nullptr) {
    std::set<std::string> names;
    FileFindBuf buf;
    uint16_t handle = kSystemSearchHandle, count = 1;
    int rc = DosFindFirst(pattern.c_str(), &handle, kAttrDirectory, &buf, sizeof buf, &count);
    while (rc == 0) {
      names.insert(buf.name);
      if (dirs && buf.attrFile == kAttrDirectory) dirs->insert(buf.name);
      rc = DosFindNext(handle, &buf, sizeof buf, &count);
    }
    return names;
  }
};

using Names = std::set<std::string>;

TEST_F(DosFsTest, WildCardsFollowTheConsoleRulesIgnoringCase) {
  struct Case {
    const char* pattern;
    Names expected;
  } cases[] = {
      {"*.*", {".", "..", "Notes.TXT", "news.txt", "README", "Sub", "link-to-sub"}},
      {"*", {".", "..", "Notes.TXT", "news.txt", "README", "Sub", "link-to-sub"}},
      {"*.txt", {"Notes.TXT", "news.txt"}},
      {"N?TES.*", {"Notes.TXT"}},
      {"readme.*", {"README"}},
      {"*.", {".", "..", "README", "Sub", "link-to-sub"}},
      {"notes.txt", {"Notes.TXT"}},
      {"SUB\\*.C", {"deep.c"}},
      {"sub/*.*", {".", "..", "deep.c"}},
      {"nothing.*", {}},
      {"nodir\\*.*", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(find(c.pattern), c.expected) << c.pattern;
}

TEST_F(DosFsTest, DirectoriesCarryTheirAttributeAndHiddenNamesNeverShow) {
  Names dirs;
  Names all = find("*.*", &dirs);
  EXPECT_EQ(dirs, (Names{".", "..", "Sub", "link-to-sub"}));
  EXPECT_EQ(all.count(".hidden"), 0u);
  EXPECT_EQ(all.count(".git"), 0u);
  EXPECT_EQ(all.count("dangling"), 0u);  // a link to nothing is not a file
}

// The hidden bit asks for the names beginning with "." too, and marks them.
TEST_F(DosFsTest, TheHiddenBitReportsDotNamesWithIt) {
  std::map<std::string, int> attrs;
  FileFindBuf buf;
  uint16_t handle = kSystemSearchHandle, count = 1;
  int rc = DosFindFirst("*.*", &handle, kAttrDirectory | kAttrHidden, &buf, sizeof buf, &count);
  for (; rc == 0; rc = DosFindNext(handle, &buf, sizeof buf, &count)) attrs[buf.name] = buf.attrFile;
  EXPECT_EQ(attrs[".hidden"], kAttrHidden);
  EXPECT_EQ(attrs[".git"], kAttrDirectory | kAttrHidden);
  EXPECT_EQ(attrs["."], kAttrDirectory);  // the dot entries are no hidden names
  EXPECT_EQ(attrs[".."], kAttrDirectory);
  EXPECT_EQ(attrs["README"], 0);
  ASSERT_EQ(DosFindFirst(".git", &handle, kAttrDirectory | kAttrHidden, &buf, sizeof buf, &count), 0);
  EXPECT_EQ(buf.attrFile, kAttrDirectory | kAttrHidden);
  EXPECT_NE(DosFindFirst(".git", &handle, kAttrDirectory, &buf, sizeof buf, &count), 0);
  rc = DosFindFirst("C:\\*.*", &handle, kAttrDirectory | kAttrHidden, &buf, sizeof buf, &count);
  for (; rc == 0; rc = DosFindNext(handle, &buf, sizeof buf, &count)) {
    EXPECT_STRNE(buf.name, ".");
    EXPECT_STRNE(buf.name, "..");
  }
}

TEST_F(DosFsTest, TheRootHasNoDotEntries) {
  Names all = find("C:\\*.*");
  EXPECT_EQ(all.count("."), 0u);
  EXPECT_EQ(all.count(".."), 0u);
  EXPECT_EQ(all.count("tmp"), 1u);
  EXPECT_EQ(find("\\*.*").count("tmp"), 1u);
}

TEST_F(DosFsTest, AbsoluteConsolePathsAndTheSystemHandle) {
  EXPECT_EQ(find(consoleRoot() + "\\SUB\\DEEP.C"), (Names{"deep.c"}));
  // The next search on the same handle replaces the last one.
  FileFindBuf buf;
  uint16_t h = kSystemSearchHandle, count = 1;
  ASSERT_EQ(DosFindFirst("*.txt", &h, 16, &buf, sizeof buf, &count), 0);
  ASSERT_EQ(DosFindFirst("README", &h, 16, &buf, sizeof buf, &count), 0);
  EXPECT_STREQ(buf.name, "README");
  EXPECT_NE(DosFindNext(h, &buf, sizeof buf, &count), 0);
  // A path ending in a backslash names no entry.
  EXPECT_NE(DosFindFirst((consoleRoot() + "\\SUB\\").c_str(), &h, 16, &buf, sizeof buf, &count), 0);
  // The parent entry is found by name below the root.
  ASSERT_EQ(DosFindFirst((consoleRoot() + "\\SUB\\..").c_str(), &h, 16, &buf, sizeof buf, &count), 0);
  EXPECT_EQ(buf.attrFile, kAttrDirectory);
  EXPECT_NE(DosFindFirst("C:\\..", &h, 16, &buf, sizeof buf, &count), 0);
  // Other drive letters do not exist.
  EXPECT_NE(DosFindFirst("D:\\*.*", &h, 16, &buf, sizeof buf, &count), 0);
}

TEST_F(DosFsTest, DriveMapAndCurrentDirectory) {
  uint16_t drive;
  uint32_t map;
  DosQCurDisk(&drive, &map);
  EXPECT_EQ(drive, 3);
  EXPECT_EQ(map, 1u << 2);
  EXPECT_NE(DosSelectDisk(4), 0);
  EXPECT_EQ(DosSelectDisk(3), 0);
  char cur[4096];
  ASSERT_EQ(DosQCurDir(0, cur, sizeof cur), 0);
  EXPECT_EQ("C:\\" + std::string(cur), consoleRoot());
  EXPECT_NE(DosQCurDir(0, cur, 3), 0);  // too small a buffer is refused, not overrun
  EXPECT_NE(DosQCurDir(4, cur, sizeof cur), 0);
}

TEST_F(DosFsTest, FullPathResolvesDotsAndKeepsCase) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"Sub\\deep.c", consoleRoot() + "\\Sub\\deep.c"},
      {"Sub\\..\\README", consoleRoot() + "\\README"},
      {".\\x\\.\\y", consoleRoot() + "\\x\\y"},
      {"C:\\a\\b\\..", "C:\\a"},
      {"C:\\..", "C:\\"},
      {"\\..\\..\\etc", "C:\\etc"},
      {"c:\\Dos\\*.COM", "C:\\Dos\\*.COM"},
      {"C:/usr/bin", "C:\\usr\\bin"},
  };
  for (const Case& c : cases) {
    char out[260];
    ASSERT_TRUE(fullPath(c.in.c_str(), out, sizeof out)) << c.in;
    EXPECT_EQ(out, c.out) << c.in;
  }
  char small[8];
  EXPECT_FALSE(fullPath("C:\\a-long-directory", small, sizeof small));
}

TEST_F(DosFsTest, HostPathFindsNamesIgnoringCase) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"notes.txt", "Notes.TXT"},
      {"NOTES.TXT", "Notes.TXT"},
      {"sub\\DEEP.C", "Sub/deep.c"},
      {"Sub/deep.c", "Sub/deep.c"},
      {"missing\\Deep.C", "missing/Deep.C"},
      {consoleRoot() + "\\SUB\\DEEP.C", root + "/Sub/deep.c"},
      {root + "/sub/deep.c", root + "/Sub/deep.c"},
      {"C:README", "README"},  // the working directory, kept relative
      {"D:\\x", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(hostPath(c.in.c_str()), c.out) << c.in;
}

}  // namespace

// The host's spelling of a console path is looked up from where hostPath
// looks it up: a drive-relative name from the working directory itself, so
// a working directory that was removed names nothing, never the root's
// entries of the same names.
TEST_F(DosFsTest, HostSpellingLooksUpWhereHostPathDoes) {
  char relative[] = "C:SUB\\DEEP.C";
  spellAsHost(relative);
  EXPECT_STREQ(relative, "C:Sub\\deep.c");
  EXPECT_TRUE(sameEntryIgnoringCase("C:SUB\\DEEP.C", "C:Sub\\deep.c"));

  mkdir("gone", 0755);
  ASSERT_EQ(chdir("gone"), 0);
  ASSERT_EQ(rmdir((root + "/gone").c_str()), 0);
  char inGone[] = "C:TMP";  // /tmp exists; the removed directory holds nothing
  spellAsHost(inGone);
  EXPECT_STREQ(inGone, "C:TMP");
  ASSERT_EQ(chdir(root.c_str()), 0);
}
