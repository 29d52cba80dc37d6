/*
 * Reports a failed check on stderr, flushed because abort need not flush streams, then aborts.
 */
#include "TextLib/QwAssert.h"

#if defined(QW_ASSERTS)
#include <cstdio>
#include <cstdlib>

void QwAssertFailed(const char *condition, const char *file, int line)
{
    std::fprintf(stderr, "%s:%d: QW_ASSERT(%s) failed\n", file, line, condition);
    std::fflush(stderr);
    std::abort();
}
#endif
