/*
 * Rearranges a plain list of status bar panes and leaves the bar itself to the caller. Each change
 * builds a fresh layout, in which a kept pane records its old index and a new one -1, and swaps it
 * in. m_firstAfterUser marks where the user panes end, so it decides what a change may replace,
 * remove or push back. Removing and inserting groups answer 0 until SetUserPanes has run once.
 */
#include "Editor/App/StatusPanes.h"

#include <algorithm>

namespace {

// The bar as the frame creates it: message pane, caps lock, num lock.
const size_t kInitialPanes = 3;
const int kLastGroup = 0xFFFF;
const int kUserGroup = 1;

StatusPaneSlot Kept(const StatusPaneSlot &pane, int from)
{
    StatusPaneSlot slot = pane;
    slot.from = from;
    return slot;
}

} // namespace

void CStatusPaneModel::Reset()
{
    m_userCount = 0;
    m_firstAfterUser = 1;
    m_nextGroup = kFirstGroup;
}

int CStatusPaneModel::PixelWidth(const int *widths, int i, int charWidth)
{
    if (!widths)
        return kDefaultWidth;
    // A negative width counts characters: -6 with a charWidth of 8 gives 48 pixels.
    return widths[i] >= 0 ? widths[i] : -widths[i] * charWidth;
}

int CStatusPaneModel::ListCount(const StatusPaneList &list, int most)
{
    if (!list.ids)
        return 0;
    if (list.count >= 0)
        return std::min(list.count, most);
    int count = 0;
    while (count < most && list.ids[count])
        ++count;
    return count;
}

int CStatusPaneModel::SetUserPanes(std::vector<StatusPaneSlot> &panes, const StatusPaneList &list, int charWidth)
{
    m_initialised = true;
    // With no more panes than the initial bar there is nothing left to track, so stale counts must
    // go before m_firstAfterUser is used below.
    if (panes.size() <= kInitialPanes)
        Reset();
    int count = ListCount(list, kMaxUserPanes);
    std::vector<StatusPaneSlot> layout;
    if (!panes.empty())
        layout.push_back(Kept(panes[0], 0));
    for (int i = 0; i < count; ++i)
        layout.push_back({list.ids[i], 0, PixelWidth(list.widths, i, charWidth), kUserGroup, -1});
    // Still the old boundary, which skips the previous user panes; it may move only after this
    // loop.
    for (size_t i = static_cast<size_t>(m_firstAfterUser); i < panes.size(); ++i)
        layout.push_back(Kept(panes[i], static_cast<int>(i)));
    panes.swap(layout);
    m_userCount = count;
    m_firstAfterUser = 1 + count;
    return count;
}

int CStatusPaneModel::RemoveGroup(std::vector<StatusPaneSlot> &panes, LPARAM group)
{
    if (!m_initialised)
        return 0;
    int wanted = LOWORD(group);
    std::vector<StatusPaneSlot> layout;
    for (size_t i = 0; i < panes.size(); ++i) {
        // The index test protects the message pane and the user panes, even when group 1 is asked
        // for.
        if (static_cast<int>(i) >= m_firstAfterUser && panes[i].group == wanted)
            continue;
        layout.push_back(Kept(panes[i], static_cast<int>(i)));
    }
    panes.swap(layout);
    return static_cast<int>(panes.size());
}

LRESULT CStatusPaneModel::InsertGroup(std::vector<StatusPaneSlot> &panes, const StatusPaneList &list, int charWidth)
{
    if (!m_initialised)
        return 0;
    // The message pane counts among the others: with the most user panes
    // the bar then holds kMaxPanes at most, whichever code comes first.
    int others = static_cast<int>(panes.size()) - m_userCount;
    int count = std::min(ListCount(list, list.count < 0 ? kMaxUserPanes : kMaxPanes), kMaxOtherPanes - others);
    if (count < 1)
        return -1;
    int group = m_nextGroup;
    m_nextGroup = m_nextGroup >= kLastGroup ? kFirstGroup : m_nextGroup + 1;
    std::vector<StatusPaneSlot> layout;
    for (size_t i = 0; i < panes.size(); ++i) {
        if (static_cast<int>(i) == m_firstAfterUser)
            for (int n = 0; n < count; ++n)
                layout.push_back({list.ids[n], 0, PixelWidth(list.widths, n, charWidth), group, -1});
        layout.push_back(Kept(panes[i], static_cast<int>(i)));
    }
    // The loop above never reaches an insertion point at or past the end of the list, so the group
    // is appended here.
    if (static_cast<int>(panes.size()) <= m_firstAfterUser)
        for (int n = 0; n < count; ++n)
            layout.push_back({list.ids[n], 0, PixelWidth(list.widths, n, charWidth), group, -1});
    panes.swap(layout);
    // The index from the end in the form of StatusPaneRequest::pane.
    int fromEnd = m_firstAfterUser - static_cast<int>(panes.size()) + 2;
    // The size already includes the new panes. Two panes put into a bar of three without user
    // panes give 1 - 5 + 2 = -2, which PaneIndex turns back into index 1.
    return static_cast<LRESULT>(static_cast<int>(static_cast<DWORD>(fromEnd) << 16 | static_cast<DWORD>(group)));
}

int CStatusPaneModel::PaneIndex(int pane, int paneCount)
{
    int index = pane < 0 ? pane + paneCount - 2 : pane + 1;
    return index >= 0 && index < paneCount ? index : -1;
}
