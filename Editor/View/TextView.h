// CTextView: the editor's view.  It holds the document's text in a line
// store, edits it and draws it on the cell grid of CAnsiView.  Owners watch
// and steer it through eight hooks.
#pragma once

#include "Editor/View/AnsiView.h"
#include "Editor/Messages/RequestCodes.h"
#include "Editor/View/KeySnippets.h"
#include "Editor/View/LineCells.h"
#include "Editor/View/LineMargin.h"
#include "Editor/View/TextAdmission.h"
#include "Editor/View/TextMemories.h"
#include "Editor/View/WordMarks.h"
#include "Editor/Search/FindHistory.h"
#include "Editor/Search/TextFinder.h"
#include "Editor/Edit/LineStore.h"
#include "Editor/Edit/TextEdit.h"
#include "Editor/Syntax/SyntaxScheme.h"

#include "Framework/OleDataObject.h"
#include "TextLib/QwAssert.h"

#include <string>

// The columns the view offers at least (no more than its maximum line
// length), whatever its lines' widths.
const int TEXTVIEW_MIN_COLUMNS = 2048;

// Construction flags.
const int TEXTVIEW_READ_ONLY = 0x1;
const int TEXTVIEW_NO_WORD_MARKS = 0x2;
const int TEXTVIEW_NO_CARET_WORD = 0x4;

// Hook kinds.  Every hook is called with the view and its user value first.
enum ViewHookKind {
    VIEWHOOK_LINECOLORED = 1,  // (line) before the lines from a changed one are coloured again
    VIEWHOOK_LINEINSERTED = 2, // (line) after a line was inserted
    VIEWHOOK_LINEDELETED = 3,  // (line) before a line is removed
    VIEWHOOK_CARETMOVED = 4,   // (column, line) after the caret moved
    VIEWHOOK_MARGIN = 5,       // (line, text[64], 64, HICON*) -> width
    VIEWHOOK_STATUSTEXT = 6,   // (column, line, last state, text[256]) -> state
    VIEWHOOK_CHANGEVETO = 7,   // (column, line, modified) -> 0 refuses
    VIEWHOOK_CONTEXTMENU = 8,  // (menu, column, line, word or null) -> handled
    VIEWHOOK_COUNT = 8,
};

class CTextView;
class CDictionary;
class CTextDropTarget;
enum ClipTextResult : int;

// A hook as stored; it is called through the signature of its kind.
typedef void(__cdecl *ViewHookProc)();
typedef void(__cdecl *ViewLineHookProc)(CTextView *view, INT_PTR user, int line);
typedef void(__cdecl *ViewCaretHookProc)(CTextView *view, INT_PTR user, int column, int line);
typedef int(__cdecl *ViewMarginHookProc)(CTextView *view, INT_PTR user, int line, char *text, int capacity,
                                         HICON *icon);
typedef int(__cdecl *ViewStatusHookProc)(CTextView *view, INT_PTR user, int column, int line, int lastState,
                                         char *text);
typedef int(__cdecl *ViewVetoHookProc)(CTextView *view, INT_PTR user, int column, int line, int modified);
typedef int(__cdecl *ViewMenuHookProc)(CTextView *view, INT_PTR user, HMENU menu, int column, int line,
                                       const char *word);

// The line callback handed to the scanner: a line's text and length, null
// for a line outside the text.
extern "C" const char *__cdecl GetViewLineCallback(CTextView *view, int line, int *length);

// The option word of all text views of the process (initial 0x1849).
extern unsigned ViewOptions;
const unsigned VIEWOPT_WORD_MARKS = 0x40000;      // explicit word marks available
const unsigned VIEWOPT_CARET_WORD = 0x80000;      // caret-word highlight available
const unsigned VIEWOPT_CARET_WORD_MODE = 0x300000;
const unsigned VIEWOPT_CARET_WORD_KEPT = 0xC00000; // the mode kept while switched off
const unsigned VIEWOPT_CHANGED = 0x80000000;      // to be saved

// Bits of CTextView::OnSettingsChanged.
const unsigned SETTINGS_LINE_WIDTHS = 0x1; // recompute indent and width of every line
const unsigned SETTINGS_COLORS = 0x2;      // colour every line again
const unsigned SETTINGS_REPAINT = 0x4;     // repaint now
const unsigned SETTINGS_LAYOUT = 0x8;      // update scrolling and caret

// Codes of WM_VIEW_REQUEST that the text view answers beyond the cell
// view's position requests.  Points travel as column | line << 16.
const UINT VIEWREQ_SETOPTIONS = 16;     // block (value, mask) -> previous options
const UINT VIEWREQ_GETOPTIONS = 17;     // -> options
const UINT VIEWREQ_FIND = 18;           // block (mode, -, text) -> found
const UINT VIEWREQ_REPLACE = 19;        // block (mode, -, text, replacement) -> count
const UINT VIEWREQ_GETCELLSIZE = 20;    // -> width | height << 16
const UINT VIEWREQ_SETTABWIDTH = 21;    // width -> previous width
const UINT VIEWREQ_MARKWORD = 22;       // block (mode, -, text) -> mark length
const UINT VIEWREQ_MARKCARETWORD = 23;  // block (mode, -, text) -> mark length
const UINT VIEWREQ_GETCOLORID = 24;     // cell -> colour id of the cell's entry, -1 outside the text

// The request block of the codes that pass one.  Only a block handed over
// by SendViewRequest on the view's own thread is read; any other pointer in
// lParam is refused without being touched.
struct ViewRequestArgs {
    int value; // mode or value
    int mask;
    const char *text;
    const char *replacement;
};
LRESULT SendViewRequest(HWND window, UINT code, ViewRequestArgs &args);

// The colour byte's bit that marks a misspelt character.
const unsigned char COLOR_MISSPELT = 0x80;
// The longest misspelt word the context menu hands to its owner, less one.
const int CONTEXT_WORD_SIZE = 64;

// Notifications to the parent (WM_NOTIFY with an AnsiViewNotify record).
const UINT VN_FOCUSLOST = 11511;
const UINT VN_FOCUSGAINED = 11512;

// Timers of the text view.
const UINT_PTR ID_TIMER_CARET_WORD = 4627;
const UINT CARET_WORD_PERIOD = 300;
const UINT_PTR ID_TIMER_FOCUS = 0x88881212; // only keeps idle processing going
const UINT FOCUS_PERIOD = 330;
// Carries the colouring states down the text while no input waits.
const UINT_PTR ID_TIMER_CARRY_STATES = 4628;

// Flags of the text operations beyond the text forms of the line store.
const int TEXTOP_CARET_TO_START = 0x2;
const int TEXTOP_CARET_TO_END = 0x4;
const int TEXTOP_REPAINT = 0x8;
const int TEXTOP_WORD = 0x10;      // the word at the first point (reading only)
const int TEXTOP_AT_CARET = 0x20;  // the caret is the first point
const int TEXTOP_TO_ANCHOR = 0x40; // the anchor is the second point
const int TEXTOP_UNDO_POINTS = 0x80;    // the inserted range goes into the current undo record
const int TEXTOP_UNDO_COMPLETE = 0x100; // with TEXTOP_UNDO_POINTS: the record is written
const int TEXTOP_UNDO_PAIRED = 0x200;   // with TEXTOP_UNDO_COMPLETE: one step with the next record

// Indexes of CopyToMemory and PasteFromMemory beyond the memories 0 to 9:
// the key snippet slots from PASTE_INDEX_SNIPPET on, and the clipboard.
const int PASTE_INDEX_SNIPPET = 48;
const int PASTE_INDEX_CLIPBOARD = -1;

class CTextView : public CAnsiView, private ILineStoreListener {
    DECLARE_DYNCREATE(CTextView)
public:
    CTextView();
    CTextView(int maxLineLength, int maxLineCount, int flags, const char *settingsName);
    ~CTextView() override;

    // --- hooks ---
    ViewHookProc SetHook(int kind, ViewHookProc callback, INT_PTR user);
    ViewHookProc ClearHook(int kind) { return SetHook(kind, nullptr, 0); }
    // The owner that decides about characters the code page lacks (null:
    // every text goes in as it is).
    void SetTextAdmission(ITextAdmission *admission) { m_admission = admission; }
    // The UTF-8 form of a text the user typed into a dialog for this text:
    // characters the code page lacks go in only as the owner decides, as
    // typed ones do.  False when nothing may go in.
    bool AdmitTyped(const std::wstring &typed, std::string &utf8);

    // --- lines ---
    virtual const TextLine *GetLine(int line);
    const char *GetLineText(int line, int *length) const { return m_lines.GetLineText(line, length); }
    int GetLineLength(int line) override { return m_lines.GetLineLength(line); }
    bool IsPlainAsciiLine(int line) const { return m_lines.IsPlainAscii(line); }
    int LineUserValue(int line, bool set, int value) { return m_lines.LineUserValue(line, set, value); }
    int ColumnToOffset(int line, int column) const;
    int OffsetToColumn(int line, int offset) const;
    int InsertLine(int index, const char *text, int length);
    int ReplaceLine(int index, const char *text, int length);
    int DeleteLine(int index);
    // Empties the text (unless the lines are not owned), puts the caret
    // and the scroll origin at the start, forgets the cell and word of the
    // last context menu and repaints; returns the modified flag, which it
    // clears.
    int DeleteAll();
    CLineStore &GetLineStore() { return m_lines; }

    // --- text ---
    int InsertText(const void *text, int column, int line, int flags, int length);
    int InsertTextZ(const char *text, int column, int line, int flags);
    // Loading a text: after BeginLoad, AppendLoadedLine appends a line
    // (text without line breaks in the form of the flags) after the last
    // one, as InsertText with TEXT_AS_LINES does, but leaves the caret, the
    // colouring and the repaint to EndLoad, which does them once for all
    // the lines appended from firstLine on (the line-inserted hook still
    // hears of each line).  AppendLoadedLine returns the number of lines
    // the text became, -1 when the store refused it.
    void BeginLoad() { m_lines.BeginBulkAppend(); }
    int AppendLoadedLine(const void *text, int length, int flags);
    void EndLoad(int firstLine);
    // Replaces the selection by a terminated text as one undo step; 1 when
    // the text went in, 0 when the store refused it (line count limit).
    int InsertAtCaret(const void *text, int flags);
    int DeleteRange(int x1, int y1, int x2, int y2, int flags);
    int GetText(char **out, int x1, int y1, int x2, int y2, int flags) const;
    int GetTextRange(char **out, int x1, int y1, int x2, int y2, int flags) const
    {
        return GetText(out, x1, y1, x2, y2, flags);
    }
    int GetTextToBuffer(char *buffer, int capacity, int x1, int y1, int x2, int y2, int flags) const;
    int SetLine(const void *text, int line, int length, int flags);
    int SetLineText(const char *text, int line, int flags);

    // --- whole text and colours (TextViewText.cpp) ---
    // GetText with both points (0, 0): only the point flags give text.
    int GetAllText(char **out, int flags) const { return GetText(out, 0, 0, 0, 0, flags); }
    int GetAllTextInto(char *buffer, int capacity, int flags) const
    {
        return GetTextToBuffer(buffer, capacity, 0, 0, 0, 0, flags);
    }
    int GetColoredText(void **text, unsigned char **colours, int line, int firstColumn, int endColumn,
                       int flags) const;
    int GetColorAt(int offset, int line) const;
    // The id of the colour entry of the cell (0 for an entry without id),
    // -1 for a cell outside the text.
    int GetColorIdAt(int column, int line) const;
    // A read-only view with plain colouring only: the line's colours from
    // colour ids taken every `step` bytes, the rest in the fill id (the
    // plain colour when negative); null ids remove them.  0 when an id has
    // no entry or the view does not allow it.
    int SetLineColors(int line, const unsigned char *ids, int count, int fillId, int step);

    // --- syntax scheme and colouring ---
    int LoadScheme(const char *name);
    int SetPlainColor(unsigned id);
    int SetColorArray(const unsigned char *ids, int count, unsigned fillId);
    // Colours again from a changed line while the state at the lines' ends
    // changes; the line after the last one coloured, or the line count
    // when the lines below are left to be coloured when they are needed.
    int ColorizeLine(int line);
    int MapColor(unsigned id);
    int AddKeyword(const KeywordMode &mode, const char *text, int size);
    const CSyntaxScheme &GetScheme() const { return m_scheme; }
    // The lines from the top whose end states are known; with a scheme of
    // keywords and a window the rest are carried in the background.
    int GetStatesKnown() const { return m_statesValid; }

    // --- rendering ---
    int PrintLine(CDC *pDC, const RECT &rect, int line, int firstColumn, int columns, unsigned flags) override;
    void DrawMargin(CDC *pDC, const RECT &rect, int line) override;
    // Offers the selection to the print dialog and makes it the print range.
    BOOL OnPreparePrinting(CPrintInfo *pInfo) override;
    // With a selection: the print dialog offers and preselects it, and it
    // becomes the print range (whole lines when selecting line-wise).
    void OfferSelectionForPrinting(CPrintInfo *pInfo);
    bool OfferedSelectionHolds() const override;
    int SetNumberMarginWidth(int pixels);
    int GetNumberMarginWidth() const { return m_numberMarginWidth; }

    // --- state ---
    int SetModified(int modified);
    int IsModified() const { return m_modified; }
    int SetEditable(int editable);
    int IsReadOnly() const { return m_readOnly; }
    static int GetLiveViewCount();

    // --- settings (TextViewSettings.cpp) ---
    // The base view's settings block, then the view's own values ("Flags",
    // "Tabualtor", "Find", "Copy0" to "Copy9", "DicFlags", "DicName",
    // "DicPersName") from the user's key of the settings name (null: the
    // view's own).  0 when that key is missing; values that are missing, of
    // another type or out of range leave their defaults.
    using CAnsiView::LoadSettings;
    int LoadSettings(const char *name);
    // Writes the view's own values to the user's key of the settings name
    // (null: the view's own); 0 when the key cannot be opened for writing or
    // a value cannot be written.  The base view's block is saved by
    // CAnsiView::SaveSettings where it changes.
    int SaveSettings(const char *name);
    // The colour dialog, preselecting the entry under the caret and offering
    // only the entries of a loaded scheme.
    INT_PTR EditColors() override;
    // Command 32863: switches the caret-word highlight off, keeping its
    // mode, or back on.
    void ToggleCaretWord();

    // --- status text and context menu (TextViewStatus.cpp, TextViewContextMenu.cpp) ---
    // Sends the position text and the mode text to the frame's user panes;
    // 1 when sent, 0 when nothing changed or the view has no focus.
    int UpdateStatus();
    // The status panes of edits made by keys, held back while keys come
    // faster than painting.
    void OnKeysPainted() override;
    void ShowContextMenu(int x, int y, CMenu *pMenu) override;
    void RunContextCommand(UINT id) override;
    // Whether the text (and with `selectionToo` the selection) is still
    // what the last context menu was offered for: other programs' requests
    // and keys are answered while a menu is open, and a command held after
    // it runs later still.  When not, the user is told that the command
    // picked was not run.  False too when no context menu was opened.
    bool ContextMenuHolds(bool selectionToo);
    // Tells the user that the command picked in a menu was not run, since
    // the text (or the selection) changed while the menu was open.
    static void TellChangedUnderMenu(bool selectionToo);
    // Selects the misspelt word the last context menu found, when the text
    // is still the one it was found in; the selection mode, 0 when there
    // is none.
    int SelectContextWord();

    // --- options and view requests (TextViewRequest.cpp) ---
    static unsigned GetOptions() { return ViewOptions; }
    unsigned SetOptions(unsigned value, unsigned mask);
    static int GetTabWidth();
    // 0 no selection, 1 within one line, 2 over several lines.
    int GetSelectionMode() const { return m_edit.GetSelectionMode(); }
    int SetTabWidth(int width);
    // What changed for all views of the settings: SETTINGS_ bits.
    void OnSettingsChanged(unsigned what) override;
    LRESULT GetCellSize() const { return MAKELONG(m_cellWidth, m_cellHeight); }
    LRESULT OnViewRequest(WPARAM code, LPARAM lParam);

    // --- spelling marks and word marks (TextViewSpell.cpp) ---
    // Marks the misspelt words of a line in its colour bytes (bit 7);
    // whether a mark or the line's count changed.
    int SpellCheckLine(int line);
    // The same for the words of a line longer than the lines checked whole
    // that touch bytes [from, to); whether a mark changed.  Nothing for a
    // line checked whole.
    int SpellCheckBytes(int line, int from, int to);
    // The spell flag word of all views (initial 0x5B): (value AND mask) OR
    // (old AND NOT mask); recolours every view when it changed.  Returns the
    // new word.
    unsigned SetSpellFlags(unsigned value, unsigned mask);
    static unsigned GetSpellFlags();
    // Merges the flags, stores the name (null: the default dictionary) and
    // loads the main (0) or personal (1) word list under it.
    CDictionary *LoadDictionary(const char *name, unsigned flags, unsigned mask, int personal);
    static const char *GetDictionaryName(int personal);
    static CDictionary *GetDictionary(int personal);
    // The explicit word mark and the caret-word highlight (MARKWORD_ flags);
    // the mark's length in bytes, 0 when removed or disabled for the view.
    int MarkWord(const void *text, unsigned flags);
    int MarkCaretWord(const void *text, unsigned flags);
    // Colours the lines of every view again, so that their spelling marks
    // follow changed settings or word lists.
    static void RecolorForSpelling();
    // The UTF-8 text of the explicit mark or (caretWord) the caret-word
    // highlight; empty when none is set.
    const char *GetMarkText(bool caretWord) const { return (caretWord ? m_caretMark : m_wordMark).text; }

    // --- window life and commands (TextViewCommands.cpp) ---
    int OnCreate(LPCREATESTRUCTA lpCreateStruct);
    void OnTimer(UINT_PTR nIDEvent);
    void OnSetFocus(CWnd *pOldWnd);
    void OnKillFocus(CWnd *pNewWnd);
    void OnUpdateCommand(CCmdUI *pCmdUI);

    // --- clipboard, memories, key snippets (Clip/TextViewClipboard.cpp) ---
    // Copies the selection into memory 0 to 9, else onto the clipboard; the
    // length copied, 0 when nothing was.
    int CopyToMemory(int index);
    // Replaces the selection by memory 0 to 9, key snippet slot index - 48
    // (48 to 102), else the clipboard text, as one undo step; 1 when text
    // went in.
    int PasteFromMemory(int index);
    // Memory operations for a command router: the memory is the command id
    // less the first id of its range (ID_MEMORY_COPY_FIRST and the
    // accelerator ranges in Editor/resource.h).
    virtual int CopyToMemoryCmd(UINT id);
    virtual int CopyToMemoryAccel(UINT id);
    virtual int PasteMemoryAccel(UINT id);
    void OnMemoryCopyAccel(UINT id) { CopyToMemoryAccel(id); }
    void OnMemoryPasteAccel(UINT id) { PasteMemoryAccel(id); }
    void OnMemoryCopyCommand(UINT id) { CopyToMemoryCmd(id); }
    int LoadKeySnippets(const char *name);
    const CKeySnippets &GetKeySnippets() const { return m_snippets; }
    const CTextMemories &GetMemories() const { return m_memories; }
    // Pastes the clipboard over a one-line selection and selects the same
    // columns of the next line (keypad 5 without NumLock); with `count` a
    // number on the clipboard is counted up for the next paste.
    int ColumnPaste(bool count);
    // Where clipboard failures go: a message box by default, shown once the
    // keys typed meanwhile have been handled (a seam for tests).
    static void(__cdecl *s_reportClipError)(HWND owner, const char *text);

    // --- drag and drop (Clip/TextViewDragDrop.cpp) ---
    int StartDrag();
    virtual DROPEFFECT OnDragEnter(COleDataObject *pDataObject, DWORD keyState, CPoint point);
    virtual DROPEFFECT OnDragOver(COleDataObject *pDataObject, DWORD keyState, CPoint point);
    virtual void OnDragLeave();
    virtual BOOL OnDrop(COleDataObject *pDataObject, DROPEFFECT dropEffect, CPoint point);
    virtual DROPEFFECT OnDragScroll(DWORD keyState, CPoint point);
    int OnMouseMoveHook(UINT mouseFlags, int x, int y, int column, int line) override;
    int OnLButtonUpHook(UINT mouseFlags, int x, int y, int column, int line) override;
    void EnableDrops(bool on) { m_dropsAccepted = on; }
    void EnableDrags(bool on) { m_dragsStarted = on; }
    bool IsDragArmed() const { return m_dragArmed; }
    // The view that last had a drag over it, null after it left.
    static CTextView *GetDropView() { return s_dropView; }

    // --- typing, caret, selection and undo (TextViewEdit.cpp) ---
    int SetCursorPos(int x, int y, unsigned flags) override;
    int OnCharHook(UINT character, UINT keyFlags) override;
    int OnKeyDownHook(UINT virtualKey, UINT keyFlags) override;
    int OnLButtonDblClkHook(UINT mouseFlags, int x, int y, int column, int line) override;
    int OnLButtonDownHook(UINT mouseFlags, int x, int y, int column, int line) override;
    void OnScrolled() override;
    int SelectWordAt(int column, int line);
    int SelectWordAtCaret() { return SelectWordAt(m_caretColumn, m_caretLine); }
    void SaveSelection() { m_edit.SaveSelection(); }
    int SetSavedSelection(int x1, int y1, int x2, int y2) { return m_edit.SetSavedSelection(x1, y1, x2, y2); }
    int InSavedSelection(int column, int line) const { return m_edit.InSavedSelection(column, line); }
    // The tick count of the click handling (a seam for tests).
    static DWORD(WINAPI *s_tickCount)();
    // The millisecond clock that bounds the background colouring's slices,
    // finer than the tick count (a seam for tests).
    static DWORD(WINAPI *s_sliceClock)();
    // Whether keys or mouse clicks wait for the thread, which end a
    // background slice early (a seam for tests).
    static BOOL(WINAPI *s_inputWaits)();
    int EditChar(UINT character, int record);
    int DeleteSelection(int pair);
    int BlockIndent(int outdent);
    int UndoSnapshotBefore(int first, int end);
    int UndoSnapshotAfter(int first, int end);
    // The record of lines first..end-1 as they were before a change just
    // made, from their text taken before it (CTextEdit::UndoSnapshotText).
    int UndoSnapshotTaken(int first, int end, char *text);
    int UndoRedo(int count);
    void ClearUndo() { m_edit.ClearUndo(); }
    CPoint GetAnchor() const;
    // The selection's ends and the text's change count: a command that
    // waits for the user between reading the selection and acting on it
    // (another program's requests and keys are answered meanwhile) takes
    // a mark before and acts only when the mark is still the same.
    struct SelectionMark {
        CPoint anchor;
        CPoint caret;
        unsigned changes;
        bool operator==(const SelectionMark &other) const
        {
            return anchor == other.anchor && caret == other.caret && changes == other.changes;
        }
        bool operator!=(const SelectionMark &other) const { return !(*this == other); }
    };
    SelectionMark MarkSelection() const { return {GetAnchor(), GetCursorPos(), GetTextChangeCount()}; }
    // Counts the changes of the text: the same count later means the same
    // text (CLineStore::GetChangeCount).
    unsigned GetTextChangeCount() const { return m_lines.GetChangeCount(); }
    CPoint SelectTo(int column, int line);
    CPoint SelectToPt(POINT point) { return SelectTo(point.x, point.y); }
    int GetSelectionStart(int &column, int &line) const { return m_edit.GetSelectionStart(column, line); }
    int GetSelectedLines(int &first, int &end) const { return m_edit.GetSelectedLines(first, end); }
    int HitSelection(int column, int line) const { return m_edit.HitSelection(column, line); }
    void SelectAll();
    void SetViewOptions(unsigned options) { m_edit.SetViewOptions(options); }
    unsigned GetViewOptions() const { return m_edit.GetViewOptions(); }
    CTextEdit &GetEditor() { return m_edit; }

    // --- search and replace (SearchCommands/TextViewSearch.cpp) ---
    // Finds a text (null: the last search text) by the FIND_ mode bits and
    // ViewOptions and selects the match; non-zero when found, the match
    // length in bytes in `length` (may be null).
    int Find(const char *text, int mode, int *length = nullptr);
    // Replaces the current match, or every match, by a text (null: the last
    // replacement); the number of replacements.
    int Replace(const char *search, const char *replacement, int mode);
    // The line (counted from 1) that the last replacing of every match
    // left as it was, since its new text would not fit (too long a line,
    // too many lines, no memory), which ended that run; 0 when none.
    int ReplaceLeftLineWhole() const { return m_replaceLeftLine; }
    void AddFindHistory(const char *utf8);
    const CFindHistory &GetFindHistory() const { return m_findHistory; }
    const std::string &GetLastFindText() const { return m_lastFind; }
    // The pattern matcher on the scheme's character tables (PATTERN_ flags).
    int MatchPattern(const char *pattern, int patternLength, const char *text, int textLength, int flags) const;
    int ShowFindDialog();
    int ShowReplaceDialog();
    int FindNext();
    int FindWord();
    int ShowOptionsDialog();

protected:
    void OnEditUndo();
    void OnEditRedo();
    void OnEditCut();
    void OnEditCopy();
    void OnEditPaste();
    void OnEditClear();
    void OnSelectAll();
    void OnSelectWord();
    void OnSpellToggle();
    void OnUpdateSpellToggle(CCmdUI *pCmdUI);
    void OnCopyContextWord(); // Clip/TextViewClipboard.cpp
    void OnCaretWordCommand() { ToggleCaretWord(); }
    void OnFind() { ShowFindDialog(); }
    void OnReplace() { ShowReplaceDialog(); }
    void OnFindNext() { FindNext(); }
    void OnFindWord() { FindWord(); }
    void OnViewOptions() { ShowOptionsDialog(); }
    DECLARE_MESSAGE_MAP()
    // Runs an engine operation with the view's flags and takes over its
    // caret, line count, modified flag and repaint marks.
    template <class Op> int RunEdit(Op op);
    void HoldCaretMarksOnTheirLine(CPoint caretBefore);
    static int AskChangeVeto(void *view, int column, int line, int modified);

protected:
    // Appends the view's items to a context menu for a client point (images
    // when `ownMenu`); true when the owner's hook took the menu over.
    bool FillContextMenu(CMenu &menu, int x, int y, bool ownMenu);
    // Keeps the base view's line count with the store's.
    void SyncLineCount();
    void RepaintFromLine(int line, int flags);

    CLineStore m_lines;
    SelectionMark m_printOffered{}; // the selection the print dialog was offered
    CSyntaxScheme m_scheme;
    int m_numberMarginWidth = MARGIN_WIDTH_DEFAULT;
    int m_readOnly;
    int m_modified;
    bool m_wordMarksDisabled;
    bool m_caretWordDisabled;
    CTextDropTarget *m_dropTarget = nullptr; // from RegisterDropTarget until RevokeDropTarget
    CTextEdit m_edit{m_lines}; // typing engine and undo ring over m_lines
    CTextMemories m_memories;
    // Search: last texts (UTF-8) and the history.
    std::string m_lastFind;
    std::string m_lastReplace;
    int m_replaceLeftLine = 0; // ReplaceLeftLineWhole
    CFindHistory m_findHistory;
    // The 8-bit text a dialog was opened with and, when the code page
    // lacks some of its characters, the UTF-8 text it stands for.
    std::string m_seedAnsi;
    std::string m_seedUtf8;
    CKeySnippets m_snippets;
    bool m_dropsAccepted = true;
    bool m_dragsStarted = true;
    bool m_ownDrag = false;
    DROPEFFECT m_dropEffect = DROPEFFECT_NONE;
    bool m_dragArmed = false;
    bool m_statusPanesActive = false;
    int m_lastStatusState = -1;
    bool m_statusHeld = false; // an edit by a key has not been shown in the panes yet
    char m_lastStatusText[256] = "";
    // The cell of the last context menu and the misspelt word found there
    // (bytes of m_contextWordLine; an empty range when none).
    CPoint m_contextCell = CPoint(-1, -1);
    bool m_contextOffered = false;    // a context menu was opened
    SelectionMark m_contextMark = {}; // the selection and text it was opened on
    int m_contextWordLine = -1;
    int m_contextWordStart = 0;
    int m_contextWordEnd = 0;
    CPoint m_armPoint; // client point and cell of the button-down that armed a drag
    CPoint m_armCell;
    static CTextView *s_dropView;

private:
    void OnCreated();
    // Makes the view's OLE drop target and registers it (Clip/TextViewDragDrop.cpp);
    // revoking frees it.
    void RegisterDropTarget();
    void RevokeDropTarget();
    // The selection as copied, in UTF-16 (malloc, terminated): the range,
    // whole lines with the line-wise option, blanks for a selection in
    // virtual space.  CLIPTEXT_NO_TEXT when empty, CLIPTEXT_NO_MEMORY when
    // the copy cannot be made.
    ClipTextResult SelectionUtf16Alloc(wchar_t **text, int *units) const;
    // Ctrl with a key (first part of the key-down hook); -1 when the key
    // is left to the caret keys.
    int OnCtrlKeyDown(UINT virtualKey, bool shift);
    bool ReportClipResult(ClipTextResult result);
    // Replaces the selection by `text` (UTF-16 of `units` units, or 8-bit
    // text for form 0) as one undo step, once the veto allows it; 1 when
    // text went in.
    int PasteText(const void *text, int units, int form);
    // The settings key path of the view's own values and key snippets.
    bool SettingsKeyPath(char *buffer, int capacity) const;
    // The key path of a settings name, the view's own for null.
    bool ViewKeyPath(const char *name, char *buffer, int capacity) const;
    // The colour entry under the caret, as the colour dialog preselects it.
    int CaretColorEntry() const;
    // The columns of the word around a cell; false when none lies there.
    bool WordColumnsAt(int column, int line, int &first, int &end) const;
    // The misspelt word under a cell into `word`; false when none is there.
    bool FindMisspeltWord(int column, int line, char word[CONTEXT_WORD_SIZE]);
    void SendStatusPanes(WPARAM code, LPARAM request);
    PatternTables SearchTables() const;
    // The 8-bit text of a dialog as UTF-8 (or a UTF-8 text as it is).
    std::string SearchTextUtf8(const char *text, bool utf8) const;
    // Fills a dialog's text buffer (260 bytes) with the text to search.
    void SeedDialogText(char *buffer);
    int ReplaceCurrent(const std::string &replacement);
    int ReplaceAll(const std::string &search, const std::string &replacement, int mode);
    // A replace-all run: what it searches and puts in, where it stands.
    struct ReplaceRun;
    // Replaces the matches of one line from `first` on by one change of the
    // line (and of the lines its replacements break off), without repaint;
    // false when the run ends there (a veto, the run back at its start, or
    // a new text the store cannot take: the line then stays as it was).
    bool ReplaceInLine(ReplaceRun &run, TextMatch first);
    // Puts the line the run built in place of line `line`; false when the
    // store cannot take it.
    bool PutReplacedLine(ReplaceRun &run, int line);
    void SelectMatch(const TextMatch &match, bool selectOnly);
    void ReplayArmedClick();
    // What of a UTF-16 text may go in; with ADMIT_WITHOUT_UNHELD `kept`
    // holds the text without the characters the code page lacks.
    TextAdmission AdmitUtf16(const wchar_t *text, int units, std::wstring &kept);
    // Inserts dropped text at a cell as one undo step with a deletion
    // that went before it (paired).
    int InsertDropped(const wchar_t *text, int units, int column, int line, bool paired);
    // Applies the point flags; false when the word asked for is missing.
    bool ResolvePoints(int &x1, int &y1, int &x2, int &y2, int flags) const;
    CLineStore::ColourDefaults ColourDefaultsOf(int line) const;
    // Hands the shared option word to the editing engine of every view.
    static void ApplyOptionsToAll();
    void FollowCaretLine(int caretLine);
    // After an insertion with TEXTOP_UNDO_POINTS from `firstLine` to the
    // caret: colours it; when text went in (`inserted`, and not empty)
    // completes its undo record (one step with the deletion before it when
    // paired) and marks the view modified; repaints.  The record written,
    // or null.
    UndoRecord *FinishInsertion(int firstLine, bool inserted, bool paired, int modifiedBefore);
    // Writes an inserted range into the current undo record (TEXTOP_UNDO_ flags).
    void RecordInsertion(const CLineStore::InsertResult &inserted, int flags);
    void OnFocusChanged(bool gained);
    void OnLineInserted(int index) override;
    void OnLineDeleted(int index) override;
    template <class Fn, class... Args> void CallLineHook(int kind, Args... args);
    // Colours every line that an edit changed (and the line after each), on
    // until the colouring state stops changing or past the coloured lines:
    // the colours then are those a fresh colouring of the text gives
    // (TextViewColoring.cpp).
    void ColorChangedLines();
    // Drops every colour array and state before the scheme changes.
    void ForgetColouring();
    // Colours the coloured lines again (the spelling marks changed).
    void RecolourShownLines();
    // Makes the colours of lines [first, end) ready to be read.
    void PrepareColours(int first, int end) const;
    // Whether lines are checked for spelling: checking on, a word list
    // loaded and a scheme that colours (TextViewSpell.cpp).
    bool SpellChecking() const;
    // Marks the misspelt words of a long line in columns [firstColumn,
    // firstColumn + columns), the part about to be painted.
    void SpellCheckShown(int line, int firstColumn, int columns);
    // PrepareColours' work: joins the lines to the coloured span, or starts
    // a new span where they lie far from it, and keeps the span bounded.
    void ColourLines(int first, int end);
    // The end states down to the line before `line`, without colours.
    void CarryStateTo(int line);
    // The background timer's tick: carries the end states on from the
    // watermark for about one slice of time.
    void CarryStatesSlice();
    // Starts the background timer while end states are left to carry with
    // a scheme of keywords, and stops it otherwise; only with a window.
    void ScheduleStateCarrying();
    // Colours lines [first, end), whose line before holds its end state.
    void ColourSpan(int first, int end);
    // How many lines keep their colours at most.
    int ColouredLinesMax() const;
    void FollowLineInserted(int index);
    void FollowLineDeleted(int index);
    // The end states of lines [0, m_statesValid) are those of a fresh
    // colouring; lines [m_colouredFirst, m_colouredEnd) hold their colour
    // arrays and spelling marks, and with a scheme of keywords no other line
    // does.
    int m_statesValid = 0;
    int m_colouredFirst = 0;
    int m_colouredEnd = 0;
    // Whether ID_TIMER_CARRY_STATES runs.
    bool m_carryingStates = false;

    // A word mark as stored: the line painter reads it as a LineMark.
    struct WordMark {
        unsigned char first = 0;       // the text's first byte under the case mask, 0: none
        unsigned char caseMask = 0xFF; // 0xDF ignores ASCII case
        int length = 0;
        int wholeWord = 0;             // -1: marks disabled for the view
        char text[64] = {};
    };
    // Visible lines that show a mark: the first few and how many.
    struct MarkLines {
        int lines[4] = {};
        int count = 0;
        int first = -1;
    };
    static LineMark PaintedMark(const WordMark &mark);
    bool MarkShownIn(const WordMark &mark, int line) const;
    void CollectMarkLines(const WordMark &mark, MarkLines &lines) const;
    int SetWordMark(WordMark &mark, const void *text, unsigned flags);
    // The caret-word timer: after the pause, highlights the word at the
    // caret or the selected word as the mode says.
    void OnCaretWordTick();
    // The word the caret-word mode highlights (UTF-8), its length; 0 for none.
    int CaretWordText(unsigned mode, char *word) const;
    WordMark m_wordMark;
    WordMark m_caretMark;
    unsigned char m_caretWordCountdown = 0;

    struct ViewHook {
        ViewHookProc callback;
        INT_PTR user;
    };
    ViewHook m_hooks[VIEWHOOK_COUNT];
    ITextAdmission *m_admission = nullptr;
    // The stored hook of a kind; callers pass one of the VIEWHOOK_ kinds.
    const ViewHook &Hook(int kind) const
    {
        QW_ASSERT(kind >= 1 && kind <= VIEWHOOK_COUNT);
        return m_hooks[kind - 1];
    }
};
