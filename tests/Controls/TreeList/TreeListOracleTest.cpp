// The tree list against the system tree view: the same message sequences
// are played on a "TreeList" and a "SysTreeView32" window, and their
// answers, item states, tree shapes and notifications are compared.
//
// Where the control deliberately answers otherwise, the sequences keep out
// of it (listed here):
// - selecting an item inside a collapsed branch does not expand the branch;
// - deleting the selected item leaves no selection (the system tree view
//   selects a neighbour);
// - TVIF_CHILDREN reads the real children, not the stored count;
// - TVM_ENSUREVISIBLE answers 1 (already in the rows) or 0 (expanded);
// - TVGN_DROPHILITE marks the hot item without TVIS_DROPHILITED;
// - TVM_SETINSERTMARK inserts a mark row and answers its item number;
// - every expand and collapse through TVM_EXPAND or a TVIS_EXPANDED change
//   sends the expand notifications (collapse notifications are left out of
//   the comparison, and re-expansions are not played);
// - TVM_DELETEITEM with TVI_ROOT deletes from the last root item backwards
//   (notifications are compared per step regardless of order) and answers
//   0 on an empty tree;
// - TVM_SORTCHILDREN sorts recursively when asked (Wine's tree view ignores
//   the flag, so the sequences sort one level).
#include "tests/Controls/TreeList/TreeListTestWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

using namespace tltest;

namespace {

enum Op { INS, DEL, EXP, SEL, STATE, TEXT, SORT, NEXT, COUNT, ISTATE };
constexpr int kRoot = -1, kNone = -2, kFirst = -3, kLast = -4, kSort = -5;

struct Step {
    Op op;
    int a = 0, b = 0, c = 0;
    const char *text = "";
};

struct Sequence {
    const char *name;
    std::vector<Step> steps;
};

// Plays steps on one control and describes everything it answered.
class Player {
public:
    Player(TestParent &parent, const char *className) : m_parent(parent)
    {
        m_tree = parent.Create(className, TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT);
    }
    ~Player() { DestroyWindow(m_tree); }

    std::string Play(const std::vector<Step> &steps)
    {
        std::ostringstream out;
        for (const Step &step : steps) {
            m_parent.notices.clear();
            out << Run(step) << " [";
            std::vector<std::string> seen;
            for (const Notice &notice : m_parent.notices) {
                bool collapse = (notice.code == int(TVN_ITEMEXPANDINGA) || notice.code == int(TVN_ITEMEXPANDEDA)) &&
                                (notice.action & 0xF) == TVE_COLLAPSE;
                if (collapse || notice.code > int(TVN_FIRST) || notice.code == int(TVN_GETDISPINFOA))
                    continue;
                std::ostringstream one;
                one << notice.code << ':' << (notice.action & 0xFFFF) << ':' << Index(Item(notice.oldItem)) << ':'
                    << Index(Item(notice.newItem));
                seen.push_back(one.str());
            }
            std::sort(seen.begin(), seen.end());
            for (const std::string &one : seen)
                out << one << ' ';
            out << "] ";
        }
        out << "\nshape: " << Shape(m_tree) << "\nstates:";
        for (HTREEITEM item = Next(m_tree, TVI_ROOT, TVGN_CHILD); item; item = PreOrder(item))
            out << ' ' << Text(m_tree, item) << '=' << std::hex
                << (SendMessageA(m_tree, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(item), 0xFFFF) & kCompared)
                << std::dec;
        return out.str();
    }

private:
    static constexpr UINT kCompared = TVIS_SELECTED | TVIS_EXPANDED | TVIS_BOLD | TVIS_CUT | TVIS_STATEIMAGEMASK |
                                      TVIS_OVERLAYMASK;

    HTREEITEM Ref(int ref) const
    {
        switch (ref) {
        case kRoot:
            return TVI_ROOT;
        case kNone:
            return nullptr;
        case kFirst:
            return TVI_FIRST;
        case kLast:
            return TVI_LAST;
        case kSort:
            return TVI_SORT;
        default:
            return ref >= 0 && ref < static_cast<int>(m_items.size()) ? m_items[ref] : nullptr;
        }
    }

    int Index(HTREEITEM item) const
    {
        if (!item)
            return -1;
        for (size_t i = 0; i < m_items.size(); ++i)
            if (m_items[i] == item)
                return static_cast<int>(i);
        return -99;
    }

    HTREEITEM PreOrder(HTREEITEM item) const
    {
        if (HTREEITEM child = Next(m_tree, item, TVGN_CHILD))
            return child;
        for (; item; item = Next(m_tree, item, TVGN_PARENT))
            if (HTREEITEM next = Next(m_tree, item, TVGN_NEXT))
                return next;
        return nullptr;
    }

    LRESULT Send(UINT message, WPARAM wParam, LPARAM lParam) { return SendMessageA(m_tree, message, wParam, lParam); }

    std::string Run(const Step &step)
    {
        std::ostringstream out;
        switch (step.op) {
        case INS: {
            HTREEITEM item = Insert(m_tree, Ref(step.a), Ref(step.b), step.text, static_cast<LPARAM>(m_items.size()));
            m_items.push_back(item);
            out << "ins" << (item ? static_cast<int>(m_items.size()) - 1 : -1);
            break;
        }
        case DEL:
            out << "del" << Send(TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(Ref(step.a)));
            break;
        case EXP:
            out << "exp" << Send(TVM_EXPAND, step.a, reinterpret_cast<LPARAM>(Ref(step.b)));
            break;
        case SEL:
            out << "sel" << Send(TVM_SELECTITEM, step.a, reinterpret_cast<LPARAM>(Ref(step.b)));
            break;
        case STATE: {
            TVITEMA item = {};
            item.mask = TVIF_STATE;
            item.hItem = Ref(step.a);
            item.state = static_cast<UINT>(step.b);
            item.stateMask = static_cast<UINT>(step.c);
            out << "state" << Send(TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&item));
            break;
        }
        case TEXT: {
            TVITEMA item = {};
            item.mask = TVIF_TEXT;
            item.hItem = Ref(step.a);
            item.pszText = const_cast<char *>(step.text);
            out << "text" << Send(TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&item));
            break;
        }
        case SORT:
            out << "sort" << Send(TVM_SORTCHILDREN, step.b, reinterpret_cast<LPARAM>(Ref(step.a)));
            break;
        case NEXT:
            out << "next" << Index(Next(m_tree, Ref(step.b), static_cast<UINT>(step.a)));
            break;
        case COUNT:
            out << "count" << Send(TVM_GETCOUNT, 0, 0);
            break;
        case ISTATE:
            out << "is" << std::hex << (Send(TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(Ref(step.a)), 0xFFFF) & kCompared)
                << std::dec;
            break;
        }
        return out.str();
    }

    TestParent &m_parent;
    HWND m_tree = nullptr;
    std::vector<HTREEITEM> m_items;
};

// A small tree: a(d e) b c(f), indexes 0..5.
const std::vector<Step> kTree = {
    {INS, kRoot, kLast, 0, "a"}, {INS, kRoot, kLast, 0, "b"}, {INS, kRoot, kLast, 0, "c"},
    {INS, 0, kLast, 0, "d"},     {INS, 0, kLast, 0, "e"},     {INS, 2, kLast, 0, "f"},
};

std::vector<Step> With(std::vector<Step> steps)
{
    std::vector<Step> all = kTree;
    all.insert(all.end(), steps.begin(), steps.end());
    return all;
}

const Sequence kSequences[] = {
    {"positions", {{INS, kRoot, kLast, 0, "b"}, {INS, kRoot, kFirst, 0, "a"}, {INS, kRoot, 0, 0, "ab"},
                   {INS, 0, kLast, 0, "x"}, {INS, 0, kFirst, 0, "w"}, {INS, kNone, kLast, 0, "z"},
                   {INS, 3, kLast, 0, "bad"}, {COUNT}}},
    {"sorted inserts", {{INS, kRoot, kSort, 0, "m"}, {INS, kRoot, kSort, 0, "c"}, {INS, kRoot, kSort, 0, "x"},
                        {INS, kRoot, kSort, 0, "a"}, {INS, kRoot, kSort, 0, "Q"}, {INS, kRoot, kSort, 0, "b"}}},
    {"relations", With({{NEXT, TVGN_ROOT, kNone}, {NEXT, TVGN_NEXT, 0}, {NEXT, TVGN_PREVIOUS, 1},
                        {NEXT, TVGN_PARENT, 4}, {NEXT, TVGN_CHILD, 0}, {NEXT, TVGN_CHILD, kRoot},
                        {NEXT, TVGN_NEXT, 2}, {NEXT, TVGN_CHILD, 1}, {NEXT, TVGN_CARET, kNone},
                        {NEXT, TVGN_PARENT, 0}})},
    {"expand and collapse", With({{EXP, TVE_EXPAND, 0}, {ISTATE, 0}, {EXP, TVE_EXPAND, 0}, {EXP, TVE_COLLAPSE, 0},
                                  {EXP, TVE_TOGGLE, 2}, {EXP, TVE_TOGGLE, 2}, {EXP, TVE_EXPAND, 1},
                                  {NEXT, TVGN_NEXTVISIBLE, 0}, {NEXT, TVGN_LASTVISIBLE, kNone},
                                  {NEXT, TVGN_PREVIOUSVISIBLE, 2}, {NEXT, TVGN_FIRSTVISIBLE, kNone}})},
    {"insert after an item of another parent", With({{INS, 2, 1, 0, "g"}, {INS, 0, 3, 0, "h"}, {INS, 0, kFirst, 0, "i"},
                                                     {DEL, 0}, {COUNT}, {NEXT, TVGN_CHILD, 2}})},
    {"select", With({{EXP, TVE_EXPAND, 0}, {SEL, TVGN_CARET, 3}, {SEL, TVGN_CARET, 3}, {SEL, TVGN_CARET, 1},
                     {NEXT, TVGN_CARET, kNone}, {ISTATE, 3}, {ISTATE, 1}, {SEL, TVGN_CARET, kNone}})},
    {"set state", With({{STATE, 1, TVIS_BOLD, TVIS_BOLD}, {STATE, 1, 0x2000, TVIS_STATEIMAGEMASK},
                        {STATE, 2, TVIS_CUT | 0x300, 0xFFFF},
                        {STATE, 1, 0, TVIS_BOLD}, {ISTATE, 1}})},

    {"delete", With({{DEL, 3}, {DEL, 2}, {COUNT}, {DEL, kRoot}, {COUNT}})},
    {"text and sort", With({{TEXT, 0, 0, 0, "Zulu"}, {TEXT, 1, 0, 0, "alpha"}, {INS, 0, kFirst, 0, "y"},
                            {SORT, kRoot, 0}, {SORT, 0, 0}, {TEXT, 4, 0, 0, "A"}, {SORT, 0, 0},
                            {INS, kRoot, kSort, 0, "b"}})},
};

class TreeListOracle : public ::testing::TestWithParam<Sequence> {};

TEST_P(TreeListOracle, AnswersLikeTheSystemTreeView)
{
    TestParent parent;
    Player ours(parent, "TreeList");
    Player system(parent, WC_TREEVIEWA);
    EXPECT_EQ(system.Play(GetParam().steps), ours.Play(GetParam().steps));
}

INSTANTIATE_TEST_SUITE_P(Sequences, TreeListOracle, ::testing::ValuesIn(kSequences),
                         [](const ::testing::TestParamInfo<Sequence> &info) {
                             std::string name = info.param.name;
                             for (char &c : name)
                                 if (c == ' ')
                                     c = '_';
                             return name;
                         });

} // namespace
