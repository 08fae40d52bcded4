// utf8proc rather than the C library's wcwidth: wcwidth answers only under a
// UTF-8 locale that is installed, and follows whichever glibc the host has;
// utf8proc's table is the same in every locale, comes with the case mappings
// the text search needs, and is the one tmux can use.
#include "console/text_width.h"

#include <utf8proc.h>

int charWidth(char32_t cp) {
  if (cp >= 0x20 && cp < 0x7F) return 1;
  if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0)) return -1;
  if ((cp >= 0xD800 && cp < 0xE000) || cp > 0x10FFFF) return -1;
  return utf8proc_charwidth(utf8proc_int32_t(cp));
}

const char* unicodeVersion() { return utf8proc_unicode_version(); }
