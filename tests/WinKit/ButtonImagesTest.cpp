/*
 * Checks how bitmaps are recoloured, greyed, put on buttons and cut out of resources, mostly by
 * reading pixels back through ReadPixels. The expected values rest on the resource kStripId, a 48
 * x 15 strip of a red, a green and a blue image with a magenta pixel in its first corner. The
 * button tests depend on the global ThemeButton_ThemeActive, which ThemeSwitch sets for a scope,
 * and the image list test also needs CommonControls6. Bitmaps made for the caller are deleted by
 * the tests, while those from the cache are left alone.
 */
#include "WinKit/BitmapCutOut.h"
#include "WinKit/ButtonImages.h"

#include "tests/Support/TestSupport.h"
#include "tests/WinKit/TestBitmaps.h"
#include "tests/WinKit/TestWindows.h"

#include <gtest/gtest.h>

#include <commctrl.h>

using wktest::PackedImage;

namespace {

constexpr UINT kStripId = 601;

// The pixels of a device bitmap as 32-bit values, rows from the top.
std::vector<DWORD> ReadPixels(HBITMAP bitmap, int width, int height)
{
    // The negative height asks for rows from the top. Rows of 32-bit pixels need no padding, so
    // pixel (x, y) is at y * width + x.
    BITMAPINFO info = {};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    std::vector<DWORD> pixels(static_cast<size_t>(width) * height);
    HDC screen = GetDC(nullptr);
    GetDIBits(screen, bitmap, 0, height, pixels.data(), &info, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    return pixels;
}

// Swaps red and blue, because a COLORREF has red in its low byte and a 32-bit pixel has blue
// there: RGB(1, 2, 3) is 0x030201 and becomes 0x010203.
DWORD PixelOrder(COLORREF c)
{
    return GetBValue(c) | GetGValue(c) << 8 | GetRValue(c) << 16;
}

BOOL WINAPI ThemesOff()
{
    return FALSE;
}

BOOL WINAPI ThemesOn()
{
    return TRUE;
}

// Points the global ThemeButton_ThemeActive at a fixed answer and puts the old pointer back at the
// end of the scope, also when an ASSERT leaves the test early. Otherwise later tests would run
// with this test's answer.
class ThemeSwitch {
public:
    explicit ThemeSwitch(BOOL(WINAPI *active)()) : m_saved(ThemeButton_ThemeActive) { ThemeButton_ThemeActive = active; }
    ~ThemeSwitch() { ThemeButton_ThemeActive = m_saved; }

private:
    BOOL(WINAPI *m_saved)();
};

} // namespace

TEST(ButtonImages, RecolorMapsMarkersAndPremultiplies)
{
    PackedImage image24(2, 1, 24);
    image24.SetRow(0, {0xC0C0C0, 0x123456});
    std::vector<BYTE> packed = image24.Packed();
    HBITMAP mapped = Bar_RecolorDib(reinterpret_cast<BITMAPINFO *>(packed.data()), RECOLOR_SYSCOLORS, nullptr);
    ASSERT_NE(nullptr, mapped);
    std::vector<DWORD> pixels = ReadPixels(mapped, 2, 1);
    // 0xC0C0C0 is a marker for the button face colour, while 0x123456 is no marker and passes
    // through. The mask leaves the fourth byte out, which carries no colour.
    EXPECT_EQ(PixelOrder(GetSysColor(COLOR_BTNFACE)), pixels[0] & 0xFFFFFF);
    EXPECT_EQ(0x123456u, pixels[1] & 0xFFFFFF);
    DeleteObject(mapped);

    PackedImage image32(3, 1, 32);
    // The first pixel: blue 10, green 20, red 30, alpha 128.
    image32.SetRow(0, {0x801E140A, 0x00FFFFFF, 0xFF808080});
    packed = image32.Packed();
    HBITMAP premultiplied = Bar_RecolorDib(reinterpret_cast<BITMAPINFO *>(packed.data()),
                                           RECOLOR_PREMULTIPLY | RECOLOR_SYSCOLORS, nullptr);
    ASSERT_NE(nullptr, premultiplied);
    pixels = ReadPixels(premultiplied, 3, 1);
    // Multiplied by 128 / 255 and rounded down, red 30 becomes 15, green 20 becomes 10 and blue 10
    // becomes 5, together 0x0F0A05. Alpha 0 turns the white pixel black.
    EXPECT_EQ(0x0F0A05u, pixels[0] & 0xFFFFFF);
    EXPECT_EQ(0u, pixels[1] & 0xFFFFFF);
    EXPECT_EQ(0x808080u, pixels[2] & 0xFFFFFF);  // alpha 255: not a marker of all four bytes
    DeleteObject(premultiplied);

    // Palette images map their table.
    PackedImage palette(1, 1, 8, {0x808080});
    packed = palette.Packed();
    HBITMAP table = Bar_RecolorDib(reinterpret_cast<BITMAPINFO *>(packed.data()), RECOLOR_SYSCOLORS, nullptr);
    ASSERT_NE(nullptr, table);
    EXPECT_EQ(PixelOrder(GetSysColor(COLOR_BTNSHADOW)), ReadPixels(table, 1, 1)[0] & 0xFFFFFF);
    DeleteObject(table);

    // Refused: long headers, compressed data of unknown size.
    auto *header = reinterpret_cast<BITMAPINFOHEADER *>(packed.data());
    // The header points into packed, so both changes are made to a bitmap that was accepted above.
    // The size goes back to 40 before the second call, so that only the compression can cause that
    // refusal.
    header->biSize = 108;
    EXPECT_EQ(nullptr, Bar_RecolorDib(reinterpret_cast<BITMAPINFO *>(packed.data()), 0, nullptr));
    header->biSize = 40;
    header->biCompression = BI_RLE8;
    header->biSizeImage = 0;
    EXPECT_EQ(nullptr, Bar_RecolorDib(reinterpret_cast<BITMAPINFO *>(packed.data()), 0, nullptr));
}

TEST(ButtonImages, GreyedDisabledImage)
{
    PackedImage image(4, 1, 24);
    // The third pixel is red 0xC1, green 0xC0, blue 0xBE: brightness 192; the
    // mask grey in the fourth stays.
    image.SetRow(0, {0xFFFFFF, 0x000000, 0xC1C0BE, 0xC0C0C0});
    ASSERT_EQ(1, ThemeButton_GreyImage(image.Info(), image.Bits()));
    // Black goes to 0x90 and white to 0xD0. On a straight line between them brightness 192 would
    // land on 144 + 192 * 64 / 255 = 192, which is 0xC0, the mask grey; the expected 0xBF keeps
    // the pixel distinct from the mask.
    EXPECT_EQ(0xD0D0D0u, image.Get(0, 0));
    EXPECT_EQ(0x909090u, image.Get(1, 0));
    EXPECT_EQ(0xBFBFBFu, image.Get(2, 0));
    EXPECT_EQ(0xC0C0C0u, image.Get(3, 0));

    // With a palette the greying happens in the colour table, in place, and the mask grey is
    // spared there too. A 16-bit image is refused.
    PackedImage palette(1, 1, 1, {0xFFFFFF, 0xC0C0C0});
    ASSERT_EQ(1, ThemeButton_GreyImage(palette.Info(), palette.Bits()));
    EXPECT_EQ(0xD0D0D0u, palette.Table()[0]);
    EXPECT_EQ(0xC0C0C0u, palette.Table()[1]);
    PackedImage image16(1, 1, 16);
    EXPECT_EQ(0, ThemeButton_GreyImage(image16.Info(), image16.Bits()));
}

TEST(ButtonImages, ClassicButtonPictures)
{
    ThemeSwitch classic(ThemesOff);
    // Declared after the switch, so the windows are gone before the theme answer changes back.
    wktest::RecordingParent parent;
    HWND button = parent.AddChild("BUTTON", BS_PUSHBUTTON | BS_BITMAP, 100);
    PackedImage image(2, 2, 24);
    image.Fill(0xC0C0C0);
    std::vector<BYTE> packed = image.Packed();

    // The result tells whether a picture was there before: 0 for the first one, not 0 once another
    // replaces it or it is cleared.
    EXPECT_EQ(0, ThemeButton_SetImage(button, packed.data()));  // no picture before
    auto shown = reinterpret_cast<HBITMAP>(SendMessageA(button, BM_GETIMAGE, IMAGE_BITMAP, 0));
    ASSERT_NE(nullptr, shown);
    EXPECT_EQ(PixelOrder(GetSysColor(COLOR_BTNFACE)), ReadPixels(shown, 2, 2)[0] & 0xFFFFFF);
    // A small number in place of the pointer names a bitmap resource.
    EXPECT_NE(0, ThemeButton_SetImage(button, reinterpret_cast<const void *>(static_cast<UINT_PTR>(kStripId))));
    EXPECT_NE(0, ThemeButton_ClearImage(button));
    EXPECT_EQ(nullptr, reinterpret_cast<HBITMAP>(SendMessageA(button, BM_GETIMAGE, IMAGE_BITMAP, 0)));
    EXPECT_EQ(0, ThemeButton_ClearImage(button));
}

namespace {

// Activates version 6 of the common controls, whose buttons take image
// lists, for the scope.
class CommonControls6 {
public:
    CommonControls6()
    {
        static const char kManifest[] =
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
            "<assembly xmlns=\"urn:schemas-microsoft-com:asm.v1\" manifestVersion=\"1.0\">"
            "<dependency><dependentAssembly><assemblyIdentity type=\"win32\" "
            "name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\" processorArchitecture=\"*\" "
            "publicKeyToken=\"6595b64144ccf1df\" language=\"*\"/></dependentAssembly></dependency></assembly>";
        // CreateActCtxA takes the manifest as a file, so it is written to a temporary folder that
        // lives as long as this object.
        std::string path = m_folder.File("controls6.manifest");
        qwtest::WriteFileBytes(path, kManifest);
        ACTCTXA context = {};
        context.cbSize = sizeof context;
        context.lpSource = path.c_str();
        m_context = CreateActCtxA(&context);
        // If the activation fails, the context is released here and the handle marked invalid.
        // Active() then reports false and the destructor leaves the unset cookie alone.
        if (m_context != INVALID_HANDLE_VALUE && !ActivateActCtx(m_context, &m_cookie)) {
            ReleaseActCtx(m_context);
            m_context = INVALID_HANDLE_VALUE;
        }
    }
    ~CommonControls6()
    {
        if (m_context != INVALID_HANDLE_VALUE) {
            // The context is deactivated before its handle is released; the member m_folder is
            // destroyed only after this body has run. Activation belongs to the thread, so the
            // object must be destroyed on the thread that made it.
            DeactivateActCtx(0, m_cookie);
            ReleaseActCtx(m_context);
        }
    }
    bool Active() const { return m_context != INVALID_HANDLE_VALUE; }

private:
    qwtest::TempDir m_folder;
    HANDLE m_context = INVALID_HANDLE_VALUE;
    ULONG_PTR m_cookie = 0;
};

} // namespace

TEST(ButtonImages, ThemedButtonsShareOneImageList)
{
    // Must come before the parent: window classes are looked up in the active context when a
    // button is created, and the buttons should be gone before the context ends.
    CommonControls6 controls;
    if (!controls.Active())
        GTEST_SKIP() << "version 6 of the common controls is not available";
    ThemeSwitch themed(ThemesOn);
    wktest::RecordingParent parent;
    HWND first = parent.AddChild("BUTTON", BS_PUSHBUTTON, 101);
    HWND second = parent.AddChild("BUTTON", BS_PUSHBUTTON, 102, 0, 10, 40);
    auto image = reinterpret_cast<const void *>(static_cast<UINT_PTR>(kStripId));
    ASSERT_EQ(1, ThemeButton_SetImage(first, image));
    ASSERT_EQ(1, ThemeButton_SetImage(second, image));
    BUTTON_IMAGELIST list = {}, other = {};
    ASSERT_TRUE(SendMessageA(first, BCM_GETIMAGELIST, 0, reinterpret_cast<LPARAM>(&list)));
    ASSERT_TRUE(SendMessageA(second, BCM_GETIMAGELIST, 0, reinterpret_cast<LPARAM>(&other)));
    // Two buttons given the same resource share one list, so neither button may be treated as its
    // sole owner.
    EXPECT_EQ(list.himl, other.himl);
    // A button's image list holds one image for each of its six states. Here each is as large as
    // the whole strip, 48 x 15, and not one of its 16-pixel parts.
    EXPECT_EQ(6, ImageList_GetImageCount(list.himl));
    int width = 0, height = 0;
    ImageList_GetIconSize(list.himl, &width, &height);
    EXPECT_EQ(48, width);
    EXPECT_EQ(15, height);
}

TEST(BitmapCutOut, ToolbarImagesByCommand)
{
    // For a toolbar the second argument is a command, and the 16 x 15 size comes from the
    // resource, not from the 1 x 1 passed here.
    HBITMAP third = Bmp_CutOut(kStripId, 103, 0, 1, 1, CUTOUT_KIND_TOOLBAR, 0);
    ASSERT_NE(nullptr, third);
    std::vector<DWORD> pixels = ReadPixels(third, 16, 15);
    EXPECT_EQ(0x0000FFu, pixels[0] & 0xFFFFFF);  // blue: two images and a separator before it
    EXPECT_EQ(0x0000FFu, pixels[16 * 15 - 1] & 0xFFFFFF);
    DeleteObject(third);
    // Refused in turn: a command that the toolbar lacks, command 0, an unknown resource, a number
    // that is no device context, and a width of 0.
    EXPECT_EQ(nullptr, Bmp_CutOut(kStripId, 104, 0, 1, 1, CUTOUT_KIND_TOOLBAR, 0));
    EXPECT_EQ(nullptr, Bmp_CutOut(kStripId, 0, 0, 1, 1, CUTOUT_KIND_TOOLBAR, 0));
    EXPECT_EQ(nullptr, Bmp_CutOut(999, 101, 0, 1, 1, CUTOUT_KIND_TOOLBAR, 0));
    EXPECT_EQ(nullptr, Bmp_CutOut(kStripId, 0, 0, 1, 1, CUTOUT_KIND_DC, 0));
    EXPECT_EQ(nullptr, Bmp_CutOut(kStripId, 0, 0, 0, 1, CUTOUT_KIND_RESOURCE, 0));
}

TEST(BitmapCutOut, TransparencyAndTheCache)
{
    // The strip's first pixel (magenta) is transparent: it takes the background.
    DWORD flags = CUTOUT_KIND_RESOURCE | CUTOUT_TRANSPARENT_CORNER;
    // The height of 0xFFFF exceeds the strip's 15 rows, and the result is read as 16 x 15. Pixel 0
    // shows the background RGB(1, 2, 3), and its neighbour is the red of the first image.
    HBITMAP first = Bmp_CutOut(kStripId, 0, 0, 16, 0xFFFF, flags, RGB(1, 2, 3));
    ASSERT_NE(nullptr, first);
    std::vector<DWORD> pixels = ReadPixels(first, 16, 15);
    EXPECT_EQ(0x010203u, pixels[0] & 0xFFFFFF);
    EXPECT_EQ(0xFF0000u, pixels[1] & 0xFFFFFF);
    DeleteObject(first);

    // The same request with CUTOUT_CACHED returns the same handle, so the test must not delete it:
    // the cache would go on handing out a dead bitmap. Without the flag a new bitmap is made even
    // though a cached one exists, and that one is the caller's to delete.
    HBITMAP cached = Bmp_CutOut(kStripId, 16, 0, 16, 15, CUTOUT_KIND_RESOURCE | CUTOUT_CACHED, 0);
    ASSERT_NE(nullptr, cached);
    EXPECT_EQ(cached, Bmp_CutOut(kStripId, 16, 0, 16, 15, CUTOUT_KIND_RESOURCE | CUTOUT_CACHED, 0));
    EXPECT_EQ(0x00FF00u, ReadPixels(cached, 16, 15)[5] & 0xFFFFFF);
    HBITMAP uncached = Bmp_CutOut(kStripId, 16, 0, 16, 15, CUTOUT_KIND_RESOURCE, 0);
    EXPECT_NE(cached, uncached);
    DeleteObject(uncached);

    // Records with one key are told apart by their other fields.
    BmpCacheRecord a = {0x5A5A5A5A, 0, 1, 2, 3, 4, 10, 111, 0};
    BmpCacheRecord b = a;
    b.source = 11;
    b.result = 222;
    ASSERT_EQ(1, BmpCache_Add(&a));
    ASSERT_EQ(1, BmpCache_Add(&b));
    EXPECT_EQ(111u, BmpCache_Find(&a));
    EXPECT_EQ(222u, BmpCache_Find(&b));
    // The key still matches two records, but no record has source 12, so the search must end with
    // 0 and not with the nearest candidate.
    b.source = 12;
    EXPECT_EQ(0u, BmpCache_Find(&b));
}

TEST(BitmapCutOut, MenuItemBitmapsComeFromTheCache)
{
    HMENU menu = CreatePopupMenu();
    AppendMenuA(menu, MF_STRING, 500, "Neu");
    AppendMenuA(menu, MF_STRING, 501, "Öffnen");
    ASSERT_NE(0, MenuBmp_SetItemBitmap(menu, 500, kStripId, 1, 16));
    // The high bit makes the number a position: 0x80000001 is the second item, command 501. Image
    // 1 at width 16 is the green part of the strip.
    ASSERT_NE(0, MenuBmp_SetItemBitmap(menu, 0x80000001, kStripId, 1, 16));
    MENUITEMINFOA info = {};
    info.cbSize = sizeof info;
    info.fMask = MIIM_CHECKMARKS;
    GetMenuItemInfoA(menu, 500, FALSE, &info);
    // Kept aside because the next call writes into the same structure.
    HBITMAP byCommand = info.hbmpUnchecked;
    GetMenuItemInfoA(menu, 1, TRUE, &info);
    EXPECT_NE(nullptr, byCommand);
    EXPECT_EQ(byCommand, info.hbmpUnchecked);
    EXPECT_EQ(0x00FF00u, ReadPixels(byCommand, 16, 15)[3] & 0xFFFFFF);
    EXPECT_EQ(0, MenuBmp_SetItemBitmap(menu, 500, 999, 0, 16));
    DestroyMenu(menu);
}
