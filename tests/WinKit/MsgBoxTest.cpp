/*
 * Checks the message box and its colour list box from outside. The first tests call the helpers
 * for markup, line breaking, button choice and built-in texts directly with tables of input and
 * expected output. The MsgBoxShow tests open real boxes: MsgBox_Show blocks until its box ends, so
 * a DialogDriver set up beforehand runs a callback that inspects the box, leaves its findings in
 * captured locals and ends it, and the checks follow once the call has returned. The last test
 * drives the list box alone through window messages, an off-screen bitmap and the clipboard.
 */
#include "WinKit/MsgBox.h"

#include "WinKit/ColorListBox.h"

#include "tests/Support/DialogDriver.h"
#include "tests/Support/TestSupport.h"
#include "tests/WinKit/TestWindows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using qwtest::DialogDriver;
using qwtest::OnNextDialog;
using qwtest::WindowTextOf;

struct ButtonInfo {
    int id;
    std::string caption;
    LONG left;
};

// Walks the direct children in Z order, keeps those of class Button and sorts them by left screen
// edge, so index 0 is the leftmost button whatever order they were created in.
std::vector<ButtonInfo> ButtonsOf(HWND box)
{
    std::vector<ButtonInfo> buttons;
    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        char className[32] = "";
        GetClassNameA(child, className, sizeof className);
        if (lstrcmpiA(className, "Button") != 0)
            continue;
        RECT place;
        GetWindowRect(child, &place);
        buttons.push_back({GetDlgCtrlID(child), WindowTextOf(child), place.left});
    }
    std::sort(buttons.begin(), buttons.end(), [](const ButtonInfo &a, const ButtonInfo &b) { return a.left < b.left; });
    return buttons;
}

// Posts the command a real click would produce instead of sending it, so the callback returns
// without waiting for the box to close.
void Press(HWND box, int id)
{
    PostMessageA(box, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(box, id)));
}

// Works in screen coordinates. The halving drops a fraction when the two edges add up to an odd
// number, so a centre can be off by a pixel.
POINT CentreOf(HWND hwnd)
{
    RECT place;
    GetWindowRect(hwnd, &place);
    return {(place.left + place.right) / 2, (place.top + place.bottom) / 2};
}

// The lines of the box's text list.
std::vector<std::string> ListLines(HWND box)
{
    return wktest::ListBoxItems(GetDlgItem(box, 0x44B));
}

} // namespace

TEST(MsgBoxMarkup, ControlBytesBecomeAttributes)
{
    // Each row gives the raw bytes, the text left over and one attribute for each byte left. In
    // these rows \x01 gives 4, \x02 gives 5 and \x06 gives 9 (plus 3), while \x14 (20) gives 16
    // and \x1f (31) gives 27 (minus 4). Bold adds 0x40, so bold with \x02 is 0x45. \b and \f set
    // the alignment only right before a line end, where the attribute lands on the '\n'; elsewhere
    // \b means bold. Some literals are split because a hex escape would swallow a following a, b
    // or c.
    struct Case {
        std::string source;
        std::string text;
        std::vector<BYTE> attributes;
    } cases[] = {
        {"\x01word", "word", {4, 4, 4, 4}},
        {"a\x14" "b", "ab", {0, 16}},
        {"\x06\x07x", "x", {9}},                        // BEL right after a colour is skipped
        {"\x03x\x07y", "xy", {6, 0}},                   // BEL resets
        {"\x0b" "b\x02" "c", "bc", {0x40, 0x45}},        // VT: bold; a colour keeps the font
        {"text\b\n", "text\n", {0, 0, 0, 0, '_'}},      // right-aligned line
        {"mid\f\nx", "mid\nx", {0, 0, 0, 0x9F, 0}},     // centred line, attribute reset
        {"\bbold\fx", "boldx", {0x40, 0x40, 0x40, 0x40, 0x40}},
        {"\x01" "a\r\nb", "a\r\nb", {4, 0, 0, 0}},      // every line end resets
        {"\x1f\t\xe4", "\t\xe4", {27, 27}},
    };
    for (const Case &c : cases) {
        // Markup only removes bytes, so buffers of the source's size are large enough; the
        // returned length then trims both.
        std::string text(c.source.size(), '\0');
        std::vector<BYTE> attributes(c.source.size());
        int length = MsgBox_ApplyMarkup(c.source.data(), static_cast<int>(c.source.size()), &text[0],
                                        attributes.data());
        text.resize(length);
        attributes.resize(length);
        EXPECT_EQ(c.text, text) << c.source;
        EXPECT_EQ(c.attributes, attributes) << c.source;
    }
}

TEST(MsgBoxLines, BreakAtTheLastBlankOrCutLongWords)
{
    // Stands in for font measuring: with 10 units per character, a limit of 100 holds exactly ten
    // characters.
    auto tenPerChar = [](int, int count) { return count * 10; };
    auto lineText = [](const std::string &text, const MsgBoxLine &line) {
        // lengthAndWidth packs two values: the character count in the low word, the measured width
        // in the high word.
        return text.substr(line.start, LOWORD(line.lengthAndWidth));
    };

    std::string text = "eins zwei drei\r\nvier\nfuenf";
    bool cut = false;
    int widest = 0;
    // "eins zwei" measures 90 and fits; with " drei" it would be 14 characters, or 140, so the
    // break falls at the blank, which belongs to neither line. \r\n and a lone \n both end a line.
    auto lines = MsgBox_BreakLines(text.data(), static_cast<int>(text.size()), 100, tenPerChar, cut, widest);
    std::vector<std::string> got;
    for (const auto &line : lines)
        got.push_back(lineText(text, line));
    EXPECT_EQ((std::vector<std::string>{"eins zwei", "drei", "vier", "fuenf"}), got);
    EXPECT_FALSE(cut);
    EXPECT_EQ(90, widest);
    EXPECT_EQ(90u, HIWORD(lines[0].lengthAndWidth));

    // A word without blanks is cut in steps of ten characters.
    std::string word(60, 'w');
    // 40 characters measure exactly 400, so a line may fill the limit completely; the other 20
    // follow. cut was false after the first call and must now report the split word.
    lines = MsgBox_BreakLines(word.data(), 60, 400, tenPerChar, cut, widest);
    ASSERT_EQ(2u, lines.size());
    EXPECT_EQ(40, LOWORD(lines[0].lengthAndWidth));
    EXPECT_EQ(20, LOWORD(lines[1].lengthAndWidth));
    EXPECT_TRUE(cut);

    // Empty lines stay; a final line end adds none.
    std::string blank = "a\n\nb\n";
    lines = MsgBox_BreakLines(blank.data(), static_cast<int>(blank.size()), 100, tenPerChar, cut, widest);
    ASSERT_EQ(3u, lines.size());
    EXPECT_EQ(0, LOWORD(lines[1].lengthAndWidth));
}

TEST(MsgBoxButtons, ExtraButtonsGoBeforeCancel)
{
    // Never comes before Always, both stand before a Cancel that ends the row, and Help goes last.
    // Style 7 is one past MB_CANCELTRYCONTINUE, the highest standard button set, and falls back to
    // a single OK.
    struct Case {
        UINT style;
        std::vector<int> buttons;
    } cases[] = {
        {MB_OK, {IDOK}},
        {MB_YESNOCANCEL | MBX_NEVER, {IDYES, IDNO, IDNEVER, IDCANCEL}},
        {MB_OKCANCEL | MBX_NEVER | MBX_ALWAYS, {IDOK, IDNEVER, IDALWAYS, IDCANCEL}},
        {MB_YESNO | MBX_ALWAYS | MB_HELP, {IDYES, IDNO, IDALWAYS, IDHELP}},
        {MB_CANCELTRYCONTINUE, {IDCANCEL, IDTRYAGAIN, IDCONTINUE}},
        {7, {IDOK}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.buttons, MsgBox_Buttons(c.style)) << std::hex << c.style;
}

TEST(MsgBoxStrings, BuiltInGermanTexts)
{
    int length = 0;
    // The length excludes the terminating NUL, and callers who don't need it may pass null.
    EXPECT_STREQ("Warnung", MsgBox_GetStringA(nullptr, MSGBOX_STRING_WARNING, &length));
    EXPECT_EQ(7, length);
    EXPECT_STREQ("Zeile löschen", MsgBox_GetStringA(nullptr, 1290, nullptr));
    EXPECT_STREQ(L"Niemals", MsgBox_GetStringW(nullptr, 1297, nullptr));
    EXPECT_STREQ(L"Zeile l\u00f6schen", MsgBox_GetStringW(nullptr, 1290, nullptr));
    // An id without a text yields null, not an empty string.
    EXPECT_EQ(nullptr, MsgBox_GetStringA(nullptr, 1286, nullptr));
    EXPECT_EQ(nullptr, MsgBox_GetStringW(nullptr, 1299, nullptr));
}

TEST(MsgBoxShow, ButtonsInOrderAndEachPressIsTheResult)
{
    std::vector<ButtonInfo> seen;
    int pressed = 0;
    for (int id : {IDYES, IDNO, IDNEVER, IDCANCEL}) {
        // One driver per box, alive before MsgBox_Show is called: nothing after that call runs
        // until the box has ended.
        DialogDriver driver(OnNextDialog([&](HWND box) {
            seen = ButtonsOf(box);
            Press(box, id);
        }));
        pressed = MsgBox_Show(wktest::HostWindow(), "Datei speichern?", "Frage",
                              MB_YESNOCANCEL | MBX_NEVER | MB_ICONQUESTION | MBX_NOBEEP);
        EXPECT_EQ(id, pressed);
    }
    ASSERT_EQ(4u, seen.size());
    EXPECT_EQ(IDYES, seen[0].id);
    EXPECT_EQ(IDNO, seen[1].id);
    EXPECT_EQ(IDNEVER, seen[2].id);
    EXPECT_EQ("Niemals", seen[2].caption);
    EXPECT_EQ(IDCANCEL, seen[3].id);

    DialogDriver driver(OnNextDialog([&](HWND box) {
        seen = ButtonsOf(box);
        Press(box, IDALWAYS);
    }));
    EXPECT_EQ(IDALWAYS, MsgBox_Show(nullptr, "x", "y", MB_OKCANCEL | MBX_NEVER | MBX_ALWAYS));
    ASSERT_EQ(4u, seen.size());
    EXPECT_EQ("Immer", seen[2].caption);
    EXPECT_EQ(IDCANCEL, seen[3].id);
}

TEST(MsgBoxShow, TimeoutEndsTheBox)
{
    MSGBOXPARAMSA params = {};
    params.cbSize = sizeof params;
    params.lpszText = "Gleich vorbei";
    params.lpszCaption = "Zeit";
    params.dwStyle = MB_OK;
    DWORD start = GetTickCount();
    EXPECT_EQ(IDMSGBOX_TIMEOUT, MsgBox_ShowIndirect(&params, nullptr, 300));
    // Unsigned subtraction stays right even if the tick count wraps between the two readings.
    DWORD elapsed = GetTickCount() - start;
    // The lower bound sits 50 ms under the timeout because GetTickCount advances in coarse steps.
    EXPECT_GE(elapsed, 250u);
    EXPECT_LT(elapsed, qwtest::kEventWaitMs);
}

TEST(MsgBoxShow, YesNoIgnoresEscapeAndCloseButOkCancelDoesNot)
{
    bool stillOpen = false;
    DialogDriver driver(OnNextDialog([&](HWND box) {
        // Escape as the dialog manager delivers it, then the close box.
        SendMessageA(box, WM_COMMAND, IDCANCEL, 0);
        // Both messages are sent, not posted, so the box has dealt with them before stillOpen is
        // read. IDNO then ends it, which also shows that neither message set the result.
        SendMessageA(box, WM_CLOSE, 0, 0);
        stillOpen = IsWindow(box) && IsWindowVisible(box);
        Press(box, IDNO);
    }));
    EXPECT_EQ(IDNO, MsgBox_Show(nullptr, "Weiter?", "Frage", MB_YESNO));
    EXPECT_TRUE(stillOpen);

    DialogDriver escape(OnNextDialog([&](HWND box) { PostMessageA(box, WM_COMMAND, IDCANCEL, 0); }));
    EXPECT_EQ(IDCANCEL, MsgBox_Show(nullptr, "Weiter?", "Frage", MB_OKCANCEL));
    DialogDriver close(OnNextDialog([&](HWND box) { PostMessageA(box, WM_CLOSE, 0, 0); }));
    // Closing a box that has only an OK button still reports IDCANCEL.
    EXPECT_EQ(IDCANCEL, MsgBox_Show(nullptr, "Hinweis", "Info", MB_OK));
}

// First moves a box and expects the next one with the same text and caption to open at that
// centre. Then passes the position in the record itself, which is read on opening and written back
// on closing.
TEST(MsgBoxShow, PositionIsRememberedInProcessOrInTheRecord)
{
    POINT first = {}, second = {};
    DialogDriver moveAndClose(OnNextDialog([&](HWND box) {
        SetWindowPos(box, nullptr, 40, 60, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        first = CentreOf(box);
        Press(box, IDOK);
    }));
    MsgBox_Show(nullptr, "Eins", "A", MB_OK);
    DialogDriver look(OnNextDialog([&](HWND box) {
        second = CentreOf(box);
        Press(box, IDOK);
    }));
    MsgBox_Show(nullptr, "Eins", "A", MB_OK);
    EXPECT_EQ(first.x, second.x);
    EXPECT_EQ(first.y, second.y);

    MSGBOXPARAMSA params = {};
    params.cbSize = sizeof params;
    params.lpszText = "Im Satz";
    params.lpszCaption = "B";
    params.dwStyle = MB_OK | MBX_POSITION_IN_RECORD;
    // With MBX_POSITION_IN_RECORD this field holds the box's centre, x in the low word and y in
    // the high word.
    params.dwLanguageId = MAKELONG(500, 400);
    POINT placed = {};
    DialogDriver inRecord(OnNextDialog([&](HWND box) {
        placed = CentreOf(box);
        SetWindowPos(box, nullptr, 300, 200, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        Press(box, IDOK);
    }));
    MsgBox_ShowIndirect(&params, nullptr, -1);
    EXPECT_NEAR(500, placed.x, 1);
    EXPECT_NEAR(400, placed.y, 1);
    // The callback moved the top left corner to 300, 200. The centre must lie beyond it, but how
    // far depends on the box's size, so only a lower bound is checked. The words are read as
    // signed because screen coordinates can be negative.
    EXPECT_GT(static_cast<short>(LOWORD(params.dwLanguageId)), 300);
    EXPECT_GT(static_cast<short>(HIWORD(params.dwLanguageId)), 200);
}

TEST(MsgBoxShow, TextReachesTheColorListBoxLineByLine)
{
    std::vector<std::string> lines;
    std::string longLine;
    // Builds 410 characters: ten words of 6 and fifty of 7, each counted with its blank.
    for (int i = 0; i < 60; ++i)
        longLine += "Wort" + std::to_string(i) + " ";
    // The colour byte and the \b before the line end must be gone from the list's text, while the
    // tab has to survive.
    std::string text = "\x01" "Erste Zeile\b\nZweite\tSpalte\n" + longLine;
    DialogDriver driver(OnNextDialog([&](HWND box) {
        lines = ListLines(box);
        Press(box, IDOK);
    }));
    MsgBox_Show(nullptr, text.c_str(), "Text", MB_OK | (40u << MBX_TABSHIFT));
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ("Erste Zeile", lines[0]);
    EXPECT_EQ("Zweite\tSpalte", lines[1]);
    // The long line is broken at blanks into pieces that begin with a word
    // and leave their blank behind.
    for (size_t i = 2; i < lines.size(); ++i) {
        EXPECT_EQ(0u, lines[i].find("Wort")) << lines[i];
        // The last piece is exempt, since the source text itself ends with a blank.
        if (i + 1 < lines.size()) {
            EXPECT_NE(' ', lines[i].back());
        }
    }
}

namespace {
// The help callback receives no context pointer, so its data has to go through a global. The
// structure is copied because the test reads it after the callback has returned.
HELPINFO g_help;
void CALLBACK RecordHelp(LPHELPINFO help)
{
    g_help = *help;
}
} // namespace

TEST(MsgBoxShow, WideTextAndHelpButton)
{
    MSGBOXPARAMSA params = {};
    params.cbSize = sizeof params;
    // MBX_WIDE makes the box read these char pointers as UTF-16, hence the casts.
    params.lpszText = reinterpret_cast<const char *>(L"Gr\u00fc\u00dfe\nzwei");
    params.lpszCaption = reinterpret_cast<const char *>(L"Breit");
    params.dwStyle = MB_OK | MB_HELP | MBX_WIDE;
    params.dwContextHelpId = 4711;
    params.lpfnMsgBoxCallback = RecordHelp;
    g_help = {};
    std::vector<std::string> lines;
    std::string caption;
    DialogDriver driver(OnNextDialog([&](HWND box) {
        lines = ListLines(box);
        caption = WindowTextOf(box);
        SendMessageA(box, WM_COMMAND, IDHELP, 0);  // the box stays open
        Press(box, IDOK);
    }));
    EXPECT_EQ(IDOK, MsgBox_ShowIndirect(&params, nullptr, -1));
    EXPECT_EQ((std::vector<std::string>{"Grüße", "zwei"}), lines);
    EXPECT_EQ("Breit", caption);
    EXPECT_EQ(4711u, g_help.dwContextId);
    EXPECT_EQ(IDHELP, g_help.iCtrlId);
}

TEST(ColorListBox, PaintsColouredLinesAndCopiesItsText)
{
    ASSERT_TRUE(ColorListBox_Register());
    wktest::RecordingParent parent;
    HWND list = parent.AddChild(COLORLISTBOX_CLASS, 0, 0x44B, 0, 0, 0, 200, 60);
    ASSERT_NE(nullptr, list);
    SendMessageA(list, CLBM_SETOPTIONS, 0, CLBO_WINDOW_BACKGROUND);
    const char red[] = "WWW";
    BYTE attributes[] = {12, 12, 12};  // colour table entry 12: red
    ColorListLine line = {CLL_TEXT | CLL_ATTRIBUTES, 0, 0, 0xFFFF0000, red, attributes, 3};
    EXPECT_EQ(0, SendMessageA(list, CLBM_ADDLINE, 0x20000000, reinterpret_cast<LPARAM>(&line)));
    ColorListLine first = {CLL_TEXT, 0, 0, 0, "oben", nullptr, 4};
    // Also returns 0: this line goes in front of the red one, as the copied text at the end
    // confirms.
    EXPECT_EQ(0, SendMessageA(list, CLBM_ADDLINE, 0, reinterpret_cast<LPARAM>(&first)));
    EXPECT_EQ(2, SendMessageA(list, LB_GETCOUNT, 0, 0));

    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    // Made from the screen DC, because a new memory DC holds a monochrome bitmap and one
    // compatible with it would lose the red.
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 200, 60);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, bitmap);
    SendMessageA(list, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
    int redPixels = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 200; ++x)
            redPixels += GetPixel(dc, x, y) == RGB(255, 0, 0);
    // Only pure red counts; smoothed glyph edges have mixed colours, so the threshold is kept low.
    EXPECT_GT(redPixels, 5);
    // The bottom right corner lies clear of the short texts and shows the background chosen by
    // CLBO_WINDOW_BACKGROUND.
    EXPECT_EQ(GetSysColor(COLOR_WINDOW), GetPixel(dc, 199, 59));
    // A bitmap still selected into a DC can't be deleted, so the old one goes back first.
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);

    SendMessageA(list, WM_COPY, 0, 0);
    ASSERT_TRUE(OpenClipboard(nullptr));
    HANDLE data = GetClipboardData(CF_TEXT);
    // The clipboard owns this handle: the text is copied out before CloseClipboard and the memory
    // is not freed here. Without CF_TEXT data the string stays empty and the comparison below
    // fails.
    std::string copied = data ? static_cast<const char *>(GlobalLock(data)) : "";
    if (data)
        GlobalUnlock(data);
    CloseClipboard();
    EXPECT_EQ("oben\r\nWWW", copied);
}
