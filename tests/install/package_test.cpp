// The Debian package as scripts/package.sh makes it (the package_build test
// runs first): lintian finds nothing but what the override file lists with a
// reason, the package holds what a distribution needs, depends on what the
// programs link, and its hardened programs run.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "harness.h"
#include "install_support.h"
#include "scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using install_support::lines;
using install_support::readFile;
using install_support::runCommand;
using install_support::shellQuoted;

const std::string kSource = KQ_SOURCE_DIR;

struct Package : ::testing::Test {
  ScratchDir scratch{"kq_package"};
  const fs::path tree = scratch.path;
  fs::path deb;
  void SetUp() override {
    for (const auto& e : fs::directory_iterator(KQ_PACKAGE_DIR))
      if (e.path().extension() == ".deb") {
        ASSERT_TRUE(deb.empty()) << "more than one package in " << KQ_PACKAGE_DIR;
        deb = e.path();
      }
    ASSERT_FALSE(deb.empty()) << "no package in " << KQ_PACKAGE_DIR << " (the package_build test makes it)";
    std::string log;
    ASSERT_EQ(runCommand("dpkg-deb -x " + shellQuoted(deb) + " " + shellQuoted(tree), &log), 0) << log;
  }
  std::string field(const std::string& name) {
    std::string value;
    EXPECT_EQ(runCommand("dpkg-deb -f " + shellQuoted(deb) + " " + name, &value), 0) << value;
    while (!value.empty() && value.back() == '\n') value.pop_back();
    return value;
  }
  std::string gunzip(const fs::path& file) {
    std::string text;
    EXPECT_EQ(runCommand("gzip -dc " + shellQuoted(file), &text), 0) << file << ": " << text;
    return text;
  }
};

// Every tag lintian reports (with the informational, pedantic and
// experimental ones) fails the test unless debian/kavo-quorvane.lintian-overrides lists
// it after a comment giving its reason; an override lintian no longer needs
// fails it too (lintian reports it as unused-override).
TEST_F(Package, LintianReportsNothingButWhatTheOverridesJustify) {
  if (runCommand("command -v lintian") != 0)
    GTEST_SKIP() << "lintian is not installed (scripts/install-deps.sh)";
  install_support::LintianReport report = install_support::runLintian(shellQuoted(deb));
  EXPECT_EQ(report.status, 0) << report.text;
  EXPECT_EQ(report.emitted, "") << "lintian:\n" << report.text;

  // Each override follows a comment that says why the tag stays, and lintian
  // still emits the tag it silences.
  for (const auto& o :
       install_support::readOverrides(readFile(kSource + "/debian/kavo-quorvane.lintian-overrides"))) {
    ASSERT_NE(o.tag, "") << o.line;
    EXPECT_TRUE(o.reasoned) << "no comment gives the reason for: " << o.line;
    EXPECT_TRUE(report.overridden.count(o.tag)) << "lintian no longer emits the overridden tag: " << o.line;
  }
}

// What a distribution wants in the package: the programs, gzipped manual
// pages, the shell completions, the copyright, the Debian changelog and the upstream NEWS.md, a long
// description, a version that the changelog's newest entry names, and the
// changelog's maintainer.
TEST_F(Package, HoldsTheDocumentsAndTheFieldsAgree) {
  std::set<std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(tree))
    if (!e.is_directory()) files.insert(fs::relative(e.path(), tree).string());
  std::set<std::string> want = {"usr/bin/kavo",
                                "usr/bin/quorvane",
                                "usr/share/man/man1/kavo.1.gz",
                                "usr/share/man/man1/quorvane.1.gz",
                                "usr/share/doc/kavo-quorvane/copyright",
                                "usr/share/doc/kavo-quorvane/changelog.Debian.gz",
                                "usr/share/doc/kavo-quorvane/NEWS.md.gz",  // gzipped as dh_compress does
                                "usr/share/lintian/overrides/kavo-quorvane"};
  for (std::string program : {"kavo", "quorvane"})
    want.insert({"usr/share/bash-completion/completions/" + program,
                 "usr/share/zsh/vendor-completions/_" + program,
                 "usr/share/fish/vendor_completions.d/" + program + ".fish"});
  EXPECT_EQ(files, want);

  EXPECT_EQ(field("Package"), "kavo-quorvane");
  // The project's version and a Debian revision.
  std::string version = field("Version");
  size_t dash = version.rfind('-');
  EXPECT_EQ(version.substr(0, dash), KQ_VERSION) << version;
  EXPECT_TRUE(dash != std::string::npos && std::regex_match(version.substr(dash + 1), std::regex("[0-9]+")))
      << version;
  EXPECT_EQ(field("Section"), "utils");
  std::vector<std::string> description = lines(field("Description"));
  ASSERT_GT(description.size(), 3u) << field("Description");
  EXPECT_EQ(description[1].rfind(" kavo shows a file", 0), 0u) << description[1];

  EXPECT_EQ(gunzip(tree / "usr/share/doc/kavo-quorvane/NEWS.md.gz"), readFile(kSource + "/NEWS.md"));
  std::string changelog = gunzip(tree / "usr/share/doc/kavo-quorvane/changelog.Debian.gz");
  EXPECT_EQ(changelog, readFile(kSource + "/debian/changelog"));
  EXPECT_EQ(changelog.rfind("kavo-quorvane (" + version + ") ", 0), 0u)
      << "the changelog's newest entry is not this version:\n"
      << changelog.substr(0, changelog.find('\n'));
  std::smatch trailer;
  ASSERT_TRUE(std::regex_search(changelog, trailer, std::regex("\n -- (.*>)  ")));
  EXPECT_EQ(field("Maintainer"), trailer[1].str());

  for (const char* page : {"kavo", "quorvane"}) {
    std::string text = gunzip(tree / "usr/share/man/man1" / (std::string(page) + ".1.gz"));
    EXPECT_EQ(text, readFile(kSource + "/man/" + page + ".1")) << page;
    // The page's title line names the version it documents.
    EXPECT_NE(text.substr(0, text.find('\n')).find(std::string("\"") + page + " " + KQ_VERSION + "\""),
              std::string::npos)
        << text.substr(0, text.find('\n'));
  }
}

// The copyright file carries the licence of LICENSE word for word, in the
// machine-readable format's folded form.
TEST_F(Package, CopyrightCarriesTheLicenceOfTheSources) {
  std::string copyright = readFile(tree / "usr/share/doc/kavo-quorvane/copyright");
  EXPECT_EQ(copyright, readFile(kSource + "/debian/copyright"));
  EXPECT_EQ(
      copyright.rfind("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n", 0), 0u);

  // LICENSE: a title, the copyright line, then the licence's paragraphs.
  std::vector<std::string> license = lines(readFile(kSource + "/LICENSE"));
  ASSERT_GT(license.size(), 4u);
  std::smatch holder;
  ASSERT_TRUE(std::regex_match(license[2], holder, std::regex(R"(Copyright \(c\) (.*))"))) << license[2];
  EXPECT_NE(copyright.find("\nCopyright: " + holder[1].str() + "\n"), std::string::npos) << copyright;
  EXPECT_NE(copyright.find("\nLicense: Expat\n"), std::string::npos);
  std::string folded;
  for (size_t i = 4; i < license.size(); ++i) folded += license[i].empty() ? " .\n" : " " + license[i] + "\n";
  size_t text = copyright.find("\n\nLicense: Expat\n");
  ASSERT_NE(text, std::string::npos) << "no stand-alone licence paragraph:\n" << copyright;
  EXPECT_EQ(copyright.substr(text + std::string("\n\nLicense: Expat\n").size()), folded);
}

// Depends names exactly the packages of the shared libraries the programs
// link, the C++ run-time among them: the package carries no copy of it.
TEST_F(Package, DependsOnWhatTheProgramsLinkTheCxxRuntimeAmongThem) {
  std::string depends = field("Depends"), linked;
  std::string bin = (tree / "usr/bin").string();
  ASSERT_EQ(runCommand("for p in $(ldd " + shellQuoted(bin + "/kavo") + " " + shellQuoted(bin + "/quorvane") +
                           " | awk '/=>/ {print $3}' | sort -u); do "
                           "dpkg -S \"$p\" 2>/dev/null || dpkg -S \"$(realpath \"$p\")\"; done | "
                           "cut -d: -f1 | sort -u",
                       &linked),
            0)
      << linked;
  std::set<std::string> want, got;
  std::istringstream names(linked);
  for (std::string name; names >> name;) want.insert(name);
  std::istringstream entries(depends);
  for (std::string entry; std::getline(entries, entry, ',');) {
    size_t from = entry.find_first_not_of(' ');
    if (from != std::string::npos) got.insert(entry.substr(from, entry.find_first_of(" (", from) - from));
  }
  EXPECT_EQ(got, want) << "Depends: " << depends;
  EXPECT_TRUE(got.count("libstdc++6")) << depends;
  EXPECT_TRUE(got.count("libtinfo6")) << depends;
}

// The packaged programs are stripped down to what runs, hardened, and run:
// kavo shows a file and quorvane hands back an empty choice on ESC.
TEST_F(Package, ProgramsAreHardenedStrippedAndRun) {
  if (runCommand("command -v readelf") != 0) GTEST_SKIP() << "readelf is not installed";
  for (const char* program : {"kavo", "quorvane"}) {
    std::string path = (tree / "usr/bin" / program).string(), symbols, dynamic, segments, sections;
    ASSERT_EQ(runCommand("readelf -W --dyn-syms " + shellQuoted(path), &symbols), 0) << symbols;
    ASSERT_EQ(runCommand("readelf -W -d " + shellQuoted(path), &dynamic), 0) << dynamic;
    ASSERT_EQ(runCommand("readelf -W -l " + shellQuoted(path), &segments), 0) << segments;
    ASSERT_EQ(runCommand("readelf -W -S " + shellQuoted(path), &sections), 0) << sections;
    EXPECT_NE(symbols.find("__stack_chk_fail"), std::string::npos) << program;
    EXPECT_NE(symbols.find("_chk@"), std::string::npos) << program << " calls no fortified function";
    EXPECT_NE(dynamic.find("BIND_NOW"), std::string::npos) << program;
    EXPECT_NE(dynamic.find("PIE"), std::string::npos) << program;
    EXPECT_NE(segments.find("GNU_RELRO"), std::string::npos) << program;
    EXPECT_NE(dynamic.find("libstdc++.so.6"), std::string::npos) << program;
    for (const char* section : {".symtab", ".debug_info", ".comment"})
      EXPECT_EQ(sections.find(std::string(" ") + section + " "), std::string::npos)
          << program << " " << section;
  }

  fs::path work = tree / "work";
  fs::create_directories(work);
  std::ofstream(work / "notes.txt") << "packaged and running\n";
  e2e::RunOptions options;
  options.workdir = work.string();
  {
    e2e::PtyRun run;
    ASSERT_TRUE(run.start({(tree / "usr/bin/kavo").string(), "notes.txt"}, options));
    ASSERT_TRUE(run.waitFor([](const e2e::VirtualTerminal& t) {
      return t.rowText(0).find("notes.txt") == 0;
    })) << run.screen().dump();
    EXPECT_EQ(run.rowText(1).rfind("packaged and running", 0), 0u) << run.rowText(1);
    run.send(e2e::keys::kEsc);
    ASSERT_TRUE(run.waitExit());
    EXPECT_EQ(run.exitCode(), 0);
  }
  {
    e2e::PtyRun run;
    ASSERT_TRUE(run.start({(tree / "usr/bin/quorvane").string(), "*.*"}, options));
    ASSERT_TRUE(run.waitForText("Directory of:")) << run.screen().dump();
    run.send(e2e::keys::kEsc);
    ASSERT_TRUE(run.waitExit());
    EXPECT_EQ(run.exitCode(), 0);
    EXPECT_EQ(readFile(work / "MURAVELT.$$$"), "\r\n");
  }
}

}  // namespace
