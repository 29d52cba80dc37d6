// CAnsiView: the base of the editor's view.  It shows a grid of fixed
// character cells in one monospaced font; every cell has a 16-bit attribute
// that picks colours and a font style from the colour table of the view's
// settings block, which all views of one settings name share.  A derived
// class supplies each line's text through PrintLine and customises input
// through the hooks; the base owns panes, scrolling and painting.
#pragma once

#include "Editor/Edit/AnsiDirty.h"
#include "Editor/Edit/CaretFlags.h"
#include "Editor/View/AnsiCells.h"
#include "Editor/View/PageLayout.h"
#include "Editor/View/AnsiPanes.h"
#include "Editor/View/AnsiViewSettings.h"
#include "Editor/resource.h"

#include "Framework/ScrollBar.h"
#include "Framework/View.h"

#include <vector>

// Notifications to the parent (WM_NOTIFY with an AnsiViewNotify record).
const UINT AVN_POSCHANGED = 10228;
const UINT AVN_SETFOCUS = 10229;
const UINT AVN_KILLFOCUS = 10230;

struct AnsiViewNotify {
    NMHDR header;
    int a;
    int b;
};

// Position requests of WM_VIEW_REQUEST that every cell view answers;
// cells travel as MAKELONG(column, line), each half signed.
const UINT VIEWREQ_MOVECURSOR = 0;
const UINT VIEWREQ_GETCURSOR = 1;
const UINT VIEWREQ_SCROLLTO = 2;
const UINT VIEWREQ_GETSCROLLORIGIN = 3;
const UINT VIEWREQ_SELECTTO = 4;
const UINT VIEWREQ_GETANCHOR = 5;

// Timer of the selection auto-scroll and the right-button wait.
const UINT_PTR ID_TIMER_AUTOSCROLL = 34902;
const UINT AUTOSCROLL_PERIOD = 165;
// Timer that paints what keys of a burst left dirty once the queue is empty.
const UINT_PTR ID_TIMER_KEY_PAINT = 34903;

// Caret mode bits of SetCaretMode; a value above AVCARET_MODE_MASK (such as
// AVCARET_REAPPLY) keeps the mode and applies it again.
const unsigned AVCARET_THIN = 0x1;
const unsigned AVCARET_VISIBLE = 0x2;
const unsigned AVCARET_MODE_MASK = AVCARET_THIN | AVCARET_VISIBLE;
const unsigned AVCARET_REAPPLY = 0x100;

// Flags of UpdateView.
const unsigned AVUPDATE_CENTER_JUMP = 0x1; // a caret line jump of more than one line is centred
const unsigned AVUPDATE_NO_NOTIFY = 0x2;   // no OnScrolled and no AVN_POSCHANGED
const unsigned AVUPDATE_NO_PAINT = 0x4;

// What ForceCaretCheck makes the next update treat as moved.
const unsigned AVCHECK_COLUMN = 0x1;
const unsigned AVCHECK_LINE = 0x2;

// A mouse-button flag of the view's own: the button message is replayed
// to the base behaviour without offering it to the hooks again.
const UINT MOUSE_SKIP_HOOKS = 0x400;

class CAnsiView : public CView {
    DECLARE_DYNCREATE(CAnsiView)
public:
    CAnsiView();
    CAnsiView(const char *settingsName, int columns, int extraLines);
    ~CAnsiView() override;

    // --- settings, fonts and colours ---
    int AddColor(COLORREF text, COLORREF background, const char *name, int id, int style);
    int GetColor(int index, COLORREF &text, COLORREF &background, int &style) const;
    int LoadSettings(const char *path, int fromMachine);
    int SaveSettings(const char *path);
    int BuildRegistryPath(char *buffer, int capacity, const char *name) const;
    void SetRegistryBase(const char *path);
    int SetFont(int size, const char *face);
    int ChooseViewFont();
    int GetFontMetrics(HFONT font, TEXTMETRICA &metrics, CDC *pDC) const;
    static int GetCellSizeFromRegistry(const char *path, int &width, int &height);
    int DrawAttributedText(CDC *pDC, POINT &point, const char *text, const unsigned char *attributes, int length,
                           unsigned flags);
    void PropagateCellSize();
    void NotifySettingsChanged(unsigned what);
    AnsiViewSettings *GetSettings() const { return m_settings; }

    // --- dirty word ---
    void InvalidateAll() { m_dirty |= DIRTY_ALL; }
    void InvalidateCaretLine() { m_dirty |= DIRTY_CARET_LINE; }
    void InvalidateLine(int line) { Dirty_MarkLine(m_dirty, line); }
    void InvalidateLines(int a, int b) { Dirty_MarkLines(m_dirty, a, b); }
    void InvalidateFromLine(int line) { Dirty_MarkFromLine(m_dirty, line); }
    unsigned GetDirty() const { return m_dirty; }

    // --- geometry, caret and painting ---
    int GetCellWidth() const { return m_cellWidth; }
    int GetCellHeight() const { return m_cellHeight; }
    int GetMarginWidth() const { return m_margin; }
    int GetLineCount() const { return m_lineCount; }
    void SetLineCount(int count) { m_lineCount = count; }
    int GetColumnCount() const { return m_columnCount; }
    CPoint GetCursorPos() const { return CPoint(m_caretColumn, m_caretLine); }
    // The cell (column, line) where the right button last went down in a
    // pane; (-1, -1) before the first press.
    CPoint GetRButtonCell() const { return m_rightCell; }
    CPoint GetScrollOrigin() const;
    CSize GetPageSize() const;
    unsigned GetStyle() const { return m_style; }
    unsigned SetStyle(unsigned bits, unsigned mask);
    int SetCaretMode(unsigned mode);
    void UpdateView(unsigned flags);
    void Refresh(int onlyIfDirty);
    int SelectAttribute(CDC *pDC, int attribute, unsigned flags);
    int DrawCells(CDC *pDC, const RECT &rect, const char *text, const unsigned short *attributes, int count,
                  unsigned flags, int tabWidth);
    CPoint MoveCursor(int column, int line, bool extend);
    CPoint MoveCursorPt(POINT point, bool extend) { return MoveCursor(point.x, point.y, extend); }
    CPoint ScrollTo(int column, int line) { return ScrollToEx(column, line, true); }
    CPoint ScrollToPt(POINT point) { return ScrollTo(point.x, point.y); }
    CPoint ScrollToEx(int column, int line, bool repaint);
    int HitTest(int x, int y, POINT &paneOrigin) const;
    int SetSplit(unsigned which, int position);
    int SetActivePane(int pane, bool repaint);
    int SwitchPane(bool backwards);
    int GetActivePane() const { return m_panes.activePane; }
    // Whether the panes are split now, not only allowed to be (the split
    // styles alone show the split boxes).
    bool IsSplit() const
    {
        return ((m_style & AVS_SPLIT_COLUMNS) && m_panes.columnSplit) || ((m_style & AVS_SPLIT_ROWS) && m_panes.rowSplit);
    }
    int SetScrollBarInfo(int logicalBar, SCROLLINFO &info, unsigned flags);
    int SetScrollPos(int logicalBar, int position, BOOL redraw);
    BOOL GetScrollInfo(int logicalBar, SCROLLINFO &info, UINT mask);
    void ForceCaretCheck(unsigned which);
    void ClearCaretCheck();
    HCURSOR SetPaneCursor(HCURSOR cursor);
    HCURSOR SetPaneCursorByName(LPCSTR systemCursor);
    void AcceptFiles(bool on);
    int PointToCell(int x, int y, int &column, int &line, int flags) const;
    void NotifyParent(UINT code, int a, int b);

    // --- hooks, in the order the derived views override them ---
    virtual INT_PTR EditColors();
    virtual int SetMarginWidth(int pixels);
    virtual void OnSettingsChanged(unsigned what);
    virtual int PrintLine(CDC *pDC, const RECT &rect, int line, int firstColumn, int columns, unsigned flags);
    virtual void DrawMargin(CDC *pDC, const RECT &rect, int line);
    virtual void ShowContextMenu(int x, int y, CMenu *pMenu);
    // Runs the command picked in the context menu, once its loop has ended
    // (other programs' requests and keys are answered while it is open).
    virtual void RunContextCommand(UINT id);
    virtual int SetCursorPos(int x, int y, unsigned flags);
    virtual int GetLineLength(int line);
    virtual void OnScrolled();
    virtual void OnViewSizeChanged(int columns, int rows, int columnChange, int rowChange);
    virtual int OnInputScrolled(UINT virtualKey);
    virtual int OnCharHook(UINT character, UINT keyFlags);
    virtual int OnKeyUpHook(UINT virtualKey, UINT keyFlags);
    virtual int OnKeyDownHook(UINT virtualKey, UINT keyFlags);
    virtual int OnLButtonDblClkHook(UINT mouseFlags, int x, int y, int column, int line);
    virtual int OnRButtonDblClkHook(UINT mouseFlags, int x, int y, int column, int line);
    virtual int OnLButtonDownHook(UINT mouseFlags, int x, int y, int column, int line);
    virtual int OnRButtonDownHook(UINT mouseFlags, int x, int y, int column, int line);
    virtual int OnLButtonUpHook(UINT mouseFlags, int x, int y, int column, int line);
    virtual int OnRButtonUpHook(UINT mouseFlags, int x, int y, int column, int line);
    virtual int OnMouseMoveHook(UINT mouseFlags, int x, int y, int column, int line);
    virtual int OnMarginMouseHook(UINT eventCode, int x, int y, int line);
    virtual int OnSplitChanged(unsigned splitStyle, int columnSplit, int rowSplit);
    virtual int OnMouseWheelHook(UINT keyFlags, int delta);
    // Called once the changes of the keys handled so far are painted (no
    // key for the view waits): a derived view shows here what it held back
    // while keys came faster than painting, such as its status panes.
    virtual void OnKeysPainted();
    virtual CScrollBar *GetScrollBar(int logicalBar);
    // The active pane's bars stand in for the window's own: the toolkit's
    // middle-button panning reads the view's position from them.
    CScrollBar *GetScrollBarCtrl(int nBar) const override;

    BOOL PreCreateWindow(CREATESTRUCTA &cs) override;
    void OnDraw(CDC *pDC) override;

    // --- printing (Print/AnsiViewPrint.cpp) ---
    BOOL OnPreparePrinting(CPrintInfo *pInfo) override;
    void OnBeginPrinting(CDC *pDC, CPrintInfo *pInfo) override;
    void OnPrint(CDC *pDC, CPrintInfo *pInfo) override;
    void OnEndPrinting(CDC *pDC, CPrintInfo *pInfo) override;
    void OnFilePageSetup();
    // The layout half of OnPreparePrinting, once the printer DC is in
    // pInfo->m_pPD->m_pd.hDC: metrics, fonts, page tables and page count.
    BOOL LayOutPrintJob(CPrintInfo *pInfo);
    // Whether the selection offered to the print dialog as its range (see
    // the text view) is still the selection of the same text once the
    // dialog closes: other programs' requests and keys are answered while
    // it is open.
    virtual bool OfferedSelectionHolds() const { return true; }

    // --- input (AnsiViewInput.cpp) ---
    LRESULT OnViewRequest(WPARAM code, LPARAM lParam);
    void BeginDragScroll();
    void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
    LRESULT OnUniChar(WPARAM wParam, LPARAM lParam);
    LRESULT OnImeComposition(WPARAM wParam, LPARAM lParam);
    void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
    void OnTimer(UINT_PTR nIDEvent);
    void OnSetFocus(CWnd *pOldWnd);
    void OnKillFocus(CWnd *pNewWnd);
    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnLButtonUp(UINT nFlags, CPoint point);
    void OnLButtonDblClk(UINT nFlags, CPoint point);
    void OnRButtonDown(UINT nFlags, CPoint point);
    void OnRButtonUp(UINT nFlags, CPoint point);
    void OnRButtonDblClk(UINT nFlags, CPoint point);
    void OnMButtonDown(UINT nFlags, CPoint point);
    void OnMouseMove(UINT nFlags, CPoint point);
    BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
    void OnXButtonDown(UINT nFlags, UINT nButton, CPoint point);
    UINT OnGetDlgCode();
    void OnDropFiles(HDROP hDropInfo);
protected:
    // Where a mouse message lies: the hit, the cell under it and the point
    // relative to the pane; margin true left of the first column.
    struct MouseCell {
        int hit;
        int column;
        int line;
        POINT local;
        bool margin;
    };
    MouseCell LocateMouse(CPoint point) const;
    // Shift and Ctrl as they were when the message being handled was sent:
    // of a key message from the thread's key state, of a mouse message from
    // its flags.
    void ReadKeyState();
    // True while a key or character handler runs: what only shows once its
    // changes are painted may wait for OnKeysPainted.
    bool InKeyHandler() const { return m_keyHandlers > 0; }
    // Typed characters: one to the character hook (repeated), one UTF-16
    // unit (a surrogate pair is joined into its character), and the
    // characters that the key just handled produced, in UTF-16.  Each
    // delivered character ends with RepaintAfterKey; the unit and the
    // characters of the key say whether one was delivered.
    void DeliverCharacter(UINT character, UINT repeats, UINT flags);
    bool DeliverUnit(UINT unit, UINT repeats, UINT flags);
    bool TakeTypedCharacters();
    void ReadMouseKeyState(UINT mouseFlags);
    void StopInputTimer();
    void DragScrollTo(int dx, int dy);
    void EndDragScroll();
    void TrackSplitBar(int hit, CPoint point);
    unsigned m_keyState = 0;         // 1 Shift, 2 Ctrl
    int m_keyHandlers = 0;           // key and character handlers running
    bool m_keyPaintTimer = false;    // ID_TIMER_KEY_PAINT is set
    wchar_t m_highSurrogate = 0;     // first half of a typed pair, 0: none
    int m_rightMode = 0;             // 0, 1 text, 2 margin, 3 drag-scrolling
    CPoint m_rightPress;
    CPoint m_rightCell = CPoint(-1, -1);
    int m_rightPane = 0;
    int m_paneBeforeDrag = 0;
    CPoint m_originBeforeDrag;
    CPoint m_pixelOffset;            // of the origin while drag-scrolling, 0 otherwise
    int m_paintedFirstColumn = -1;   // the single pane's first column on the screen, -1: unknown
    int m_dirtyColumnsFrom = 0;      // the column of DIRTY_COLUMNS
    int m_selectMode = 0;            // 0, 1 text, 2 margin
    int m_timerMode = 0;             // 0, 1 selection auto-scroll, 2 right-button wait
    int m_timerTicks = 0;
    int m_stepX = 0;                 // auto-scroll steps
    int m_stepY = 0;
    DWORD m_clickLockUntil = 0;
    bool m_caretHiddenAtFocusLoss = false;
    int m_capturedPane = -1;
public:

protected:
    int OnCreate(LPCREATESTRUCTA lpCreateStruct);
    void OnSize(UINT nType, int cx, int cy);
    void OnSysColorChange();
    void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar *pScrollBar);
    void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar *pScrollBar);
    BOOL OnSetCursor(CWnd *pWnd, UINT nHitTest, UINT message);
    void OnEditColors();
    void OnChooseFont();
    DECLARE_MESSAGE_MAP()

    // Repaints at once when something is dirty and no batch is collecting.
    void RepaintIfDirty();
    // After a key: repaints at once, unless more keys for this window are
    // already waiting; then their handlers collect the repaint marks and the
    // last key (or a timer that only runs on an empty queue) paints once.
    // Either way OnKeysPainted follows the paint.
    void RepaintAfterKey();
    void PaintKeys();
    // The colour dialog on the shared colour table with an entry preselected
    // and, when `offered` is given, only its entries offered; with OK the
    // colours are saved and every view of the settings is repainted
    // (Dialogs/AnsiViewColors.cpp).
    INT_PTR RunColorDialog(int entry, const unsigned char *offered);

    AnsiViewSettings *m_settings;
    HCURSOR m_cursor;
    HCURSOR m_paneCursor;
    int m_cellWidth;
    int m_cellHeight;
    int m_caretColumn;
    int m_caretLine;
    unsigned m_caretMode;
    int m_lineCount;
    int m_columnCount;
    unsigned m_dirty;
    AnsiCellPainter m_painter;
    int m_margin;
    unsigned m_style;
    bool m_hasFocus;
    char *m_registryBase;
    unsigned m_appliedCaretMode;
    int m_lastCaretColumn;
    int m_lastCaretLine;
    int m_barPosition[4];
    int m_rangeCount[4]; // count and page last given to each bar's range
    int m_rangePage[4];
    bool m_caretShown;
    unsigned m_appliedStyle;
    int m_sizeNesting;
    AnsiPaneLayout m_panes;
    CScrollBar m_bars[4];
    CAnsiView *m_nextView;
    CAnsiView *m_prevView;

private:
    void FreePrintJob();
    // The last line of the print range that the text has.
    int LastPrintLine() const;
    void PrintBody(CDC *pDC, int page);
    void PrintFrame(CDC *pDC);
    void PrintPageText(CDC *pDC, const char *codes, int top, int page);
    // The print tables of a wrapped job: where each line's printed part
    // ends, from the range's first line on, and where each page begins.
    std::vector<int> m_printEnds;
    std::vector<PageStart> m_printPages;
    bool m_printSelection = false; // the job prints the selection

    void Construct(const char *settingsName, int columns, int extraLines);
    void ApplyCellSize(bool relayout);
    void LayOut();
    void SetupScrollRanges();
    void ResetScrollRanges();
    void DrawSplitBars(CDC &dc);
    // Moves the painted text sideways to a new first column of the only
    // pane (forward, by less than a page) and marks the columns that came
    // into view; false when it cannot, and everything is to be repainted.
    bool ShiftColumns(int firstColumn);
    void PaintPane(CDC &dc, int pane, unsigned dirty);
    void PlaceCaret();
};

// The colour of the box where the two scroll bars meet.
COLORREF AnsiView_CornerColor();
