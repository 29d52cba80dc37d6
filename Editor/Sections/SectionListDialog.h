// CSectionListDialog: the section list, a framed popup near the mouse
// pointer with a filter field over an owner-drawn list of the text's
// sections.  Typing narrows the list (a case-insensitive substring), hovering
// and the arrow keys select, a click or Enter chooses (Enter after typing
// the first entry shown, unless another was selected); losing the
// activation, a right click or a click outside cancel.  The caller sets
// `sections`, `anchor` and `cutShort`, runs DoModal and after IDOK reads
// `chosen`.  A list cut short says so in a line under the list.
#pragma once

#include "Framework/Dialog.h"
#include "Framework/Edit.h"
#include "Framework/ListBox.h"
#include "Framework/String.h"
#include "TextLib/StringChain.h"

// Where the popup goes and how it scrolls.
struct SectionListPlacement {
    RECT rect;       // screen rectangle of the popup
    int scrollWidth; // width added for the list's scroll bar, 0 when none
    int pageSize;    // list lines visible at once
};

// Places a popup for `entries` lines of `itemHeight` under an edit of
// `editHeight`, its widest text `textWidth` pixels, centred on the anchor's x
// and 10 pixels above it, inside the work area.  The popup's frame counts
// in `editHeight` and `textWidth`.
SectionListPlacement SectionList_Place(POINT anchor, int entries, int itemHeight, int editHeight, int textWidth,
                                       const RECT &workArea, int scrollArrowWidth);
// The work area of the point: its monitor's rectangle when there are
// several, else the screen less 40 pixels at the bottom.
RECT SectionList_WorkArea(POINT point);
// Puts the entries of `sections` whose text contains `filter` (letter case
// not counting) at the top of `shown`, with their index as user data, and
// empties the rest (user data -1); `shown` holds one item per entry.
// Returns whether `shown` changed; `matchCount` is the number of matches.
bool SectionList_ApplyFilter(const CStringChain &sections, const char *filter, CStringChain &shown, int &matchCount);
// The line under a list cut short that holds `count` sections: only the
// first ones are shown ("Nur die ersten 50.000 Abschnitte").
CString SectionList_CutShortNote(int count);
// The list line a navigation key moves to from `current`, kept among the
// first `matchCount` lines; -1 for a key that does not navigate.
int SectionList_KeyTarget(UINT key, int current, int matchCount, int pageSize);

class CSectionListDialog : public CDialog {
public:
    explicit CSectionListDialog(CWnd *pParent);
    ~CSectionListDialog() override;

    INT_PTR DoModal() override;

    CListBox list;
    CEdit edit;
    const CStringChain *sections; // in: the sorted list, user data = line
    POINT anchor;                 // in: screen point near which the popup opens
    bool cutShort;                // in: the scan stopped before the scanner's end
    int chosen;                   // out: index into `sections`, -1 when none
    int armed;                    // 1 while losing the activation cancels

protected:
    void DoDataExchange(CDataExchange *pDX) override;
    BOOL OnInitDialog() override;
    // Enter: ends with OK, with the first entry shown chosen when a filter
    // was typed and nothing is selected.
    void OnOK() override;
    void OnCancel() override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT *pResult) override;
    // Draws an item of the list: the text of its `shown` entry.
    void DrawListItem(const DRAWITEMSTRUCT *item);
    BOOL OnNcActivate(BOOL bActive);
    BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
    void OnDestroy();
    void OnFilterChange();
    void OnListSelChange();
    DECLARE_MESSAGE_MAP()

private:
    static LRESULT CALLBACK ListProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK EditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    // Ends the popup once: the first ending wins.
    void Finish(int result);
    // Makes list line `line` the selection and its entry the chosen one.
    void SelectLine(int line);
    // Chooses the entry of list line `line` and ends with OK.
    void ChooseLine(int line);
    void ScrollByWheel(short delta);
    // The list line at client height `y`, counted from the list's first.
    int LineAt(int y) const;
    // Measures the widest entry and fills the list with one item each.
    int FillList();
    // Finds the note under a list cut short and widens `widest` to its
    // text; returns its height, 0 without a note.
    int MeasureCutShortNote(int &widest);

    WNDPROC listProc;
    WNDPROC editProc;
    CStringChain shown;
    CString filter;
    int scrollWidth;
    int pageSize;
    int matchCount;
    int editHeight;
    HWND note; // the line under a list cut short, null when none
};
