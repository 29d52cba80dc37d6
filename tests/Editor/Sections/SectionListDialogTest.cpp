// The section list: placement near the pointer inside the work area,
// filtering, the note under a list cut short, and choosing by keys, by
// Enter alone and by losing the activation.
#include "Editor/Sections/SectionListDialog.h"
#include "Editor/resource.h"

#include "tests/Support/DialogDriver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace qwtest;

namespace {

const RECT kWork = {0, 0, 1000, 700};
const int kItem = 16, kEdit = 20, kArrow = 17;

// A section list whose entry i lies on line 10 i.
void FillList(CStringChain &list, const std::vector<const char *> &texts)
{
    for (size_t i = 0; i < texts.size(); ++i) {
        int line = (int)i * 10;
        list.Insert(texts[i], -1, &line);
    }
}

} // namespace

TEST(SectionListPlace, OpensAtThePointerAndStaysInsideTheWorkArea)
{
    SectionListPlacement p = SectionList_Place({500, 400}, 3, kItem, kEdit, 100, kWork, kArrow);
    EXPECT_EQ(500, (p.rect.left + p.rect.right) / 2);
    EXPECT_EQ(390, p.rect.top);
    EXPECT_EQ(3 * kItem + 4 + kEdit, p.rect.bottom - p.rect.top);
    EXPECT_EQ(112, p.rect.right - p.rect.left);
    EXPECT_EQ(0, p.scrollWidth);
    EXPECT_EQ(3, p.pageSize);

    // Near the right and bottom edges, and near the top left corner.
    p = SectionList_Place({995, 695}, 3, kItem, kEdit, 100, kWork, kArrow);
    EXPECT_EQ(kWork.right, p.rect.right);
    EXPECT_EQ(kWork.bottom, p.rect.bottom);
    p = SectionList_Place({3, 2}, 3, kItem, kEdit, 400, kWork, kArrow);
    EXPECT_EQ(0, p.rect.left);
    EXPECT_EQ(0, p.rect.top);
    EXPECT_EQ(250 + 12, p.rect.right); // the widest text counts up to 250

    // The filter field counts: 43 lines fit the work area, but not with it.
    p = SectionList_Place({500, 400}, 43, kItem, kEdit, 100, kWork, kArrow);
    EXPECT_EQ(kWork.bottom - kWork.top, p.rect.bottom - p.rect.top);
    EXPECT_EQ(kArrow, p.scrollWidth);

    // 500 entries take the whole height and a scroll bar, still inside.
    p = SectionList_Place({995, 400}, 500, kItem, kEdit, 100, kWork, kArrow);
    EXPECT_EQ(kWork.top, p.rect.top);
    EXPECT_EQ(kWork.bottom, p.rect.bottom);
    EXPECT_EQ(kArrow, p.scrollWidth);
    EXPECT_EQ(112 + kArrow, p.rect.right - p.rect.left);
    EXPECT_EQ(kWork.right, p.rect.right);
    EXPECT_EQ((700 - kEdit) / kItem, p.pageSize);
}

TEST(SectionListFilter, KeepsTheMatchesInOrderAndEmptiesTheRest)
{
    CStringChain sections(sizeof(int));
    FillList(sections, {"DrawX", "redraw", "Paint", "DRAWn"});
    CStringChain shown(sizeof(int));
    const int none = -1;
    for (int i = 0; i < sections.GetCount(); ++i)
        shown.Insert("", -1, &none);
    int matches = 0;
    EXPECT_TRUE(SectionList_ApplyFilter(sections, "draw", shown, matches));
    EXPECT_EQ(3, matches);
    const char *texts[] = {"DrawX", "redraw", "DRAWn", ""};
    const int indexes[] = {0, 1, 3, -1};
    for (int i = 0; i < 4; ++i) {
        EXPECT_STREQ(texts[i], shown.GetText(i));
        EXPECT_EQ(indexes[i], shown.GetUserInt(i));
    }
    EXPECT_FALSE(SectionList_ApplyFilter(sections, "DRAW", shown, matches));
    EXPECT_TRUE(SectionList_ApplyFilter(sections, "", shown, matches));
    EXPECT_EQ(4, matches);
    EXPECT_STREQ("Paint", shown.GetText(2));
}

TEST(SectionListKeys, MoveWithinTheMatches)
{
    const struct {
        UINT key;
        int current, expected;
    } cases[] = {
        {VK_DOWN, -1, 0}, {VK_DOWN, 4, 4},  {VK_UP, 0, 0},    {VK_UP, 3, 2},    {VK_NEXT, 0, 3},
        {VK_NEXT, 3, 4},  {VK_PRIOR, 4, 1}, {VK_PRIOR, 1, 0}, {VK_HOME, 3, 0},  {VK_END, 0, 4},
        {'A', 2, -1},     {VK_LEFT, 2, -1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.expected, SectionList_KeyTarget(c.key, c.current, 5, 3)) << c.key << " from " << c.current;
}

// The line under a list cut short counts what it shows in German.
TEST(SectionListCutShort, NoteNamesTheSectionsShown)
{
    const struct {
        int count;
        const char *note;
    } cases[] = {
        {50000, "Nur die ersten 50.000 Abschnitte"},
        {1234567, "Nur die ersten 1.234.567 Abschnitte"},
        {300, "Nur die ersten 300 Abschnitte"},
        {1, "Nur der erste Abschnitt"},
    };
    for (const auto &c : cases)
        EXPECT_STREQ(c.note, SectionList_CutShortNote(c.count)) << c.count;
}

namespace {

// A message posted to the popup's list (or to the popup itself), in the
// order a user's input would arrive.
struct Input {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    bool toPopup;
};

std::vector<Input> Key(UINT key)
{
    return {{WM_KEYDOWN, key, 1, false}, {WM_KEYUP, key, (LPARAM)0xC0000001, false}};
}

std::vector<Input> Typed(const char *text)
{
    std::vector<Input> inputs;
    for (const char *c = text; *c; ++c)
        inputs.push_back({WM_CHAR, (unsigned char)*c, 1, false});
    return inputs;
}

std::vector<Input> Join(std::initializer_list<std::vector<Input>> parts)
{
    std::vector<Input> all;
    for (const auto &part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Runs the section list over `sections` with the mouse pointer far away,
// so that no hovering selects, posts the inputs and waits (bounded) for the
// popup to end; a popup that stays is closed so that the test goes on.
INT_PTR RunList(CSectionListDialog &dialog, const CStringChain &sections, const std::vector<Input> &inputs)
{
    SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1);
    dialog.sections = &sections;
    dialog.anchor = {200, 200};
    DialogDriver driver([&](DialogDriver &d) {
        HWND popup = d.WaitDialog("");
        if (!popup)
            return;
        HWND list = GetDlgItem(popup, IDC_SECTION_LIST);
        for (const Input &input : inputs)
            PostMessageA(input.toPopup ? popup : list, input.message, input.wParam, input.lParam);
        if (!d.WaitGone(popup))
            PostMessageA(popup, WM_CLOSE, 0, 0);
    });
    INT_PTR result = dialog.DoModal();
    EXPECT_EQ("", driver.Join());
    return result;
}

LPARAM ItemPoint(int line)
{
    return MAKELPARAM(10, line * 16 + 4);
}

} // namespace

TEST(SectionListDialog, KeysMouseAndActivationChooseOrCancel)
{
    CStringChain sections(sizeof(int));
    FillList(sections, {"alpha", "beta", "gamma", "x!#$&(y"});
    const struct {
        const char *what;
        std::vector<Input> inputs;
        INT_PTR result;
        int chosen;
    } cases[] = {
        {"Down, Down, Enter", Join({Key(VK_DOWN), Key(VK_DOWN), Key(VK_RETURN)}), IDOK, 1},
        {"Enter alone", Key(VK_RETURN), IDOK, -1},
        {"End, Up, Enter", Join({Key(VK_END), Key(VK_UP), Key(VK_RETURN)}), IDOK, 2},
        // The filter drops what was selected before it; Enter then takes
        // the first entry shown.
        {"Down, 'MM', Enter", Join({Key(VK_DOWN), Typed("MM"), Key(VK_RETURN)}), IDOK, 2},
        {"'ta', Enter", Join({Typed("ta"), Key(VK_RETURN)}), IDOK, 1},
        {"'A', End, Up, Enter", Join({Typed("A"), Key(VK_END), Key(VK_UP), Key(VK_RETURN)}), IDOK, 1},
        {"'MM', Down, Enter", Join({Typed("MM"), Key(VK_DOWN), Key(VK_RETURN)}), IDOK, 2},
        // Characters that share their codes with Page Up, End, Home and
        // Down are typed into the filter, not taken as those keys.
        {"'!#$&(', Down, Enter", Join({Typed("!#$&("), Key(VK_DOWN), Key(VK_RETURN)}), IDOK, 3},
        {"Down, lost activation", Join({Key(VK_DOWN), {{WM_NCACTIVATE, FALSE, 0, true}}}), IDCANCEL, 0},
        {"Escape", Key(VK_ESCAPE), IDCANCEL, -1},
        {"right click", {{WM_RBUTTONDOWN, MK_RBUTTON, ItemPoint(1), false}}, IDCANCEL, -1},
        // A click on the line that hovering selected still chooses it.
        {"hover and click",
         {{WM_MOUSEMOVE, 0, ItemPoint(1), false},
          {WM_LBUTTONDOWN, MK_LBUTTON, ItemPoint(1), false},
          {WM_LBUTTONUP, 0, ItemPoint(1), false}},
         IDOK, 1},
    };
    for (const auto &c : cases) {
        CSectionListDialog dialog(nullptr);
        EXPECT_EQ(c.result, RunList(dialog, sections, c.inputs)) << c.what;
        if (c.result == IDOK) {
            EXPECT_EQ(c.chosen, dialog.chosen) << c.what;
        }
    }
}

// The popup and its filter field show their frames on the screen at once,
// before anything is typed: a frame around the popup and a line under the
// filter field that stand out from both their insides.
TEST(SectionListDialog, ShowsItsFrameAndItsFilterFieldBeforeTyping)
{
    CStringChain sections(sizeof(int));
    FillList(sections, {"alpha", "beta", "gamma"});
    CSectionListDialog dialog(nullptr);
    dialog.sections = &sections;
    dialog.anchor = {300, 300};
    SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1);
    struct Seen {
        COLORREF fieldInside = CLR_INVALID, listInside = CLR_INVALID;
        std::vector<COLORREF> frameTop, frameLeft, fieldBottom, aboveFieldBottom;
    } seen;
    DialogDriver driver([&](DialogDriver &d) {
        HWND popup = d.WaitDialog("");
        if (!popup)
            return;
        d.OnTestThread([&] {
            RedrawWindow(popup, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_UPDATENOW | RDW_ALLCHILDREN);
            RECT window, field, list;
            GetWindowRect(popup, &window);
            GetWindowRect(GetDlgItem(popup, IDC_SECTION_FILTER), &field);
            GetWindowRect(GetDlgItem(popup, IDC_SECTION_LIST), &list);
            HDC dc = GetWindowDC(popup);
            auto at = [&](int screenX, int screenY) { return GetPixel(dc, screenX - window.left, screenY - window.top); };
            for (int x = window.left; x < window.right; ++x)
                seen.frameTop.push_back(at(x, window.top));
            for (int y = window.top; y < window.bottom; ++y)
                seen.frameLeft.push_back(at(window.left, y));
            // The field's frame may be a line or a sunken edge of two.
            for (int x = field.left + 2; x < field.right - 2; ++x) {
                seen.fieldBottom.push_back(at(x, field.bottom - 1));
                seen.aboveFieldBottom.push_back(at(x, field.bottom - 2));
            }
            seen.fieldInside = at(field.right - 4, (field.top + field.bottom) / 2);
            seen.listInside = at(list.right - 4, list.bottom - 2);
            ReleaseDC(popup, dc);
        });
        PostMessageA(GetDlgItem(popup, IDC_SECTION_LIST), WM_KEYDOWN, VK_ESCAPE, 1);
        if (!d.WaitGone(popup))
            PostMessageA(popup, WM_CLOSE, 0, 0);
    });
    EXPECT_EQ(IDCANCEL, dialog.DoModal());
    EXPECT_EQ("", driver.Join());

    ASSERT_NE(CLR_INVALID, seen.fieldInside);
    ASSERT_NE(CLR_INVALID, seen.listInside);
    ASSERT_FALSE(seen.fieldBottom.empty());
    auto blends = [&](COLORREF pixel) { return pixel == seen.fieldInside || pixel == seen.listInside; };
    const struct {
        const char *what;
        const std::vector<COLORREF> &pixels;
    } lines[] = {{"popup frame, top", seen.frameTop}, {"popup frame, left", seen.frameLeft}};
    for (const auto &line : lines)
        EXPECT_EQ(0, std::count_if(line.pixels.begin(), line.pixels.end(), blends))
            << line.what << ": pixels like the insides, of " << line.pixels.size();
    int hidden = 0;
    for (size_t i = 0; i < seen.fieldBottom.size(); ++i)
        hidden += blends(seen.fieldBottom[i]) && blends(seen.aboveFieldBottom[i]);
    EXPECT_EQ(0, hidden) << "columns of the filter field without a bottom edge, of " << seen.fieldBottom.size();
}
