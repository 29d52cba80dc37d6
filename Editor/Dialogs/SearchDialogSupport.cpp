/*
 * Holds the token table of the pattern menu and does the text and placement work around the
 * dialogs. A chosen token goes through SearchDlg_InsertTokenIntoCombo, which reads the field, lets
 * SearchDlg_InsertToken work out the new text and caret, and writes both back. Placement is split
 * in the same way: SearchDlg_PositionFits and SearchDlg_TopClearOfHit decide on plain numbers and
 * rectangles, while the functions that take window handles gather the input and move the dialog.
 * The only state that changes is s_positions, one screen corner per dialog kind.
 */
#include "Editor/Dialogs/SearchDialogSupport.h"

#include "Editor/View/TextView.h"
#include "Editor/resource.h"

#include "Framework/Menu.h"
#include "Framework/Wnd.h"
#include "TextLib/Utf.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

struct TokenRow {
    const char *label; // null for a separator
    int id;
    const char *text;
};
// The row order is the menu order; lookups go by id, so moving a row changes the menu alone.
// Whether a token encloses text depends on its id, not on its place here.
const TokenRow kTokens[] = {
    {"Beliebige  Zeichen&folge", 5778, "*"},
    {"&Wort", ID_PATTERN_TOKEN_WORD, "\\w"},
    {"&Zahl", 5780, "\\z"},
    {"&Leerraum", 5781, "\\_"},
    {"Leer&raum oder (null)", 5782, "\\."},
    {nullptr, 0, nullptr},
    {"Zeilen&anfang", 5783, "\\a"},
    {"Zeilen&ende", 5784, "\\e"},
    {"Wortende", 5788, "\\f"},
    {"Wortanfang", 5787, "\\g"},
    {nullptr, 0, nullptr},
    {"Zeichen Aus&wahl", ID_PATTERN_TOKEN_CHAR_SET, "\\[]"},
    {"Zeichen Auswahl oder (null)", 5791, "\\()"},
    {"Zeichenketten Auswahl", 5792, "\\<>"},
    {"Zeichenketten ohne |...|", 5794, "\\||"},
    {"Zeichen nicht aus {...}", 5793, "\\{}"},
    {nullptr, 0, nullptr},
    {"Text via strwlen oder (null)", 5795, "\\##"},
    {"Zeichen via strwchar", 5796, "\\&&"},
    {"Zeichen via strwchar oder (null)", 5797, "\\$$"},
    {nullptr, 0, nullptr},
    {"Beliebiges &Zeichen", ID_PATTERN_TOKEN_FIRST, "?"},
    {"Buchstabe", 5789, "\\m"},
    {"Einzelne Zahl", 5785, "\\p"},
    {"Zahl oder Buchstabe", 5786, "\\o"},
};
// The tokens from this id on enclose what the user types between their
// last two characters.
const int kFirstEnclosingToken = ID_PATTERN_TOKEN_CHAR_SET;
// In characters, without the terminator. It bounds both the text read from the combo and the part
// SearchDlg_MarkWordEnabled looks at.
const int kTextLimit = 255;

struct RememberedPosition {
    int x, y;
    bool valid;
};
// Indexed by SearchDialogKind. Static storage starts with valid false, so a kind without an entry
// stays where it opened.
RememberedPosition s_positions[SEARCHDLG_KINDS];

// Called for one monitor after another. EnumDisplayMonitors returns FALSE when a callback stops
// it, as it does on failure, so a fit is reported through the point instead.
BOOL CALLBACK FitsMonitor(HMONITOR, HDC, LPRECT rect, LPARAM data)
{
    POINT *point = reinterpret_cast<POINT *>(data);
    if (SearchDlg_PositionFits(point->x, point->y, *rect)) {
        point->x = INT_MIN; // found: stop
        return FALSE;
    }
    return TRUE;
}

} // namespace

const char *SearchDlg_TokenText(int id)
{
    for (const TokenRow &row : kTokens)
        if (row.label && row.id == id)
            return row.text;
    return nullptr;
}

std::wstring SearchDlg_InsertToken(const std::wstring &text, int position, int id, int &caret)
{
    const char *token = SearchDlg_TokenText(id);
    // A negative position becomes 0 and one past the end the text length, which keeps both substr
    // calls in range.
    const size_t at = position < 0 ? 0 : (size_t)position > text.size() ? text.size() : (size_t)position;
    caret = (int)at;
    if (!token)
        return text;
    // The tokens are ASCII.
    const std::wstring wide(token, token + strlen(token));
    // "ab" at position 1 with \[] becomes "a\[]b", caret 1 + 3 - 1 = 3, between the brackets; with
    // \w it becomes "a\wb", caret 1 + 2 = 3, behind the token.
    caret = (int)(at + wide.size() - (id >= kFirstEnclosingToken ? 1 : 0));
    return text.substr(0, at) + wide + text.substr(at);
}

bool SearchDlg_MarkWordEnabled(bool available, bool patterns, const std::wstring &text)
{
    if (!available)
        return false;
    if (!patterns)
        return true;
    const size_t end = text.size() < (size_t)kTextLimit ? text.size() : (size_t)kTextLimit;
    return text.substr(0, end).find_first_of(L"\\*?") == std::wstring::npos;
}

bool SearchDlg_PositionFits(int x, int y, const RECT &screen)
{
    // For a screen from (0, 0) to (1920, 1080) this accepts x from -99 to 1819 and y from -9 to
    // 979.
    return x >= screen.left - 99 && x < screen.right - 100 && y >= screen.top - 9 && y < screen.bottom - 100;
}

void SearchDlg_RestorePosition(HWND dialog, SearchDialogKind kind)
{
    const RememberedPosition &p = s_positions[kind];
    if (!p.valid)
        return;
    // Any monitor will do, not only the primary one.
    POINT probe = {p.x, p.y};
    // The callback overwrites the probe, so the move below takes its coordinates from the stored
    // entry.
    EnumDisplayMonitors(nullptr, nullptr, FitsMonitor, reinterpret_cast<LPARAM>(&probe));
    if (probe.x == INT_MIN)
        SetWindowPos(dialog, nullptr, p.x, p.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void SearchDlg_RememberPosition(HWND dialog, SearchDialogKind kind)
{
    RECT rect;
    if (GetWindowRect(dialog, &rect))
        s_positions[kind] = RememberedPosition{rect.left, rect.top, true};
}

void SearchDlg_SetRemembered(SearchDialogKind kind, int x, int y, bool valid)
{
    s_positions[kind] = RememberedPosition{x, y, valid};
}

bool SearchDlg_TopClearOfHit(const RECT &dialog, const RECT &hit, int cy, int screenMiddle, int &top)
{
    const POINT topLeft = {hit.left, hit.top};
    const POINT centre = {(hit.left + hit.right) / 2, (hit.top + hit.bottom) / 2};
    const POINT bottomRight = {hit.right, hit.bottom};
    int y;
    if (PtInRect(&dialog, topLeft))
        y = hit.top + cy / 2;
    else if (PtInRect(&dialog, centre) || PtInRect(&dialog, bottomRight))
        y = hit.bottom - cy / 2;
    else
        return false;
    // y is the middle of the match's first or last line. With cy 16, a match top of 300 and a
    // middle of 540, y is 308 and the dialog goes below, to 334. With a match top of 700 and a
    // dialog 200 high, y is 708 and the dialog goes above, to 708 - 26 - 200 = 482, its lower edge
    // at 682.
    top = y > screenMiddle ? y - cy - 10 - (dialog.bottom - dialog.top) : y + cy + 10;
    return true;
}

void SearchDlg_PlaceClearOfHit(HWND dialog, HWND view)
{
    if (!dialog || !view)
        return;
    auto request = [view](UINT code) { return (DWORD)SendMessageA(view, WM_VIEW_REQUEST, code, 0); };
    const DWORD cell = request(VIEWREQ_GETCELLSIZE);
    const DWORD caret = request(VIEWREQ_GETCURSOR);
    const DWORD origin = request(VIEWREQ_GETSCROLLORIGIN);
    const DWORD anchor = request(VIEWREQ_GETANCHOR);
    const int cx = LOWORD(cell), cy = HIWORD(cell);
    // Cell positions become client pixels: column 12 with the origin at column 2 and cells 8 wide
    // gives 80. The casts to short keep the sign of the packed 16-bit halves.
    const int caretX = ((short)LOWORD(caret) - (short)LOWORD(origin)) * cx;
    const int caretY = ((short)HIWORD(caret) - (short)HIWORD(origin)) * cy;
    const int anchorX = ((short)LOWORD(anchor) - (short)LOWORD(origin)) * cx;
    const int anchorY = ((short)HIWORD(anchor) - (short)HIWORD(origin)) * cy;
    POINT screen = {0, 0};
    ClientToScreen(view, &screen);
    // Caret and anchor may come in either order, hence min and max; the extra cell makes the
    // rectangle include the cell at the far end.
    RECT hit = {std::min(caretX, anchorX) + screen.x, std::min(caretY, anchorY) + screen.y,
                std::max(caretX, anchorX) + cx + screen.x, std::max(caretY, anchorY) + cy + screen.y};
    RECT rect;
    GetWindowRect(dialog, &rect);
    // The middle of the monitor that shows the match.
    MONITORINFO monitor = {sizeof(monitor), {}, {}, 0};
    const POINT hitPoint = {hit.left, hit.top};
    int middle = GetSystemMetrics(SM_CYSCREEN) / 2;
    if (GetMonitorInfoA(MonitorFromPoint(hitPoint, MONITOR_DEFAULTTONEAREST), &monitor))
        middle = (monitor.rcMonitor.top + monitor.rcMonitor.bottom) / 2;
    int top = 0;
    if (SearchDlg_TopClearOfHit(rect, hit, cy, middle, top))
        SetWindowPos(dialog, nullptr, rect.left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void SearchDlg_ShowPatternMenu(CWnd *dialog, int buttonId)
{
    CMenu menu;
    if (!menu.CreatePopupMenu())
        return;
    for (const TokenRow &row : kTokens) {
        if (row.label)
            menu.AppendMenu(MF_STRING, row.id, row.label);
        else
            menu.AppendMenu(MF_SEPARATOR);
    }
    RECT button;
    GetWindowRect(GetDlgItem(dialog->m_hWnd, buttonId), &button);
    menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_TOPALIGN | TPM_LEFTBUTTON, button.right, button.top, dialog);
}

void SearchDlg_InsertTokenIntoCombo(HWND dialog, int comboId, int id)
{
    HWND combo = GetDlgItem(dialog, comboId);
    if (!combo)
        return;
    // The field keeps every character typed (a wide field): its text is
    // read and set in UTF-16.
    wchar_t text[kTextLimit + 1] = L"";
    GetWindowTextW(combo, text, kTextLimit + 1);
    // Only the start of the selection is asked for: the token is inserted there and selected text
    // stays in the field.
    DWORD start = 0;
    SendMessageW(combo, CB_GETEDITSEL, (WPARAM)&start, 0);
    int caret = 0;
    const std::wstring joined = SearchDlg_InsertToken(text, (int)start, id, caret);
    SetWindowTextW(combo, joined.c_str());
    // The focus first: moving it into the combo selects the whole text.
    SendMessageA(dialog, WM_NEXTDLGCTL, (WPARAM)combo, TRUE);
    SendMessageA(combo, CB_SETEDITSEL, 0, MAKELPARAM(caret, caret));
}

void SearchDlg_FillHistory(HWND combo, const char *history)
{
    // Each step skips a text and its terminator, so the empty text at the end stops the loop; a
    // null history adds nothing. The converted string is a temporary that lives until SendMessageW
    // has returned.
    for (const char *p = history; p && *p; p += strlen(p) + 1)
        SendMessageW(combo, CB_ADDSTRING, 0, (LPARAM)Utf8_ToUtf16String(p).c_str());
}
