// The scanner library is a real DLL that loads and unloads on its own.
#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

TEST(ScanLibrary, LoadsAndUnloads)
{
    std::string path = qwtest::BinDir() + "\\Scan.dll";
    HMODULE module = LoadLibraryA(path.c_str());
    ASSERT_NE(module, nullptr) << "LoadLibrary failed, error " << GetLastError();
    EXPECT_TRUE(FreeLibrary(module));
}
