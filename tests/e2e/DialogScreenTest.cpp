// What the running editor shows while a dialog stands over it: the text
// view beside the dialog keeps showing its text.
#include "tests/e2e/EditorProcess.h"
#include "tests/e2e/ScreenCheck.h"

#include "Editor/resource.h"
#include "Framework/AfxRes.h"

#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace qwtest;

namespace {

// The part of the view's text area (its scroll bars left out) that the
// window does not cover: the larger of the strips right of and below it.
RECT UncoveredText(HWND view, HWND window)
{
    RECT client, covered;
    GetClientRect(view, &client);
    client.right -= GetSystemMetrics(SM_CXVSCROLL) + 2;
    client.bottom -= GetSystemMetrics(SM_CYHSCROLL) + 2;
    GetWindowRect(window, &covered);
    MapWindowPoints(nullptr, view, reinterpret_cast<POINT *>(&covered), 2);
    const RECT right = {std::max(client.left, covered.right), client.top, client.right, client.bottom};
    const RECT below = {client.left, std::max(client.top, covered.bottom), client.right, client.bottom};
    auto area = [](const RECT &r) { return std::max(0L, r.right - r.left) * std::max(0L, r.bottom - r.top); };
    return area(right) >= area(below) ? right : below;
}

} // namespace

TEST(DialogScreen, TextViewStaysVisibleBesideDialogs)
{
    TempDir dir;
    const std::string path = dir.File("zeilen.c");
    std::string text;
    for (int i = 0; i < 120; ++i)
        text += "int zeile" + std::to_string(i) + " = " + std::string(300, 'M') + ";\r\n";
    ASSERT_TRUE(WriteFileBytes(path, text));
    EditorProcess editor;
    HWND frame = editor.StartShown("\"" + path + "\"");
    ASSERT_NE(frame, nullptr);
    HWND view = GetDlgItem(frame, AFX_IDW_PANE_FIRST);
    ASSERT_NE(view, nullptr);
    const DWORD background = PixelOf(GetSysColor(COLOR_WINDOW));

    struct Case {
        UINT command;
        const char *title;
    } cases[] = {
        {ID_VIEW_COLORS, "Farben einstellen"},
        {ID_VIEW_OPTIONS, "Konfiguration"},
        {ID_EDIT_FIND, "Text suchen"},
    };
    for (const Case &c : cases) {
        PostMessageA(frame, WM_COMMAND, c.command, 0);
        HWND dialog = editor.WaitForDialog(c.title);
        ASSERT_NE(dialog, nullptr) << c.title;
        const RECT strip = UncoveredText(view, dialog);
        ASSERT_GT((strip.right - strip.left) * (strip.bottom - strip.top), 20 * 20) << c.title;
        // The strip holds the letters of the long lines: a good part of its
        // pixels is their ink.
        const int minimum = (strip.right - strip.left) * (strip.bottom - strip.top) / 20;
        int ink = 0;
        const bool shown = WaitFor([&] {
            const Screenshot shot = CaptureClient(view);
            ink = shot.Empty() ? 0 : InkPixels(shot, strip, background);
            return ink >= minimum;
        }, 20000);
        EXPECT_TRUE(shown) << c.title << ": the text beside the dialog shows " << ink << " of " << minimum
                           << " pixels of ink";
        PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
        ASSERT_TRUE(WaitFor([&] { return !IsWindow(dialog); })) << c.title;
    }
    EXPECT_TRUE(editor.EndsByRequest(frame));
}
