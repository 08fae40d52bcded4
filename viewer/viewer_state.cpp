// The viewer's one state record, and its reset between in-process runs.
#include "viewer/viewer_state.h"

#include "viewer/chunk_reader.h"
#include "viewer/index_mode.h"
#include "viewer/regex_search.h"
#include "viewer/system_calls.h"

namespace {

ViewerState g_state;

}  // namespace

ViewerState& viewerState() { return g_state; }

void resetViewerState() {
  if (g_state.inputFd >= 0) closeInputFile(g_state.inputFd);
  closeIndexInput(g_state);
  closeChunkReader(g_state.table.reader);
  releaseViewerMemory();
  freeRegex(g_state.search.regex);
  g_state = ViewerState{};
}
