// Resources that the editor's code loads by number are in Editor.exe.
#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// Checks that Editor.exe holds bitmap `id` as a strip of `images` images of
// 13 x 13 pixels.
void ExpectThirteenPixelStrip(int id, int images)
{
    std::string exe = qwtest::BinDir() + "\\Editor.exe";
    HMODULE module = LoadLibraryExA(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(module, nullptr);
    HBITMAP strip = static_cast<HBITMAP>(
        LoadImageA(module, MAKEINTRESOURCEA(id), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    ASSERT_NE(strip, nullptr) << "bitmap " << id << " is missing";
    BITMAP info = {};
    GetObjectA(strip, sizeof info, &info);
    EXPECT_EQ(13, info.bmHeight) << id;
    EXPECT_EQ(images * 13, info.bmWidth) << id;
    DeleteObject(strip);
    FreeLibrary(module);
}

} // namespace

TEST(EditorResources, ViewMenuImagesHoldThreeImagesOfThirteenPixels)
{
    ExpectThirteenPixelStrip(182, 3); // fonts, colours, page setup
}

TEST(EditorResources, EditMenuImagesHoldFiveImagesOfThirteenPixels)
{
    ExpectThirteenPixelStrip(181, 5); // cut, paste, copy, delete, find
}
