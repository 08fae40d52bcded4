// The operating system's calls the viewer makes for its input: the input
// file's opening, size, reads and closing, and the anonymous pages of the
// loader's arena. The line index reads streams into a spool file of its own
// with the calls themselves (line_index.cpp); the screen, the keys and the
// field file go through the console layer.
#pragma once
#include <cstddef>
#include <cstdint>

// Opens `path` for reading as it is; -1 when it cannot be opened. A FIFO or a
// socket would wait for a writer or give bytes that cannot be sized
// beforehand, and a directory holds no bytes: all three count as files that
// cannot be opened.
int openInputFile(const char* path);
// The -L mode's opening: FIFOs, devices and files of unknown size too, which
// are then read as streams (*stream true), never waiting for a writer.
// Directories and sockets cannot be opened.
int openAnyInput(const char* path, bool* stream);
// The same for a descriptor already open (standard input).
bool isStreamInput(int fd);
// Why standard input cannot be the file viewed, as the named files' reasons
// read: closed when the program started, a directory, or the terminal the
// keys come from; nullptr when it can be.
const char* standardInputRefusal();
// Standard input is a pipe or a socket (cmd | kavo), not a file or a terminal.
bool standardInputIsPipe();
// The file's size in bytes; devices such as /dev/null report none and count
// as empty. A file whose size the kernel does not know (on procfs, sysfs and
// the like, which report 0 or a page whatever they hold) gives kSizeUnknown:
// it is read to the end of its data, and opened so that no read waits.
constexpr int64_t kSizeUnknown = -1;
int64_t inputFileSize(int fd);
// Reads exactly `want` bytes unless the data ends first; returns the bytes
// read, or -1 when a read fails. A read that would wait ends the data.
int64_t readFully(int fd, uint8_t* into, int64_t want);
// The same at `offset`, leaving the file's position alone.
int64_t readFullyAt(int fd, uint8_t* into, int64_t want, int64_t offset);
void closeInputFile(int fd);

// Fresh zeroed pages, the first `populateBytes` of them made at once where the
// kernel can; nullptr when the mapping fails.
uint8_t* mapPages(size_t bytes, size_t populateBytes);
void unmapPages(uint8_t* pages, size_t bytes);
// Makes the pages of a mapping at once where the kernel can.
void populatePages(uint8_t* pages, size_t bytes);
