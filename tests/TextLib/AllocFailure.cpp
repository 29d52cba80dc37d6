#include "tests/TextLib/AllocFailure.h"

#include <windows.h>

#include <atomic>
#include <cerrno>
#include <cstdint>

// The test program's own malloc, calloc and realloc take the place of the
// C runtime's for every unit linked into it and forward to the runtime's
// functions, which they look up at run time.  free stays the runtime's: the
// memory is the runtime's either way.

namespace {

std::atomic<size_t> g_failFrom{SIZE_MAX};

// Looked up on first use, without a guarded static: the guard itself may
// allocate.  Two threads racing here store the same address.
template <typename Fn>
Fn RuntimeFunction(Fn &cached, const char *name)
{
    if (!cached)
        cached = reinterpret_cast<Fn>(
            reinterpret_cast<void *>(GetProcAddress(GetModuleHandleA("msvcrt.dll"), name)));
    return cached;
}

void *(__cdecl *g_malloc)(size_t);
void *(__cdecl *g_calloc)(size_t, size_t);
void *(__cdecl *g_realloc)(void *, size_t);

} // namespace

extern "C" void *__cdecl malloc(size_t size)
{
    if (size >= g_failFrom.load()) {
        errno = ENOMEM;
        return nullptr;
    }
    return RuntimeFunction(g_malloc, "malloc")(size);
}

extern "C" void *__cdecl calloc(size_t count, size_t size)
{
    if (size != 0 && (count > SIZE_MAX / size || count * size >= g_failFrom.load())) {
        errno = ENOMEM;
        return nullptr;
    }
    return RuntimeFunction(g_calloc, "calloc")(count, size);
}

extern "C" void *__cdecl realloc(void *block, size_t size)
{
    if (size >= g_failFrom.load()) {
        errno = ENOMEM;
        return nullptr;
    }
    return RuntimeFunction(g_realloc, "realloc")(block, size);
}

CAllocFailure::CAllocFailure(size_t minimum)
{
    g_failFrom = minimum;
}

CAllocFailure::~CAllocFailure()
{
    g_failFrom = SIZE_MAX;
}
