// Memory for the viewer's buffers, table and chunks. A test can give it a
// budget in bytes; a request larger than what is left fails, as a console
// with that much free memory would.
#pragma once
#include <cstddef>

// The most address space one load's mapping takes.
constexpr size_t kArenaMost = size_t(16) << 20;

void* viewerAllocate(size_t bytes);
// Counts `bytes` against the budget as viewerAllocate would, with no memory
// behind them (chunks whose bytes are read again from the file); false when
// viewerAllocate would have failed for want of budget.
bool viewerCharge(size_t bytes);
// Test hook: a budget in bytes for what follows; negative: no limit.
void setViewerMemoryBudget(long long bytes);
// Gives back every block (in-process runs only; the program keeps its memory
// until it ends).
void releaseViewerMemory();
// Test hook (the benchmarks'): gives back, besides, the mapping the loads reuse (for a run that must pay
// for fresh pages, as the program's one load does).
void trimViewerMemory();

// The loader's: serve the requests of a load that will ask for about `bytes`
// from one mapping, within the budget, until closeArena.
void openArena(size_t bytes);
void closeArena();
