/*
 * Turns a menu bar's items into owner-drawn ones with icons and answers the menu messages that
 * follow. Load fills two image lists of equal order, normal and grey, plus m_ids, where a position
 * is an image index and the value its command. PreparePopup then gives each item a data word: 0
 * for separators and bitmap items, a tagged record address for commands, or packed numbers for
 * recent files. Measure, Draw and MenuChar decode that word again, so its encoding must stay the
 * same in all of them. Records live until ReleaseItem frees them.
 */
#include "Editor/App/MenuIcons.h"

#include "Editor/Tools/MenuBarPopup.h"

#include "Framework/AnsiName.h"

#include "WinKit/BitmapPixels.h"
#include "WinKit/ControlFaces.h"
#include "WinKit/DibObject.h"

#include <algorithm>
#include <cstdint>
#include <cwchar>
#include <string>

namespace {

const UINT kToolbarResource = 241;
// AddStrip masks the toolbar strips with this colour and AddIcon paints it behind an icon, so
// pixels of exactly this colour come out transparent.
const COLORREF kMaskColour = RGB(192, 192, 192);
const COLORREF kGreyTint = RGB(223, 223, 223);
// Submenus found once the queue holds this many popups are left out, which also bounds the walk if
// menus were nested in a loop.
const int kMaxPending = 64;
// Loading the menus sets the label column of a popup at its widest label
// plus this margin; a popup that gets new items when it opens takes the
// widest label column as it is.
const int kColumnMargin = 16;
// Accelerator texts narrower than this still reserve this many pixels.
const int kMinAccelWidth = 24;
const wchar_t kNoIconMark = L'\x00A0';  // a label ending in a non-breaking space has no icon
// Bit 0 of an item's data marks a record's address.
const ULONG_PTR kRecordTag = 1;

// Averages the three channels at once. The shift moves the lowest bit of one channel into the top
// of its neighbour, and the mask 0x7F7F7F clears it. Each half rounds down, so 255 and 255 give
// 254, not 255.
COLORREF Average(COLORREF a, COLORREF b)
{
    return ((a >> 1) & 0x7F7F7F) + ((b >> 1) & 0x7F7F7F);
}

// The colours of one look.
struct MenuColours {
    COLORREF background, selectedText, selectedIcon, light, dark;
};

// Menu mode 0 takes the plain system colours; other modes blend them into a paler selection and
// softer lines.
MenuColours ColoursFor(int menuMode)
{
    COLORREF window = GetSysColor(COLOR_WINDOW), grey = GetSysColor(COLOR_GRAYTEXT);
    COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
    if (!menuMode)
        return {GetSysColor(COLOR_MENU), highlight, highlight, window, grey};
    COLORREF selected = Average(highlight, window);
    // Three quarters of one and a quarter of the other.
    COLORREF light = Average(window, Average(window, grey));
    // For a window channel of 255 and a grey one of 109, the inner average is 181, light becomes
    // 217 and dark 144.
    COLORREF dark = Average(grey, Average(grey, window));
    return {window, selected, Average(selected, highlight), light, dark};
}

// An opaque ExtTextOut without text paints the rectangle in the background colour, so no brush has
// to be made or deleted. The DC gets its former background colour back.
void Fill(HDC dc, const RECT &rect, COLORREF colour)
{
    COLORREF old = SetBkColor(dc, colour);
    ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &rect, nullptr, 0, nullptr);
    SetBkColor(dc, old);
}

// The line is one pixel high and stops before x1; an empty or reversed range draws nothing.
void HLine(HDC dc, int x0, int x1, int y, COLORREF colour)
{
    RECT line = {x0, y, x1, y + 1};
    if (x1 > x0)
        Fill(dc, line, colour);
}

bool IsRecentId(UINT id)
{
    return id >= CMenuIcons::kFirstRecent && id <= CMenuIcons::kLastRecent;
}

// Packs a recent-file item's size and slot into its data word, with no allocation to free. Width
// 100, height 20 and the third id give 0x641408: 100 in the bits from 16 up, 20 in bits 8 to 15,
// slot 2 times 4 in the low byte. The factor 4 keeps bit 0 clear, so RecordOf does not take the
// word for a record. Heights above 255 would lose their upper bits.
ULONG_PTR PackedRecent(int width, int height, UINT id)
{
    return static_cast<ULONG_PTR>(width) << 16 | static_cast<ULONG_PTR>(height & 0xFF) << 8 |
           static_cast<ULONG_PTR>(id - CMenuIcons::kFirstRecent) * 4;
}

// Pass the item's present type: it is written back whole with the owner-draw flag added, so a
// separator stays a separator. On false the item has not taken the data, and a record made for it
// still belongs to the caller.
bool SetOwnerDraw(HMENU menu, UINT position, UINT type, ULONG_PTR data)
{
    MENUITEMINFOA mii = {};
    mii.cbSize = sizeof mii;
    mii.fMask = MIIM_FTYPE | MIIM_DATA;
    mii.fType = type | MFT_OWNERDRAW;
    mii.dwItemData = data;
    return SetMenuItemInfoA(menu, position, TRUE, &mii) != FALSE;
}

// CharUpperW converts a terminated string in place, hence the two-element buffer.
wchar_t UpperOf(wchar_t c)
{
    wchar_t text[2] = {c, 0};
    CharUpperW(text);
    return text[0];
}

// Replaces the label part of each width and keeps the accelerator part. A record of width 130 with
// label 80, aligned to column 96, becomes 146 wide. Accelerator texts of one popup thus start at
// the same x.
void AlignRecords(std::vector<MenuItemRecord *> &records, int column)
{
    for (MenuItemRecord *record : records) {
        record->width = static_cast<WORD>(record->width - record->labelWidth + column);
        record->labelWidth = static_cast<WORD>(column);
    }
}

// Calls `visit` (popup, position, item) for every item of the menu and of
// its nested popups, at most kMaxPending popups deep in all; stops when
// `visit` returns true.
template <class Visit> bool VisitItems(HMENU menu, Visit visit)
{
    std::vector<HMENU> pending{menu};
    // Indexing is needed here, as push_back inside the loop may move the vector's storage and
    // would invalidate iterators.
    for (size_t p = 0; p < pending.size(); ++p) {
        const int count = GetMenuItemCount(pending[p]);
        for (int i = 0; i < count; ++i) {
            MenuItemInfo info;
            if (!ReadMenuItem(pending[p], static_cast<UINT>(i), &info))
                continue;
            // An item that opens a submenu is never passed to `visit`; only its popup is queued.
            if (info.mii.hSubMenu) {
                if (pending.size() < kMaxPending)
                    pending.push_back(info.mii.hSubMenu);
            } else if (visit(pending[p], static_cast<UINT>(i), info)) {
                return true;
            }
        }
    }
    return false;
}

// The records of a popup's owner-drawn items.
std::vector<MenuItemRecord *> RecordsOf(HMENU popup)
{
    std::vector<MenuItemRecord *> records;
    const int count = GetMenuItemCount(popup);
    for (int i = 0; i < count; ++i) {
        MenuItemInfo info;
        // Separators and recent-file items are owner-drawn too, but RecordOf gives null for their
        // data, so they drop out here.
        if (ReadMenuItem(popup, static_cast<UINT>(i), &info) && (info.mii.fType & MFT_OWNERDRAW))
            if (MenuItemRecord *record = CMenuIcons::RecordOf(info.mii.dwItemData))
                records.push_back(record);
    }
    return records;
}

} // namespace

// Frees the GDI objects and image lists only. Item records belong to the menu items and are freed
// one at a time by ReleaseItem.
CMenuIcons::~CMenuIcons()
{
    if (m_measureDc)
        DeleteDC(m_measureDc);
    if (m_normal)
        ImageList_Destroy(m_normal);
    if (m_grey)
        ImageList_Destroy(m_grey);
    if (m_font)
        DeleteObject(m_font);
}

// A record comes from new and is aligned to more than one byte, so bit 0 of its address is free to
// serve as the tag. Data 0 and packed recent-file words have that bit clear and yield null.
MenuItemRecord *CMenuIcons::RecordOf(ULONG_PTR data)
{
    return (data & kRecordTag) ? reinterpret_cast<MenuItemRecord *>(data - kRecordTag) : nullptr;
}

// Stops at the first resource that cannot be used but keeps the images loaded before it. The menus
// are converted only after the images and the font are ready, because records store an image index
// and widths measured in that font.
int CMenuIcons::Load(HINSTANCE module, const UINT *ids, int count, HMENU menuBar)
{
    for (int i = 0; i < count && ids[i]; ++i) {
        HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(ids[i]), MAKEINTRESOURCEA(kToolbarResource));
        HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
        const WORD *data = loaded ? static_cast<const WORD *>(LockResource(loaded)) : nullptr;
        DWORD size = found ? SizeofResource(module, found) : 0;
        // The order of the tests matters: data[3], the number of ids, may be read only once the
        // first four words are known to exist. With 10 ids the resource must hold at least 14
        // words, or 28 bytes.
        if (!data || size < 4 * sizeof(WORD) || size < (4u + data[3]) * sizeof(WORD))
            break;
        // The first resource sets the image size for both lists; later strips are added to the
        // same lists.
        if (!m_normal) {
            m_image = {data[1], data[2]};
            m_normal = ImageList_Create(m_image.cx, m_image.cy, ILC_COLOR24 | ILC_MASK, data[3], 8);
            m_grey = ImageList_Create(m_image.cx, m_image.cy, ILC_COLOR24 | ILC_MASK, data[3], 8);
            if (!m_normal || !m_grey)
                break;
        }
        if (!AddStrip(module, ids[i]))
            break;
        // Zero entries are skipped and take no position in m_ids, since ImageOf returns the
        // position in m_ids as the image index.
        for (int n = 0; n < data[3] && static_cast<int>(m_ids.size()) < kMaxCommands; ++n)
            if (data[4 + n])
                m_ids.push_back(data[4 + n]);
    }
    if (!m_normal || ImageList_GetImageCount(m_normal) == 0)
        return 0;
    NONCLIENTMETRICSA metrics = {};
    metrics.cbSize = sizeof metrics;
    // If the metrics cannot be read, m_font stays null, and measuring and drawing both use the
    // font already in their DC.
    if (SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
        m_font = CreateFontIndirectA(&metrics.lfMenuFont);
    std::vector<HMENU> pending;
    for (int i = 0; menuBar && i < GetMenuItemCount(menuBar); ++i)
        if (HMENU popup = GetSubMenu(menuBar, i))
            pending.push_back(popup);
    // PreparePopup appends submenus to this same vector while the loop runs, so the size is read
    // anew on each pass and the popup is handed over by value.
    for (size_t i = 0; i < pending.size(); ++i)
        PreparePopup(pending[i], &pending, kColumnMargin);
    return 1;
}

// The strip is loaded as a DIB section and can be deleted at once, as the image lists keep their
// own copies of the pixels.
bool CMenuIcons::AddStrip(HINSTANCE module, UINT id)
{
    HBITMAP strip = static_cast<HBITMAP>(
        LoadImageA(module, MAKEINTRESOURCEA(id), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    if (!strip)
        return false;
    const bool ok = AddImages(strip, kMaskColour) >= 0;
    DeleteObject(strip);
    return ok;
}

// The bitmap goes to the normal list as it is and, tinted grey, to the list
// of disabled images; the mask colour stays transparent in both.
int CMenuIcons::AddImages(HBITMAP bitmap, COLORREF mask)
{
    // Both lists have equal length on entry, so this count is the index of the first new image in
    // either one.
    const int first = ImageList_GetImageCount(m_normal);
    bool ok = false;
    void *bits = nullptr;
    if (BITMAPINFO *copy = Dib_FromBitmap(nullptr, bitmap, &bits)) {
        Dib_Tint(copy, bits, kGreyTint, mask);
        HDC screen = GetDC(nullptr);
        const BITMAPINFOHEADER &header = copy->bmiHeader;
        // A negative biHeight marks a top-down DIB; the bitmap to be created needs the positive
        // height.
        int height = header.biHeight < 0 ? -header.biHeight : header.biHeight;
        HBITMAP grey = CreateCompatibleBitmap(screen, header.biWidth, height);
        if (grey && SetDIBits(screen, grey, 0, static_cast<UINT>(height), bits, copy, DIB_RGB_COLORS))
            ok = ImageList_AddMasked(m_grey, grey, mask) >= 0;
        if (grey)
            DeleteObject(grey);
        ReleaseDC(nullptr, screen);
        Dib_Free(copy);
    }
    // The normal list is touched only after the grey copy has succeeded, so a failure leaves only
    // the grey list to be shortened. Draw uses one index for both lists and would show wrong
    // disabled icons if their lengths differed.
    if (ok && ImageList_AddMasked(m_normal, bitmap, mask) >= 0)
        return first;
    // The grey copies alone would shift every later image.
    while (ImageList_GetImageCount(m_grey) > first)
        ImageList_Remove(m_grey, ImageList_GetImageCount(m_grey) - 1);
    return -1;
}

// The mark is looked for just before the TAB, or at the end of a label without one. The search
// runs backwards, so when a command owns several images the one with the highest index wins. A
// null label skips the mark test.
int CMenuIcons::ImageOf(UINT id, const wchar_t *label) const
{
    size_t length = label ? std::wcscspn(label, L"\t") : 0;
    if (length && label[length - 1] == kNoIconMark)
        return -1;
    for (size_t i = m_ids.size(); i-- > 0;)
        if (m_ids[i] == id)
            return static_cast<int>(i);
    return -1;
}

// Uses the same font as Draw, so the measured widths match the drawn text. Without a DC the width
// is 0.
int CMenuIcons::TextWidth(const wchar_t *text, int length) const
{
    if (!m_measureDc)
        m_measureDc = CreateCompatibleDC(nullptr);
    SIZE size = {0, 0};
    if (!m_measureDc)
        return 0;
    // The DC is kept between calls, so the font is taken out again each time; a font still
    // selected in a DC must not be deleted.
    HGDIOBJ old = m_font ? SelectObject(m_measureDc, m_font) : nullptr;
    GetTextExtentPoint32W(m_measureDc, text, length, &size);
    if (old)
        SelectObject(m_measureDc, old);
    return size.cx;
}

// The system's menu height is the lower limit; taller images raise it.
int CMenuIcons::ItemHeight() const
{
    return std::max(GetSystemMetrics(SM_CYMENU), static_cast<int>(m_image.cy));
}

// The icon's width plus 4 is part of the column even for items without an icon, so giving an item
// an image later does not change its width.
int CMenuIcons::LabelColumn(const wchar_t *text) const
{
    return TextWidth(text, static_cast<int>(std::wcscspn(text, L"\t"))) + m_image.cx + 4;
}

// Works from the shortened copy of the text, at most 63 characters, so tabPos always lies inside
// record->text; a TAB beyond that length counts as absent. The widths are the item's own until
// AlignRecords sets the common column. The caller owns the record.
MenuItemRecord *CMenuIcons::MakeRecord(const wchar_t *text, UINT id) const
{
    auto *record = new MenuItemRecord();
    lstrcpynW(record->text, text, sizeof record->text / sizeof record->text[0]);
    const wchar_t *tab = std::wcschr(record->text, L'\t');
    int labelLength = tab ? static_cast<int>(tab - record->text) : static_cast<int>(std::wcslen(record->text));
    int labelWidth = LabelColumn(record->text);
    int accelWidth = 0;
    record->tabPos = -1;
    if (tab) {
        // A TAB with nothing after it still reserves the minimum of 24 pixels.
        accelWidth = std::max(TextWidth(tab + 1, static_cast<int>(std::wcslen(tab + 1))) + 2, kMinAccelWidth);
        record->tabPos = labelLength;
    }
    record->image = static_cast<short>(ImageOf(id, record->text));
    record->height = static_cast<WORD>(ItemHeight());
    record->width = static_cast<WORD>(labelWidth + accelWidth);
    record->labelWidth = static_cast<WORD>(labelWidth);
    return record;
}

// Can run again on the same popup: items that are already owner-drawn are not converted twice, but
// their records still count towards the widest label. With an old column of 116 and margin 0, a
// new label of 90 is aligned to 116, while one of 130 moves all records to 130.
void CMenuIcons::PreparePopup(HMENU popup, std::vector<HMENU> *pending, int margin)
{
    std::vector<MenuItemRecord *> records;
    int widest = 0;
    bool made = false;
    int count = GetMenuItemCount(popup);
    for (int i = 0; i < count; ++i) {
        MenuItemInfo info;
        if (!ReadMenuItem(popup, static_cast<UINT>(i), &info))
            continue;
        // Items that open a submenu stay as the system draws them; only the popup behind them is
        // queued, and only when the caller gave a queue.
        if (info.mii.hSubMenu) {
            if (pending && pending->size() < kMaxPending)
                pending->push_back(info.mii.hSubMenu);
            continue;
        }
        if (info.mii.fType & MFT_OWNERDRAW) {
            if (MenuItemRecord *record = RecordOf(info.mii.dwItemData)) {
                widest = std::max(widest, static_cast<int>(record->labelWidth));
                records.push_back(record);
            }
            continue;
        }
        // Data 0 is what Measure and Draw recognise as a separator, and it leaves nothing to free.
        if (info.mii.fType & (MFT_SEPARATOR | MFT_BITMAP)) {
            SetOwnerDraw(popup, static_cast<UINT>(i), info.mii.fType, 0);
        } else if (IsRecentId(info.mii.wID)) {
            // The class library rewrites these items on every update: their
            // texts live in the frame's slots.
            wchar_t *slot = m_recent[info.mii.wID - kFirstRecent];
            // The slot must be filled before the item becomes owner-drawn, because TextOf reads
            // the text from there and the item's data holds only the slot number.
            lstrcpynW(slot, info.text, sizeof m_recent[0] / sizeof m_recent[0][0]);
            int width = TextWidth(slot, static_cast<int>(std::wcslen(slot))) + m_image.cx + 5;
            SetOwnerDraw(popup, static_cast<UINT>(i), info.mii.fType, PackedRecent(width, ItemHeight(), info.mii.wID));
        } else {
            MenuItemRecord *record = MakeRecord(info.text, info.mii.wID);
            // Once this succeeds the menu item holds the only lasting pointer to the record; on
            // failure nothing refers to it, and it is deleted here.
            if (!SetOwnerDraw(popup, static_cast<UINT>(i), info.mii.fType,
                              reinterpret_cast<ULONG_PTR>(record) + kRecordTag)) {
                delete record;
                continue;
            }
            widest = std::max(widest, static_cast<int>(record->labelWidth));
            records.push_back(record);
            made = true;
        }
    }
    // Records aligned before already hold their column: aligning them again
    // would widen the popup each time it opens.
    if (made)
        AlignRecords(records, widest + margin);
}

// No queue is passed, since a nested popup is handled when it opens itself. The margin is 0
// because records aligned earlier already include theirs.
void CMenuIcons::OnInitMenuPopup(HMENU popup)
{
    if (IsLoaded())
        PreparePopup(popup, nullptr, 0);
}

// Undoes the three encodings of the item's data: a record's stored size, the packed size of a
// recent file, or a fixed 20 by 8 for a separator. A separator returns before the 2 extra pixels
// are added.
bool CMenuIcons::Measure(MEASUREITEMSTRUCT *item, int menuMode) const
{
    if (!item || item->CtlType != ODT_MENU)
        return false;
    ULONG_PTR data = item->itemData;
    if (const MenuItemRecord *record = RecordOf(data)) {
        item->itemWidth = record->width;
        item->itemHeight = record->height;
    } else if (data) {
        item->itemWidth = static_cast<UINT>(data >> 16);
        item->itemHeight = static_cast<UINT>((data >> 8) & 0xFF);
    } else {
        item->itemWidth = 20;
        item->itemHeight = 8;
        return true;
    }
    if (menuMode)
        item->itemWidth += 2;
    return true;
}

// Paints the backgrounds first, then the icon or check mark, then the texts. True means the item
// was a menu item, even if this action needed no painting.
bool CMenuIcons::Draw(const DRAWITEMSTRUCT *item, int menuMode) const
{
    if (!item || item->CtlType != ODT_MENU)
        return false;
    if (!(item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)))
        return true;
    HDC dc = item->hDC;
    const RECT &rect = item->rcItem;
    MenuColours colours = ColoursFor(menuMode);
    bool disabled = (item->itemState & (ODS_GRAYED | ODS_DISABLED)) != 0;
    // A disabled item under the cursor is not highlighted, as its embossed text is meant for the
    // normal background.
    bool selected = (item->itemState & ODS_SELECTED) && !disabled;
    RECT icon = {rect.left, rect.top, rect.left + m_image.cx + 4, rect.bottom};
    RECT rest = {icon.right, rect.top, rect.right, rect.bottom};
    bool classic = !menuMode && colours.background == GetSysColor(COLOR_MENU) &&
                   colours.selectedText == GetSysColor(COLOR_HIGHLIGHT);
    int textLeft = icon.right + (classic ? 0 : 3);
    ULONG_PTR data = item->itemData;
    if (!data) {
        Fill(dc, rect, colours.background);
        // Painted after the full row, over its left part, so that the icon column shows its own
        // colour.
        Fill(dc, icon, GetSysColor(COLOR_MENU));
        int y = rect.top + 3;
        if (menuMode) {
            // The icon column stays one plain band down the popup: the line
            // runs beside it, under the texts only.
            HLine(dc, textLeft - 2, rect.right - 2, y, colours.dark);
            HLine(dc, textLeft - 2, rect.right - 2, y + 1, colours.light);
        } else {
            HLine(dc, rect.left + 2, rect.right - 2, y, colours.dark);
            HLine(dc, rect.left + 2, rect.right - 2, y + 1, GetSysColor(COLOR_CAPTIONTEXT));
        }
        return true;
    }
    Fill(dc, icon, selected ? colours.selectedIcon : GetSysColor(COLOR_MENU));
    Fill(dc, rest, selected ? colours.selectedText : colours.background);
    const MenuItemRecord *record = RecordOf(data);
    bool checked = (item->itemState & ODS_CHECKED) != 0;
    int x = rect.left + 1, y = rect.top + 2;
    if (record && record->image >= 0) {
        // A checked item with an icon shows it in a sunken frame; without an icon it gets a check
        // glyph in the same place. The frame fills its area, so it has to be drawn before the
        // image.
        if (checked) {
            Fill(dc, icon, GetSysColor(COLOR_BTNFACE));
            Gdi_Draw3dFrame(dc, x - 1, y - 1, m_image.cx + 2, m_image.cy + 2, FRAME_SUNKEN | FRAME_FILL | FRAME_FILL_LIGHT);
        }
        ImageList_Draw(disabled ? m_grey : m_normal, record->image, dc, x, y, ILD_TRANSPARENT);
    } else if (checked) {
        RECT cell = {x, y, x + m_image.cx, y + m_image.cy};
        Gdi_DrawMarlettGlyph(dc, &cell, GLYPH_MENU_MARK | (disabled ? 2 : 1), 0);
    }
    const wchar_t *text = TextOf(data);
    // The label is drawn only up to the TAB; recent-file texts have no record and are drawn whole.
    int labelLength = record && record->tabPos >= 0 ? record->tabPos : static_cast<int>(std::wcslen(text));
    HGDIOBJ oldFont = m_font ? SelectObject(dc, m_font) : nullptr;
    int oldMode = SetBkMode(dc, TRANSPARENT);
    COLORREF oldColour = GetTextColor(dc);
    // Moving top and bottom down together keeps the height and puts the vertically centred text 2
    // pixels lower.
    RECT label = {textLeft, rect.top + 2, rect.right, rect.bottom + 2};
    RECT accel = label;
    // labelWidth includes the icon column, which label.left has already passed, so the image width
    // is taken off again. With 16-pixel images, label.left 23 and a column of 100, the accelerator
    // starts at 111.
    if (record)
        accel.left = label.left + record->labelWidth - m_image.cx + 4;
    auto drawText = [&](int dx, int dy, COLORREF colour) {
        SetTextColor(dc, colour);
        RECT r = {label.left + dx, label.top + dy, label.right + dx, label.bottom + dy};
        DrawTextW(dc, text, labelLength, &r, DT_SINGLELINE | DT_VCENTER);
        if (record && record->tabPos >= 0) {
            RECT a = {accel.left + dx, accel.top + dy, accel.right + dx, accel.bottom + dy};
            DrawTextW(dc, text + record->tabPos + 1, -1, &a, DT_SINGLELINE | DT_VCENTER);
        }
    };
    // The light copy, one pixel down and right, must come first: the dark text then covers it and
    // leaves only an engraved edge.
    if (disabled) {
        drawText(1, 1, colours.light);
        drawText(0, 0, colours.dark);
    } else {
        drawText(0, 0, GetSysColor(selected ? COLOR_CAPTIONTEXT : COLOR_MENUTEXT));
    }
    // The DC belongs to the system, so colour, mode and font are put back as they were found.
    SetTextColor(dc, oldColour);
    SetBkMode(dc, oldMode);
    if (oldFont)
        SelectObject(dc, oldFont);
    return true;
}

// Changes the first item with this id that has a record and then stops, even if the command
// appears again further on. An empty text is accepted and clears the item's text.
int CMenuIcons::SetItemText(HMENU menu, UINT id, const char *text)
{
    if (!text)
        return 0;
    const std::wstring wide = AfxWideFromAnsi(text);
    int result = 0;
    VisitItems(menu, [&](HMENU popup, UINT position, const MenuItemInfo &info) {
        MenuItemRecord *record = (info.mii.fType & MFT_OWNERDRAW) && info.mii.wID == id
                                     ? RecordOf(info.mii.dwItemData)
                                     : nullptr;
        if (!record)
            return false;
        const size_t size = sizeof record->text / sizeof record->text[0];
        std::wstring changed = wide;
        // With "Open\tCtrl+O" in the record, the text "\tCtrl+K" gives "Open\tCtrl+K".
        if (wide[0] == L'\t')
            changed = std::wstring(record->text, std::wcscspn(record->text, L"\t")) + wide;
        // Cut to the 63 characters a record can hold, so that an overlong text compares equal to
        // its stored form and is not set anew each time.
        changed = changed.substr(0, size - 1);
        if (changed == record->text) {
            result = 1;
            return true;
        }
        MenuItemRecord *measured = MakeRecord(changed.c_str(), id);
        *record = *measured;
        delete measured;
        // The popup's label column follows its widest label now.
        std::vector<MenuItemRecord *> records = RecordsOf(popup);
        // Columns are measured from the texts again, as the stored labelWidth values already
        // contain the margin and would grow with each change.
        int widest = 0;
        for (const MenuItemRecord *each : records)
            widest = std::max(widest, LabelColumn(each->text));
        AlignRecords(records, widest + kColumnMargin);
        // Setting the item again makes the system measure it anew.
        SetOwnerDraw(popup, position, info.mii.fType, info.mii.dwItemData);
        result = 2;
        return true;
    });
    return result;
}

// Only the image index is replaced. The data and widths stay valid, so no item has to be measured
// again.
void CMenuIcons::RefreshImages(HMENU menu) const
{
    VisitItems(menu, [&](HMENU, UINT, const MenuItemInfo &info) {
        if (MenuItemRecord *record = (info.mii.fType & MFT_OWNERDRAW) ? RecordOf(info.mii.dwItemData) : nullptr)
            record->image = static_cast<short>(ImageOf(info.mii.wID, record->text));
        return false;
    });
}

// Entries in m_ids are set to 0 rather than erased, because erasing one would shift the image
// index of all later commands. Image -1 ends after that step. The load test precedes the count,
// which needs an existing list.
int CMenuIcons::SetCommandImage(HMENU menu, UINT id, int image)
{
    if (image < -1 || !IsLoaded() || image >= ImageList_GetImageCount(m_normal))
        return 0;
    // One command per image: the image leaves the command that had it.
    for (WORD &owner : m_ids)
        if (owner == id)
            owner = 0;
    if (image >= 0)
        GiveImage(image, id);
    RefreshImages(menu);
    return 1;
}

// Needs an image index of 0 or more. Gaps opened by the resize hold 0, and a previous owner of the
// image is overwritten.
void CMenuIcons::GiveImage(int image, UINT id)
{
    // A strip may hold more images than its toolbar has buttons.
    if (m_ids.size() <= static_cast<size_t>(image))
        m_ids.resize(static_cast<size_t>(image) + 1, 0);
    m_ids[static_cast<size_t>(image)] = static_cast<WORD>(id);
}

bool CMenuIcons::CanAddImage() const
{
    return IsLoaded() && ImageList_GetImageCount(m_normal) < kMaxCommands;
}

// Passes on the -1 of a failed AddImages without touching the menu. Older entries of the command
// stay in m_ids; ImageOf prefers the highest index.
int CMenuIcons::TakeImage(HMENU menu, int image, UINT id)
{
    if (image < 0)
        return -1;
    GiveImage(image, id);
    RefreshImages(menu);
    return image;
}

// The size must match exactly, since an image list cuts a wider bitmap into several images and
// only one is given to the command. The bitmap stays the caller's.
int CMenuIcons::AddBitmap(HMENU menu, HBITMAP bitmap, COLORREF mask, UINT id)
{
    BITMAP info = {};
    if (!CanAddImage() || !GetObjectA(bitmap, sizeof info, &info) || info.bmWidth != m_image.cx ||
        info.bmHeight != m_image.cy)
        return -1;
    return TakeImage(menu, AddImages(bitmap, mask), id);
}

int CMenuIcons::AddIcon(HMENU menu, HICON icon, UINT id)
{
    if (!CanAddImage() || !icon)
        return -1;
    // The icon is drawn on the mask colour, which then stays transparent.
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    // Made for the screen DC: a new memory DC holds a monochrome bitmap, and one compatible with
    // it would lose the colours.
    HBITMAP bitmap = CreateCompatibleBitmap(screen, m_image.cx, m_image.cy);
    ReleaseDC(nullptr, screen);
    int image = -1;
    if (dc && bitmap) {
        HGDIOBJ old = SelectObject(dc, bitmap);
        RECT all = {0, 0, m_image.cx, m_image.cy};
        Fill(dc, all, kMaskColour);
        const bool drawn = DrawIconEx(dc, 0, 0, icon, m_image.cx, m_image.cy, 0, nullptr, DI_NORMAL) != FALSE;
        // The bitmap has to leave the DC before AddImages, as a bitmap selected in a DC cannot be
        // added to an image list or read as a DIB.
        SelectObject(dc, old);
        if (drawn)
            image = TakeImage(menu, AddImages(bitmap, kMaskColour), id);
    }
    if (bitmap)
        DeleteObject(bitmap);
    if (dc)
        DeleteDC(dc);
    return image;
}

// The system finds no mnemonics in owner-drawn items: the labels' '&'
// letters are matched here.
const wchar_t *CMenuIcons::TextOf(ULONG_PTR data) const
{
    if (const MenuItemRecord *record = RecordOf(data))
        return record->text;
    // The slot number sits in bits 2 to 5: 0x641408 shifted right by 2 ends in 2, so m_recent[2]
    // is returned. A separator's 0 gives null.
    return data ? m_recent[(data >> 2) & 0xF] : nullptr;
}

// Returns the position of the first enabled match, ignoring case; later items with the same letter
// are not reached.
LRESULT CMenuIcons::MenuChar(HMENU popup, char key) const
{
    const std::wstring keyText = AfxWideFromAnsi(std::string(1, key));
    const wchar_t typed = keyText.empty() ? L'\0' : keyText[0];
    int count = popup ? GetMenuItemCount(popup) : 0;
    for (int i = 0; i < count; ++i) {
        MenuItemInfo info;
        if (!ReadMenuItem(popup, static_cast<UINT>(i), &info) || (info.mii.fState & MFS_DISABLED))
            continue;
        const wchar_t *text = (info.mii.fType & MFT_OWNERDRAW) ? TextOf(info.mii.dwItemData) : nullptr;
        const wchar_t *amp = text ? std::wcschr(text, L'&') : nullptr;
        // "&&" stands for a literal ampersand, so both characters are skipped: in "Cut && &Paste"
        // the mnemonic is P. An '&' at the very end names no letter.
        while (amp && amp[1] == L'&')
            amp = std::wcschr(amp + 2, L'&');
        if (amp && amp[1] && UpperOf(amp[1]) == UpperOf(typed))
            return MAKELRESULT(i, MNC_EXECUTE);
    }
    return MAKELRESULT(0, MNC_IGNORE);
}

// Does nothing for separators, recent files and plain items, as they own no record.
LRESULT CMenuIcons::ReleaseItem(HMENU menu, UINT position)
{
    MenuItemInfo info;
    if (!ReadMenuItem(menu, position, &info) || !(info.mii.fType & MFT_OWNERDRAW))
        return 0;
    MenuItemRecord *record = RecordOf(info.mii.dwItemData);
    if (!record)
        return 0;
    MENUITEMINFOA mii = {};
    mii.cbSize = sizeof mii;
    mii.fMask = MIIM_FTYPE | MIIM_DATA | MIIM_STRING;
    mii.fType = MFT_STRING;
    mii.dwItemData = 0;
    char empty[1] = "";
    mii.dwTypeData = empty;
    // The item becomes an empty string item with data 0 before the record is deleted, so the menu
    // never holds a pointer to freed memory.
    LRESULT result = SetMenuItemInfoA(menu, position, TRUE, &mii);
    delete record;
    return result;
}
