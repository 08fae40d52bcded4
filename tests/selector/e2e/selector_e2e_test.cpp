// The quorvane program on a pseudo-terminal: choosing a file, ESC, a typed
// new name, the documentation pages on the normal screen, a signal ending,
// and the terminal given back after each way out.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "scratch_run.h"

namespace {

using e2e::PtyRun;
using e2e::RunOptions;
using e2e::VirtualTerminal;
namespace keys = e2e::keys;

struct SelectorE2E : e2e::ScratchRun {
  SelectorE2E() : ScratchRun("quorvane_e2e") {}
  void SetUp() override {
    for (const char* name : {"alpha.txt", "beta.txt", "notes.txt"}) std::ofstream(dir + "/" + name) << "x";
    std::filesystem::create_directory(dir + "/sub");
  }
  void start(std::vector<std::string> args, std::vector<std::string> env = {}) {
    args.insert(args.begin(), e2e::buildPath("quorvane"));
    ASSERT_TRUE(run.start(args, here(env)));
  }
};

TEST_F(SelectorE2E, MoveToAFileAndChooseIt) {
  start({}, {"TITLE=not used without arguments"});
  ASSERT_TRUE(run.waitForText("Directory of:")) << run.screen().dump();
  const VirtualTerminal& t = run.screen();
  EXPECT_TRUE(t.altScreen());
  EXPECT_EQ(t.rowText(12).find("┌──"), 12u);
  EXPECT_NE(t.rowText(12).find("MURAVELT /h for DOCUMENTATION"), std::string::npos);
  EXPECT_NE(t.rowText(24).find("F1=HELP"), std::string::npos);
  // The path line in highlight (11), the first entry under the reverse cursor.
  EXPECT_EQ(t.foreground(14, 13), 11);
  EXPECT_EQ(t.background(16, 13), 3);
  EXPECT_EQ(t.foreground(16, 13), 0);
  run.send("n");  // notes.txt by its first letter
  ASSERT_TRUE(run.waitFor([](const VirtualTerminal& v) {
    return v.rowText(16).find(" notes.txt") != std::string::npos;
  })) << run.screen().dump();
  run.send(keys::kEnter);
  ASSERT_TRUE(run.waitExit());
  EXPECT_EQ(run.exitCode(), 0);
  EXPECT_EQ(result(), upperDir() + "\\NOTES.TXT\r\n");
  expectHandedBack();
}

TEST_F(SelectorE2E, Utf8NameShowsItsGlyphAndKeepsItsBytes) {
  std::ofstream(dir + "/caf\xC3\xA9.txt") << "x";
  start({"c*.*"});
  ASSERT_TRUE(run.waitForText(" café.txt")) << run.screen().dump();
  run.send("c");
  run.settle();
  run.send(keys::kEnter);
  ASSERT_TRUE(run.waitExit());
  EXPECT_EQ(result(), upperDir() + "\\CAF\xC3\xA9.TXT\r\n");
}

TEST_F(SelectorE2E, ArrowsIntoASubdirectoryThenEsc) {
  start({"*.*"});
  ASSERT_TRUE(run.waitForText("Directory of:"));
  // <KEY-IT-IN>, <-C->, .., ./sub: three Downs and Enter list sub.
  run.send(keys::kDown + keys::kDown + keys::kDown);
  run.settle();
  run.send(keys::kEnter);
  ASSERT_TRUE(run.waitForText("\\sub\\*.*")) << run.screen().dump();
  run.send(keys::kEsc);
  ASSERT_TRUE(run.waitExit());
  EXPECT_EQ(run.exitCode(), 0);
  EXPECT_EQ(result(), "\r\n");
  expectHandedBack();
}

TEST_F(SelectorE2E, TypeANewName) {
  start({"*.*", "2", "2", "10", "3", "7", "112", "15", "CHOSEN.TXT", "Pick", "one"});
  ASSERT_TRUE(run.waitForText("Pick one")) << run.screen().dump();
  run.send(keys::kTab);
  ASSERT_TRUE(run.waitForText("Enter filename or path (d:\\dir), ESC CANCELs"));
  EXPECT_EQ(run.screen().foreground(3, 3), 15);
  run.sendPaced("fresh.dat", 5);
  ASSERT_TRUE(run.waitForText("fresh.dat"));
  run.send(keys::kEnter);
  ASSERT_TRUE(run.waitExit());
  EXPECT_EQ(run.exitCode(), 0);
  EXPECT_EQ(result("CHOSEN.TXT"), upperDir() + "\\FRESH.DAT\r\n");
  expectHandedBack();
}

TEST_F(SelectorE2E, DocumentationPagesStayOnTheNormalScreen) {
  start({"/h"});
  ASSERT_TRUE(run.waitForText("Press any key to continue"));
  EXPECT_FALSE(run.screen().altScreen());
  EXPECT_EQ(run.rowText(0), "MURAVELT allows you to select a file from a list of files displayed on the");
  const char* lastLines[] = {
      "F3  allows you to resize the File Selector Window.", "The following display will pop up:",
      "directory.  Selecting a directory entry causes that directory to display.", "D:\\KRENT\\SAMPLE2.KRT"};
  for (const char* line : lastLines) {
    run.send(keys::kDown);  // an arrow key ends a page
    ASSERT_TRUE(run.waitFor([&](const VirtualTerminal& v) { return v.findRow(line) >= 0; }))
        << run.screen().dump();
  }
  EXPECT_EQ(run.rowText(23), "D:\\KRENT\\SAMPLE2.KRT");
  EXPECT_EQ(run.rowText(11).substr(0, 9), "┌──");  // the second example window
  run.send("x");
  ASSERT_TRUE(run.waitExit());
  EXPECT_EQ(run.exitCode(), 0);
  EXPECT_EQ(result(), "<missing>");
  // The last page is still there after the program.
  EXPECT_EQ(run.rowText(23), "D:\\KRENT\\SAMPLE2.KRT");
  EXPECT_EQ(run.stty(), run.sttyAtStart());
  EXPECT_TRUE(run.screen().cursorVisible());
}

TEST_F(SelectorE2E, ResultFileThatCannotBeWrittenIsReportedOnTheShellScreen) {
  start({"*.*", "1", "1", "10", "4", "7", "112", "15", "nodir/out.txt"});
  ASSERT_TRUE(run.waitForText("Directory of:"));
  run.send(keys::kEsc);
  ASSERT_TRUE(run.waitExit());
  EXPECT_EQ(run.exitCode(), 1);
  run.pump(50);
  EXPECT_TRUE(run.screen().contains("MURAVELT: cannot write the result file nodir/out.txt"))
      << run.screen().dump();
  expectHandedBack();
}

TEST_F(SelectorE2E, SignalWritesTheCancelResult) {
  std::ofstream(dir + "/MURAVELT.$$$") << "C:\\STALE\r\n";
  start({"*.*"});
  ASSERT_TRUE(run.waitForText("Directory of:"));
  run.signal(SIGTERM);
  ASSERT_TRUE(run.waitExit());
  EXPECT_EQ(run.termSignal() ? 128 + run.termSignal() : run.exitCode(), 128 + SIGTERM);
  EXPECT_EQ(result(), "\r\n");
  expectHandedBack();
}

TEST_F(SelectorE2E, WithoutATerminalTheCancelResultAndExitCodeOne) {
  std::string prog = e2e::buildPath("quorvane");
  std::string cmd = "cd '" + dir + "' && exec '" + prog + "' '*.*'";
  e2e::DetachedResult r = e2e::runWithoutTerminal({"/bin/sh", "-c", cmd});
  ASSERT_TRUE(r.finished);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.output.find("MURAVELT"), std::string::npos) << r.output;
  EXPECT_EQ(result(), "\r\n");
}

// A name typed in UTF-8 on a real terminal shows its glyph and is handed on
// in UTF-8, so it names the file it was typed for; and beside a twin that
// differs only in case, the chosen file keeps its own spelling.
TEST_F(SelectorE2E, TypedUtf8NameAndCaseTwinsNameTheirFiles) {
  std::ofstream(dir + "/caf\xC3\xA9.txt") << "x";
  start({"*.*"});
  ASSERT_TRUE(run.waitForText("Directory of:")) << run.screen().dump();
  run.send(keys::kTab);
  run.send("caf\xC3\xA9.txt");
  ASSERT_TRUE(run.waitForText("caf\xC3\xA9.txt")) << run.screen().dump();
  run.send(keys::kEnter);
  ASSERT_TRUE(run.waitExit());
  EXPECT_EQ(run.exitCode(), 0);
  EXPECT_EQ(result(), upperDir() + "\\CAF\xC3\xA9.TXT\r\n");

  std::ofstream(dir + "/NOTES.TXT") << "x";
  PtyRun second;
  RunOptions options;
  options.workdir = dir;
  ASSERT_TRUE(second.start({e2e::buildPath("quorvane"), "*.*"}, options));
  ASSERT_TRUE(second.waitForText("Directory of:")) << second.screen().dump();
  // The files in byte order: NOTES.TXT, alpha.txt, beta.txt, the cafe, notes.txt.
  second.send("n");  // NOTES.TXT
  second.settle();
  second.send(keys::kDown + keys::kDown + keys::kDown + keys::kDown + keys::kEnter);
  ASSERT_TRUE(second.waitExit());
  EXPECT_EQ(second.exitCode(), 0);
  std::string cdir = "C:" + dir;
  for (char& c : cdir)
    if (c == '/') c = '\\';
  EXPECT_EQ(result(), cdir + "\\notes.txt\r\n");
}

}  // namespace

// --text: names in UTF-8 with their widths on the terminal; without it the
// same names as code page glyphs.
TEST_F(SelectorE2E, TextNamesOnTheTerminal) {
  scratch.write("caf\xC3\xA9.txt", "x");
  scratch.write("\xE6\x97\xA5\xE6\x9C\xAC.txt", "x");
  start({"--text", "*.*"});
  ASSERT_TRUE(run.waitForText(" caf\xC3\xA9.txt")) << run.screen().dump();
  int row = run.screen().findRow(" \xE6\x97\xA5\xE6\x9C\xAC.txt");
  ASSERT_GE(row, 0) << run.screen().dump();
  int col = int(run.screen().rowText(row).find("\xE6\x97\xA5"));
  EXPECT_EQ(run.screen().cellWidth(row, col), 2);
  run.send(e2e::keys::kEsc);
  ASSERT_TRUE(run.waitExit());
}

// --filter --text: 日 typed goes into the filter as typed, though the code
// page has no byte for it, and narrows the list to the names holding it;
// Backspace takes it away whole.
TEST_F(SelectorE2E, TextFilterTakesATypedWideCharacter) {
  scratch.write("\xE6\x97\xA5\xE6\x9C\xAC.txt", "x");
  start({"--text", "--filter", "*.*"});
  ASSERT_TRUE(run.waitForText(" alpha.txt")) << run.screen().dump();
  run.send("\xE6\x97\xA5");
  ASSERT_TRUE(run.waitFor([](const VirtualTerminal& v) {
    return v.findRow("Filter: \xE6\x97\xA5") >= 0 && v.findRow(" alpha.txt") < 0;
  })) << run.screen().dump();
  int row = run.screen().findRow(" \xE6\x97\xA5\xE6\x9C\xAC.txt");
  ASSERT_GE(row, 0) << run.screen().dump();
  // The character stands right after "Filter: ", two columns wide.
  const VirtualTerminal& t = run.screen();
  int filterRow = t.findRow("Filter: ");
  int col = 0;
  while (col < 80 && t.cellChars(filterRow, col) != U"\u65E5") ++col;
  ASSERT_LT(col, 80) << t.dump();
  EXPECT_EQ(t.cellChars(filterRow, col - 2), U":");
  EXPECT_EQ(t.cellWidth(filterRow, col), 2);
  run.send(keys::kBackspace);
  ASSERT_TRUE(run.waitFor([](const VirtualTerminal& v) {
    return v.findRow("Directory of:") >= 0 && v.findRow(" alpha.txt") >= 0;
  })) << run.screen().dump();
  run.send(keys::kEsc);
  ASSERT_TRUE(run.waitExit());
}

TEST_F(SelectorE2E, NamesAsGlyphsWithoutText) {
  scratch.write("\xE6\x97\xA5\xE6\x9C\xAC.txt", "x");
  start({"*.*"});
  // No glyph of code page 437 for either: one '?' a character.
  ASSERT_TRUE(run.waitForText(" ??.txt")) << run.screen().dump();
  run.send(e2e::keys::kEsc);
  ASSERT_TRUE(run.waitExit());
}
