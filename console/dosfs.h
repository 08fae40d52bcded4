// Directory and path services in the console's terms (drives, backslash paths,
// wild cards), mapped onto the host file system: drive C: is "/", its current
// directory is the process's working directory, and names are matched exactly
// first, then ignoring case.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

constexpr uint16_t kAttrDirectory = 16;
// Asks a search for hidden names too (those beginning with "."); they are
// reported with this bit in their attribute.
constexpr uint16_t kAttrHidden = 2;
constexpr uint16_t kSystemSearchHandle = 1;

// The file-find record (the console's is 280 bytes); only the attribute and
// the name are used. Host names can be longer than 8.3: the whole name is kept.
struct FileFindBuf {
  uint8_t attrFile;    // 16 for a directory, 0 for a file
  uint8_t nameLength;  // the name's length, at most 255
  char name[256];      // NUL-terminated, the host's bytes
  uint32_t fileSize;
};

constexpr int kNoMoreFiles = 18;
constexpr int kPathNotFound = 3;
constexpr int kInvalidDrive = 15;
constexpr int kBufferOverflow = 111;

// Starts a search on `handle` (replacing any earlier search on it) and fills
// buf with the first match; 0 when one exists. Attribute 16 reports
// directories and regular files; names beginning with "." only with the hidden
// bit (2) as well, and "." and ".." never at a root.
int DosFindFirst(const char* pattern, uint16_t* handle, uint16_t attribute, FileFindBuf* buf,
                 size_t bufLength, uint16_t* count);
// The next match; non-zero at the end. The directory is read as the search
// goes, so an entry made or removed meanwhile may or may not be reported.
int DosFindNext(uint16_t handle, FileFindBuf* buf, size_t bufLength, uint16_t* count);
// Ends the search on `handle` and gives back its open directory (a search
// that ran to its end, or is replaced, gives it back by itself); non-zero for
// a handle that never searched.
int DosFindClose(uint16_t handle);
// Why the directory a search pattern reads cannot be opened (no permission,
// no descriptor left): the errno; 0 when it can be, or does not exist (a
// search there finds nothing, as for any missing place).
int searchDirectoryError(const char* pattern);
// Current drive (1 = A) and the drive map (bit n for drive A + n).
int DosQCurDisk(uint16_t* drive, uint32_t* driveMap);
// Makes drive (1 = A) current; non-zero for a drive that does not exist.
// Test hook: neither program calls it.
int DosSelectDisk(uint16_t drive);
// Why the working directory's path cannot be told (ENOENT: it was removed;
// ENAMETOOLONG: deeper than any store), or 0.
int workingDirectoryError();
// The current directory of drive (0 = current, 1 = A) without the drive and
// the leading "\" (empty at the root), as "home\ann\work".
int DosQCurDir(uint16_t drive, char* buffer, size_t bufferSize);

// The run-time's full-path service: path made absolute in the "C:\..." form,
// "." and ".." removed (the parent of a root is the root). False when the
// result would not fit in outSize bytes with its terminator.
bool fullPath(const char* path, char* out, size_t outSize);

// The host path that a console path or a host path names, each component
// matched exactly first, then ignoring case ("C:\ETC\HOSTS" and "/etc/hosts"
// both give "/etc/hosts"). Components that do not exist are kept as given.
// A path relative to the working directory ("notes.txt", "C:notes.txt") stays
// relative; empty when the drive does not exist.
std::string hostPath(const char* path);

// True when two paths that differ only in the case of ASCII letters lead to
// the same place under hostPath's lookup: as many components exist on both
// ways and they name the same entry (the rest, which does not exist, is the
// same ignoring case). "C:\TMP\REPORT.TXT" and "C:\tmp\report.txt" do
// not when both report.txt and REPORT.TXT exist.
bool sameEntryIgnoringCase(const char* a, const char* b);
// Spells each component of path that exists as the host does (matched as
// hostPath matches it), in place; the length never changes.
void spellAsHost(char* path);
