// Directory and path services on the host file system. The drive table is
// the one place that says which drive letters exist and where they live.
#include "console/dosfs.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Drive {
  char letter;
  const char* hostRoot;  // ends without "/" except the host root itself
};

// Drive C: is the host's root; more drives can be mapped here later.
constexpr Drive kDrives[] = {{'C', "/"}};

uint16_t g_currentDrive = 3;  // C:

const Drive* findDrive(char letter) {
  if (letter >= 'a' && letter <= 'z') letter = char(letter - 'a' + 'A');
  for (const Drive& d : kDrives)
    if (d.letter == letter) return &d;
  return nullptr;
}

const Drive* currentDrive() { return findDrive(char('A' + g_currentDrive - 1)); }

bool isSep(char c) { return c == '\\' || c == '/'; }

std::vector<std::string> splitComponents(const std::string& s) {
  std::vector<std::string> parts;
  std::string cur;
  for (char c : s) {
    if (isSep(c)) {
      if (!cur.empty()) parts.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) parts.push_back(cur);
  return parts;
}

// The working directory's host path; empty, with errno set, when it cannot
// be told (removed, a parent that cannot be read, deeper than 1 MB).
std::string workingDirectory() {
  std::vector<char> buf(4096);
  while (!getcwd(buf.data(), buf.size())) {
    if (errno != ERANGE) return {};
    if (buf.size() > (1u << 20)) {
      errno = ENAMETOOLONG;
      return {};
    }
    buf.resize(buf.size() * 2);
  }
  return buf.data();
}

// The host directory that is the current directory of a drive; empty, with
// errno set, when it cannot be told.
std::string driveCurrentHostDir(const Drive& d) {
  if (&d == &kDrives[0]) return workingDirectory();
  return d.hostRoot;
}

std::string joinHost(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  if (dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

// The name in `dir` that matches `name`: itself when it exists, else the
// first entry equal to it ignoring case, else empty.
std::string matchComponent(const std::string& dir, const std::string& name) {
  std::string direct = joinHost(dir.empty() ? "." : dir, name);
  struct stat st;
  if (lstat(direct.c_str(), &st) == 0) return name;
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return {};
  std::string found;
  while (dirent* e = readdir(d)) {
    if (strcasecmp(e->d_name, name.c_str()) == 0) {
      found = e->d_name;
      break;
    }
  }
  closedir(d);
  return found;
}

// A letter in upper case, as the console's names compare.
char fold(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

// At most the two lengths multiplied: on a mismatch only the last '*' takes one
// more character, so a pattern of many stars cannot take exponential time.
bool globMatch(const char* p, const char* n) {
  const char* star = nullptr;    // the pattern just after the last '*'
  const char* resume = nullptr;  // where that star's run would end next
  while (*n) {
    if (*p == '*') {
      while (*p == '*') ++p;
      if (!*p) return true;
      star = p;
      resume = n;
    } else if (*p && (*p == '?' || fold(*p) == fold(*n))) {
      ++p;
      ++n;
    } else if (star) {
      p = star;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (*p == '*') ++p;
  return *p == 0;
}

// Console-form pattern matching: '*' any run, '?' one character, ignoring
// case; "X.*" also matches "X" with no extension, and a trailing "." matches
// a name without one, so "*.*" takes every name.
bool wildMatch(const std::string& pattern, const char* name) {
  if (globMatch(pattern.c_str(), name)) return true;
  size_t len = pattern.size();
  if (len >= 2 && pattern.compare(len - 2, 2, ".*") == 0 && !std::strchr(name, '.'))
    return globMatch(pattern.substr(0, len - 2).c_str(), name);
  if (len >= 1 && pattern.back() == '.' && !std::strchr(name, '.'))
    return globMatch(pattern.substr(0, len - 1).c_str(), name);
  return false;
}

// A search reads its directory as it goes: the directory stays open between
// calls and is closed at the end, when the handle starts another search, or
// when the caller closes it. A caller that stops early (the selector at its
// cap) has only read what it took. Entries come a small block at a time: the
// kernel's work on a large hashed directory grows with the entries it hands
// out, and a stream's usual 32 KB buffer would fetch a thousand at once.
struct Search {
  static constexpr size_t kBlock = 4096;
  uint16_t handle = 0;
  int dir = -1;               // the directory, while the search is open
  std::vector<char> entries;  // the block read last, and where in it the next entry is
  size_t next = 0, end = 0;
  std::string pattern;  // the name part, as given
  bool wild = false;    // false: one name, so the first match ends the search
  bool atRoot = false;  // "." and ".." are not reported
  uint16_t attribute = 0;
};

std::vector<Search> g_searches;

Search& searchFor(uint16_t handle) {
  for (Search& s : g_searches)
    if (s.handle == handle) return s;
  g_searches.push_back(Search{});
  g_searches.back().handle = handle;
  return g_searches.back();
}

void endSearch(Search& s) {
  if (s.dir >= 0) close(s.dir);
  s.dir = -1;
  s.next = s.end = 0;
}

void fill(FileFindBuf* buf, const char* name, uint8_t attr) {
  std::memset(buf, 0, sizeof *buf);
  buf->attrFile = attr;
  size_t n = std::min(std::strlen(name), sizeof buf->name - 1);
  std::memcpy(buf->name, name, n);
  buf->nameLength = uint8_t(n);
}

// Reads on to the search's next match and fills buf with it; false (and the
// directory closed) at its end.
bool nextMatch(Search& s, FileFindBuf* buf) {
  while (s.dir >= 0) {
    if (s.next >= s.end) {
      ssize_t got = getdents64(s.dir, s.entries.data(), s.entries.size());
      if (got <= 0) break;
      s.next = 0;
      s.end = size_t(got);
    }
    const dirent64* e = reinterpret_cast<const dirent64*>(s.entries.data() + s.next);
    s.next += e->d_reclen;
    const char* name = e->d_name;
    bool dotName = std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0;
    if (name[0] == '.' && (dotName ? s.atRoot : !(s.attribute & kAttrHidden))) continue;
    if (!wildMatch(s.pattern, name)) continue;
    // The entry's own type where the file system reports it; links and
    // unknown types are looked up, relative to the open directory.
    mode_t mode;
    if (e->d_type == DT_DIR)
      mode = S_IFDIR;
    else if (e->d_type == DT_REG)
      mode = S_IFREG;
    else {
      struct stat st;
      if (fstatat(s.dir, name, &st, 0) != 0) continue;  // dangling link
      mode = st.st_mode;
    }
    uint8_t attr;
    if (S_ISDIR(mode))
      attr = uint8_t(kAttrDirectory);
    else if (S_ISREG(mode))
      attr = 0;
    else
      continue;
    if (attr == kAttrDirectory && !(s.attribute & kAttrDirectory)) continue;
    if (name[0] == '.' && !dotName) attr |= uint8_t(kAttrHidden);
    fill(buf, name, attr);
    if (!s.wild) endSearch(s);
    return true;
  }
  endSearch(s);
  return false;
}

// Splits a console path into its drive (or null for a host path or one on
// the current drive), and the rest.
struct Parsed {
  const Drive* drive;  // null when the drive letter names no drive
  bool knownDrive;     // false: a drive letter was given that does not exist
  std::string rest;
};

Parsed parsePath(const char* path) {
  Parsed p{currentDrive(), true, path};
  if (path[0] && path[1] == ':') {
    p.drive = findDrive(path[0]);
    p.knownDrive = p.drive != nullptr;
    p.rest = path + 2;
  }
  return p;
}

// The directory a path's components are looked up from. A path relative to
// drive C:'s current directory (the working directory) stays relative, so it
// names the place at any depth and never depends on reading the working
// directory's full path.
std::string lookupBase(const char* path, const Parsed& p) {
  if (!p.rest.empty() && isSep(p.rest[0])) return p.drive->hostRoot;
  if (path[0] && path[1] == ':' && p.drive != &kDrives[0]) return driveCurrentHostDir(*p.drive);
  return {};
}

}  // namespace

std::string hostPath(const char* path) {
  Parsed p = parsePath(path);
  if (!p.knownDrive) return {};
  std::string out = lookupBase(path, p);
  bool lost = false;  // once a component is missing, the rest is kept as given
  for (const std::string& comp : splitComponents(p.rest)) {
    std::string name = comp;
    if (!lost && comp != "." && comp != "..") {
      std::string m = matchComponent(out, comp);
      if (m.empty())
        lost = true;
      else
        name = m;
    }
    out = joinHost(out, name);
  }
  if (out.empty()) return ".";
  return out;
}

namespace {

// Walks path's components under hostPath's lookup while they exist; calls
// found(begin, length, hostName) for each one found.
template <typename Found>
std::string walkExisting(const char* path, size_t* count, Found found) {
  Parsed p = parsePath(path);
  *count = 0;
  if (!p.knownDrive) return {};
  std::string at = lookupBase(path, p);
  const char* q = path + (path[0] && path[1] == ':' ? 2 : 0);
  while (*q) {
    if (isSep(*q)) {
      ++q;
      continue;
    }
    const char* end = q;
    while (*end && !isSep(*end)) ++end;
    std::string comp(q, size_t(end - q));
    if (comp != "." && comp != "..") {
      std::string m = matchComponent(at, comp);
      if (m.empty()) break;
      found(q, comp.size(), m);
      comp = m;
    }
    at = joinHost(at, comp);
    ++*count;
    q = end;
  }
  return at.empty() ? "." : at;
}

}  // namespace

bool sameEntryIgnoringCase(const char* a, const char* b) {
  auto none = [](const char*, size_t, const std::string&) {};
  size_t na = 0, nb = 0;
  std::string ha = walkExisting(a, &na, none), hb = walkExisting(b, &nb, none);
  if (na != nb) return false;
  if (ha == hb) return true;
  // Two spellings of one entry (a link and its target) still name the same.
  struct stat sa, sb;
  return stat(ha.c_str(), &sa) == 0 && stat(hb.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

void spellAsHost(char* path) {
  size_t count = 0;
  walkExisting(path, &count, [&](const char* at, size_t length, const std::string& name) {
    // A match ignoring ASCII case has the same length.
    if (name.size() == length) std::memcpy(path + (at - path), name.data(), length);
  });
}

namespace {

// The console path of the directory a search pattern reads, from the
// pattern's part up to its last separator.
std::string searchDirectory(const char* pattern, const std::string& dirPart) {
  return (pattern[0] && pattern[1] == ':') ? std::string(pattern, 2) + dirPart : dirPart;
}

}  // namespace

int searchDirectoryError(const char* pattern) {
  Parsed p = parsePath(pattern);
  if (!p.knownDrive) return 0;
  size_t cut = p.rest.find_last_of("\\/");
  std::string dirPart = cut == std::string::npos ? std::string() : p.rest.substr(0, cut + 1);
  std::string dir = hostPath(searchDirectory(pattern, dirPart).c_str());
  int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    close(fd);
    return 0;
  }
  return errno == ENOENT || errno == ENOTDIR ? 0 : errno;
}

int DosFindFirst(const char* pattern, uint16_t* handle, uint16_t attribute, FileFindBuf* buf,
                 size_t bufLength, uint16_t* count) {
  if (count) *count = 0;
  uint16_t h = handle ? *handle : kSystemSearchHandle;
  if (h == 0xFFFF) h = uint16_t(2 + g_searches.size());
  if (handle) *handle = h;
  Search& s = searchFor(h);
  endSearch(s);
  if (bufLength < sizeof(FileFindBuf)) return kNoMoreFiles;

  Parsed p = parsePath(pattern);
  if (!p.knownDrive) return kInvalidDrive;
  std::string rest = p.rest;
  size_t cut = rest.find_last_of("\\/");
  std::string dirPart = cut == std::string::npos ? std::string() : rest.substr(0, cut + 1);
  std::string namePattern = cut == std::string::npos ? rest : rest.substr(cut + 1);
  if (namePattern.empty()) return kNoMoreFiles;

  std::string consoleDir = searchDirectory(pattern, dirPart);
  std::string dir = hostPath(consoleDir.c_str());
  bool atRoot = false;
  {
    char full[4096];
    std::string probe = consoleDir.empty() ? "." : consoleDir;
    if (fullPath(probe.c_str(), full, sizeof full)) atRoot = std::strlen(full) == 3;
  }

  s.dir = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (s.dir < 0) return kPathNotFound;
  s.entries.resize(Search::kBlock);
  s.pattern = namePattern;
  s.wild = namePattern.find_first_of("*?") != std::string::npos;
  s.atRoot = atRoot;
  s.attribute = attribute;
  if (!nextMatch(s, buf)) return kNoMoreFiles;
  if (count) *count = 1;
  return 0;
}

int DosFindNext(uint16_t handle, FileFindBuf* buf, size_t bufLength, uint16_t* count) {
  if (count) *count = 0;
  if (bufLength < sizeof(FileFindBuf)) return kNoMoreFiles;
  for (Search& s : g_searches) {
    if (s.handle != handle) continue;
    if (!nextMatch(s, buf)) return kNoMoreFiles;
    if (count) *count = 1;
    return 0;
  }
  return kNoMoreFiles;
}

int DosFindClose(uint16_t handle) {
  for (Search& s : g_searches)
    if (s.handle == handle) {
      endSearch(s);
      return 0;
    }
  return 6;  // invalid handle
}

int DosQCurDisk(uint16_t* drive, uint32_t* driveMap) {
  *drive = g_currentDrive;
  uint32_t map = 0;
  for (const Drive& d : kDrives) map |= 1u << (d.letter - 'A');
  *driveMap = map;
  return 0;
}

int DosSelectDisk(uint16_t drive) {
  if (drive < 1 || drive > 26 || !findDrive(char('A' + drive - 1))) return kInvalidDrive;
  g_currentDrive = drive;
  return 0;
}

int workingDirectoryError() { return workingDirectory().empty() ? errno : 0; }

int DosQCurDir(uint16_t drive, char* buffer, size_t bufferSize) {
  if (drive == 0) drive = g_currentDrive;
  const Drive* d = drive >= 1 && drive <= 26 ? findDrive(char('A' + drive - 1)) : nullptr;
  if (!d) return kInvalidDrive;
  std::string host = driveCurrentHostDir(*d);
  // One too deep for any store is one too deep for this one; one that is
  // gone leaves no directory to be in.
  if (host.empty()) return errno == ENAMETOOLONG ? kBufferOverflow : kPathNotFound;
  std::string root = d->hostRoot;
  std::string rel = host.size() > root.size() ? host.substr(root.size()) : std::string();
  while (!rel.empty() && rel[0] == '/') rel.erase(0, 1);
  std::replace(rel.begin(), rel.end(), '/', '\\');
  if (rel.size() + 1 > bufferSize) return kBufferOverflow;
  std::memcpy(buffer, rel.c_str(), rel.size() + 1);
  return 0;
}

bool fullPath(const char* path, char* out, size_t outSize) {
  char letter = char('A' + g_currentDrive - 1);
  std::string rest = path;
  if (path[0] && path[1] == ':') {
    letter = fold(path[0]);
    rest = path + 2;
  }
  std::vector<std::string> parts;
  if (rest.empty() || !isSep(rest[0])) {
    char cur[4096];
    if (DosQCurDir(uint16_t(letter - 'A' + 1), cur, sizeof cur) == 0) parts = splitComponents(cur);
  }
  for (const std::string& comp : splitComponents(rest)) {
    if (comp == ".") continue;
    if (comp == "..") {
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    parts.push_back(comp);
  }
  std::string result{letter, ':', '\\'};
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i) result += '\\';
    result += parts[i];
  }
  if (result.size() + 1 > outSize) return false;
  std::memcpy(out, result.c_str(), result.size() + 1);
  return true;
}
