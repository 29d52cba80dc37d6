// Resources that the editor's code loads by number are in Editor.exe.
#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

TEST(EditorResources, ViewMenuImagesHoldThreeImagesOfThirteenPixels)
{
    std::string exe = qwtest::BinDir() + "\\Editor.exe";
    HMODULE module = LoadLibraryExA(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(module, nullptr);
    HBITMAP strip = static_cast<HBITMAP>(
        LoadImageA(module, MAKEINTRESOURCEA(182), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    ASSERT_NE(strip, nullptr) << "bitmap 182 (the view's context menu images) is missing";
    BITMAP info = {};
    GetObjectA(strip, sizeof info, &info);
    EXPECT_EQ(13, info.bmHeight);
    EXPECT_EQ(3 * 13, info.bmWidth);
    DeleteObject(strip);
    FreeLibrary(module);
}
