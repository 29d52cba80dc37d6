// The toolbar control's data model: the window lock, buttons (insertion,
// deletion, references, check groups, visual state), the string table,
// the colour table and the labels.  Everything works on a ToolbarExState;
// a state without a window only skips the invalidation.
#pragma once

#include "Controls/Toolbar/ToolbarEx.h"

// The window lock.  Leaving checks that this thread holds it; when not, a
// message box names the check site and the lock is left alone.
void Tbx_Lock(ToolbarExState *state);
void Tbx_Unlock(ToolbarExState *state, int site);

// Holds the lock for a scope; Release and Retake bracket a notification.
class TbxLockScope {
public:
    TbxLockScope(ToolbarExState *state, int site) : m_state(state), m_site(site) { Tbx_Lock(state); }
    ~TbxLockScope()
    {
        if (m_held)
            Tbx_Unlock(m_state, m_site);
    }
    TbxLockScope(const TbxLockScope &) = delete;
    TbxLockScope &operator=(const TbxLockScope &) = delete;
    void Release()
    {
        Tbx_Unlock(m_state, m_site);
        m_held = false;
    }
    void Retake()
    {
        Tbx_Lock(m_state);
        m_held = true;
    }

private:
    ToolbarExState *m_state;
    int m_site;
    bool m_held = true;
};

// Sets the defaults of a zero-filled state record.
void Tbx_InitState(ToolbarExState *state);
// Frees buttons, strips, strings and labels (not the lock).
void Tbx_FreeContents(ToolbarExState *state);

void Tbx_Invalidate(const ToolbarExState *state, const RECT *rect);
void Tbx_InvalidateButton(const ToolbarExState *state, int index);
void Tbx_InvalidateRowFrom(const ToolbarExState *state, int index);

ToolbarExButton *Tbx_Button(const ToolbarExState *state, int index);
bool Tbx_IsSeparator(const ToolbarExButton *button);
bool Tbx_IsHidden(const ToolbarExButton *button);

// Inserts a copy of a TBBUTTON (extended style cleared unless kept): the
// position, or -1 when memory fails.
int Tbx_InsertButton(ToolbarExState *state, int position, const TBBUTTON *source, bool keepExStyle);
// Inserts `count` buttons as TB_ADDBUTTONS and TBXM_ADDBUTTONSAT read their
// wParam: TRUE when every insertion succeeded, FALSE for a refused wParam.
BOOL Tbx_AddButtons(ToolbarExState *state, WPARAM wParam, const TBBUTTON *buttons, bool keepExStyle);
bool Tbx_DeleteButton(ToolbarExState *state, int index);

// The checked member of the check group around a button, -1 when none.
int Tbx_FindGroupChecked(const ToolbarExState *state, int index);
bool Tbx_IsGroupMember(const ToolbarExButton *button);
// TB_CHECKBUTTON: 1 when done, 0 when the button already was its group's checked one.
int Tbx_CheckButton(ToolbarExState *state, int index, bool check);
// A click on a check button: toggles it, or makes a group member the checked one.
void Tbx_ClickCheck(ToolbarExState *state, int index);

// The look (0-7) a button shows with the given hot state and mouse buttons.
int Tbx_LookOf(ToolbarExState *state, const ToolbarExButton *button, bool hot, bool overArrow, int mouseBits);
// The mouse buttons (1 left, 2 right) that count as held for a button.
int Tbx_CountingMouseBits(const ToolbarExButton *button);
// Recomputes a button's look from the last hot-tracking update and
// invalidates it; a hidden button is left alone.
void Tbx_RefreshButton(ToolbarExState *state, int index);

// The string table.
const ToolbarExString *Tbx_String(const ToolbarExState *state, INT_PTR index);
// Adds the strings of a buffer (see TB_ADDSTRING): the index of the first,
// -1 when a string is too long or memory fails (then nothing is added).
int Tbx_AddStrings(ToolbarExState *state, const void *buffer, WPARAM form, bool wide);
// Adds the strings of a string resource whose first character separates them.
int Tbx_AddResourceStrings(ToolbarExState *state, HMODULE module, UINT id);
int Tbx_DeleteStrings(ToolbarExState *state, int first, int count);
// The first string from `start` (at most `entries` of them) equal to the
// text: its index, or -1.
int Tbx_FindString(const ToolbarExState *state, const wchar_t *text, int length, int start, int entries);
// Widens ANSI text with the system code page into `out` (capacity units):
// the length, or -1 when it does not fit.
int Tbx_Widen(const char *text, int length, wchar_t *out, int capacity);
// Sets a button's string to the text (added when absent): the string
// index, -1 when memory fails.
INT_PTR Tbx_SetButtonText(ToolbarExState *state, int index, const wchar_t *text);

// The colour table.
void Tbx_RecomputeColors(ToolbarExState *state);
COLORREF Tbx_SetColor(ToolbarExState *state, int index, COLORREF color);

// Labels.
bool Tbx_AddLabel(ToolbarExState *state, const TBX_LABELDESC *desc, const wchar_t *text);
bool Tbx_RemoveLabel(ToolbarExState *state, DWORD key);
void Tbx_FreeLabels(ToolbarExState *state);

// Heap helpers of the control's records.
void *Tbx_Alloc(size_t size);
void Tbx_Free(void *block);
// Grows an array of `itemSize` items to at least `needed` items.
bool Tbx_Grow(void **array, int *capacity, int needed, int step, size_t itemSize);
