/*
 * Puts a packed picture on a dialog's button by control id, reads it back from the button and
 * releases it again. An id that no control has must give 0 from both calls. Each test builds its
 * own parent window with real child buttons.
 */
#include "WinKit/DlgButtonImage.h"

#include "WinKit/ButtonImages.h"

#include "tests/WinKit/TestBitmaps.h"
#include "tests/WinKit/TestWindows.h"

#include <gtest/gtest.h>

#include <vector>

using wktest::PackedImage;
using wktest::RecordingParent;

namespace {

constexpr int kPatternButton = 1049;

BOOL WINAPI ClassicLook()
{
    return FALSE;
}

// Forces the plain-bitmap look for one test, so the picture can be read back
// with BM_GETIMAGE whatever the system's visual style.
class ClassicButtons {
public:
    // The hook is a global pointer, so it is saved before it is replaced. The destructor puts it
    // back even when a failed ASSERT leaves the test early.
    ClassicButtons() : m_saved(ThemeButton_ThemeActive) { ThemeButton_ThemeActive = ClassicLook; }
    ~ClassicButtons() { ThemeButton_ThemeActive = m_saved; }

private:
    BOOL(WINAPI *m_saved)();
};

HBITMAP ShownBitmap(HWND button)
{
    return reinterpret_cast<HBITMAP>(SendMessageA(button, BM_GETIMAGE, IMAGE_BITMAP, 0));
}

} // namespace

TEST(DlgButtonImage, SetsAndReleasesThePictureOfTheButtonWithTheId)
{
    ClassicButtons classic;
    RecordingParent dialog;
    HWND pattern = dialog.AddChild("BUTTON", BS_PUSHBUTTON | BS_BITMAP, kPatternButton, 0, 10, 10, 26, 26);
    // A neighbour with the next id shows that only the button asked for gets the picture.
    HWND other = dialog.AddChild("BUTTON", BS_PUSHBUTTON | BS_BITMAP, kPatternButton + 1, 0, 40, 10, 26, 26);

    PackedImage arrow(16, 14, 24);
    arrow.Fill(0xC0C0C0);
    arrow.Set(7, 7, 0x000000);
    std::vector<BYTE> packed = arrow.Packed();

    Dlg_SetButtonImage(dialog.Hwnd(), kPatternButton, packed.data());
    HBITMAP shown = ShownBitmap(pattern);
    ASSERT_NE(nullptr, shown);
    BITMAP size = {};
    ASSERT_NE(0, GetObjectA(shown, sizeof size, &size));
    EXPECT_EQ(16, size.bmWidth);
    EXPECT_EQ(14, size.bmHeight);
    EXPECT_EQ(nullptr, ShownBitmap(other));

    EXPECT_NE(0, Dlg_ReleaseButtonImage(dialog.Hwnd(), kPatternButton));
    EXPECT_EQ(nullptr, ShownBitmap(pattern));
    EXPECT_EQ(0u, GetObjectType(shown));  // the bitmap was deleted, not leaked
    // The first release already took the picture off, so a second one finds none and returns 0.
    EXPECT_EQ(0, Dlg_ReleaseButtonImage(dialog.Hwnd(), kPatternButton));
}

TEST(DlgButtonImage, MissingControlIsReportedAndLeftAlone)
{
    ClassicButtons classic;
    RecordingParent dialog;
    PackedImage arrow(16, 14, 24);
    std::vector<BYTE> packed = arrow.Packed();
    EXPECT_EQ(0, Dlg_SetButtonImage(dialog.Hwnd(), kPatternButton, packed.data()));
    EXPECT_EQ(0, Dlg_ReleaseButtonImage(dialog.Hwnd(), kPatternButton));
}
