// The common part of the selection dialogs ("Auswahl"): the entries the
// caller offers, title, prompt, result and the size adjustment, and the
// template in memory all three are built from.
#pragma once

#include "Controls/Select/SelectEntries.h"
#include "Framework/Dialog.h"
#include "Framework/String.h"
#include "WinKit/MemDialogTemplate.h"

#include <vector>

// Control ids shared by the dialogs.
constexpr int IDC_SELECT_PROMPT = 1131;

// A width or height adjustment with this high word scales the template's
// size by (low word / 347) for the width and (low word / 301) for the height;
// any other non-zero value adds (value * size / 347) or (/ 301) pixels.
constexpr int SELECT_SIZE_SCALE = 0x12340000;

// The size of a dialog after an adjustment; divisor is 347 for widths and
// 301 for heights.
int SelectDialog_AdjustedSize(int size, int adjust, int divisor);

// The template of a selection dialog: caption "Auswahl" and the dialogs'
// font. Controls are visible only when their style says so.
class CSelectTemplate : public CMemDialogTemplate {
public:
    CSelectTemplate(DWORD style, short cx, short cy);
    void Add(ControlClass cls, WORD id, const char *text, DWORD style, short x, short y, short cx, short cy)
    {
        AddItem(cls, id, text, style, x, y, cx, cy);
    }
    // The "OK" and "Abbrechen" buttons, both 50 x 14, at one height.
    void AddButtons(short okX, short cancelX, short y);
};

class CSelectDialog : public CDialog {
public:
    explicit CSelectDialog(CWnd *parent);

    void SetTitle(const char *text) { title = text ? text : ""; }
    void SetPrompt(const char *text) { prompt = text ? text : ""; }
    // The index the entry got (see SelectEntries.h for the positions), or -1.
    int AddEntry(int position, int value, const char *text, BYTE mark = 0);
    // The index of the first entry with the text, which also becomes the
    // current index; -1 (current index unchanged) when there is none.
    int FindEntry(const char *text, BOOL ignoreCase);
    int GetEntryValue(int index) const { return entries.Value(index); }
    BOOL SetEntryValue(int index, int value) { return entries.SetValue(index, value); }
    BOOL GetEntryMark(int index) const { return entries.Mark(index) != 0; }
    const char *GetEntryText(int index) const { return entries.Text(index); }
    BOOL GetEntryText(int index, char *buffer, int size) const { return entries.CopyText(index, buffer, size); }
    int GetEntryCount() const { return entries.Count(); }
    void SortByText() { entries.SortByText(); }
    void SortByValue() { entries.SortByValue(); }
    void RemoveAllEntries() { entries.RemoveAll(); }
    const char *GetResultText() const { return resultText; }
    int GetResultValue() const { return resultValue; }

    CString resultText;
    CString title;
    CString prompt;
    int resultValue = 0;
    int mode = 0;
    int cancelAllowed = 1;
    int current = -1;
    int widthAdjust = 0;
    int heightAdjust = 0;
    int focusList = 0;

protected:
    // Caption, prompt (hidden when empty) and the size adjustment; returns
    // how many pixels the adjustment added to the width and the height.
    SIZE InitCommon();
    // Shows the one of the alternative controls that the mode chose.
    CWnd *ShowControl(int id);
    // The result of the entry at index (none for -1).
    void TakeResult(int index);

    CSelectEntries entries;
};

// Where the list and tree dialogs were last closed, process-wide, and
// whether a position lies on the screen well enough to reopen there.
struct SelectDialogPlace {
    bool known = false;
    POINT topLeft = {0, 0};
    void Store(HWND dialog);
    void Restore(HWND dialog) const;
};
bool SelectDialog_PlaceUsable(POINT topLeft, int screenWidth, int screenHeight);
