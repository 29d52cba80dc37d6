/*
 * Shows message boxes built from a dialog template in memory, with the text in a colour list box.
 * MsgBox_Show fills a parameter record, MsgBox_ShowIndirect marks 8-bit calls in the timeout's top
 * byte, and MsgBox_Run decodes this, strips the markup, breaks the lines, lays everything out in
 * pixels and runs the dialog. MsgBox_DlgProc reaches the same MsgBoxData through a window
 * property. That record sits on MsgBox_Run's stack and points into its local strings and vectors,
 * so it is valid only while the dialog runs. Boxes share the last centre and the text table.
 */
#include "WinKit/MsgBox.h"

#include "WinKit/AttributedText.h"
#include "WinKit/ColorListBox.h"
#include "WinKit/Fonts.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr char kDataProperty[] = "ROS_MSGBOX";
constexpr int kTextAreaId = 100;
constexpr int kIconId = 1088;
constexpr int kListId = 0x44B;
// What the box hands its text list: the list's style words (with and without
// a cut text), its options and the CLBM_ADDLINE word of 8-bit lines.  The
// list reads only CLBO_WINDOW_BACKGROUND of the options.
constexpr DWORD kListStyle = 0x5000B000;
constexpr DWORD kListStyleCut = 0x50001000;
constexpr DWORD kListOptions = 0x801002;
constexpr WPARAM kAddLineAnsi = 0x20000000;
// The box's own dialog style.
constexpr DWORD kBoxStyle = WS_POPUP | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CAPTION | WS_SYSMENU |
                            DS_CENTER | DS_NOIDLEMSG | DS_MODALFRAME;
static_assert(kBoxStyle == 0x94C80980, "the box's dialog style word");
// Placed in the top byte of a timeout to say that the texts are 8-bit. This leaves 24 bits for the
// time, at most 16777215 ms or about 4.6 hours.
constexpr DWORD kAnsiMark = 0x65;
constexpr int kStringCount = MSGBOX_STRING_LAST - MSGBOX_STRING_FIRST + 1;
constexpr int kMaxCaption = 128;

// The box's own texts by id 1287..1298.
const char *const kBuiltInTexts[kStringCount] = {
    "Information",      "Frage",           "Warnung",          "Zeile löschen",
    "Feld kopieren",    "&Kopieren",       "&Alles markieren", "&Alles auswählen",
    "&Alles abwählen",  "&Alles löschen",  "Niemals",          "Immer",
};

// One text in both encodings; the length counts narrow characters without the terminator.
struct BoxText {
    int length;
    wchar_t wide[256];
    char narrow[256];
};

BoxText *g_texts;
// Set by the first load attempt even if it fails, and left set by MsgBox_FreeStrings. Readers must
// therefore expect a null g_texts although this is true.
bool g_textsLoaded;

// Centre of the box closed last, where the next one opens unless its record brings a position.
int g_centreX = MSGBOX_NO_POSITION;
int g_centreY = MSGBOX_NO_POSITION;

// Captions of the system's buttons from USER32's string table, with German
// texts where the table has none.
struct ButtonText {
    int id;
    const wchar_t *fallback;
};
const ButtonText kButtonTexts[] = {
    {IDOK, L"OK"},           {IDCANCEL, L"Abbrechen"},       {IDABORT, L"&Abbrechen"},
    {IDRETRY, L"&Wiederholen"}, {IDIGNORE, L"&Ignorieren"},  {IDYES, L"&Ja"},
    {IDNO, L"&Nein"},        {IDHELP, L"&Hilfe"},            {IDTRYAGAIN, L"&Erneut versuchen"},
    {IDCONTINUE, L"&Weiter"},
};

// The no-break space counts as a blank, so lines may also break there. The parameter must be
// unsigned, as a signed char would not compare equal to 0xA0.
bool IsBlank(unsigned char c)
{
    return c == ' ' || c == '\t' || c == 0xA0;
}

// The extra character is room for the terminator. A null module and a missing or empty string all
// yield the fallback.
std::wstring LoadWide(HMODULE module, UINT id, int limit, const wchar_t *fallback)
{
    std::wstring text(limit + 1, L'\0');
    int length = module ? LoadStringW(module, id, &text[0], limit + 1) : 0;
    if (length <= 0)
        return fallback;
    text.resize(length);
    return text;
}

std::wstring ButtonCaption(int id)
{
    // These two captions come from the box's own table. The literals serve when the table could
    // not be allocated and the lookup returns null.
    if (id == IDNEVER || id == IDALWAYS) {
        const wchar_t *text = MsgBox_GetStringW(nullptr, id == IDNEVER ? 1297 : 1298, nullptr);
        return text ? text : (id == IDNEVER ? L"Niemals" : L"Immer");
    }
    // The string id is 799 plus the button id, so IDCANCEL (2) loads string 801. An id outside the
    // table gets an empty caption.
    for (const ButtonText &button : kButtonTexts)
        if (button.id == id)
            return LoadWide(GetModuleHandleA("user32.dll"), 799 + id, 32, button.fallback);
    return L"";
}

// Converts in two passes, first for the size and then for the text. Empty input returns early
// because the API treats a length of 0 as an error.
std::wstring WideFromAnsi(const char *text, int length)
{
    if (length <= 0)
        return L"";
    int size = MultiByteToWideChar(CP_ACP, 0, text, length, nullptr, 0);
    std::wstring wide(size, L'\0');
    MultiByteToWideChar(CP_ACP, 0, text, length, &wide[0], size);
    return wide;
}

// Characters missing from the ANSI code page become a similar or the default character, so the
// conversion can lose text.
std::string AnsiFromWide(const wchar_t *text, int length)
{
    if (length <= 0)
        return "";
    int size = WideCharToMultiByte(CP_ACP, 0, text, length, nullptr, 0, nullptr, nullptr);
    std::string narrow(size, '\0');
    WideCharToMultiByte(CP_ACP, 0, text, length, &narrow[0], size, nullptr, nullptr);
    return narrow;
}

// The record is declared with narrow pointers even for wide calls, hence the cast. A pointer that
// is only a 16-bit number is a string id: null loads USER32's string 2, and another id that cannot
// be loaded gives an empty caption.
std::wstring CaptionOf(const MSGBOXPARAMSA *params, bool wide, HMODULE instance)
{
    if (IS_INTRESOURCE(params->lpszCaption)) {
        UINT id = LOWORD(reinterpret_cast<UINT_PTR>(params->lpszCaption));
        if (id == 0)
            return LoadWide(GetModuleHandleA("user32.dll"), 2, kMaxCaption, L"Fehler");
        return LoadWide(instance, id, kMaxCaption, L"");
    }
    std::wstring caption = wide ? std::wstring(reinterpret_cast<const wchar_t *>(params->lpszCaption))
                                : WideFromAnsi(params->lpszCaption, static_cast<int>(std::strlen(params->lpszCaption)));
    if (caption.size() > kMaxCaption)
        caption.resize(kMaxCaption);
    return caption;
}

// The result is 8-bit whatever the source, since markup, attributes and line breaking all work on
// one byte per character. A null pointer counts as string id 0 and gives an empty text when the
// module has no such string.
std::string TextOf(const MSGBOXPARAMSA *params, bool wide, HMODULE instance)
{
    if (IS_INTRESOURCE(params->lpszText)) {
        std::wstring text = LoadWide(instance, LOWORD(reinterpret_cast<UINT_PTR>(params->lpszText)), 4096, L"");
        return AnsiFromWide(text.c_str(), static_cast<int>(text.size()));
    }
    if (wide) {
        const auto *text = reinterpret_cast<const wchar_t *>(params->lpszText);
        return AnsiFromWide(text, static_cast<int>(std::wcslen(text)));
    }
    return params->lpszText;
}

// Without an owner, or when its monitor cannot be read, the primary screen less 32 rows at the
// bottom is used.
RECT WorkAreaFor(HWND owner)
{
    MONITORINFO info = {};
    info.cbSize = sizeof info;
    if (owner && GetMonitorInfoA(MonitorFromWindow(owner, MONITOR_DEFAULTTONEAREST), &info))
        return info.rcWork;
    return {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN) - 32};
}

// The beep belongs to the four system icons; a user icon and a box without an icon return before
// it. MessageBeep takes the same style value, so sound and picture match.
HICON IconFor(const MSGBOXPARAMSA *params, HMODULE instance)
{
    UINT icon = params->dwStyle & 0xF0;
    bool beep = !(params->dwStyle & MBX_NOBEEP);
    LPCSTR standard = nullptr;
    switch (icon) {
    case MB_ICONHAND: standard = IDI_HAND; break;
    case MB_ICONQUESTION: standard = IDI_QUESTION; break;
    case MB_ICONEXCLAMATION: standard = IDI_EXCLAMATION; break;
    case MB_ICONASTERISK: standard = IDI_ASTERISK; break;
    case MB_USERICON: return LoadIconA(instance, params->lpszIcon);
    default: return nullptr;
    }
    if (beep)
        MessageBeep(icon);
    return LoadIconA(nullptr, standard);
}

// A dialog template in memory, built word by word.
class DialogTemplate {
public:
    // The item count must equal the number of Item calls that follow. No font is written because
    // the box's style lacks DS_SETFONT; the dialog then uses the system font, the one
    // GetDialogBaseUnits describes.
    void Header(DWORD style, DWORD exStyle, int items, const RECT &units, const std::wstring &title)
    {
        Dword(style);
        Dword(exStyle);
        Word(static_cast<WORD>(items));
        Box(units);
        Word(0);  // no menu
        Word(0);  // standard class
        String(title);
    }
    void Item(DWORD style, const RECT &units, int id, WORD systemClass, const std::wstring &title)
    {
        if (m_words.size() % 2)
            Word(0);  // items start on a DWORD boundary
        Dword(style);
        Dword(0);
        Box(units);
        Word(static_cast<WORD>(id));
        Word(0xFFFF);
        Word(systemClass);
        String(title);
        Word(0);  // no creation data
    }
    // Valid until another item is added, which may move the vector's storage.
    const DLGTEMPLATE *Get() const { return reinterpret_cast<const DLGTEMPLATE *>(m_words.data()); }

private:
    void Word(WORD value) { m_words.push_back(value); }
    void Dword(DWORD value)
    {
        Word(LOWORD(value));
        Word(HIWORD(value));
    }
    // A template holds position and size, while the rectangle holds two corners.
    void Box(const RECT &units)
    {
        Word(static_cast<WORD>(units.left));
        Word(static_cast<WORD>(units.top));
        Word(static_cast<WORD>(units.right - units.left));
        Word(static_cast<WORD>(units.bottom - units.top));
    }
    void String(const std::wstring &text)
    {
        for (wchar_t c : text)
            Word(static_cast<WORD>(c));
        Word(0);
    }
    std::vector<WORD> m_words;
};

constexpr WORD kButtonClass = 0x0080;
constexpr WORD kStaticClass = 0x0082;

// Pixels to dialog units of the system font.
RECT ToUnits(const RECT &pixels, int baseX, int baseY)
{
    // The near edges round down and the far edges up, so a control never gets smaller than its
    // pixels. With baseX 8, a right edge at 81 gives (324 + 7) / 8 = 41 units, which is 82 pixels.
    return {pixels.left * 4 / baseX, pixels.top * 8 / baseY, (pixels.right * 4 + baseX - 1) / baseX,
            (pixels.bottom * 8 + baseY - 1) / baseY};
}

// Every button gets the size of the largest, at least 80 by 32: a caption 95 pixels wide makes
// them all 115 wide. DrawText treats the ampersand as a prefix here, so it adds no width.
SIZE ButtonSize(const std::vector<std::wstring> &captions, HFONT font)
{
    SIZE size = {80, 32};
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    for (const std::wstring &caption : captions) {
        RECT box = {0, 0, 0, 0};
        DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &box, DT_CALCRECT | DT_SINGLELINE);
        size.cx = std::max<LONG>(size.cx, box.right + 20);
        size.cy = std::max<LONG>(size.cy, box.bottom + 10);
    }
    // The old font goes back before the DC is released, so the caller's font is no longer selected
    // and can be deleted later.
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return size;
}

HFONT CreateMessageFont()
{
    NONCLIENTMETRICSW metrics = {};
    // Leaves out iPaddedBorderWidth, a later addition to the structure: systems without it reject
    // the full size, while newer ones accept the short one.
    metrics.cbSize = offsetof(NONCLIENTMETRICSW, iPaddedBorderWidth);
    if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, metrics.cbSize, &metrics, 0))
        return nullptr;
    return CreateFontIndirectW(&metrics.lfMessageFont);
}

int BoxType(UINT style)
{
    // MBX_NEVER is masked out so that the flag cannot change which button set is chosen.
    return static_cast<int>(style & 0xF & ~MBX_NEVER);
}

// Types without a Cancel button cannot be closed but by their buttons.
bool IsUnclosable(UINT style)
{
    return BoxType(style) == MB_ABORTRETRYIGNORE || BoxType(style) == MB_YESNO;
}

void RecordCentre(HWND dialog, MsgBoxData *data)
{
    RECT window;
    GetWindowRect(dialog, &window);
    data->centreX = (window.left + window.right) / 2;
    data->centreY = (window.top + window.bottom) / 2;
}

// Keeps the box 8 pixels inside the work area. With an area from 0 to 1920, width 400 and centre
// 1900, left would be 1700 but is held at 1912 - 400 = 1512. A box larger than the area keeps its
// left and top edges inside, as the outer max wins.
void MoveToCentre(HWND dialog, MsgBoxData *data)
{
    RECT window;
    GetWindowRect(dialog, &window);
    int width = window.right - window.left, height = window.bottom - window.top;
    RECT limit = data->workArea;
    InflateRect(&limit, -8, -8);
    int left = std::max<int>(limit.left, std::min<int>(data->centreX - width / 2, limit.right - width));
    int top = std::max<int>(limit.top, std::min<int>(data->centreY - height / 2, limit.bottom - height));
    SetWindowPos(dialog, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void FillList(HWND dialog, MsgBoxData *data)
{
    HWND list = CreateWindowExA(0, COLORLISTBOX_CLASS, "", data->cut ? kListStyleCut : kListStyle,
                                data->textRect.left, data->textRect.top,
                                data->textRect.right - data->textRect.left,
                                data->textRect.bottom - data->textRect.top, dialog,
                                reinterpret_cast<HMENU>(kListId), GetModuleHandleA(nullptr), nullptr);
    if (!list)
        return;
    // The list lies over the text area control, which fills the upper part of the dialog, so it
    // has to be raised above it.
    SetWindowPos(list, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    SendMessageA(list, CLBM_SETOPTIONS, 0, kListOptions);
    if (data->tabWidth)
        SendMessageA(list, LB_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(&data->tabWidth));
    int total = static_cast<int>(std::strlen(data->text));
    for (int i = 0; i < data->lineCount; ++i) {
        const MsgBoxLine &line = data->lines[i];
        int length = LOWORD(line.lengthAndWidth);
        int width = HIWORD(line.lengthAndWidth);
        // The record points into the shared text and attribute buffers at the line's start. Lines
        // are not terminated there, so the length goes along.
        ColorListLine record = {CLL_TEXT | CLL_ATTRIBUTES, i, 0, 0xFFFF0000, data->text + line.start,
                                data->attributes + line.start, static_cast<DWORD>(length)};
        // Alignment is stored as the attribute of the line feed that ends the line, just behind
        // its last character. The last line may have nothing behind it, hence the bounds test.
        BYTE mark = line.start + length < total ? data->attributes[line.start + length] : 0;
        if (mark == MSGBOX_MARK_CENTER || mark == MSGBOX_MARK_RIGHT) {
            // In a text 300 pixels wide, a line of 100 starts at 200 when right-aligned and at 100
            // when centred; the offset travels in the high word.
            int offset = data->textWidth - width;
            if (mark == MSGBOX_MARK_CENTER)
                offset /= 2;
            record.form |= CLL_XOFFSET;
            record.position = static_cast<DWORD>(offset) << 16;
        }
        SendMessageA(list, CLBM_ADDLINE, kAddLineAnsi, reinterpret_cast<LPARAM>(&record));
    }
}

INT_PTR OnInitDialog(HWND dialog, MsgBoxData *data)
{
    // An existing property means the box has been set up already; a repeated message must not fill
    // a second list.
    if (GetPropA(dialog, kDataProperty))
        return 0;
    // Later messages find their data through this property; until it is set MsgBox_DlgProc leaves
    // them to the default handling.
    SetPropA(dialog, kDataProperty, data);
    if (data->icon)
        SendDlgItemMessageA(dialog, kIconId, STM_SETICON, reinterpret_cast<WPARAM>(data->icon), 0);
    SetWindowContextHelpId(dialog, data->contextHelpId);
    if (data->messageFont) {
        SendDlgItemMessageA(dialog, kTextAreaId, WM_SETFONT, reinterpret_cast<WPARAM>(data->messageFont), FALSE);
        for (int i = 0; i < data->buttonCount; ++i)
            SendDlgItemMessageA(dialog, data->buttons[i], WM_SETFONT, reinterpret_cast<WPARAM>(data->messageFont),
                                FALSE);
    }
    FillList(dialog, data);
    if (data->centreX != MSGBOX_NO_POSITION && data->centreY != MSGBOX_NO_POSITION) {
        MoveToCentre(dialog, data);
        // Cleared once used, so that a position found after the dialog has ended is one recorded
        // by End.
        data->centreX = data->centreY = MSGBOX_NO_POSITION;
    }
    if (IsUnclosable(data->style))
        DeleteMenu(GetSystemMenu(dialog, FALSE), SC_CLOSE, MF_BYCOMMAND);
    SetFocus(GetDlgItem(dialog, data->defaultButton));
    // Both 0 and -1 mean no timeout. The timer id 0 is the one the WM_TIMER case tests for.
    if (data->timeout != 0 && data->timeout != 0xFFFFFFFF)
        SetTimer(dialog, 0, data->timeout, nullptr);
    return FALSE;  // the focus is set
}

// The centre is read while the window still exists, since MsgBox_Run hands it on to the next box.
void End(HWND dialog, MsgBoxData *data, int result)
{
    RecordCentre(dialog, data);
    EndDialog(dialog, result);
}

// Builds the record that F1 would bring and sends it to the dialog itself, so the Help button and
// the key share the WM_HELP case.
void SendHelp(HWND dialog)
{
    HELPINFO help = {};
    help.cbSize = sizeof help;
    help.iContextType = HELPINFO_WINDOW;
    help.iCtrlId = IDHELP;
    help.hItemHandle = GetDlgItem(dialog, IDHELP);
    GetCursorPos(&help.MousePos);
    SendMessageA(dialog, WM_HELP, 0, reinterpret_cast<LPARAM>(&help));
}

} // namespace

void MsgBox_LoadStrings(HMODULE module)
{
    if (g_textsLoaded)
        return;
    // Only the first call counts: a different module passed later has no effect, and the exit
    // handler is registered no more than once.
    g_textsLoaded = true;
    if (!module)
        module = GetModuleHandleA(nullptr);
    auto *texts = static_cast<BoxText *>(HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof(BoxText) * kStringCount));
    if (!texts)
        return;
    for (int i = 0; i < kStringCount; ++i) {
        BoxText &entry = texts[i];
        int length = LoadStringW(module, MSGBOX_STRING_FIRST + i, entry.wide, 256);
        if (length > 0) {
            // The conversion fails when the narrow form needs more than 256 bytes, as it can with
            // multi-byte code pages, and may then leave no terminator; the next line puts one in.
            WideCharToMultiByte(CP_ACP, 0, entry.wide, -1, entry.narrow, 256, nullptr, nullptr);
            entry.narrow[255] = '\0';
        } else {
            // The built-in texts are narrow, so here the wide form is derived from the narrow one,
            // the reverse of the branch above.
            lstrcpynA(entry.narrow, kBuiltInTexts[i], 256);
            MultiByteToWideChar(CP_ACP, 0, entry.narrow, -1, entry.wide, 256);
        }
        entry.length = static_cast<int>(std::strlen(entry.narrow));
    }
    g_texts = texts;
    std::atexit(MsgBox_FreeStrings);
}

// Pointers handed out earlier become invalid. Since the table is not loaded again, narrow lookups
// then return the built-in texts and wide ones return null.
void MsgBox_FreeStrings()
{
    if (g_texts)
        HeapFree(GetProcessHeap(), 0, g_texts);
    g_texts = nullptr;
}

const char *MsgBox_GetStringA(HMODULE module, UINT id, int *length)
{
    if (id < MSGBOX_STRING_FIRST || id > MSGBOX_STRING_LAST)
        return nullptr;
    MsgBox_LoadStrings(module);
    int index = static_cast<int>(id - MSGBOX_STRING_FIRST);
    // Falls back to the built-in text, so an id in the range yields a string even without the
    // table.
    const char *text = g_texts ? g_texts[index].narrow : kBuiltInTexts[index];
    if (length)
        *length = static_cast<int>(std::strlen(text));
    return text;
}

const wchar_t *MsgBox_GetStringW(HMODULE module, UINT id, int *length)
{
    if (id < MSGBOX_STRING_FIRST || id > MSGBOX_STRING_LAST)
        return nullptr;
    MsgBox_LoadStrings(module);
    // There are no built-in wide texts, so callers must handle null even for an id in the range;
    // the length is then left unset.
    if (!g_texts)
        return nullptr;
    const BoxText &entry = g_texts[id - MSGBOX_STRING_FIRST];
    if (length)
        *length = static_cast<int>(std::wcslen(entry.wide));
    return entry.wide;
}

// Turns control characters into one attribute byte per remaining character and returns how many
// remain. The output never exceeds the input, so buffers of `length` bytes are enough; no
// terminator is written.
int MsgBox_ApplyMarkup(const char *source, int length, char *text, BYTE *attributes)
{
    BYTE attribute = 0;
    int out = 0;
    auto emit = [&](char c, BYTE a) {
        text[out] = c;
        attributes[out] = a;
        ++out;
    };
    for (int i = 0; i < length; ++i) {
        unsigned char c = static_cast<unsigned char>(source[i]);
        bool lineFeedFollows = i + 1 < length && source[i + 1] == '\n';
        if (c == 7) {
            attribute = 0;
        } else if (c <= 6 || (c >= 14 && c <= 31)) {
            // Codes 0 to 6 map to 3 to 9 and codes 14 to 31 to 10 to 27, which closes the gap
            // between them. The two top bits are kept, so a colour change does not undo bit 0x40.
            int colour = c <= 6 ? c + 3 : c - 4;
            attribute = static_cast<BYTE>((attribute & 0xC0) | colour);
            // A 7 directly after a colour code belongs to that code; handled on its own it would
            // reset the colour at once.
            if (i + 1 < length && source[i + 1] == 7)
                ++i;
        } else if (c == 11 || ((c == 8 || c == 12) && !lineFeedFollows)) {
            attribute |= 0x40;
        } else if (c == 8 || c == 12) {
            // The line feed carries the alignment of the line it ends, which is where FillList
            // looks for it.
            emit('\n', c == 8 ? MSGBOX_MARK_RIGHT : MSGBOX_MARK_CENTER);
            attribute = 0;
            ++i;  // the line feed belongs to the mark
        } else if (c == '\n' || c == '\r') {
            // Attributes end with the line. A carriage return takes its line feed along, so the
            // pair stays together.
            emit(static_cast<char>(c), 0);
            attribute = 0;
            if (c == '\r' && lineFeedFollows) {
                emit('\n', 0);
                ++i;
            }
        } else {
            emit(static_cast<char>(c), attribute);
        }
    }
    return out;
}

// Splits the text into ranges without copying it; `measure` returns the pixel width for a start
// and a count. `cut` is only ever set here, so the caller must clear it first.
std::vector<MsgBoxLine> MsgBox_BreakLines(const char *text, int length, int maxWidth,
                                          const std::function<int(int, int)> &measure, bool &cut, int &widest)
{
    std::vector<MsgBoxLine> lines;
    // Caps the characters tried per line, 240 for a width of 800, so a long paragraph is not
    // measured whole each time.
    int limit = maxWidth / 4 + 40;
    widest = 0;
    for (int start = 0; start < length;) {
        int count = 0;
        while (start + count < length && count < limit && text[start + count] != '\r' && text[start + count] != '\n')
            ++count;
        int width = measure(start, count);
        // Each pass shortens the line, so the loop ends. If "alpha beta gamma" is too wide, 10
        // characters are tried next and then 5, each time stopping before the blank.
        while (width > maxWidth) {
            // Back to the last blank before a non-blank, blanks excluded.
            int end = 0;
            for (int i = start + count - 1; i > start; --i) {
                if (IsBlank(static_cast<unsigned char>(text[i])) && i + 1 < length &&
                    !IsBlank(static_cast<unsigned char>(text[i + 1]))) {
                    end = i;
                    while (end > start && IsBlank(static_cast<unsigned char>(text[end - 1])))
                        --end;
                    break;
                }
            }
            if (end > start) {
                count = end - start;
            } else if (count > 32) {
                // A run without a usable blank loses ten characters at a time: 45, 35, 25. Once 32
                // or fewer remain it is kept even if still too wide.
                count -= 10;
                cut = true;
            } else {
                break;
            }
            width = measure(start, count);
        }
        // Count in the low word, width in the high one; the cap keeps a huge width from
        // overflowing its half.
        lines.push_back({start, static_cast<DWORD>(count) | static_cast<DWORD>(std::min(width, 0xFFFF)) << 16});
        widest = std::max(widest, std::min(width, maxWidth));

        int next = start + count;
        // Blanks are skipped only after a wrap, so a line that follows a real break keeps its
        // indentation.
        if (next < length && text[next] != '\r' && text[next] != '\n')
            while (next < length && IsBlank(static_cast<unsigned char>(text[next])))
                ++next;
        // CR, LF and CR LF each end one line. An empty line is stored with a count of 0, while a
        // break at the very end of the text adds no further line.
        if (next < length && text[next] == '\r') {
            ++next;
            if (next < length && text[next] == '\n')
                ++next;
        } else if (next < length && text[next] == '\n') {
            ++next;
        }
        start = next;
    }
    return lines;
}

std::vector<int> MsgBox_Buttons(UINT style)
{
    std::vector<int> buttons;
    switch (BoxType(style)) {
    case MB_OKCANCEL: buttons = {IDOK, IDCANCEL}; break;
    case MB_ABORTRETRYIGNORE: buttons = {IDABORT, IDRETRY, IDIGNORE}; break;
    case MB_YESNOCANCEL: buttons = {IDYES, IDNO, IDCANCEL}; break;
    case MB_YESNO: buttons = {IDYES, IDNO}; break;
    case MB_RETRYCANCEL: buttons = {IDRETRY, IDCANCEL}; break;
    case MB_CANCELTRYCONTINUE: buttons = {IDCANCEL, IDTRYAGAIN, IDCONTINUE}; break;
    default: buttons = {IDOK}; break;
    }
    // The extra buttons go before a final Cancel.
    auto addExtra = [&](int id) {
        // Keeps Cancel behind the extras: OK and Cancel with both flags give OK, Never, Always,
        // Cancel. The default button index counts in this order, so MB_DEFBUTTON2 then means
        // Never. Help is appended after them all.
        if (buttons.back() == IDCANCEL)
            buttons.insert(buttons.end() - 1, id);
        else
            buttons.push_back(id);
    };
    if (style & MBX_NEVER)
        addExtra(IDNEVER);
    if (style & MBX_ALWAYS)
        addExtra(IDALWAYS);
    if (style & MB_HELP)
        buttons.push_back(IDHELP);
    return buttons;
}

int MsgBox_Run(MSGBOXPARAMSA *params, const BYTE *attributes, DWORD timeout)
{
    LONG baseUnits = GetDialogBaseUnits();
    int baseX = LOWORD(baseUnits), baseY = HIWORD(baseUnits);
    UINT style = params->dwStyle;
    // For example 0x65000BB8 means 8-bit texts and a timeout of 3000 ms.
    if ((timeout >> 24) == kAnsiMark) {
        style |= MBX_ANSI;
        timeout &= 0xFFFFFF;
    }
    bool wide = (style & MBX_WIDE) != 0;
    HMODULE instance = params->hInstance ? params->hInstance : GetModuleHandleA(nullptr);
    HWND owner = params->hwndOwner ? params->hwndOwner : GetActiveWindow();

    std::wstring caption = CaptionOf(params, wide, instance);
    std::vector<int> buttons = MsgBox_Buttons(style);
    std::vector<std::wstring> captions;
    for (int id : buttons)
        captions.push_back(ButtonCaption(id));

    MsgBoxData data = {};
    data.icon = IconFor(params, instance);
    data.style = style;
    data.timeout = timeout;
    data.contextHelpId = static_cast<DWORD>(params->dwContextHelpId);
    data.helpCallback = params->lpfnMsgBoxCallback;
    // Takes the caller's value, not the active window used as a substitute above, so help requests
    // go only to an owner that was named.
    data.owner = params->hwndOwner;
    data.tabWidth = static_cast<int>(style >> MBX_TABSHIFT);
    data.buttonCount = static_cast<int>(buttons.size());
    // Six ids at most: three of the type plus Never, Always and Help. The array in MsgBoxData must
    // have room for them.
    std::copy(buttons.begin(), buttons.end(), data.buttons);
    int defaultIndex = static_cast<int>((style >> 8) & 7);
    // An index beyond the last button selects the first one.
    data.defaultButton = buttons[defaultIndex < data.buttonCount ? defaultIndex : 0];

    // The text and its attributes.
    std::string source = TextOf(params, wide, instance);
    std::string text(source.size(), '\0');
    std::vector<BYTE> attributeBytes(source.size() + 1, 0);
    int length;
    // Given attributes replace the markup: control characters then stay in the text, and the
    // caller must supply one byte for each byte of the 8-bit text.
    if (attributes) {
        text = source;
        std::copy(attributes, attributes + source.size(), attributeBytes.begin());
        length = static_cast<int>(source.size());
    } else {
        length = MsgBox_ApplyMarkup(source.data(), static_cast<int>(source.size()), &text[0], attributeBytes.data());
        text.resize(length);
    }
    // Taken only now that the sizes are final; a later resize could leave the pointers dangling.
    data.text = &text[0];
    data.attributes = attributeBytes.data();

    // Lines of at most 3/5 of the work area's width.
    data.workArea = WorkAreaFor(owner);
    int workWidth = data.workArea.right - data.workArea.left;
    int workHeight = data.workArea.bottom - data.workArea.top;
    // The height also limits the width: a work area of 1920 by 1040 gives min(1152, 1040) = 1040.
    int maxWidth = std::min(workWidth * 3 / 5, workHeight);
    HFONT fonts[4];
    // The index bits are bold and fixed pitch. The fonts belong to the cache and are not deleted
    // here.
    for (int i = 0; i < 4; ++i)
        fonts[i] = Font_GetStandard(i);
    HDC measureDc = CreateCompatibleDC(nullptr);
    bool cut = false;
    int widest = 0;
    std::vector<MsgBoxLine> lines = MsgBox_BreakLines(
        text.data(), length, maxWidth,
        [&](int start, int count) {
            return Gdi_TabbedTextWidthA(measureDc, 0, text.data() + start, attributeBytes.data() + start, count,
                                        data.tabWidth ? 1 : 0, &data.tabWidth, 0, fonts);
        },
        cut, widest);
    DeleteDC(measureDc);
    data.lines = lines.data();
    data.lineCount = static_cast<int>(lines.size());
    data.textWidth = static_cast<WORD>(widest);

    int lineHeight = 0;
    Font_GetStandardMetrics(nullptr, &lineHeight, 0);
    int textHeight = lineHeight * data.lineCount + 8;
    // With a work height of 1040 the text gets at most 832 - 80 = 752 pixels. Taller text sets the
    // cut flag, which makes FillList choose the other list style.
    int maxHeight = workHeight * 4 / 5 - 80;
    if (textHeight > maxHeight) {
        textHeight = maxHeight;
        cut = true;
    }
    data.cut = cut;

    // Layout in pixels: text area, icon beside it, buttons below.
    int margin = GetSystemMetrics(SM_CXHSCROLL);
    int boxWidth = std::max(100, widest + 8);
    int areaHeight = std::max(40, textHeight);
    RECT area;
    RECT iconRect = {};
    if (data.icon) {
        int iconWidth = GetSystemMetrics(SM_CXICON), iconHeight = GetSystemMetrics(SM_CYICON);
        iconRect = {margin, 24, margin + iconWidth, 24 + iconHeight};
        // The area is at least 28 pixels taller than the icon, so a single line of text is centred
        // beside it.
        areaHeight = std::max(areaHeight, iconHeight + 28);
        area = {margin + iconWidth + 16, 16, margin + iconWidth + 16 + boxWidth, 16 + areaHeight};
    } else {
        int top = 96 / baseY;
        area = {margin, top, margin + boxWidth, top + areaHeight};
    }
    // The text block is centred in its area: with the minimum width of 100 and text 52 wide, it
    // starts (100 - 60) / 2 = 20 pixels in.
    int textLeft = area.left + (boxWidth - (widest + 8)) / 2;
    int textTop = area.top + (areaHeight - textHeight) / 2;
    data.textRect = {textLeft, textTop, textLeft + widest + 8, textTop + textHeight};

    data.messageFont = CreateMessageFont();
    SIZE button = ButtonSize(captions, data.messageFont ? data.messageFont : fonts[0]);
    int count = data.buttonCount;
    // Three buttons of 80 take 240 + 2 * 16 = 272 pixels, so the client area is at least 272 + 48
    // = 320 wide.
    int rowWidth = count * button.cx + (count - 1) * 16;
    int clientWidth = std::max<int>(area.right + margin, rowWidth + 2 * 24);
    int buttonTop = area.bottom + 20;
    int clientHeight = buttonTop + button.cy + 16;

    DWORD exStyle = WS_EX_CONTROLPARENT | WS_EX_WINDOWEDGE | WS_EX_DLGMODALFRAME;
    if (style & MBX_TOPMOST)
        exStyle |= WS_EX_TOPMOST;
    if (style & MBX_POSITION_IN_RECORD)
        exStyle |= WS_EX_RIGHT;
    DialogTemplate dialog;
    // The text area, the icon if there is one, and the buttons. The list is not counted, because
    // FillList creates it later.
    int items = 1 + (data.icon ? 1 : 0) + count;
    // The position is provisional; OnInitDialog moves the box to its centre.
    RECT client = {100, 100, 100 + clientWidth, 100 + clientHeight};
    dialog.Header(kBoxStyle, exStyle, items, ToUnits(client, baseX, baseY), caption);
    RECT panel = {0, 0, clientWidth, area.bottom + 10};
    dialog.Item(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | SS_NOPREFIX, ToUnits(panel, baseX, baseY), kTextAreaId,
                kStaticClass, L"");
    if (data.icon)
        dialog.Item(WS_CHILD | WS_VISIBLE | SS_ICON, ToUnits(iconRect, baseX, baseY), kIconId, kStaticClass, L"");
    int x = (clientWidth - rowWidth) / 2;
    for (int i = 0; i < count; ++i, x += button.cx + 16) {
        RECT place = {x, buttonTop, x + button.cx, buttonTop + button.cy};
        DWORD buttonStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP |
                            (buttons[i] == data.defaultButton ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
        dialog.Item(buttonStyle, ToUnits(place, baseX, baseY), buttons[i], kButtonClass, captions[i]);
    }

    // Centre: from the record, the last box, or the work area.
    if (style & MBX_POSITION_IN_RECORD) {
        // The record's language field carries the centre, x low and y high. The marker is compared
        // before the sign is extended, after which 0xFF38 becomes -200, a place left of the
        // primary monitor.
        data.centreX = LOWORD(params->dwLanguageId) == MSGBOX_NO_POSITION
                           ? MSGBOX_NO_POSITION
                           : static_cast<short>(LOWORD(params->dwLanguageId));
        data.centreY = HIWORD(params->dwLanguageId) == MSGBOX_NO_POSITION
                           ? MSGBOX_NO_POSITION
                           : static_cast<short>(HIWORD(params->dwLanguageId));
    } else {
        data.centreX = g_centreX;
        data.centreY = g_centreY;
    }
    // If either coordinate is missing both are replaced, so the box does not mix two sources.
    if (data.centreX == MSGBOX_NO_POSITION || data.centreY == MSGBOX_NO_POSITION) {
        data.centreX = (data.workArea.left + data.workArea.right) / 2;
        data.centreY = (data.workArea.top + data.workArea.bottom) / 2;
    }

    // The list's window class has to exist before WM_INITDIALOG creates the list.
    ColorListBox_Register();
    INT_PTR result = DialogBoxIndirectParamW(instance, dialog.Get(), owner, MsgBox_DlgProc,
                                             reinterpret_cast<LPARAM>(&data));
    // A box that timed out has no recorded centre; the shared position and the caller's record
    // then stay unchanged.
    if (data.centreX != MSGBOX_NO_POSITION) {
        g_centreX = data.centreX;
        g_centreY = data.centreY;
        if (style & MBX_POSITION_IN_RECORD)
            params->dwLanguageId = MAKELONG(static_cast<WORD>(data.centreX), static_cast<WORD>(data.centreY));
    }
    // The controls use this font, so it may go only after the dialog has ended.
    if (data.messageFont)
        DeleteObject(data.messageFont);
    // A dialog that could not be created gives -1, which is reported as 0.
    return result < 0 ? 0 : static_cast<int>(result);
}

int MsgBox_ShowIndirect(MSGBOXPARAMSA *params, const BYTE *attributes, int timeout)
{
    DWORD marked = static_cast<DWORD>(timeout);
    // A call that names no encoding is treated as 8-bit: 5000 ms becomes 0x65001388, and -1
    // becomes the bare mark, which decodes to no timeout. With either flag set the value passes
    // unchanged.
    if (!(params->dwStyle & (MBX_WIDE | MBX_ANSI))) {
        if (timeout == -1)
            marked = kAnsiMark << 24;
        else if (marked < (kAnsiMark << 24))
            marked |= kAnsiMark << 24;
        else
            marked = (kAnsiMark << 24) | 0xFFFFFF;
    }
    return MsgBox_Run(params, attributes, marked);
}

// Passes no attributes, so control characters in the text act as markup, and no timeout.
int MsgBox_Show(HWND owner, const char *text, const char *caption, UINT style)
{
    MSGBOXPARAMSA params = {};
    params.cbSize = sizeof params;
    params.hwndOwner = owner;
    params.lpszText = text;
    params.lpszCaption = caption;
    params.dwStyle = style;
    return MsgBox_ShowIndirect(&params, nullptr, 0);
}

INT_PTR CALLBACK MsgBox_DlgProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_INITDIALOG)
        return OnInitDialog(dialog, reinterpret_cast<MsgBoxData *>(lParam));
    auto *data = static_cast<MsgBoxData *>(GetPropA(dialog, kDataProperty));
    if (!data)
        return FALSE;
    switch (msg) {
    case WM_COMMAND: {
        int id = LOWORD(wParam);
        // Lets only button ids through, which also drops notifications from the list and the text
        // area, whose ids are above 15.
        if (id < 1 || id > 15 || id == 8 || id == 12 || id == 14)
            return FALSE;
        if (id == IDHELP) {
            SendHelp(dialog);
            return TRUE;
        }
        // Escape arrives as Cancel; boxes without Cancel ignore it.
        if (id == IDCANCEL && IsUnclosable(data->style))
            return TRUE;
        End(dialog, data, id);
        return TRUE;
    }
    case WM_HELP: {
        // Works on a copy to put in the box's own context id. A callback takes precedence over the
        // owner; with neither, the request ends here.
        HELPINFO help = *reinterpret_cast<const HELPINFO *>(lParam);
        help.dwContextId = data->contextHelpId;
        if (data->helpCallback)
            data->helpCallback(&help);
        else if (data->owner)
            SendMessageA(data->owner, WM_HELP, 0, reinterpret_cast<LPARAM>(&help));
        return TRUE;
    }
    case WM_CLOSE:
        if (!IsUnclosable(data->style))
            End(dialog, data, IDCANCEL);
        // Reported as handled in both cases, so a box without Cancel stays open.
        return TRUE;
    case WM_TIMER:
        if (wParam == 0) {
            KillTimer(dialog, 0);
            // Calls EndDialog directly, not End, so a box that timed out does not change the
            // position remembered for the next one.
            EndDialog(dialog, IDMSGBOX_TIMEOUT);
            return TRUE;
        }
        return FALSE;
    case WM_CTLCOLORSTATIC:
        // Gives the static controls the window background. The brush belongs to the system and
        // must not be deleted.
        return reinterpret_cast<INT_PTR>(GetSysColorBrush(COLOR_WINDOW));
    case WM_DESTROY:
        // The property has to be removed before the window is gone; messages after this find no
        // data and get the default handling.
        RemovePropA(dialog, kDataProperty);
        return FALSE;
    default:
        return FALSE;
    }
}
