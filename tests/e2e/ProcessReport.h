// What a process under test shows at a moment: whether it still runs or how
// it ended, and every top-level window it has.  A wait for a window of the
// editor that runs out puts it into its failure, so that a test that fails
// on a busy machine says whether the program hung, died or was slow.
#pragma once

#include <windows.h>

#include <string>

namespace qwtest {

// One line on the process (running: its age, processor time and threads;
// ended: its exit code), then a line per top-level window of it, topmost
// first: handle, title, class, visible or hidden, enabled or disabled, its
// owner and whether its thread answers; below a dialog or box the texts of
// its children.  `process` may be null (no process was started).
std::string ProcessReport(HANDLE process, DWORD processId);

} // namespace qwtest
