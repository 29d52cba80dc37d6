// The editing engine of the text view: caret, anchor and selection over a
// line store, the typing engine (insert and overwrite, Tab, Enter with
// indentation, Backspace, Delete, typing beyond a line's end), deleting a
// selection, block indentation and the undo ring with its player.  The view
// owns one and forwards its character, key and mouse hooks to it; what
// changed is left in a dirty word (AnsiDirty.h) for the view to paint.
#pragma once

#include "Editor/Edit/CaretFlags.h"
#include "Editor/Edit/LineStore.h"
#include "Editor/Edit/UndoRing.h"

// View option bits the engine reads.
const unsigned VIEWOPT_VIRTUAL_SPACE = 0x1;    // the caret may stand beyond a line's end
const unsigned VIEWOPT_LINEWISE = 0x2;         // a multi-line selection takes whole lines
const unsigned VIEWOPT_PLAIN_DELETE_UNDO = 0x4; // undoing a deleted selection leaves the caret at its end
const unsigned VIEWOPT_BRACKETS = 0x8;         // show the partner of a bracket at the caret
const unsigned VIEWOPT_BRACKET_RANGES = 0x800; // and the range between them
const unsigned VIEWOPT_STOP_BLANK_PUNCT = 0x1000;
const unsigned VIEWOPT_STOP_WORD_STARTS = 0x2000;
const unsigned VIEWOPT_STOP_CAMEL = 0x4000;
const unsigned VIEWOPT_UNDERSCORE_SEPARATES = 0x8000;


// Answers whether a change at a cell may happen (0 refuses).
typedef int (*EditVetoProc)(void *user, int column, int line, int modified);
typedef void (*EditBeepProc)();

class CTextEdit {
public:
    explicit CTextEdit(CLineStore &lines);

    // --- state ---
    int GetCaretColumn() const { return m_caretX; }
    int GetCaretLine() const { return m_caretY; }
    int GetRememberedColumn() const { return m_rememberedColumn; }
    void SetViewOptions(unsigned options);
    unsigned GetViewOptions() const { return m_options; }
    void SetReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool IsReadOnly() const { return m_readOnly; }
    void SetModified(bool modified) { m_modified = modified; }
    bool IsModified() const { return m_modified; }
    void SetOverwrite(bool overwrite) { m_overwrite = overwrite; }
    bool IsOverwrite() const { return m_overwrite; }
    void SetVeto(EditVetoProc veto, void *user) { m_veto = veto; m_vetoUser = user; }
    void SetBeep(EditBeepProc beep) { m_beep = beep; }
    // Refuses an edit audibly (through the beep set, if any).
    void Beep();
    // The repaint marks collected since the last call.
    unsigned TakeDirty();
    CUndoRing &GetUndoRing() { return m_undo; }
    void ClearUndo() { m_undo.ClearUndo(); }
    // After the text was replaced as a whole: caret home, no selection (the
    // saved one too), no undo.
    void Reset();

    // --- caret and selection ---
    int SetCursorPos(int x, int y, unsigned flags);
    // The anchor, or the caret without a selection.
    void GetAnchor(int &column, int &line) const;
    // 0 none, 1 on one line, 2 over several lines.
    int GetSelectionMode() const { return m_selMode; }
    int GetSelectionStart(int &column, int &line) const;
    int GetSelectedLines(int &first, int &end) const;
    int HitSelection(int column, int line) const;
    void SelectAll();
    // Keys the engine handles before the view: Home, End, Insert, Delete,
    // the arrows with a selection and Ctrl+Left/Right.  1 when handled.
    int OnKeyDown(unsigned virtualKey, bool shift, bool ctrl);
    int MoveWord(bool right, bool extend);
    int MoveHome(bool extend);
    int MoveEnd(bool extend);

    // Brackets: up to four pairs (opening and closing characters at the
    // same index), and up to four colour entries (-1 none) whose brackets do
    // not count.  The search stays within the visible lines.
    void SetBrackets(const char *open, const char *close, const int excluded[4]);
    void SetVisibleLines(int first, int last) { m_pageFirst = first; m_pageLast = last; }
    // The partner of the bracket at the caret: false when none is shown;
    // direction -1 partner before the caret, 1 after it, 0 no range.
    bool GetBracketPair(int &column, int &line, int &direction) const;
    bool BracketPairShown() const { return m_pairShown; }

    // Word selection: characters counted from a byte offset of a line
    // forwards or backwards while they belong to a word (ScanWord) or are
    // punctuation (ScanPunctuation).
    int ScanWord(int line, int offset, bool forward) const;
    int ScanPunctuation(int line, int offset, bool forward) const;
    // Selects the word (else the punctuation run) at a cell, caret at its
    // end; the selection mode, 0 past the line's end.
    int SelectWordAt(int column, int line);
    // A double click at a tick; a click on its cell within 300 ms selects
    // the whole line (1), else 0.
    int OnDoubleClick(int column, int line, unsigned tick);
    int OnClick(int column, int line, unsigned tick);

    // A remembered selection (start included, end excluded), kept in
    // order with the direction it was made in: SetSavedSelection takes the
    // anchor first and the caret second, reversed when the caret lies
    // before the anchor.
    void SaveSelection();
    int SetSavedSelection(int x1, int y1, int x2, int y2);
    bool InSavedSelection(int column, int line) const;
    void GetSavedSelection(int &x1, int &y1, int &x2, int &y2) const
    {
        x1 = m_savedX1;
        y1 = m_savedY1;
        x2 = m_savedX2;
        y2 = m_savedY2;
    }
    bool SavedSelectionReversed() const { return m_savedReversed; }

    static int WordClass(unsigned character);
    static unsigned WordStopTable(unsigned viewOptions);
    unsigned GetWordStops() const { return m_wordStops; }

    // --- editing ---
    int EditChar(unsigned character, bool record);
    int DeleteSelection(bool pair);
    int BlockIndent(bool outdent);
    int UndoSnapshotBefore(int first, int end);
    int UndoSnapshotAfter(int first, int end);
    // UndoSnapshotBefore in two halves around a change that may fail: the
    // text of lines first..end-1 (the range clamped), null when there is
    // nothing to record or no memory for it; then, once the change is
    // made, the record of those lines as they were (the text taken over).
    char *UndoSnapshotText(int &first, int &end) const;
    int UndoSnapshotTaken(int first, int end, char *text);
    int UndoRedo(int count);

private:
    // Text primitives that keep the caret line with the lines.
    int RemoveRange(int &x1, int &y1, int &x2, int &y2, char **removed);
    bool InsertAt(const char *text, int length, int x, int y, int &endX, int &endY);
    bool PadLine(int line, int endColumn, int column);
    int LineWidth(int line) const { return m_lines.GetLineLength(line); }
    int ColumnToByte(int line, int column) const;
    int ByteToColumn(int line, int offset) const;
    bool AskVeto(int column, int line);
    void PlaceCaret(int column, int line);
    UndoRecord *BeginRecord(bool record);
    bool ClampSnapshotRange(int &first, int &end) const;
    int CommitLineSnapshot(int first, int end, char *text, unsigned type);
    void CommitRecord(UndoRecord *rec, unsigned type, int replayChar);

    int EditOnLine(unsigned c, UndoRecord *rec, bool afterSelection);
    int EditPastEnd(unsigned c, UndoRecord *rec);
    int EditTab(UndoRecord *rec, const char *text, int length, int p);
    int EditDelete(UndoRecord *rec, const char *text, int length, int p);
    int EditBackspace(UndoRecord *rec, const char *text, int length, int p);
    int EditEnter(UndoRecord *rec, const char *text, int length, int p);
    int EditCharacter(unsigned c, UndoRecord *rec, const char *text, int length, int p, bool afterSelection);
    bool ReplayRecord(UndoRecord &record, bool undo);
    void MatchBracket();
    int ScanRun(int line, int offset, bool forward, bool punctuation) const;
    bool BracketExcludedAt(const TextLine *line, int offset) const;

    CLineStore &m_lines;
    CUndoRing m_undo;
    int m_caretX, m_caretY;
    int m_anchorX, m_anchorY;
    int m_selMode;
    int m_rememberedColumn;
    unsigned m_options;
    unsigned m_wordStops;
    bool m_readOnly;
    bool m_modified;
    bool m_overwrite;
    bool m_replaying;
    unsigned m_dirty;
    EditVetoProc m_veto;
    void *m_vetoUser;
    EditBeepProc m_beep;

    char m_bracketOpen[5];
    char m_bracketClose[5];
    int m_bracketExcluded[4];
    int m_pageFirst, m_pageLast;
    bool m_pairShown;
    int m_pairX, m_pairY, m_pairDirection;

    int m_clickX, m_clickY;
    unsigned m_clickTick;
    bool m_clickArmed;

    int m_savedX1, m_savedY1, m_savedX2, m_savedY2;
    bool m_savedReversed;
};
