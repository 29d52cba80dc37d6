// Resources that the editor's code loads by number are in Editor.exe.
#include "tests/Support/TestSupport.h"

#include "Editor/resource.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Editor.exe loaded for its resources only; the caller frees it.
HMODULE LoadEditorResources()
{
    std::string exe = qwtest::BinDir() + "\\Editor.exe";
    return LoadLibraryExA(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
}

// Checks that Editor.exe holds bitmap `id` as a strip of `images` images of
// 13 x 13 pixels.
void ExpectThirteenPixelStrip(int id, int images)
{
    HMODULE module = LoadEditorResources();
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

// Adds the key names shown after the tab of every item of the menu and its
// popups.
void CollectKeyNames(HMENU menu, std::vector<std::string> &keys)
{
    for (int i = 0, count = GetMenuItemCount(menu); i < count; ++i) {
        if (HMENU popup = GetSubMenu(menu, i)) {
            CollectKeyNames(popup, keys);
            continue;
        }
        char text[256] = "";
        GetMenuStringA(menu, i, text, sizeof text, MF_BYPOSITION);
        if (const char *tab = std::strchr(text, '\t'))
            keys.push_back(tab + 1);
    }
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

TEST(EditorResources, MainMenuNamesKeysInGerman)
{
    HMODULE module = LoadEditorResources();
    ASSERT_NE(module, nullptr);
    HMENU menu = LoadMenuA(module, MAKEINTRESOURCEA(IDR_MAINFRAME));
    ASSERT_NE(menu, nullptr);
    std::vector<std::string> keys;
    CollectKeyNames(menu, keys);
    DestroyMenu(menu);
    FreeLibrary(module);
    ASSERT_FALSE(keys.empty());
    for (const std::string &key : keys)
        for (const char *english : {"Ctrl", "Del", "Ins"})
            EXPECT_EQ(std::string::npos, key.find(english)) << key;
}

// The system takes a key's first entry in the table: a key with two
// commands would never reach the second.
TEST(EditorResources, EveryAcceleratorKeyHasOneCommand)
{
    HMODULE module = LoadEditorResources();
    ASSERT_NE(module, nullptr);
    HACCEL table = LoadAcceleratorsA(module, MAKEINTRESOURCEA(IDR_MAINFRAME));
    ASSERT_NE(table, nullptr);
    std::vector<ACCEL> keys(CopyAcceleratorTableA(table, nullptr, 0));
    CopyAcceleratorTableA(table, keys.data(), (int)keys.size());
    DestroyAcceleratorTable(table);
    FreeLibrary(module);
    const BYTE kModifiers = FVIRTKEY | FCONTROL | FSHIFT | FALT;
    for (size_t i = 0; i < keys.size(); ++i)
        for (size_t j = i + 1; j < keys.size(); ++j)
            EXPECT_FALSE(keys[i].key == keys[j].key && (keys[i].fVirt & kModifiers) == (keys[j].fVirt & kModifiers))
                << "key " << keys[i].key << " with modifiers " << (int)keys[i].fVirt << ": commands " << keys[i].cmd
                << " and " << keys[j].cmd;
    // Strg+F3 finds the word, as the menu says.
    for (const ACCEL &accel : keys) {
        if (accel.key == VK_F3 && (accel.fVirt & kModifiers) == (FVIRTKEY | FCONTROL)) {
            EXPECT_EQ(ID_EDIT_FIND_WORD, accel.cmd);
        }
    }
}

// The main thread's stack and the address space that README.md gives each
// build: Wine copies a WM_COPYDATA payload onto that stack, and the Win32
// build loads files of 1 GB only with more than 2 GB of address space.
TEST(EditorImage, StackAndAddressSpaceAreThoseOfItsBuild)
{
    std::string image;
    ASSERT_TRUE(qwtest::ReadFileBytes(qwtest::BinDir() + "\\Editor.exe", image));
    IMAGE_DOS_HEADER dos = {};
    ASSERT_GE(image.size(), sizeof dos);
    memcpy(&dos, image.data(), sizeof dos);
    IMAGE_NT_HEADERS nt = {};
    ASSERT_GE(dos.e_lfanew, 0);
    ASSERT_GE(image.size(), static_cast<size_t>(dos.e_lfanew) + sizeof nt);
    memcpy(&nt, image.data() + dos.e_lfanew, sizeof nt);
    ASSERT_EQ(nt.Signature, static_cast<DWORD>(IMAGE_NT_SIGNATURE));
    if (sizeof(void *) == 8) {
        EXPECT_GT(nt.OptionalHeader.SizeOfStackReserve, 0xFFFFFFFFull) << "more than the largest payload";
    } else {
        EXPECT_EQ(nt.OptionalHeader.SizeOfStackReserve, 16u << 20);
        EXPECT_NE(nt.FileHeader.Characteristics & IMAGE_FILE_LARGE_ADDRESS_AWARE, 0);
    }
}
