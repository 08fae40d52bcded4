// Directory searches read as they go: what each handle holds open, when it is
// given back, and that large and interleaved searches still report every entry.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <set>
#include <string>

#include "console/dosfs.h"
#include "scratch_dir.h"

namespace {

// A temporary directory of `kFiles` files f0000.dat ... and one subdirectory,
// as the working directory.
struct SearchTest : ::testing::Test {
  static constexpr int kFiles = 3000;
  ScratchDir scratch{"dosfs_search"};
  void SetUp() override {
    scratch.enter();
    ASSERT_EQ(mkdir("Sub", 0755), 0);
    for (int i = 0; i < kFiles; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "f%04d.dat", i);
      int fd = open(name, O_WRONLY | O_CREAT | O_EXCL, 0644);
      ASSERT_GE(fd, 0);
      close(fd);
    }
  }
  void TearDown() override {
    for (uint16_t h : {kSystemSearchHandle, uint16_t(7)}) DosFindClose(h);
  }
};

// The process's open descriptors.
int openFds() {
  int n = 0;
  DIR* d = opendir("/proc/self/fd");
  while (dirent* e = readdir(d)) n += e->d_name[0] != '.';
  closedir(d);
  return n - 1;  // the listing's own
}

TEST_F(SearchTest, EachHandleHoldsOneStreamUntilItsSearchEnds) {
  FileFindBuf buf;
  uint16_t h = kSystemSearchHandle, count = 1;
  const int base = openFds();
  struct Step {
    const char* what;
    const char* pattern;  // null: the handle is closed
    int rc;               // 0: a match
    int extra;            // descriptors held afterwards
  } steps[] = {
      {"a wild search stopped early", "*.dat", 0, 1},
      {"the same handle searched again", "*.*", 0, 1},
      {"the handle closed", nullptr, 0, 0},
      {"one name: ended by its match", "F0001.DAT", 0, 0},
      {"no match", "*.none", kNoMoreFiles, 0},
      {"no directory", "nodir\\*.*", kPathNotFound, 0},
      {"a wild search again", "*.*", 0, 1},
      {"a search that fails replaces it", "nodir\\*.*", kPathNotFound, 0},
  };
  for (const Step& s : steps) {
    int rc =
        s.pattern ? DosFindFirst(s.pattern, &h, kAttrDirectory, &buf, sizeof buf, &count) : DosFindClose(h);
    EXPECT_EQ(rc, s.rc) << s.what;
    EXPECT_EQ(openFds(), base + s.extra) << s.what;
  }
  // Run to its end, a search gives its stream back by itself, and stays ended.
  ASSERT_EQ(DosFindFirst("*.*", &h, kAttrDirectory, &buf, sizeof buf, &count), 0);
  int found = 1;
  while (DosFindNext(h, &buf, sizeof buf, &count) == 0) ++found;
  EXPECT_EQ(found, kFiles + 3);  // the files, Sub, "." and ".."
  EXPECT_EQ(openFds(), base);
  EXPECT_NE(DosFindNext(h, &buf, sizeof buf, &count), 0);
  EXPECT_EQ(count, 0);
  EXPECT_NE(DosFindClose(uint16_t(999)), 0);  // never searched
}

TEST_F(SearchTest, InterleavedHandlesEachReportEveryEntryOnce) {
  std::set<std::string> a, b;
  int repeats = 0;
  FileFindBuf ba, bb;
  uint16_t ha = kSystemSearchHandle, hb = 7, count = 1;
  int ra = DosFindFirst("*.DAT", &ha, kAttrDirectory, &ba, sizeof ba, &count);
  int rb = DosFindFirst("*", &hb, kAttrDirectory, &bb, sizeof bb, &count);
  while (ra == 0 || rb == 0) {
    if (ra == 0) {
      repeats += !a.insert(ba.name).second;
      EXPECT_EQ(ba.nameLength, std::string(ba.name).size());
      ra = DosFindNext(ha, &ba, sizeof ba, &count);
    }
    // The second handle takes two steps for each of the first's.
    for (int i = 0; i < 2 && rb == 0; ++i) {
      repeats += !b.insert(bb.name).second;
      if (std::string(bb.name) == "Sub") {
        EXPECT_EQ(bb.attrFile, kAttrDirectory);
      }
      rb = DosFindNext(hb, &bb, sizeof bb, &count);
    }
  }
  EXPECT_EQ(repeats, 0);
  EXPECT_EQ(a.size(), size_t(kFiles));
  EXPECT_EQ(b.size(), size_t(kFiles + 3));
  EXPECT_EQ(a.count("f0000.dat") + a.count("f2999.dat"), 2u);
  EXPECT_EQ(b.count("Sub") + b.count(".") + b.count(".."), 3u);
}

}  // namespace
