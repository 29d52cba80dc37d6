#include "Editor/App/StatusPanes.h"

#include "Framework/AfxRes.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

const int kCharWidth = 7;

// The bar as the frame makes it: message pane, caps lock, num lock.
std::vector<StatusPaneSlot> InitialBar()
{
    return {{0, 0, 0, 0, -1}, {ID_INDICATOR_CAPS, 0, 30, 0, -1}, {ID_INDICATOR_NUM, 0, 30, 0, -1}};
}

std::vector<UINT> Ids(const std::vector<StatusPaneSlot> &panes)
{
    std::vector<UINT> ids;
    for (const StatusPaneSlot &pane : panes)
        ids.push_back(pane.id);
    return ids;
}

TEST(StatusPaneModel, UserPanesFollowTheCountRules)
{
    const UINT ids[] = {5, 6, 0, 7};
    const int widths[] = {40, -3, 10, 10};
    struct Case {
        const UINT *ids;
        int count;
        int userPanes;
    } cases[] = {{ids, -1, 2}, {ids, 0, 0}, {nullptr, 4, 0}, {ids, 4, 4}};
    for (const Case &c : cases) {
        CStatusPaneModel model;
        std::vector<StatusPaneSlot> panes = InitialBar();
        EXPECT_EQ(c.userPanes, model.SetUserPanes(panes, {c.ids, widths, c.count}, kCharWidth)) << c.count;
        EXPECT_EQ(static_cast<size_t>(3 + c.userPanes), panes.size());
        EXPECT_EQ(ID_INDICATOR_NUM, panes.back().id);
    }
    CStatusPaneModel model;
    std::vector<StatusPaneSlot> panes = InitialBar();
    model.SetUserPanes(panes, {ids, widths, 2}, kCharWidth);
    EXPECT_EQ(40, panes[1].width);
    EXPECT_EQ(3 * kCharWidth, panes[2].width);
    EXPECT_EQ(1, panes[1].group);
    model.SetUserPanes(panes, {ids, nullptr, 1}, kCharWidth);
    EXPECT_EQ(CStatusPaneModel::kDefaultWidth, panes[1].width);
    EXPECT_EQ(ID_INDICATOR_CAPS, panes[2].id);
    EXPECT_EQ(3, panes[2].from);  // caps lock moved up from index 3
}

TEST(StatusPaneModel, InsertedGroupKeepsItsPlaceAndIsRemovedAlone)
{
    CStatusPaneModel model;
    std::vector<StatusPaneSlot> panes = InitialBar();
    const UINT scanner[] = {90};
    // Before code 0 nothing is inserted.
    EXPECT_EQ(0, model.InsertGroup(panes, {scanner, nullptr, 1}, kCharWidth));
    EXPECT_EQ(3u, panes.size());

    const UINT user[] = {5, 6};
    model.SetUserPanes(panes, {user, nullptr, 2}, kCharWidth);
    LRESULT first = model.InsertGroup(panes, {scanner, nullptr, 1}, kCharWidth);
    LRESULT second = model.InsertGroup(panes, {scanner, nullptr, 1}, kCharWidth);
    EXPECT_EQ(2, LOWORD(first));
    EXPECT_EQ(3, LOWORD(second));
    EXPECT_EQ(-1, static_cast<short>(HIWORD(first)));
    // Code 0 with no panes takes the user panes away; the groups stay.
    model.SetUserPanes(panes, {user, nullptr, 0}, kCharWidth);
    EXPECT_EQ((std::vector<UINT>{0, 90, 90, ID_INDICATOR_CAPS, ID_INDICATOR_NUM}), Ids(panes));
    // Only the low word of the group value counts.
    EXPECT_EQ(4, model.RemoveGroup(panes, 0x12340000 | LOWORD(second)));
    EXPECT_EQ(2, panes[1].group);
    EXPECT_EQ(3, model.RemoveGroup(panes, first));
    EXPECT_EQ((std::vector<UINT>{0, ID_INDICATOR_CAPS, ID_INDICATOR_NUM}), Ids(panes));
    // A count below one inserts nothing.
    EXPECT_EQ(-1, model.InsertGroup(panes, {nullptr, nullptr, 3}, kCharWidth));
}

TEST(StatusPaneModel, OtherPanesAreCutAtTwentyFour)
{
    CStatusPaneModel model;
    std::vector<StatusPaneSlot> panes = InitialBar();
    model.SetUserPanes(panes, {nullptr, nullptr, 0}, kCharWidth);
    std::vector<UINT> many(30, 77);
    model.InsertGroup(panes, {many.data(), nullptr, 30}, kCharWidth);
    // 24 panes besides the user panes: the message pane, 21 new ones and
    // the two indicators.
    EXPECT_EQ(24u, panes.size());
    EXPECT_EQ(-1, model.InsertGroup(panes, {many.data(), nullptr, 1}, kCharWidth));
}

// The bar's arrays hold 32 panes: eight user panes and the largest groups
// fit them, whether the user panes come before the groups or after them.
TEST(StatusPaneModel, TheMostPanesFitTheBar)
{
    const std::vector<UINT> user(8, 5), many(30, 77);
    const struct {
        bool userFirst;
        int groupSize;
    } cases[] = {{true, 30}, {false, 30}, {true, 22}, {false, 22}, {true, 8}};
    for (const auto &c : cases) {
        CStatusPaneModel model;
        std::vector<StatusPaneSlot> panes = InitialBar();
        model.SetUserPanes(panes, {nullptr, nullptr, 0}, kCharWidth);
        if (c.userFirst)
            model.SetUserPanes(panes, {user.data(), nullptr, 8}, kCharWidth);
        for (int group = 0; group < 4; ++group)
            model.InsertGroup(panes, {many.data(), nullptr, c.groupSize}, kCharWidth);
        if (!c.userFirst)
            model.SetUserPanes(panes, {user.data(), nullptr, 8}, kCharWidth);
        EXPECT_EQ(static_cast<size_t>(CStatusPaneModel::kMaxPanes), panes.size())
            << c.userFirst << " " << c.groupSize;
        EXPECT_EQ(ID_INDICATOR_NUM, panes.back().id);
    }
}

TEST(StatusPaneModel, RequestPanesCountFromBothEnds)
{
    struct Case {
        int pane, count, index;
    } cases[] = {{0, 5, 1}, {-1, 5, 2}, {-3, 5, 0}, {-4, 5, -1}, {3, 5, 4}, {4, 5, -1}};
    for (const Case &c : cases)
        EXPECT_EQ(c.index, CStatusPaneModel::PaneIndex(c.pane, c.count)) << c.pane;
}

} // namespace
