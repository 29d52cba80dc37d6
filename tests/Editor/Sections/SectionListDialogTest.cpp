// The section list: placement near the pointer inside the work area,
// filtering, and choosing by keys, by Enter alone and by losing the
// activation.
#include "Editor/Sections/SectionListDialog.h"
#include "Editor/resource.h"

#include "tests/Support/DialogDriver.h"

#include <gtest/gtest.h>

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

namespace {

// Runs the section list over a small list, far from the mouse pointer so
// that no hovering selects, while `steps` drive it.
INT_PTR RunList(CSectionListDialog &dialog, const CStringChain &sections,
                const std::function<void(DialogDriver &, HWND)> &steps)
{
    SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1);
    dialog.sections = &sections;
    dialog.anchor = {200, 200};
    DialogDriver driver([&](DialogDriver &d) {
        HWND popup = d.WaitDialog(nullptr);
        if (popup)
            steps(d, popup);
    });
    INT_PTR result = dialog.DoModal();
    EXPECT_EQ("", driver.Join());
    return result;
}

void PostKey(HWND popup, UINT key)
{
    HWND list = GetDlgItem(popup, IDC_SECTION_LIST);
    PostMessageA(list, WM_KEYDOWN, key, 1);
    PostMessageA(list, WM_KEYUP, key, 0xC0000001);
}

} // namespace

TEST(SectionListDialog, KeysChooseTheSecondMatch)
{
    CStringChain sections(sizeof(int));
    FillList(sections, {"alpha", "beta", "gamma"});
    CSectionListDialog dialog(nullptr);
    INT_PTR result = RunList(dialog, sections, [](DialogDriver &, HWND popup) {
        PostKey(popup, VK_DOWN);
        PostKey(popup, VK_DOWN);
        PostKey(popup, VK_RETURN);
    });
    EXPECT_EQ(IDOK, result);
    EXPECT_EQ(1, dialog.chosen);
}

TEST(SectionListDialog, FilterNarrowsAndEnterAloneChoosesNothing)
{
    CStringChain sections(sizeof(int));
    FillList(sections, {"alpha", "beta", "gamma"});
    CSectionListDialog dialog(nullptr);
    INT_PTR result = RunList(dialog, sections, [](DialogDriver &d, HWND popup) {
        PostKey(popup, VK_DOWN); // alpha, then filtered away
        d.SetText(popup, IDC_SECTION_FILTER, "MM");
        PostKey(popup, VK_RETURN);
    });
    EXPECT_EQ(IDOK, result);
    EXPECT_EQ(-1, dialog.chosen);

    CSectionListDialog second(nullptr);
    result = RunList(second, sections, [](DialogDriver &d, HWND popup) {
        d.SetText(popup, IDC_SECTION_FILTER, "MM");
        PostKey(popup, VK_DOWN);
        PostKey(popup, VK_RETURN);
    });
    EXPECT_EQ(IDOK, result);
    EXPECT_EQ(2, second.chosen);
}

TEST(SectionListDialog, LosingTheActivationCancels)
{
    CStringChain sections(sizeof(int));
    FillList(sections, {"alpha", "beta"});
    CSectionListDialog dialog(nullptr);
    INT_PTR result = RunList(dialog, sections, [](DialogDriver &, HWND popup) {
        PostKey(popup, VK_DOWN);
        PostMessageA(popup, WM_NCACTIVATE, FALSE, 0);
    });
    EXPECT_EQ(IDCANCEL, result);
}
