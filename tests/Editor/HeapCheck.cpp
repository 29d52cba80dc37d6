// Every block the editor's tests hand to free must be a live block of the C
// runtime's heap.  A wrong free (a pointer into a block, a block freed twice,
// an object that was never allocated) is refused quietly by some heaps and
// corrupts others, so that a later, innocent test crashes.  The test
// program's own free checks the block first and ends the program with the
// name of the test that made the wrong free.
#include <gtest/gtest.h>

#include <windows.h>

namespace {

void(__cdecl *g_free)(void *);
HANDLE g_heap;

// Looked up on first use from the runtime itself (no allocation: a guarded
// static or a message could allocate inside free).
bool LookUp()
{
    if (g_free)
        return true;
    HMODULE runtime = GetModuleHandleA("msvcrt.dll");
    auto heapHandle = reinterpret_cast<intptr_t(__cdecl *)()>(
        reinterpret_cast<void *>(GetProcAddress(runtime, "_get_heap_handle")));
    g_heap = heapHandle ? reinterpret_cast<HANDLE>(heapHandle()) : nullptr;
    g_free = reinterpret_cast<void(__cdecl *)(void *)>(reinterpret_cast<void *>(GetProcAddress(runtime, "free")));
    return g_free != nullptr;
}

void Fail(const char *what, const void *block)
{
    const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
    char message[512];
    const int length = wsprintfA(message, "\n%s %p in %s.%s\n", what, block,
                                 test ? test->test_suite_name() : "(no test)", test ? test->name() : "");
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), message, static_cast<DWORD>(length), &written, nullptr);
    TerminateProcess(GetCurrentProcess(), 3);
}

} // namespace

extern "C" void __cdecl free(void *block)
{
    if (!LookUp())
        Fail("the runtime's free is missing, cannot free", block);
    if (block && g_heap && !HeapValidate(g_heap, 0, block))
        Fail("free of a block that is no live block of the runtime's heap:", block);
    g_free(block);
}
