// The terminal's character set as the environment's locale names it.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console/terminal_caps.h"

namespace {

// Sets LC_ALL, LC_CTYPE and LANG from each row of a table and compares localeIsUtf8() with the
// row's answer. The first of the three that is set and not empty decides: POSIX in LC_ALL gives
// false though the other two say C.UTF-8.
TEST(Locale, TheFirstVariableSetDecidesAndTheProcessLocaleStays) {
  struct Case {
    const char *all, *ctype, *lang;  // null: unset
    bool utf8;
  } cases[] = {
      {nullptr, nullptr, nullptr, false},
      {nullptr, nullptr, "C.UTF-8", true},
      {nullptr, nullptr, "en_US.utf8", true},
      {nullptr, nullptr, "de_DE.UTF-8@euro", true},
      {nullptr, nullptr, "xx_YY.UTF-8", true},  // not installed: its name says
      {nullptr, nullptr, "en_GB.ISO-8859-1", false},
      {nullptr, nullptr, "C", false},
      {nullptr, nullptr, "POSIX", false},
      {nullptr, nullptr, "xx_YY", false},  // not installed, no codeset
      {nullptr, nullptr, "C.", false},
      {nullptr, "C", "C.UTF-8", false},
      {nullptr, "C.UTF-8", "C", true},
      {"POSIX", "C.UTF-8", "C.UTF-8", false},
      {"C.UTF-8", "C", "C", true},
      {"", "", "C.UTF-8", true},  // empty is unset
  };
  // Copied to a string, since a later setlocale call may overwrite the text returned; a null
  // locale only asks.
  std::string before = std::setlocale(LC_CTYPE, nullptr);
  for (const Case& c : cases) {
    // An empty value is not null, so it is really set to "", apart from the unset case.
    auto put = [](const char* var, const char* value) {
      if (value)
        setenv(var, value, 1);
      else
        unsetenv(var);
    };
    put("LC_ALL", c.all);
    put("LC_CTYPE", c.ctype);
    put("LANG", c.lang);
    EXPECT_EQ(localeIsUtf8(), c.utf8)
        << (c.all ? c.all : "-") << " " << (c.ctype ? c.ctype : "-") << " " << (c.lang ? c.lang : "-");
    EXPECT_EQ(std::setlocale(LC_CTYPE, nullptr), before);
  }
  // The last row leaves LANG at C.UTF-8, which later tests in this process would inherit.
  for (const char* var : {"LC_ALL", "LC_CTYPE", "LANG"}) unsetenv(var);
}

}  // namespace
