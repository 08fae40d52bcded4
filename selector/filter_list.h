// The list as the window and the keys see it. Without --filter it is the
// pass's fixed EntryList; with --filter every entry of the directory is kept
// in a store of its own (no cap: a filter is only useful over every name),
// and the window shows a view of it: all of it while the filter is empty,
// else only the names that match, best first, with their matched letters
// drawn in the highlight attribute.
#pragma once
#include <cstdint>

#include "selector/selector_state.h"

// Entries as shown, in either store.
int entryCount(const SelectorState& s);
EntryKind entryKind(const SelectorState& s, int i);
// The host name of a directory or file entry; a drive's "<-A->"; "" for the
// others.
const char* entryName(const SelectorState& s, int i);
// Writes entry i's cell text at (row, col) in attr, and over it its matched
// letters in the highlight attribute (--filter) and its mark (--multi).
void writeEntryCell(const SelectorState& s, int i, int row, int col, uint8_t attr);

// The store of --filter, filled by the listing as it reads the directory.
void clearFilterList();
void addFilterListEntry(EntryKind kind, bool hidden, const char* name);
// Sorts the store into the listing's order (the order of the fixed list);
// returns the index of the file entry named startName, or 0.
int sortFilterList(const char* startName);
// The view after the filter changed: the cursor on its first (best) entry
// at the top of the page. `narrowed`: the new filter begins with the old
// one, so only the old matches need be tried again.
void applyFilter(SelectorState& s, bool narrowed);
// Whether the filter is typed in the host's characters: under --text in a
// UTF-8 locale, s.filter holds UTF-8 and matches names by their characters,
// those the code page lacks included; else it holds code-page bytes.
bool textFilter(const SelectorState& s);
// The view's entry i as an index of the store (for tests and benchmarks).
uint32_t filterViewEntry(int i);
