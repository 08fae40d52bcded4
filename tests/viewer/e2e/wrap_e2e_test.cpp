// kavo --wrap on a pseudo-terminal read through libvterm: long lines folded
// onto the rows below in the glyph and text views (a wide character that
// does not fit moving to the next row), the moves by file lines with the
// status figures, the terminal given back; and --quit-if-one-screen taking
// the folded rows as what fits.
#include <gtest/gtest.h>

#include <string>

#include "viewer_run.h"

namespace {

namespace keys = e2e::keys;

struct WrapRun : e2e::ViewerRun {
  WrapRun() : ViewerRun("kavo_wrap_e2e") {}
  // The status figure, then the rest of the frame.
  void waitStatus(const std::string& figure) {
    ASSERT_TRUE(ViewerRun::waitStatus(figure)) << run.screen().dump();
    run.settle();
  }
};

std::string lineOf(int i, int length) {
  std::string line = "line " + std::to_string(i) + " ";
  line.resize(size_t(length), char('a' + i % 26));
  return line;
}

// A file of 40 lines, the odd ones 100 characters (two rows), the even ones
// 20 (one): folded, moved over, the status figures, the end.
void expectFoldingAndMoves(WrapRun& w, bool textView) {
  const e2e::VirtualTerminal& t = w.run.screen();
  // The glyph view shows the line feed as its glyph (U+25D9 in code page 437).
  const std::string lf = textView ? "" : "\xE2\x97\x99";
  EXPECT_EQ(t.rowText(1), lineOf(1, 100).substr(0, 80)) << t.dump();
  EXPECT_EQ(t.rowText(2), lineOf(1, 100).substr(80) + lf);
  EXPECT_EQ(t.rowText(3), lineOf(2, 20) + lf);
  EXPECT_EQ(t.rowText(4), lineOf(3, 100).substr(0, 80));
  // Down by one file line, whatever its rows.
  w.run.send(keys::kDown);
  w.waitStatus("R2 ");
  EXPECT_EQ(t.rowText(1), lineOf(2, 20) + lf) << t.dump();
  EXPECT_EQ(t.rowText(2), lineOf(3, 100).substr(0, 80));
  // Right does nothing; the column figure stays 1.
  w.run.send(keys::kRight);
  w.run.send(keys::kPgDn);
  // The page held lines 2 to 16 (22 rows); the last of them is first now.
  w.waitStatus("R16 ");
  EXPECT_NE(t.rowText(0).find("R16     , C1"), std::string::npos) << t.dump();
  EXPECT_EQ(t.rowText(1), lineOf(16, 20) + lf) << t.dump();
  // The end: the last line's row on the window's last row, line 25's first
  // row above the window.
  w.run.send(keys::kCtrlEnd);
  w.waitStatus("R25 ");
  EXPECT_EQ(t.rowText(1), lineOf(25, 100).substr(80) + lf) << t.dump();
  EXPECT_EQ(t.rowText(22), lineOf(39, 100).substr(80) + lf);
  EXPECT_EQ(t.rowText(23), lineOf(40, 20) + lf);
  w.quit();
}

std::string fortyLines() {
  std::string text;
  for (int i = 1; i <= 40; ++i) text += lineOf(i, i % 2 ? 100 : 20) + "\n";
  return text;
}

TEST_F(WrapRun, GlyphLinesFoldFromKavo) {
  scratch.write("w.txt", fortyLines());
  start({"w.txt"}, {"KAVO=--wrap"});
  expectFoldingAndMoves(*this, false);
}

TEST_F(WrapRun, TextLinesFold) {
  scratch.write("w.txt", fortyLines());
  start({"--wrap", "--text", "w.txt"});
  expectFoldingAndMoves(*this, true);
}

TEST_F(WrapRun, AWideCharacterMovesToTheNextRow) {
  scratch.write("w.txt", std::string(79, 'a') + "\xE6\x97\xA5\xE6\x9C\xAC\n");
  start({"--wrap", "--text", "w.txt"});
  const e2e::VirtualTerminal& t = run.screen();
  EXPECT_EQ(t.rowText(1), std::string(79, 'a')) << t.dump();
  EXPECT_EQ(t.rowText(2), "日本");
  EXPECT_EQ(t.cellWidth(2, 0), 2);
  quit();
}

// An input whose folded rows fit is written out; without --wrap its long
// line does not fit and it is shown.
TEST_F(WrapRun, QuitIfOneScreenCountsTheFoldedRows) {
  scratch.write("w.txt", "short\n" + std::string(200, 'w') + "\n");
  ASSERT_TRUE(run.start(
      {"/bin/sh", "-c", e2e::buildPath("kavo") + " -L --wrap --quit-if-one-screen w.txt; echo rc=$?"},
      here()));
  ASSERT_TRUE(run.waitExit());
  EXPECT_EQ(run.rowText(0), "short") << run.screen().dump();
  EXPECT_EQ(run.rowText(1), std::string(80, 'w'));
  EXPECT_EQ(run.rowText(3), std::string(40, 'w'));
  EXPECT_EQ(run.rowText(4), "rc=0");
}

}  // namespace
