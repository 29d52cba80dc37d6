// QW_ASSERT(condition) checks an index or state that code trusts at a border
// between units (a caller's promise, not outside input).  The test build
// (configured with QW_ASSERTS=ON, as scripts/test.sh does) reports a broken
// promise with its file and line and ends the program; the shipped build
// compiles the checks out.
#pragma once

#if defined(QW_ASSERTS)
[[noreturn]] void QwAssertFailed(const char *condition, const char *file, int line);
#define QW_ASSERT(condition) ((condition) ? (void)0 : QwAssertFailed(#condition, __FILE__, __LINE__))
#else
#define QW_ASSERT(condition) ((void)0)
#endif
