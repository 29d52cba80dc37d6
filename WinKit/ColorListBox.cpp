/*
 * Implements a window class that shows a scrolling list of attributed text lines and answers a few
 * list box messages, but keeps no selection. ColorListBox_Register must succeed before such a
 * window is created; the window procedure then hangs a ListState on each window and passes it to
 * the helpers. Added lines are copied into that state, and painting starts at its `top` line.
 * Keys, wheel and scroll bar all go through ScrollTo, which keeps `top` in range. Copying joins
 * the lines and hands them to the clipboard as CF_TEXT.
 */
#include "WinKit/ColorListBox.h"

#include "WinKit/AttributedText.h"
#include "WinKit/Clipboard.h"
#include "WinKit/Fonts.h"

#include <windowsx.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kLeftMargin = 2;
constexpr int kWheelLines = 3;

// `text` and `attributes` have the same length, which AddLine ensures: DrawLine applies the same
// offset to both without a check.
struct Line {
    std::string text;
    std::vector<BYTE> attributes;  // one per character
    int xOffset;
};

// Owned by its window: made at WM_NCCREATE, deleted at WM_NCDESTROY.
struct ListState {
    std::vector<Line> lines;
    DWORD options = 0;
    int tabStop = 0;  // 0: the measuring function's default
    int top = 0;      // first visible line
};

// Null before WM_NCCREATE has stored the state and again once WM_NCDESTROY has cleared it.
ListState *StateOf(HWND hwnd)
{
    return reinterpret_cast<ListState *>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
}

void StandardFonts(HFONT (&fonts)[4])
{
    for (int i = 0; i < 4; ++i)
        fonts[i] = Font_GetStandard(i);
}

// Lines are as high as standard font 0, as the message box measures them.
int LineHeight()
{
    int height = 0;
    Font_GetStandardMetrics(nullptr, &height, 0);
    // The fallback keeps the height positive, since VisibleLines divides by it.
    return height > 0 ? height : 16;
}

int VisibleLines(HWND hwnd)
{
    RECT client;
    GetClientRect(hwnd, &client);
    // Counts whole lines only: a client height of 100 with lines of 16 gives 6. A window lower
    // than one line still counts as 1, so that paging moves.
    int visible = client.bottom / LineHeight();
    return visible > 0 ? visible : 1;
}

// Call this after any change to the line count or the window's height. It also pulls `top` back
// when the list no longer reaches that far: with 20 lines and 6 visible, `top` is at most 14.
void UpdateScrollBar(HWND hwnd, ListState *state)
{
    int count = static_cast<int>(state->lines.size());
    int visible = VisibleLines(hwnd);
    int lastTop = count > visible ? count - visible : 0;
    if (state->top > lastTop)
        state->top = lastTop;
    SCROLLINFO info = {};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    // The range includes its last value, so 20 lines give 0 to 19; with a page of 6 the system
    // then lets the thumb reach 19 - 6 + 1 = 14, the same limit as lastTop.
    info.nMax = count > 0 ? count - 1 : 0;
    info.nPage = static_cast<UINT>(visible);
    info.nPos = state->top;
    SetScrollInfo(hwnd, SB_VERT, &info, TRUE);
}

void ScrollTo(HWND hwnd, ListState *state, int top)
{
    int count = static_cast<int>(state->lines.size());
    int lastTop = count - VisibleLines(hwnd);
    if (top > lastTop)
        top = lastTop;
    // This check must come second: 3 lines in a window for 6 make lastTop -3, which is raised to 0
    // here.
    if (top < 0)
        top = 0;
    if (top != state->top) {
        state->top = top;
        UpdateScrollBar(hwnd, state);
        InvalidateRect(hwnd, nullptr, TRUE);
    }
}

// Draws one line piece by piece between its tabs, each piece where the
// tab stops put it.
void DrawLine(HDC dc, const Line &line, int x, int y, const int *tabStop, const HFONT (&fonts)[4])
{
    const char *text = line.text.data();
    const BYTE *attributes = line.attributes.data();
    int length = static_cast<int>(line.text.size());
    // A stop of 0 is passed as no stops at all, which leaves the measuring function to its
    // default.
    int tabCount = *tabStop ? 1 : 0;
    for (int start = 0; start < length;) {
        while (start < length && text[start] == '\t')
            ++start;
        int end = start;
        while (end < length && text[end] != '\t')
            ++end;
        if (end > start) {
            // Measures from the start of the line, tabs included, to the end of this piece. Taking
            // off the piece's own width gives its left edge: if the line up to here is 90 wide and
            // the piece 30, it is drawn at x + 60.
            int after = Gdi_TabbedTextWidthA(dc, 0, text, attributes, end, tabCount, tabStop, 0, fonts);
            int width = Gdi_TabbedTextWidthA(dc, 0, text + start, attributes + start, end - start, 0, nullptr, 0,
                                             fonts);
            Gdi_TextOutAttributedA(dc, x + after - width, y, 0, nullptr, text + start, end - start,
                                   attributes + start, nullptr, fonts);
        }
        start = end;
    }
}

void Paint(HWND hwnd, ListState *state, HDC dc)
{
    RECT client;
    GetClientRect(hwnd, &client);
    int background = (state->options & CLBO_WINDOW_BACKGROUND) ? COLOR_WINDOW : COLOR_3DFACE;
    FillRect(dc, &client, GetSysColorBrush(background));
    HFONT fonts[4];
    StandardFonts(fonts);
    HGDIOBJ oldFont = SelectObject(dc, fonts[0]);
    int oldMode = SetBkMode(dc, TRANSPARENT);
    COLORREF oldColor = SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    int height = LineHeight();
    int y = 0;
    // Goes on while a line's upper edge is inside the window, so a line cut off at the bottom is
    // drawn too, though VisibleLines does not count it.
    for (size_t i = state->top; i < state->lines.size() && y < client.bottom; ++i, y += height)
        DrawLine(dc, state->lines[i], kLeftMargin + state->lines[i].xOffset, y, &state->tabStop, fonts);
    // The device context may be the caller's own (WM_PRINTCLIENT), so it gets back what was
    // selected before.
    SetTextColor(dc, oldColor);
    SetBkMode(dc, oldMode);
    SelectObject(dc, oldFont);
}

// Copies the record's text and attributes, so the caller may release them afterwards. Returns the
// index the line got, or LB_ERR for a record without text.
LRESULT AddLine(HWND hwnd, ListState *state, const ColorListLine *record)
{
    if (!record || !(record->form & CLL_TEXT) || !record->text)
        return LB_ERR;
    Line line;
    // The length comes from the low word alone, and that many characters are read without looking
    // for a NUL; `attributes`, when given, must hold as many bytes.
    int length = LOWORD(record->length);
    line.text.assign(record->text, length);
    if ((record->form & CLL_ATTRIBUTES) && record->attributes)
        line.attributes.assign(record->attributes, record->attributes + length);
    else
        line.attributes.assign(length, 0);
    line.xOffset = (record->form & CLL_XOFFSET) ? static_cast<short>(HIWORD(record->position)) : 0;
    // A negative index appends, and one past the end is cut to the end: in a list of 3 lines, both
    // -1 and 10 give 3.
    size_t index = record->index < 0 ? state->lines.size() : static_cast<size_t>(record->index);
    if (index > state->lines.size())
        index = state->lines.size();
    state->lines.insert(state->lines.begin() + index, std::move(line));
    UpdateScrollBar(hwnd, state);
    InvalidateRect(hwnd, nullptr, TRUE);
    return static_cast<LRESULT>(index);
}

void CopyAll(HWND hwnd, ListState *state)
{
    std::string all;
    for (const Line &line : state->lines) {
        if (!all.empty())
            all += "\r\n";
        all += line.text;
    }
    // With nothing to copy, the clipboard keeps its contents. The window becomes the clipboard's
    // owner, and a failed put is reported in a box.
    if (!all.empty())
        Clip_ReportPut(hwnd, Clip_PutBytes(hwnd, CF_TEXT, all.c_str(), all.size()));
}

void OnVScroll(HWND hwnd, ListState *state, WORD code)
{
    SCROLLINFO info = {};
    info.cbSize = sizeof info;
    info.fMask = SIF_ALL;
    GetScrollInfo(hwnd, SB_VERT, &info);
    int top = state->top;
    int page = VisibleLines(hwnd);
    switch (code) {
    case SB_LINEUP: top -= 1; break;
    case SB_LINEDOWN: top += 1; break;
    case SB_PAGEUP: top -= page; break;
    case SB_PAGEDOWN: top += page; break;
    case SB_THUMBTRACK:
    // The track position is read from the scroll bar as a full int, since the message itself
    // carries only 16 bits of it.
    case SB_THUMBPOSITION: top = info.nTrackPos; break;
    case SB_TOP: top = 0; break;
    // One past the last line is enough here, as ScrollTo cuts it to the last full page; VK_END
    // relies on this too.
    case SB_BOTTOM: top = static_cast<int>(state->lines.size()); break;
    default: break;
    }
    ScrollTo(hwnd, state, top);
}

// Returns whether the key was used; the window procedure passes the others on to DefWindowProcA.
bool OnKey(HWND hwnd, ListState *state, WPARAM key)
{
    int page = VisibleLines(hwnd);
    switch (key) {
    case VK_UP: ScrollTo(hwnd, state, state->top - 1); return true;
    case VK_DOWN: ScrollTo(hwnd, state, state->top + 1); return true;
    case VK_PRIOR: ScrollTo(hwnd, state, state->top - page); return true;
    case VK_NEXT: ScrollTo(hwnd, state, state->top + page); return true;
    case VK_HOME: ScrollTo(hwnd, state, 0); return true;
    case VK_END: ScrollTo(hwnd, state, static_cast<int>(state->lines.size())); return true;
    case 'C':
        if (GetKeyState(VK_CONTROL) < 0) {
            CopyAll(hwnd, state);
            return true;
        }
        return false;
    default:
        return false;
    }
}

LRESULT CALLBACK ColorListBoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    ListState *state = StateOf(hwnd);
    // Some messages arrive before WM_NCCREATE, and the state may already be gone at the end; both
    // cases get the default handling.
    if (!state) {
        if (msg == WM_NCCREATE) {
            SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(new ListState));
        }
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
    switch (msg) {
    case WM_NCDESTROY:
        // Cleared before the delete, so that a later message finds no state instead of a freed
        // one.
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
        delete state;
        break;
    case CLBM_ADDLINE:
        return AddLine(hwnd, state, reinterpret_cast<const ColorListLine *>(lParam));
    case CLBM_SETOPTIONS: {
        DWORD previous = state->options;
        state->options = static_cast<DWORD>(lParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return previous;
    }
    case LB_SETTABSTOPS:
        // One stop, in pixels as the message box measures its lines.
        state->tabStop = wParam >= 1 && lParam ? *reinterpret_cast<const int *>(lParam) : 0;
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    case LB_GETCOUNT:
        return static_cast<LRESULT>(state->lines.size());
    case LB_GETTEXTLEN:
        // wParam is unsigned, so an index of -1 becomes a huge number and gives LB_ERR as well.
        return wParam < state->lines.size() ? static_cast<LRESULT>(state->lines[wParam].text.size()) : LB_ERR;
    case LB_GETTEXT:
        if (wParam >= state->lines.size() || !lParam)
            return LB_ERR;
        // Copies the terminator too: the caller's buffer needs room for the LB_GETTEXTLEN result
        // plus 1.
        std::memcpy(reinterpret_cast<char *>(lParam), state->lines[wParam].text.c_str(),
                    state->lines[wParam].text.size() + 1);
        return static_cast<LRESULT>(state->lines[wParam].text.size());
    case LB_RESETCONTENT:
        state->lines.clear();
        state->top = 0;
        UpdateScrollBar(hwnd, state);
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_COPY:
        CopyAll(hwnd, state);
        return 0;
    case WM_SIZE:
        UpdateScrollBar(hwnd, state);
        break;
    case WM_VSCROLL:
        OnVScroll(hwnd, state, LOWORD(wParam));
        return 0;
    case WM_MOUSEWHEEL:
        // Turning the wheel away from the user gives a positive delta and moves up: 240 is two
        // notches, so `top` drops by 6.
        ScrollTo(hwnd, state, state->top - GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA * kWheelLines);
        return 0;
    case WM_LBUTTONDOWN:
        SetFocus(hwnd);
        return 0;
    case WM_GETDLGCODE:
        // Without this a dialog would take the arrow keys to move the focus, and OnKey would not
        // see them.
        return DLGC_WANTARROWS;
    case WM_KEYDOWN:
        if (OnKey(hwnd, state, wParam))
            return 0;
        break;
    case WM_ERASEBKGND:
        // Paint fills the whole client area itself; erasing it first would only add flicker.
        return 1;
    case WM_PRINTCLIENT:
        Paint(hwnd, state, reinterpret_cast<HDC>(wParam));
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(hwnd, &paint);
        Paint(hwnd, state, dc);
        EndPaint(hwnd, &paint);
        return 0;
    }
    default:
        break;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

} // namespace

BOOL ColorListBox_Register()
{
    WNDCLASSA wc = {};
    HINSTANCE instance = GetModuleHandleA(nullptr);
    // Registering a class name twice fails, so a repeated call ends here with success.
    if (GetClassInfoA(instance, COLORLISTBOX_CLASS, &wc))
        return TRUE;
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = ColorListBoxProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = COLORLISTBOX_CLASS;
    return RegisterClassA(&wc) != 0;
}
