// CTextDoc: the caller link of "-F:" (the word at the caret or the
// selection sent to the caller window) and go to a line.
#include "Editor/Doc/TextDoc.h"

#include "Editor/Messages/RequestCodes.h"
#include "Editor/View/TextView.h"
#include "Editor/resource.h"

#include "Framework/WinApp.h"
#include "WinKit/BitmapCutOut.h"
#include "WinKit/NumberInputDialog.h"

#include <algorithm>
#include <vector>

namespace {

// How long the caller may take to take the text; a hung caller must not
// hang the editor.
const UINT kLookupTimeoutMs = 5000;
// The caller gets at most this many characters and the terminator.
const int kLookupTextSize = COPYDATA_TEXT_MAX;
// The context menu offers a word of at most this many bytes; its item shows
// image 4 (find) of the view's 13-pixel menu strip.
const int kLookupWordMax = 32;
const int kLookupImage = 4;
const int kMenuImageSize = 13;

// The cell whose word a lookup sends: the caret's for F4, the mouse's for
// the context menu; none (line -1) once the text it was set in went.
POINT LookupCell = {0, 0};

// The line (from 0) that a number typed into "Springe zu Zeile" names, read
// as the dialog reads numbers: one before the first line gives the first,
// one beyond the last the last, however many digits it has (the dialog's
// own value wraps from 2^31 on).
int LineOfNumber(const char *text, int lastLine)
{
    while (*text == ' ' || *text == '\t')
        ++text;
    const bool negative = *text == '-';
    if (*text == '-' || *text == '+')
        ++text;
    if (negative || *text == ' ' || *text == '\t')
        return 0; // below 1, or no digits after the sign
    // Unsigned, too large a number stays beyond every line (0xFFFFFFFF).
    const unsigned number = static_cast<unsigned>(NumberInput_Parse(text));
    if (number == 0)
        return 0;
    return number - 1 > static_cast<unsigned>(lastLine) ? lastLine : static_cast<int>(number - 1);
}

} // namespace

bool CAcceleratorCopy::Create(HACCEL source, WORD key, WORD command)
{
    Destroy();
    const int count = source ? CopyAcceleratorTableA(source, nullptr, 0) : 0;
    std::vector<ACCEL> entries(static_cast<size_t>(count) + 1);
    if (count > 0 && CopyAcceleratorTableA(source, entries.data(), count) != count)
        return false;
    size_t at = static_cast<size_t>(count);
    for (int i = 0; i < count; ++i)
        if (entries[i].key == key && (entries[i].fVirt & ~FNOINVERT) == FVIRTKEY) {
            at = static_cast<size_t>(i);
            break;
        }
    if (at == static_cast<size_t>(count))
        entries.back() = ACCEL();
    else
        entries.pop_back();
    entries[at].fVirt = ACCEL_PLAIN_KEY;
    entries[at].key = key;
    entries[at].cmd = command;
    m_table = CreateAcceleratorTableA(entries.data(), static_cast<int>(entries.size()));
    return m_table != nullptr;
}

void CAcceleratorCopy::Destroy()
{
    if (m_table)
        DestroyAcceleratorTable(m_table);
    m_table = nullptr;
}

void CTextDoc::SetCallerWindow(HWND window)
{
    callerWindow = window;
    if (!window) {
        callerAccel.Destroy();
        return;
    }
    if (callerAccel.Get())
        return;
    HACCEL loaded = LoadAcceleratorsA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDR_MAINFRAME));
    callerAccel.Create(loaded, VK_F4, ID_LOOKUP_AT_CARET);
    if (loaded)
        DestroyAcceleratorTable(loaded);
}

HACCEL CTextDoc::GetDefaultAccelerator()
{
    return callerAccel.Get();
}

void CTextDoc::OnLookupAtCaret()
{
    CTextView *view = GetTextView();
    if (!view)
        return;
    LookupCell = view->GetCursorPos();
    SendLookup(*view);
}

void CTextDoc::OnLookupWord()
{
    // The word or selection is that of the text the context menu was
    // opened on: one that another program's requests or keys changed while
    // it was open is not sent.
    CTextView *view = GetTextView();
    if (view && view->ContextMenuHolds(true))
        SendLookup(*view);
}

void CTextDoc::SendLookup(CTextView &view)
{
    if (!callerWindow || !::IsWindow(callerWindow))
        return;
    char text[kLookupTextSize];
    const int length = view.GetSelectionMode() == 1
                           ? view.GetTextToBuffer(text, sizeof text, 0, 0, 0, 0, TEXTOP_AT_CARET | TEXTOP_TO_ANCHOR)
                           : view.GetTextToBuffer(text, sizeof text, LookupCell.x, LookupCell.y, 0, 0, TEXTOP_WORD);
    if (length <= 0)
        return;
    COPYDATASTRUCT record = {};
    record.dwData = COPYDATA_LOOKUP;
    record.cbData = static_cast<DWORD>(lstrlenA(text) + 1);
    record.lpData = text;
    DWORD_PTR answer = 0;
    ::SendMessageTimeoutA(callerWindow, WM_COPYDATA, reinterpret_cast<WPARAM>(::GetActiveWindow()),
                          reinterpret_cast<LPARAM>(&record), SMTO_ABORTIFHUNG, kLookupTimeoutMs, &answer);
}

void CTextDoc::OfferLookup(CTextView &view, HMENU menu, int column, int line)
{
    if (!callerWindow || !::IsWindow(callerWindow))
        return;
    if (view.GetSelectionMode() != 1) {
        char word[kLookupWordMax + 2];
        const int length = view.GetTextToBuffer(word, sizeof word, column, line, 0, 0, TEXTOP_WORD);
        if (length <= 0 || length > kLookupWordMax)
            return;
    }
    LookupCell = {column, line};
    ::AppendMenuA(menu, MF_STRING, ID_LOOKUP_WORD, "Quellor Suche");
    MenuBmp_SetItemBitmap(menu, ID_LOOKUP_WORD, IDB_EDIT_MENU_IMAGES, kLookupImage, kMenuImageSize);
    ::AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
}

void CTextDoc::OnGotoLine()
{
    CTextView *view = GetTextView();
    if (!view)
        return;
    const int caretLine = view->GetCursorPos().y;
    CNumberInputDialog dialog(nullptr);
    dialog.SetCaption("Springe zu Zeile");
    dialog.SetPrompt("Zeile :");
    dialog.SetValue(caretLine + 1, NUMBER_FORM_DECIMAL);
    // The caret's line is read again: a request may have moved the caret
    // while the dialog was open.
    if (RunOnText(dialog) != IDOK || dialog.GetValue() == view->GetCursorPos().y + 1)
        return;
    const int lastLine = std::max(0, view->CAnsiView::GetLineCount() - 1);
    const int line = LineOfNumber(dialog.m_text, lastLine);
    const CPoint origin = view->GetScrollOrigin();
    const int rows = view->GetPageSize().cy;
    if (line < origin.y || line >= origin.y + rows)
        view->ScrollTo(0, line - rows / 2);
    view->MoveCursor(0, line, false);
}
