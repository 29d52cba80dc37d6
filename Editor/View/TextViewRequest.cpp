// The option word and tab width that all text views share, and the text
// view's answers to WM_VIEW_REQUEST.  Codes that carry values serve any
// sender; codes that pass a request block are for the editor's own dialogs
// only, because a pointer from another process (or one posted from
// anywhere) cannot be checked once it arrives.
#include "Editor/View/TextView.h"

#include "Framework/WinApp.h"

unsigned ViewOptions = 0x1849;

namespace {

int s_tabWidth = 4;
const int kMinTabWidth = 1;
const int kMaxTabWidth = 32;

// The block SendViewRequest is handing over on this thread, if any.
thread_local const ViewRequestArgs *t_pendingArgs = nullptr;

// Whether the request only reads the view.
bool ReadsOnly(WPARAM code)
{
    switch (code) {
    case VIEWREQ_GETCURSOR:
    case VIEWREQ_GETSCROLLORIGIN:
    case VIEWREQ_GETANCHOR:
    case VIEWREQ_GETOPTIONS:
    case VIEWREQ_GETCELLSIZE:
    case VIEWREQ_GETCOLORID:
        return true;
    default:
        return false;
    }
}

} // namespace

LRESULT SendViewRequest(HWND window, UINT code, ViewRequestArgs &args)
{
    const ViewRequestArgs *outer = t_pendingArgs;
    t_pendingArgs = &args;
    LRESULT result = ::SendMessageA(window, WM_VIEW_REQUEST, code, (LPARAM)&args);
    t_pendingArgs = outer;
    return result;
}

unsigned CTextView::SetOptions(unsigned value, unsigned mask)
{
    const unsigned previous = ViewOptions;
    const unsigned next = (value & mask) | (previous & ~mask);
    if (next == previous)
        return previous;
    const unsigned changed = next ^ previous;
    ViewOptions = next | VIEWOPT_CHANGED;
    ApplyOptionsToAll();
    if (changed & VIEWOPT_CARET_WORD_MODE)
        m_caretWordCountdown = 1;
    if (changed & VIEWOPT_LINE_NUMBERS)
        SetMarginWidth((next & VIEWOPT_LINE_NUMBERS) ? m_numberMarginWidth : 0);
    // Selections and bracket pairs are drawn differently now.
    if (changed & (VIEWOPT_LINEWISE | VIEWOPT_BRACKETS | VIEWOPT_LINE_NUMBERS))
        NotifySettingsChanged(SETTINGS_REPAINT);
    return previous;
}

int CTextView::GetTabWidth()
{
    return s_tabWidth;
}

int CTextView::SetTabWidth(int width)
{
    const int previous = s_tabWidth;
    if (width < kMinTabWidth || width > kMaxTabWidth || width == previous)
        return previous;
    s_tabWidth = width;
    ViewOptions |= VIEWOPT_CHANGED;
    NotifySettingsChanged(SETTINGS_LINE_WIDTHS | SETTINGS_LAYOUT | SETTINGS_REPAINT);
    return previous;
}

void CTextView::OnSettingsChanged(unsigned what)
{
    if (what & SETTINGS_LINE_WIDTHS) {
        m_lines.SetTabWidth(s_tabWidth);
        m_lines.RemeasureWidths();
        SyncLineCount();
    }
    if (what & SETTINGS_COLORS)
        RecolourShownLines();
    if (what & SETTINGS_LAYOUT)
        UpdateView(0);
    InvalidateAll();
    if (what & SETTINGS_REPAINT)
        Refresh(1);
}

LRESULT CTextView::OnViewRequest(WPARAM code, LPARAM lParam)
{
    // While the program waits for another one (one that holds the clipboard
    // a copy, cut or paste waits for, a tool step's program), the command
    // that waits goes on with the caret, the selection and the text it
    // began with: a request that would move or change them is answered 0.
    if (!ReadsOnly(code) && AfxGetApp()->IsWaitingForProgram())
        return 0;
    const ViewRequestArgs *args = nullptr;
    switch (code) {
    case VIEWREQ_SETOPTIONS:
    case VIEWREQ_FIND:
    case VIEWREQ_REPLACE:
    case VIEWREQ_MARKWORD:
    case VIEWREQ_MARKCARETWORD:
        // Only the block this thread is handing over right now is read.
        if (lParam == 0 || (const ViewRequestArgs *)lParam != t_pendingArgs)
            return 0;
        args = t_pendingArgs;
        break;
    default:
        break;
    }

    switch (code) {
    case VIEWREQ_SELECTTO: {
        CPoint anchor = SelectTo((short)LOWORD(lParam), (short)HIWORD(lParam));
        return MAKELONG((WORD)anchor.x, (WORD)anchor.y);
    }
    case VIEWREQ_GETANCHOR: {
        CPoint anchor = GetAnchor();
        return MAKELONG((WORD)anchor.x, (WORD)anchor.y);
    }
    case VIEWREQ_SETOPTIONS:
        return SetOptions((unsigned)args->value, (unsigned)args->mask);
    case VIEWREQ_GETOPTIONS:
        return GetOptions();
    case VIEWREQ_GETCELLSIZE:
        return GetCellSize();
    case VIEWREQ_GETCOLORID:
        return GetColorIdAt((short)LOWORD(lParam), (short)HIWORD(lParam));
    case VIEWREQ_SETTABWIDTH:
        return SetTabWidth((int)lParam);
    case VIEWREQ_MARKWORD:
        return MarkWord(args->text, (unsigned)args->value);
    case VIEWREQ_MARKCARETWORD:
        return MarkCaretWord(args->text, (unsigned)args->value);
    case VIEWREQ_FIND:
        return Find(args->text, args->value);
    case VIEWREQ_REPLACE:
        return Replace(args->text, args->replacement, args->value);
    default:
        return CAnsiView::OnViewRequest(code, lParam);
    }
}
