// The tree list's painting: the process-wide pens, brush, cursors and the
// late-bound visual-style functions, the check-box images, the row and cell
// painter, the geometry of rows, items and cells that painting, the hit test
// and the editor share, and TVM_GETITEMRECT.
#include "Controls/TreeList/TreeListState.h"

#include "SysLib/SysFunctions.h"

#include <cstring>
#include <type_traits>

namespace {

// Process-wide resources, made by the first live control and freed by the
// last one.
LONG g_liveControls = 0;
// Selected by FrameDotted for the focus frames. It takes its colour from the system, while the
// tree lines get a pen in the control's own colour at each paint.
HPEN g_dottedPen = nullptr;
// Stays null when the pattern bitmap can't be made; PaintDropMark then draws no mark.
HBRUSH g_checkerBrush = nullptr;
// Arrow, hand and "no" cursor, in that order. LoadCursor with a null instance hands out shared
// system cursors, so FreeResources leaves them alone.
HCURSOR g_cursors[3] = {};
// An entry stays null when the library or the function is absent, so callers test a pointer before
// calling through it.
TreeListThemeApi g_theme = {};
// Becomes 1 at the first call of LoadThemeApi and isn't reset, not even when the last control
// goes.
LONG g_themeLoaded = 0;

// Fills the theme table at most once per process. The flag is set before the library is looked
// for, so a failed load isn't tried again and leaves the whole table null.
void LoadThemeApi()
{
    if (InterlockedExchange(&g_themeLoaded, 1))
        return;
    // The library isn't freed anywhere here, because the pointers in g_theme are valid only while
    // it stays loaded.
    HMODULE library = Sys_LoadSystemLibrary("uxtheme.dll");
    if (!library)
        return;
    // The slot's own type gives the type to cast to: for a pointer to a function pointer,
    // remove_pointer yields the function pointer. The step through void * avoids a direct cast
    // between unrelated function types.
    auto load = [library](auto *slot, const char *name) {
        *slot = reinterpret_cast<std::remove_pointer_t<decltype(slot)>>(
            reinterpret_cast<void *>(GetProcAddress(library, name)));
    };
    load(&g_theme.setWindowTheme, "SetWindowTheme");
    load(&g_theme.endBufferedPaint, "EndBufferedPaint");
    load(&g_theme.beginBufferedPaint, "BeginBufferedPaint");
    load(&g_theme.bufferedPaintInit, "BufferedPaintInit");
    load(&g_theme.bufferedPaintUnInit, "BufferedPaintUnInit");
    load(&g_theme.openThemeData, "OpenThemeData");
    load(&g_theme.closeThemeData, "CloseThemeData");
    load(&g_theme.drawThemeBackground, "DrawThemeBackground");
    load(&g_theme.getThemePartSize, "GetThemePartSize");
    load(&g_theme.getThemeBackgroundContentRect, "GetThemeBackgroundContentRect");
    // Drawing needs the whole set; a partial library counts as none.
    if (!g_theme.openThemeData || !g_theme.closeThemeData || !g_theme.drawThemeBackground || !g_theme.getThemePartSize) {
        // Clearing these two is enough to switch theming off: without openThemeData no handle is
        // ever opened by TreeList_OpenThemes, and the painters test drawThemeBackground before
        // they use a handle.
        g_theme.openThemeData = nullptr;
        g_theme.drawThemeBackground = nullptr;
    }
}

// The caller owns the pen and must delete it. The result can still be null when both calls fail.
HPEN CreateDottedPen(COLORREF color)
{
    // PS_ALTERNATE sets every other pixel and exists only for cosmetic pens, whose width must be
    // 1. PS_DOT is the coarser substitute.
    LOGBRUSH brush = {BS_SOLID, color, 0};
    HPEN pen = ExtCreatePen(PS_COSMETIC | PS_ALTERNATE, 1, &brush, 0, nullptr);
    return pen ? pen : CreatePen(PS_DOT, 1, color);
}

// Runs when the count of live controls goes from 0 to 1. LoadThemeApi must have run before, since
// the buffered paint start below goes through its table.
void CreateResources()
{
    g_dottedPen = CreateDottedPen(GetSysColor(COLOR_BTNSHADOW));
    if (!g_dottedPen)
        g_dottedPen = CreatePen(PS_DOT, 1, RGB(0, 0, 0));
    // Rows of alternating bits 0x55 and 0xAA, one word per row.
    static const WORD kChecker[8] = {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA};
    // One bit per pixel: a brush made from such a bitmap takes its two colours from the DC's text
    // and background colours at drawing time, which PaintDropMark sets.
    if (HBITMAP pattern = CreateBitmap(8, 8, 1, 1, kChecker)) {
        g_checkerBrush = CreatePatternBrush(pattern);
        // The brush keeps the pattern itself, so the bitmap can go at once.
        DeleteObject(pattern);
    }
    const LPCSTR names[3] = {reinterpret_cast<LPCSTR>(IDC_ARROW), reinterpret_cast<LPCSTR>(IDC_HAND),
                             reinterpret_cast<LPCSTR>(IDC_NO)};
    for (int i = 0; i < 3; ++i)
        g_cursors[i] = LoadCursorA(nullptr, names[i]);
    // Each successful start has to be matched by a BufferedPaintUnInit, which FreeResources makes.
    if (g_theme.bufferedPaintInit)
        g_theme.bufferedPaintInit();
}

// Undoes CreateResources when the last control goes. The theme table stays filled, so a later
// first control can start buffered painting again.
void FreeResources()
{
    if (g_theme.bufferedPaintUnInit)
        g_theme.bufferedPaintUnInit();
    if (g_dottedPen)
        DeleteObject(g_dottedPen);
    if (g_checkerBrush)
        DeleteObject(g_checkerBrush);
    // Without the reset, the handles would dangle until the next control is made.
    g_dottedPen = nullptr;
    g_checkerBrush = nullptr;
}

// Visual-style part and state numbers.
constexpr int kTreeGlyphPart = 2;  // TVP_GLYPH
// States of the tree glyph part: 1 is the closed button and 2 the opened one.
constexpr int kGlyphClosed = 1;
constexpr int kGlyphOpened = 2;
constexpr int kCheckBoxPart = 3;   // BP_CHECKBOX
// The check box states run in fours, normal, hot, pressed and disabled: unchecked from 1, checked
// from 5. Adding an offset below to either start gives the state, so checked and pressed is 5 + 2
// = 7.
constexpr int kCheckBoxChecked = 5;
constexpr int kCheckBoxPressedOffset = 2;
constexpr int kCheckBoxHotOffset = 1;
constexpr int kTrueSize = 1;       // TS_TRUE

// TreeList_ItemLayout adds this after the image, and also when the item has no image.
constexpr int kTextGap = 4;        // between the images and the text
// The vertical tree lines and the expand button share this offset, which is what puts the button
// on the line.
constexpr int kButtonCentre = 7;   // pixels into the button strip
// Kept free at the left of a cell's text, and at the right too when the text is right-aligned.
constexpr int kCellTextInset = 2;

// Fills without making a brush: an opaque text output of no characters paints just the rectangle
// in the background colour. The DC keeps that background colour afterwards, which does no harm to
// later texts because TreeList_Paint sets the transparent mode.
void Fill(HDC dc, const RECT &rect, COLORREF color)
{
    SetBkColor(dc, color);
    ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &rect, nullptr, 0, nullptr);
}

// Darkens each channel to seven eighths. The multiplication comes first, so 200 gives 1400 / 8 =
// 175 and 255 gives 223; dividing first would lose more to rounding.
COLORREF LowerEighth(COLORREF color)
{
    return RGB(GetRValue(color) * 7 / 8, GetGValue(color) * 7 / 8, GetBValue(color) * 7 / 8);
}

} // namespace

// Resources ----------------------------------------------------------------------

const TreeListThemeApi *TreeList_Theme()
{
    // Loading here too lets the table be asked for before the first control has acquired the
    // resources.
    LoadThemeApi();
    return &g_theme;
}

// Each call needs one TreeList_ReleaseResources later; the count alone decides when the pens and
// brushes are made and deleted.
void TreeList_AcquireResources()
{
    LoadThemeApi();
    if (InterlockedIncrement(&g_liveControls) == 1)
        CreateResources();
}

void TreeList_ReleaseResources()
{
    if (InterlockedDecrement(&g_liveControls) == 0)
        FreeResources();
}

// The pen, the brush and the cursors stay the property of this module, so callers don't delete
// them. Pen and brush are null while no control is live.
HPEN TreeList_DottedPen() { return g_dottedPen; }
HBRUSH TreeList_DropBrush() { return g_checkerBrush; }
// An index outside 0 to 2 gives null instead of reading past the array.
HCURSOR TreeList_Cursor(int which) { return which >= 0 && which < 3 ? g_cursors[which] : nullptr; }

// Can be called again without harm, because each handle is set to null once closed and null
// handles are skipped.
void TreeList_CloseThemes(TreeListState *state)
{
    HANDLE *themes[] = {&state->treeTheme, &state->buttonTheme};
    for (HANDLE *theme : themes) {
        if (*theme && g_theme.closeThemeData)
            g_theme.closeThemeData(*theme);
        *theme = nullptr;
    }
    state->themed = false;
}

// The expand buttons follow the theme only while the caller keeps their
// colours.
void TreeList_UpdateThemedFlag(TreeListState *state)
{
    // These three colours are the ones PaintButton uses for its drawn button; once the caller sets
    // one of them, the themed glyph would hide it. Only the button depends on this flag; check
    // boxes go by buttonTheme.
    state->themed = state->treeTheme && !state->colorSet[TL_COLOR_BUTTONFILL] &&
                    !state->colorSet[TL_COLOR_BUTTONFRAME] && !state->colorSet[TL_COLOR_LINE];
}

void TreeList_OpenThemes(TreeListState *state)
{
    // Reopening after a theme change must close the old handles first, or they would leak.
    TreeList_CloseThemes(state);
    if (g_theme.openThemeData) {
        // OpenThemeData gives null when visual styles are off, and the painters then fall back to
        // the classic drawing.
        state->treeTheme = g_theme.openThemeData(state->hwnd, L"TREEVIEW");
        state->buttonTheme = g_theme.openThemeData(state->hwnd, L"BUTTON");
    }
    // Has to follow the opening, since the flag depends on treeTheme, and TreeList_CloseThemes has
    // just cleared it.
    TreeList_UpdateThemedFlag(state);
    // The classic images hold system drawing from the time they were made. Dropping them here
    // makes TreeList_ClassicCheckBoxes draw them anew at the next need.
    if (state->classicChecks) {
        ImageList_Destroy(state->classicChecks);
        state->classicChecks = nullptr;
    }
}

void TreeList_BuiltinCheckSize(const TreeListState *state, int *width, int *height)
{
    *width = *height = 16;
    // The size is at least 16 by 16, which also stands when there is no theme or the call fails. A
    // part of 13 by 13 leaves it at 16 by 16, while one of 20 by 20 gives 23 by 20, as the width
    // gets 3 pixels of room.
    SIZE part = {};
    if (state->buttonTheme && g_theme.getThemePartSize &&
        SUCCEEDED(g_theme.getThemePartSize(state->buttonTheme, nullptr, kCheckBoxPart, 1, nullptr, kTrueSize, &part))) {
        if (part.cx + 3 > *width)
            *width = part.cx + 3;
        if (part.cy > *height)
            *height = part.cy;
    }
}

// The drawn check boxes: image 0 empty, 1 unchecked, 2 checked.
static HIMAGELIST CreateClassicCheckBoxes(HWND hwnd)
{
    // The three images are drawn side by side in one 48 by 16 bitmap, which the image list then
    // cuts into cells of 16. The caller owns the list; null means that some step failed.
    HDC screen = GetDC(hwnd);
    if (!screen)
        return nullptr;
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 48, 16);
    ReleaseDC(hwnd, screen);
    HIMAGELIST list = nullptr;
    if (dc && bitmap) {
        HGDIOBJ old = SelectObject(dc, bitmap);
        // The highlight colour serves as the mask colour. Image 0 is left entirely in it and so
        // comes out fully transparent.
        COLORREF transparent = GetSysColor(COLOR_HIGHLIGHT);
        RECT all = {0, 0, 48, 16};
        Fill(dc, all, transparent);
        // Boxes of 13 by 13 inside the second cell (16 to 32) and the third (32 to 48), each one
        // pixel in from the left and two from the top.
        RECT unchecked = {17, 2, 30, 15}, checked = {33, 2, 46, 15};
        DrawFrameControl(dc, &unchecked, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_FLAT);
        DrawFrameControl(dc, &checked, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_FLAT | DFCS_CHECKED);
        // The bitmap must be out of the DC before the image list reads it.
        SelectObject(dc, old);
        list = ImageList_Create(16, 16, ILC_MASK | ILC_COLORDDB, 3, 0);
        // A negative result means nothing was added; an empty list would be of no use, so it is
        // given up.
        if (list && ImageList_AddMasked(list, bitmap, transparent) < 0) {
            ImageList_Destroy(list);
            list = nullptr;
        }
    }
    // Either of the two may have failed alone, so each is released on its own test.
    if (bitmap)
        DeleteObject(bitmap);
    if (dc)
        DeleteDC(dc);
    return list;
}

HIMAGELIST TreeList_ClassicCheckBoxes(TreeListState *state)
{
    // Made on first use and kept in the state. After a failure the pointer is still null and the
    // next call tries again.
    if (!state->classicChecks)
        state->classicChecks = CreateClassicCheckBoxes(state->hwnd);
    return state->classicChecks;
}

// Geometry -----------------------------------------------------------------------

int TreeList_ScreenRow(const TreeListState *state, int row)
{
    // The first options[4] rows are fixed at the top and the others scroll beneath them. With 2
    // fixed rows and firstRow 5, row 1 is on screen row 1, row 7 on screen row 2, and row 6 would
    // fall on screen row 1, which a fixed row covers, so it gives -1.
    int fixed = static_cast<int>(state->options[4]);
    if (row < fixed)
        return row;
    int screen = row - state->firstRow;
    if (screen < fixed)
        return -1;
    // The screen row numbered partialRows still counts as visible; the ones after it give -1.
    return screen <= state->partialRows ? screen : -1;
}

// The way back from TreeList_ScreenRow: with 2 fixed rows and firstRow 5, screen row 1 is row 1
// and screen row 2 is row 7. The result isn't checked against the number of rows; RowAt does that.
int TreeList_RowOfScreen(const TreeListState *state, int screen)
{
    int fixed = static_cast<int>(state->options[4]);
    return screen < fixed ? screen : state->firstRow + screen;
}

// A client coordinate below the header: with a header of 20 and rows of 18, screen row 2 starts at
// 56. A negative screen row gives a place above the rows, which TreeList_GetItemRect makes use of.
int TreeList_RowTop(const TreeListState *state, int screen) { return state->headerHeight + screen * state->rowHeight; }

void TreeList_ColumnSpan(const TreeListState *state, int column, UINT itemState, int *left, int *right)
{
    // Without columns there is one span, as wide as the widest row found by painting but at least
    // up to the client's right edge.
    if (state->columnCount == 0) {
        *left = -state->hScrollPos;
        int reach = state->widestRow - state->hScrollPos;
        *right = reach > state->clientWidth ? reach : state->clientWidth;
        return;
    }
    // A column joins the next index when its bit is set in mergeEffective and bit 16 + column is
    // set in the item's state. With both set for column 1 and not for column 2, the span of column
    // 1 ends at the right edge of column 2. An item state of 0 gives the plain column. The test
    // against 16 comes first and keeps the shift below 32.
    int last = column;
    while (last < 16 && (state->mergeEffective & (1 << last)) && (itemState & (1u << (16 + last))))
        ++last;
    *left = state->edges[column] - state->hScrollPos;
    *right = state->edges[state->columns[last].nextColumn] - state->hScrollPos;
}

int TreeList_ImageIndex(const TreeListState *state, const TreeListItem *entry, bool *fourth)
{
    // Decodes an image number that also carries flags, and reports through `fourth` which image
    // list it belongs to. PaintItemImage and TreeList_ItemLayout both go through here, so the
    // drawn image and the room kept for it agree.
    int index = entry->state & TVIS_SELECTED ? entry->selectedImage : entry->image;
    // An item with the expanded bit but no children counts as closed here.
    bool expandedParent = (entry->state & TVIS_EXPANDED) && entry->firstChild;
    *fourth = false;
    // Special values go back undecoded, so that the caller can still tell a callback image from a
    // missing one.
    if (index == TL_IMAGE_NONE || index < 0)
        return index;
    // Bit 0x20000000 keeps the image the same when the item is expanded; it is removed before the
    // range test below.
    bool noOffset = (index & 0x20000000) != 0;
    index &= ~0x20000000;
    // Numbers from 0x40000000 up mean the fourth list. 0x40000003 is its image 3, or 4 for an
    // expanded parent when TL_EX_EXPANDEDIMAGE is on; 0x60000003 remains 3 in both cases.
    if (index >= 0x40000000) {
        *fourth = true;
        index -= 0x40000000;
        if (expandedParent && (state->exStyle & TL_EX_EXPANDEDIMAGE) && !noOffset)
            ++index;
    } else if (expandedParent && (state->exStyle & TL_EX_EXPANDEDIMAGE) && !noOffset) {
        // In the normal list the expanded images lie options[1] further on: image 3 with an option
        // of 10 becomes 13.
        index += static_cast<int>(state->options[1]);
    }
    return index;
}

void TreeList_ItemLayout(const TreeListState *state, UINT item, TreeListItemLayout *layout)
{
    const TreeListItem *entry = TreeList_Item(state, item);
    // Cleared before the test, so an unknown item gives a layout of zeros and not leftovers.
    memset(layout, 0, sizeof *layout);
    if (!entry)
        return;
    int left, right;
    // The item state is passed as 0, so columnRight is column 0's own edge even in a row whose
    // cells are merged.
    TreeList_ColumnSpan(state, 0, 0, &left, &right);
    layout->columnLeft = left;
    layout->columnRight = right;
    // The strip that holds the item's own button. It is -1 for an item of level 0 without root
    // lines, which then has neither lines nor a button.
    layout->strip = entry->level + (state->rootLines ? 1 : 0) - 1;
    // Example with root lines, level 1, indent 19 and left 0: the strip is 1 and the content
    // starts at 38. Without a state list and with an image 16 wide, the text starts at 38 + 16 + 4
    // = 58.
    layout->contentLeft = left + (layout->strip + 1) * state->indent;
    int x = layout->contentLeft;
    layout->stateLeft = x;
    if (state->lists[TL_LIST_STATE])
        x += state->stateImageWidth;
    layout->imageLeft = x;
    // The flag tells whether the last paint drew an image, see PaintItemImage, so the text place
    // can change once an item has been painted.
    if (entry->flags & TLF_HASIMAGE) {
        bool fourth = false;
        // Only `fourth` is of interest here, for the choice of the width.
        TreeList_ImageIndex(state, entry, &fourth);
        x += fourth ? state->fourthImageWidth : state->imageWidth;
    }
    layout->textLeft = x + kTextGap;
}

void TreeList_CellLayout(const TreeListState *state, UINT item, int column, TreeListCellLayout *layout)
{
    // Column 0 has its own layout function; for it, for unknown items and for columns out of range
    // the result stays all zeros.
    memset(layout, 0, sizeof *layout);
    const TreeListItem *entry = TreeList_Item(state, item);
    if (!entry || column <= 0 || column >= state->columnCount)
        return;
    TreeList_ColumnSpan(state, column, entry->state, &layout->left, &layout->right);
    const TreeListCell *cell = TreeList_Cell(state, item, column);
    int mode = state->columns[column].editMode;
    // Columns of edit mode 6 or 7 show a check box and reserve its width even when the item has no
    // cell there. Other columns reserve room only for a cell with an image and a fourth list to
    // draw it from.
    int width = 0;
    if (mode == 6 || mode == 7)
        width = state->checkImageWidth;
    else if (cell && cell->image >= 0 && state->lists[TL_LIST_FOURTH])
        width = state->fourthImageWidth;
    layout->imageOnRight = cell && (cell->state & 0x80);
    // Bit 0x80 of the cell's state puts the image at the right. For a span of 100 to 200 and a
    // width of 16, the text then gets 100 to 184 and the image starts at 184; otherwise the image
    // starts at 100 and the text gets 116 to 200.
    if (layout->imageOnRight) {
        layout->imageLeft = layout->right - width;
        layout->textLeft = layout->left;
        layout->textRight = layout->imageLeft;
    } else {
        layout->imageLeft = layout->left;
        layout->textLeft = layout->left + width;
        layout->textRight = layout->right;
    }
    layout->imageWidth = width;
}

// Row painting -------------------------------------------------------------------

namespace {

// What the painting steps share. TreeList_Paint fills one base record and copies it for each row,
// so a step can't change the values of another row.
struct PaintContext {
    TreeListState *state;
    HDC dc;
    // Made and deleted by TreeList_Paint; the steps only select it and put the old pen back.
    HPEN linePen;
    // Counts all rows, not those on the screen. `even` follows from it, so the stripes move along
    // with their rows when scrolling.
    int row;       // row index
    int top, bottom;
    bool even;
    // The control is disabled and wants to show it: RowBackground then treats every column as a
    // shaded one.
    bool disabledShade;
};

// Column -1, the area right of the last column, is accepted and counts as not shaded.
bool IsShaded(const TreeListState *state, int column)
{
    return column >= 0 && state->columnCount > 0 && state->columns[column].flagA;
}

// Step 3: the background of a row in a column, before own colours.
COLORREF RowBackground(const PaintContext &paint, const TreeListItem *entry, int column, bool ownColor, COLORREF own)
{
    // The first case that applies wins: full-row selection, insert mark, the own colour, shading,
    // the alternating colours, and last the plain background.
    const TreeListState *state = paint.state;
    const COLORREF *colors = state->colors;
    bool alternate = (state->exStyle & TL_EX_ALTROWS) != 0;
    bool fullRowSelected = (state->exStyle & TL_EX_FULLROW) && (entry->state & TVIS_SELECTED);
    if (fullRowSelected)
        return colors[alternate && paint.even ? TL_COLOR_FULLROWEVEN : TL_COLOR_FULLROW];
    // Compared by item, so the coloured row stays with its item when rows move.
    if (state->insertMarkItem && state->rows[paint.row] == state->insertMarkItem)
        return colors[TL_COLOR_INSERTMARK];
    bool shaded = IsShaded(state, column) || paint.disabledShade;
    // An own colour is darkened in a shaded column, so that the shading still shows: a channel of
    // 200 becomes 175.
    if (ownColor)
        return shaded ? LowerEighth(own) : own;
    if (shaded)
        return colors[alternate ? (paint.even ? TL_COLOR_SHADEDEVEN : TL_COLOR_SHADEDODD) : TL_COLOR_SHADED];
    if (alternate)
        return colors[paint.even ? TL_COLOR_EVENROW : TL_COLOR_ODDROW];
    return colors[TL_COLOR_BK];
}

// LineTo leaves out the end point, so a line down to `bottom` ends on the row's last pixel and the
// next row's line carries on without overlap.
void DrawLine(HDC dc, int x1, int y1, int x2, int y2)
{
    MoveToEx(dc, x1, y1, nullptr);
    LineTo(dc, x2, y2);
}

// Step 4: the tree lines of column 0.
void PaintTreeLines(const PaintContext &paint, const TreeListItem *entry, const TreeListItemLayout &layout)
{
    const TreeListState *state = paint.state;
    if (layout.strip < 0)
        return;
    // The same formula as in PaintButton, so that the horizontal line meets the middle of the
    // button.
    int centre = (paint.top + paint.bottom) / 2;
    HGDIOBJ oldPen = SelectObject(paint.dc, paint.linePen);
    int x = layout.columnLeft + layout.strip * state->indent + kButtonCentre;
    // With a sibling to follow, marked by TLF_LINEDOWN, the line runs through the row; otherwise
    // it stops at the centre and forms a corner.
    DrawLine(paint.dc, x, paint.top, x, (entry->flags & TLF_LINEDOWN) ? paint.bottom : centre);
    DrawLine(paint.dc, x, centre, layout.columnLeft + (layout.strip + 1) * state->indent, centre);
    int strip = layout.strip;
    // Climbs from parent to parent, one strip further left each time. An item in strip 2 looks at
    // its parent for strip 1 and at the grandparent for strip 0; an ancestor without TLF_LINEDOWN
    // leaves its strip empty. The test of the strip ends the climb when the root level has no
    // strip.
    for (UINT up = entry->parent; up && --strip >= 0; up = state->items[up]->parent) {
        if (state->items[up]->flags & TLF_LINEDOWN) {
            int ux = layout.columnLeft + strip * state->indent + kButtonCentre;
            DrawLine(paint.dc, ux, paint.top, ux, paint.bottom);
        }
    }
    SelectObject(paint.dc, oldPen);
}

// An item whose children are left to a callback gets a button without the parent being asked
// during the paint.
bool ShowsButton(const TreeListState *state, const TreeListItem *entry)
{
    return (state->style & TL_STYLE_BUTTONS) && ((entry->flags & TLF_BUTTON) || (entry->callbackFlags & TLCB_CHILDREN));
}

// Step 5: the expand button.
void PaintButton(const PaintContext &paint, const TreeListItem *entry, const TreeListItemLayout &layout)
{
    const TreeListState *state = paint.state;
    if (layout.strip < 0 || !ShowsButton(state, entry))
        return;
    int half = state->iconHalfSize;
    int cx = layout.columnLeft + layout.strip * state->indent + kButtonCentre;
    int cy = (paint.top + paint.bottom) / 2;
    // The extra pixel gives the box an odd size with a true centre: a half size of 4 makes 9 by 9.
    RECT box = {cx - half, cy - half, cx + half + 1, cy + half + 1};
    // A partly expanded item still shows the closed button.
    bool open = (entry->state & TVIS_EXPANDED) && !(entry->state & TVIS_EXPANDPARTIAL);
    if (state->themed && g_theme.drawThemeBackground) {
        g_theme.drawThemeBackground(state->treeTheme, paint.dc, kTreeGlyphPart, open ? kGlyphOpened : kGlyphClosed,
                                    &box, nullptr);
        return;
    }
    // The frame is the rim left over when the inside is filled one pixel smaller.
    Fill(paint.dc, box, state->colors[TL_COLOR_BUTTONFRAME]);
    RECT inside = {box.left + 1, box.top + 1, box.right - 1, box.bottom - 1};
    Fill(paint.dc, inside, state->colors[TL_COLOR_BUTTONFILL]);
    // Keeps one free pixel to the frame at each side: with cx 7 and a half size of 4 the bar
    // covers pixels 5 to 9, and the upright of a closed item does the same vertically.
    RECT bar = {cx - half + 2, cy, cx + half - 1, cy + 1};
    Fill(paint.dc, bar, state->colors[TL_COLOR_LINE]);
    if (!open) {
        RECT upright = {cx, cy - half + 2, cx + 1, cy + half - 1};
        Fill(paint.dc, upright, state->colors[TL_COLOR_LINE]);
    }
}

// Draws a check box of the built-in kind or an image of a real list.
void PaintCheckBox(const PaintContext &paint, HIMAGELIST list, int image, int left, int height, bool hot, bool pressed)
{
    TreeListState *state = paint.state;
    // Centred in the row: a height of 16 in a row from 20 to 38 starts at 21.
    int top = paint.top + (paint.bottom - paint.top - height) / 2;
    // TL_BUILTIN_CHECKBOXES is only a marker in the place of a list and mustn't reach the image
    // list functions.
    if (list != TL_BUILTIN_CHECKBOXES) {
        if (list)
            ImageList_Draw(list, image, paint.dc, left, top, ILD_TRANSPARENT);
        return;
    }
    // Image 0 of the built-in kind stands for no check box.
    if (image <= 0)
        return;
    if (state->buttonTheme && g_theme.drawThemeBackground) {
        // Images from 2 up are drawn as checked. Pressed goes before hot, so an unchecked box
        // gives state 3 when pressed and 2 when only hot.
        int part = image >= 2 ? kCheckBoxChecked : 1;
        part += pressed ? kCheckBoxPressedOffset : hot ? kCheckBoxHotOffset : 0;
        RECT box = {left, top, left + 16, top + 16};
        g_theme.drawThemeBackground(state->buttonTheme, paint.dc, kCheckBoxPart, part, &box, nullptr);
        return;
    }
    // The classic images know no hot or pressed look, so both are ignored here.
    if (HIMAGELIST classic = TreeList_ClassicCheckBoxes(state))
        ImageList_Draw(classic, image >= 2 ? 2 : 1, paint.dc, left, top, ILD_TRANSPARENT);
}

// Step 6: the state image of column 0.
void PaintStateImage(const PaintContext &paint, UINT item, const TreeListItem *entry, const TreeListItemLayout &layout)
{
    TreeListState *state = paint.state;
    HIMAGELIST list = state->lists[TL_LIST_STATE];
    if (!list)
        return;
    // Bits 12 to 15 of the state hold the image number, so 0x2000 is image 2.
    int image = (entry->state >> 12) & 0xF;
    // In this mode bit 0x1000 alone means checked, so the number is made 2 or 1 and the case of a
    // missing box below can't come up.
    if (list == TL_BUILTIN_CHECKBOXES && (state->exStyle & TL_EX_SINGLECHECK))
        image = (entry->state & 0x1000) ? 2 : 1;
    if (list == TL_BUILTIN_CHECKBOXES && image == 0) {
        // The tree lines run on through the place of the missing check box.
        if ((state->style & TL_STYLE_LINES) && !(state->exStyle & TL_EX_GRID)) {
            int centre = (paint.top + paint.bottom) / 2;
            HGDIOBJ oldPen = SelectObject(paint.dc, paint.linePen);
            DrawLine(paint.dc, layout.stateLeft, centre, layout.imageLeft, centre);
            // stateLeft is where the children's strip begins, so this piece joins the vertical
            // line that the first child draws from its own top.
            if ((entry->state & TVIS_EXPANDED) && entry->firstChild)
                DrawLine(paint.dc, layout.stateLeft + kButtonCentre, centre, layout.stateLeft + kButtonCentre,
                         paint.bottom);
            SelectObject(paint.dc, oldPen);
        }
        return;
    }
    // Pressed counts only while the pointer is over the box, so moving off it shows the normal
    // look again.
    bool hot = state->hoverCheckItem == item && state->hoverCheckColumn == 0;
    PaintCheckBox(paint, list, image, layout.stateLeft, state->stateImageHeight, hot, hot && state->checkPressed);
}

// The overlay number sits in the same bits of the item state as image lists expect in the style,
// so it is passed on without a shift.
void DrawImage(const PaintContext &paint, HIMAGELIST list, int index, int left, int height, UINT itemState)
{
    int top = paint.top + (paint.bottom - paint.top - height) / 2;
    UINT style = ILD_TRANSPARENT | (itemState & TVIS_OVERLAYMASK);
    if (itemState & TVIS_CUT)
        style |= ILD_BLEND50;
    ImageList_Draw(list, index, paint.dc, left, top, style);
}

// Step 7: the image of column 0; keeps the has image flag.
void PaintItemImage(const PaintContext &paint, UINT item, const TreeListItemLayout &layout)
{
    TreeListState *state = paint.state;
    // Not const, because the flag at the end is written into the item itself.
    TreeListItem *entry = state->items[item];
    bool fourth;
    int index = TreeList_ImageIndex(state, entry, &fourth);
    if (index == TL_IMAGE_CALLBACK) {
        // A callback image is asked from the parent at each paint.
        NMTVDISPINFOA answer;
        bool selected = (entry->state & TVIS_SELECTED) != 0;
        // Without an answer nothing is drawn and TLF_HASIMAGE keeps its value from before.
        if (!TreeList_AskDispInfo(state, item, 0, selected ? TVIF_SELECTEDIMAGE : TVIF_IMAGE, &answer))
            return;
        // The parent has been called in between and may have changed the items, so the pointer is
        // fetched again.
        entry = state->items[item];
        // The answer goes into a copy, so the item keeps its callback mark and asks again next
        // time. Both image fields get it, whichever one TreeList_ImageIndex then picks, and its
        // flag bits are decoded like those of a stored number.
        TreeListItem asked = *entry;
        asked.image = asked.selectedImage = selected ? answer.item.iSelectedImage : answer.item.iImage;
        index = TreeList_ImageIndex(state, &asked, &fourth);
    }
    HIMAGELIST list = state->lists[fourth ? TL_LIST_FOURTH : TL_LIST_NORMAL];
    bool drawn = list && index >= 0;
    if (drawn)
        DrawImage(paint, list, index, layout.imageLeft, fourth ? state->fourthImageHeight : state->imageHeight,
                  entry->state);
    // TreeList_ItemLayout reserves the image's width by this flag, which is why PaintColumnZero
    // computes the layout again after this step.
    if (drawn)
        entry->flags |= TLF_HASIMAGE;
    else
        entry->flags &= ~TLF_HASIMAGE;
}

// Says how a text is to look; ChooseLook decides it and PaintBoxedText carries it out.
struct TextLook {
    COLORREF text;
    // Has a meaning only when `filled` is set.
    COLORREF box;
    bool filled;
    bool frame;
    bool underline;
};

// Step 9's colours of an item's or a cell's text.
TextLook ChooseLook(const PaintContext &paint, UINT itemState, BYTE flags, COLORREF own, bool ownColor, bool caret,
                    bool selected)
{
    // Selection with focus and drop highlighting go before everything else and replace an own text
    // colour; a selection without focus keeps the text colour; the hot colour shows only on
    // unselected text.
    const TreeListState *state = paint.state;
    TextLook look = {};
    look.text = ownColor ? own : state->colors[TL_COLOR_TEXT];
    look.frame = (flags & TLF_FOCUSMARK) != 0;
    look.underline = (flags & TLF_HOT) || (itemState & TVIS_FOCUSED);
    bool fullRow = (state->exStyle & TL_EX_FULLROW) != 0;
    if ((selected && state->hasFocus) || (itemState & TVIS_DROPHILITED)) {
        look.filled = true;
        look.box = GetSysColor(COLOR_HIGHLIGHT);
        look.text = GetSysColor(COLOR_HIGHLIGHTTEXT);
        // The caret's frame appears only with the focus, while a frame asked for by TLF_FOCUSMARK
        // shows in any case.
        look.frame = look.frame || (selected && caret && state->hasFocus);
    } else if (selected) {
        // With full-row selection the row's background already shows the selection, so a box round
        // the text isn't filled.
        look.filled = !fullRow;
        look.box = state->exStyle & TL_EX_ALTROWS ? state->colors[TL_COLOR_INACTIVESEL] : GetSysColor(COLOR_BTNFACE);
    } else if (flags & TLF_HOT) {
        look.text = state->colors[TL_COLOR_HOTTEXT];
    }
    return look;
}

// Draws a text from `left` up to `right`, cut with "..." when it does not fit
// (unless `cut` is off: then it runs on as far as the column allows).
void DrawFittedText(const PaintContext &paint, const char *text, int length, int width, int left, int right,
                    int ellipsisWidth, int top, bool cut = true)
{
    // Limits the text to the column's part of the row. The uncut output doesn't use it and is
    // bounded only by the clip region of the DC.
    RECT clip = {left, paint.top, right, paint.bottom};
    if (!cut) {
        ExtTextOutA(paint.dc, left, top, 0, nullptr, text, length, nullptr);
        return;
    }
    if (left + width <= right) {
        ExtTextOutA(paint.dc, left, top, ETO_CLIPPED, &clip, text, length, nullptr);
        return;
    }
    // From 10 to 100 with dots 12 wide, 78 pixels remain for characters. When nothing remains,
    // only the dots are drawn, clipped at `right`.
    int room = right - left - ellipsisWidth;
    int fit = 0;
    SIZE size;
    if (room > 0)
        GetTextExtentExPointA(paint.dc, text, length, room, &fit, nullptr, &size);
    char shortened[260];
    // At most 256 characters are copied, so that with the three dots they fit into the buffer. The
    // length is passed on explicitly, so no terminating zero is needed.
    if (fit > static_cast<int>(sizeof shortened) - 4)
        fit = sizeof shortened - 4;
    memcpy(shortened, text, static_cast<size_t>(fit));
    memcpy(shortened + fit, "...", 3);
    ExtTextOutA(paint.dc, left, top, ETO_CLIPPED, &clip, shortened, fit + 3, nullptr);
}

// The null brush keeps Rectangle from filling, so the text already drawn inside stays.
void FrameDotted(HDC dc, const RECT &box)
{
    HGDIOBJ oldPen = SelectObject(dc, TreeList_DottedPen());
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    Rectangle(dc, box.left, box.top, box.right, box.bottom);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
}

// The text with its selection box and decorations (step 9).
void PaintBoxedText(const PaintContext &paint, const char *text, int width, int left, int right, const TextLook &look,
                    bool bold, bool cut = true)
{
    const TreeListState *state = paint.state;
    int length = static_cast<int>(strlen(text));
    // The box and the underline end with the visible part: a text 80 wide at 50 in a column ending
    // at 100 shows 50 pixels, and its box runs from 48 to 102.
    int shown = left + width > right ? right - left : width;
    RECT box = {left - 2, (paint.top + paint.bottom - state->textHeight) / 2 - 1, left + shown + 2,
                (paint.top + paint.bottom + state->textHeight) / 2 + 1};
    // The order matters: the box would cover the text if drawn later, and the frame comes last so
    // that its dots stay on top.
    if (look.filled)
        Fill(paint.dc, box, look.box);
    SetTextColor(paint.dc, look.text);
    int textTop = (paint.top + paint.bottom - state->textHeight) / 2;
    DrawFittedText(paint, text, length, width, left, right, bold ? state->boldEllipsisWidth : state->ellipsisWidth,
                   textTop, cut);
    if (look.underline) {
        // One pixel high, directly below the ascent, which is where the text's baseline is.
        RECT line = {left, textTop + state->ascent, left + shown, textTop + state->ascent + 1};
        Fill(paint.dc, line, look.text);
    }
    if (look.frame)
        FrameDotted(paint.dc, box);
}

// Step 8: the owner-draw function of columns with flag B; the answer as the
// function gave it, or 0 when none is set.
LRESULT CallOwnerDraw(const PaintContext &paint, UINT item, int column, const RECT &rect, const char *text,
                      UINT itemState, BYTE flags, int textTop, COLORREF textColor)
{
    // The answer steers the caller: 1 means the function has drawn the text, 0 means draw it as
    // usual, and any other value means draw it without cutting it to the column.
    TreeListState *state = paint.state;
    if (!state->ownerDrawFunction || state->columnCount == 0 || !state->columns[column].flagB)
        return 0;
    TreeListOwnerDraw record = {};
    record.control = state->hwnd;
    record.dc = paint.dc;
    record.rect = rect;
    record.item = TL_ItemHandle(item);
    // The item must exist; both callers make sure of it just before.
    record.lParam = TreeList_Item(state, item)->lParam;
    record.text = text;
    record.textLength = static_cast<int>(strlen(text));
    // The item's flags go into the upper word and the low 16 state bits into the lower: flags 0x04
    // and state 0x0002 give 0x00040002.
    record.drawState = (static_cast<UINT>(flags) << 16) | (itemState & 0xFFFF);
    record.row = paint.row;
    record.column = column;
    // Measured from the top of the row, not from the top of the window.
    record.textOffset = textTop - paint.top;
    record.textColor = textColor;
    auto function = reinterpret_cast<TreeListOwnerDrawFunction>(state->ownerDrawFunction);
    return function(&record, state->ownerDrawValue);
}

void PaintColumnZero(const PaintContext &paint, UINT item)
{
    TreeListState *state = paint.state;
    TreeListItem *entry = state->items[item];
    TreeListItemLayout layout;
    TreeList_ItemLayout(state, item, &layout);
    bool own = (entry->flags & TLF_BKCOLOR) != 0;
    RECT whole = {layout.columnLeft, paint.top, layout.columnRight, paint.bottom};
    COLORREF background = RowBackground(paint, entry, 0, own, entry->backColor);
    Fill(paint.dc, whole, background);
    // Both style bits must be set. The strips of lines and buttons are then filled with the grid
    // colour, up to 2 pixels into the content.
    if ((state->exStyle & (TL_EX_TREEAREA | TL_EX_GRID)) == (TL_EX_TREEAREA | TL_EX_GRID)) {
        RECT area = {layout.columnLeft, paint.top, layout.contentLeft + 2, paint.bottom};
        Fill(paint.dc, area, state->colors[TL_COLOR_GRID]);
    }
    // Lines come before the button, which has to cover the line passing through its place.
    if (state->style & TL_STYLE_LINES)
        PaintTreeLines(paint, entry, layout);
    PaintButton(paint, entry, layout);
    PaintStateImage(paint, item, entry, layout);
    PaintItemImage(paint, item, layout);
    // Asking for the image can run the parent's code, so the item is looked up again and the row
    // is given up if it has gone.
    entry = TreeList_Item(state, item);
    if (!entry)
        return;
    TreeList_ItemLayout(state, item, &layout);  // the image may have come or gone
    bool bold = (entry->state & TVIS_BOLD) != 0;
    // Must come before the measuring below, which uses the font selected in the DC.
    SelectObject(paint.dc, bold ? state->boldFont : state->font);
    const char *text = TreeList_ItemText(state, item, 0, true);
    // Fetching a callback text can also run the parent's code, hence the same check once more.
    entry = TreeList_Item(state, item);
    if (!entry)
        return;
    int width = TreeList_TextWidth(state, paint.dc, item, 0);
    // For a callback text the width is measured from the string just received, the one that will
    // be drawn.
    if (entry->callbackFlags & TLCB_TEXT) {
        SIZE size = {};
        GetTextExtentPoint32A(paint.dc, text, static_cast<int>(strlen(text)), &size);
        width = size.cx;
    }
    bool selected = (entry->state & TVIS_SELECTED) != 0;
    bool caret = item == state->selectedItem;
    // When the caret is in another column, that cell shows the selection instead of this text.
    // With cell selection and several selected items, the text keeps its highlight.
    if (caret && state->selectedColumn != 0 &&
        !((state->exStyle & TL_EX_CELLSELECT) && state->selectedCount > 1))
        selected = false;
    TextLook look = ChooseLook(paint, entry->state, entry->flags, entry->textColor,
                               (entry->flags & TLF_TEXTCOLOR) != 0, caret, selected);
    int textTop = (paint.top + paint.bottom - state->textHeight) / 2;
    RECT textRect = {layout.textLeft, paint.top, layout.columnRight, paint.bottom};
    LRESULT drawn = CallOwnerDraw(paint, item, 0, textRect, text, entry->state, entry->flags, textTop, look.text);
    if (drawn != 1)
        PaintBoxedText(paint, text, width, layout.textLeft, layout.columnRight, look, bold, drawn == 0);
    // The scroll position is added back, so the value doesn't depend on it: a text 100 wide at 58
    // gives 163, and scrolled by 30 it gives 28 + 100 + 5 + 30 = 163 again. TreeList_Paint reads
    // the maximum after the last row.
    int reach = layout.textLeft + width + 5 + state->hScrollPos;
    if (reach > state->widestRow)
        state->widestRow = reach;
    // Drawn last, so that a text box or lines reaching the row's bottom don't break the grid line.
    if (state->exStyle & TL_EX_GRID) {
        RECT line = {layout.columnLeft, paint.bottom - 1, layout.columnRight, paint.bottom};
        Fill(paint.dc, line, state->colors[TL_COLOR_GRID]);
    }
}

void PaintCell(const PaintContext &paint, UINT item, int column)
{
    TreeListState *state = paint.state;
    TreeListItem *entry = state->items[item];
    TreeListCell *cell = TreeList_Cell(state, item, column);
    TreeListCellLayout layout;
    TreeList_CellLayout(state, item, column, &layout);
    bool own = cell && (cell->flags & TLF_BKCOLOR);
    RECT whole = {layout.left, paint.top, layout.right, paint.bottom};
    Fill(paint.dc, whole, RowBackground(paint, entry, column, own, own ? cell->backColor : 0));
    // The grid is drawn before the test for a cell, so that places without one still show it.
    if (state->exStyle & TL_EX_GRID) {
        RECT edge = {layout.left, paint.top, layout.left + 1, paint.bottom};
        Fill(paint.dc, edge, state->colors[TL_COLOR_GRID]);
        RECT line = {layout.left, paint.bottom - 1, layout.right, paint.bottom};
        Fill(paint.dc, line, state->colors[TL_COLOR_GRID]);
    }
    if (!cell)
        return;
    // Bits 0xE2, the selected and expanded ones, come from the item and the others from the cell.
    // This also keeps the cell's 0x80, which only places the image, from being read as an item
    // bit.
    UINT cellState = (entry->state & 0xE2) | (cell->state & ~0xE2u);
    const TreeListColumn &record = state->columns[column];
    if (record.editMode == 6 || record.editMode == 7) {
        int image = (cell->state >> 12) & 0xF;
        // With this edit flag, bit 3 of the image number isn't part of the image: 9 draws image 1
        // and 10 draws image 2.
        if (record.editFlags & 0x20)
            image &= ~0x8;
        if (state->exStyle & TL_EX_SINGLECHECK)
            image = (cell->state & 0x1000) ? 2 : 1;
        bool hot = state->hoverCheckItem == item && state->hoverCheckColumn == column;
        bool pressed = state->pressedCheckItem == item && state->pressedCheckColumn == column;
        HIMAGELIST list = state->lists[TL_LIST_CHECKCOLUMN] ? state->lists[TL_LIST_CHECKCOLUMN] : TL_BUILTIN_CHECKBOXES;
        // A caller's list has the pressed image right after the normal one; the built-in boxes get
        // their pressed look from PaintCheckBox.
        if (pressed && list != TL_BUILTIN_CHECKBOXES)
            ++image;
        PaintCheckBox(paint, list, image, layout.imageLeft, state->checkImageHeight ? state->checkImageHeight : 16, hot,
                      pressed);
    } else if (cell->image >= 0 && state->lists[TL_LIST_FOURTH]) {
        DrawImage(paint, state->lists[TL_LIST_FOURTH], cell->image, layout.imageLeft, state->fourthImageHeight,
                  cellState);
    }
    bool bold = (cellState & TVIS_BOLD) != 0;
    SelectObject(paint.dc, bold ? state->boldFont : state->font);
    const char *text = TreeList_ItemText(state, item, column, true);
    // Both pointers are looked up again, because getting the text can run the parent's code.
    cell = TreeList_Cell(state, item, column);
    entry = TreeList_Item(state, item);
    if (!cell || !entry)
        return;
    int width = TreeList_TextWidth(state, paint.dc, item, column);
    if (cell->callbackFlags & TLCB_TEXT) {
        SIZE size = {};
        GetTextExtentPoint32A(paint.dc, text, static_cast<int>(strlen(text)), &size);
        width = size.cx;
    }
    bool caret = item == state->selectedItem && column == state->selectedColumn;
    // Of a selected row only the cell in the selected column gets the highlight.
    bool selected = (entry->state & TVIS_SELECTED) && column == state->selectedColumn;
    COLORREF columnColor = state->columnTextColors[column];
    // The cell's own colour goes before the column's; CLR_INVALID in the column means that it has
    // none.
    COLORREF ownText = cell->flags & TLF_TEXTCOLOR ? cell->textColor : columnColor;
    TextLook look = ChooseLook(paint, cellState, cell->flags, ownText,
                               (cell->flags & TLF_TEXTCOLOR) || columnColor != CLR_INVALID, caret, selected);
    int textTop = (paint.top + paint.bottom - state->textHeight) / 2;
    RECT textRect = {layout.textLeft, paint.top, layout.textRight, paint.bottom};
    LRESULT drawn = CallOwnerDraw(paint, item, column, textRect, text, cellState, cell->flags, textTop, look.text);
    if (drawn == 1)
        return;
    bool decorated = look.filled || look.frame || look.underline || (cellState & TVIS_DROPHILITED) ||
                     (cell->flags & (TLF_HOT | TLF_TEXTCOLOR));
    // Decorated texts start at the left whatever the column's alignment, so that the box, frame
    // and underline sit at the place PaintBoxedText computes.
    if (decorated) {
        PaintBoxedText(paint, text, width, layout.textLeft + kCellTextInset, layout.textRight, look, bold, drawn == 0);
        return;
    }
    int left = layout.textLeft + kCellTextInset;
    // Alignment applies only to a text that fits; a longer one starts at the left, so that its
    // beginning stays readable. Between 100 and 200, a text 40 wide starts at 130 when centred and
    // at 158 when right-aligned.
    if (record.align == 1 && width < layout.textRight - layout.textLeft)
        left = (layout.textLeft + layout.textRight - width) / 2;
    else if (record.align == 2 && width < layout.textRight - layout.textLeft - kCellTextInset)
        left = layout.textRight - kCellTextInset - width;
    SetTextColor(paint.dc, look.text);
    DrawFittedText(paint, text, static_cast<int>(strlen(text)), width, left, layout.textRight,
                   bold ? state->boldEllipsisWidth : state->ellipsisWidth, textTop, drawn == 0);
}

HRGN ColumnRegion(const TreeListState *state, int column, HRGN paintRegion)
{
    // The caller must delete the region; null means it couldn't be made. The header is left out,
    // so rows can't paint over it.
    int left, right;
    if (column < 0) {  // the area right of the last column
        left = state->columnCount > 0 ? state->edges[state->columnCount] - state->hScrollPos : state->clientWidth;
        right = state->clientWidth;
    } else {
        TreeList_ColumnSpan(state, column, 0, &left, &right);
        // Merged cells run on: the region reaches the client's right edge and
        // the later columns paint over what is not theirs.
        if (state->mergeEffective && column < state->columnCount)
            right = state->clientWidth;
    }
    HRGN region = CreateRectRgn(left, state->headerHeight, right, state->clientHeight);
    // Limits the column to what has to be painted. The result may be empty, and drawing then has
    // no effect.
    if (region)
        CombineRgn(region, region, paintRegion, RGN_AND);
    return region;
}

// The screen rows a paint rectangle touches.
void ScreenRowsOf(const TreeListState *state, const RECT &area, int *first, int *end)
{
    // Keeps the divisions below from dividing by zero.
    int height = state->rowHeight > 0 ? state->rowHeight : 1;
    int top = area.top - state->headerHeight;
    *first = top > 0 ? top / height : 0;
    // Rounded up, so that a row touched in part counts, and `end` is the first row after the area.
    // With a header of 20, rows of 18 and an area from 50 to 100, the rows run from 1 up to but
    // not including 5.
    int bottom = area.bottom - state->headerHeight;
    *end = bottom > 0 ? (bottom + height - 1) / height : 0;
}

// Row indexes on a screen row, or -1 past the rows.
int RowAt(const TreeListState *state, int screen)
{
    int row = TreeList_RowOfScreen(state, screen);
    return row >= 0 && static_cast<UINT>(row) < state->rowCount ? row : -1;
}

// Runs after the rows, since it inverts what is already there; doing it twice over the same pixels
// would take the mark away again.
void PaintDropMark(const PaintContext &base, int screenEnd)
{
    TreeListState *state = base.state;
    if (!state->dropTarget || !g_checkerBrush)
        return;
    int screen;
    // TL_LAST means behind all rows. The mark goes on the screen row after the last one, and there
    // is none when the last row isn't among the rows looked at.
    if (state->dropTarget == TL_LAST) {
        screen = -1;
        for (int s = 0; s < screenEnd; ++s)
            if (RowAt(state, s) == static_cast<int>(state->rowCount) - 1)
                screen = s + 1;
        // With no rows, the loop compares -1 with RowAt's -1 and matches at each step, so the
        // place is set to the top here.
        if (state->rowCount == 0)
            screen = 0;
    } else {
        const TreeListItem *entry = TreeList_Item(state, state->dropTarget);
        // The stored row counts from 1, and 0 means that the item has no row at present.
        screen = entry && entry->row ? TreeList_ScreenRow(state, static_cast<int>(entry->row) - 1) : -1;
    }
    if (screen < 0)
        return;
    // Below the last row the mark is a strip; in a row it has its height
    // and offset (the whole row when none is set).
    int top = TreeList_RowTop(state, screen);
    int height = state->dropMarkHeight > 0 ? state->dropMarkHeight : state->rowHeight;
    if (state->dropTarget == TL_LAST)
        height = 3;
    else
        top += state->dropMarkOffset;
    // The pattern's bits pick white (inverting) or black (keeping).
    SetTextColor(base.dc, RGB(0, 0, 0));
    SetBkColor(base.dc, RGB(255, 255, 255));
    HGDIOBJ old = SelectObject(base.dc, g_checkerBrush);
    int right = state->columnCount > 0 ? state->edges[state->columnCount] - state->hScrollPos : state->clientWidth;
    // Starts at the scrolled left edge and spans all columns: with 300 pixels of columns scrolled
    // by 40, it runs from -40 for a width of 300.
    PatBlt(base.dc, -state->hScrollPos, top, right + state->hScrollPos, height, PATINVERT);
    SelectObject(base.dc, old);
}

void PaintBelowRows(const PaintContext &base, int top, int column)
{
    TreeListState *state = base.state;
    // When the rows fill the window there is nothing left to clear.
    if (top >= state->clientHeight)
        return;
    int left, right;
    if (column < 0) {
        left = state->columnCount > 0 ? state->edges[state->columnCount] - state->hScrollPos : state->clientWidth;
        right = state->clientWidth;
    } else {
        // Below the rows there is no item, so the state is 0 and the column isn't merged.
        TreeList_ColumnSpan(state, column, 0, &left, &right);
    }
    RECT rest = {left, top, right, state->clientHeight};
    COLORREF color = state->colors[TL_COLOR_BK];
    // The disabled colour goes before a column's shading.
    if (base.disabledShade)
        color = state->colors[TL_COLOR_DISABLEDBELOW];
    else if (column >= 0 && IsShaded(state, column))
        color = state->colors[TL_COLOR_SHADED];
    Fill(base.dc, rest, color);
}

void PaintFixedSeparator(const PaintContext &base)
{
    TreeListState *state = base.state;
    int fixed = static_cast<int>(state->options[4]);
    // With a grid each row already has a line, and when all rows are fixed there is nothing to
    // separate.
    if (fixed <= 0 || (state->exStyle & TL_EX_GRID) || static_cast<UINT>(fixed) >= state->rowCount)
        return;
    // Without option 5 the line shows only while the rows are scrolled.
    if (!(state->options[5] & 0x80000000) && state->firstRow == 0)
        return;
    // The last pixel line of the last fixed row: with a header of 20, rows of 18 and 2 fixed rows,
    // this is 55.
    int y = TreeList_RowTop(state, fixed) - 1;
    RECT line = {0, y, state->clientWidth, y + 1};
    Fill(base.dc, line, state->colors[TL_COLOR_FIXEDLINE]);
}

} // namespace

void TreeList_Paint(TreeListState *state, HDC given)
{
    PAINTSTRUCT paintInfo = {};
    // A DC given by the caller is painted over the whole client area, and BeginPaint and EndPaint
    // are both left out, as they belong together.
    HDC dc = given ? given : BeginPaint(state->hwnd, &paintInfo);
    if (!dc)
        return;
    // Lives until the function returns, so it spans the calls to the parent and the owner-draw
    // function made on the way.
    TreeListLock lock(state);
    RECT area;
    if (given)
        GetClientRect(state->hwnd, &area);
    else
        area = paintInfo.rcPaint;
    HRGN paintRegion = CreateRectRgnIndirect(&area);
    PaintContext base = {};
    base.state = state;
    base.dc = dc;
    // Made for each paint, as the line colour can change between two of them.
    base.linePen = CreateDottedPen(state->colors[TL_COLOR_LINE]);
    base.disabledShade = !state->enabled && (state->exStyle & TL_EX_DISABLEDSHADE);
    HGDIOBJ oldFont = SelectObject(dc, state->font);
    int oldMode = SetBkMode(dc, TRANSPARENT);
    int widestBefore = state->widestRow;
    // Starts again from 0 so that PaintColumnZero can collect the widest row of this paint; the
    // old value is kept for the comparison at the end.
    state->widestRow = 0;
    int firstScreen, endScreen;
    ScreenRowsOf(state, area, &firstScreen, &endScreen);
    int columns = state->columnCount > 0 ? state->columnCount : 1;
    // Column by column, so that one clip region serves a whole column.
    for (int position = 0; position <= columns && paintRegion; ++position) {
        // `order` turns a display position into a column index. One more pass after the last
        // position uses -1 for the area to the right of the columns.
        int column = position < columns ? (state->columnCount > 0 ? state->order[position] : 0) : -1;
        HRGN region = ColumnRegion(state, column, paintRegion);
        if (!region)
            continue;
        SelectClipRgn(dc, region);
        // Declared outside the loop, because after the rows it holds the first screen row without
        // one, where PaintBelowRows starts.
        int screen = firstScreen;
        for (; screen < endScreen; ++screen) {
            int row = RowAt(state, screen);
            if (row < 0)
                break;
            if (column < 0) {
                RECT rest = {0, TreeList_RowTop(state, screen), state->clientWidth, TreeList_RowTop(state, screen + 1)};
                PaintContext paint = base;
                paint.row = row;
                paint.even = (row & 1) == 0;
                // Without columns the single column already takes the whole width, so the
                // rectangle is made empty.
                rest.left = state->columnCount > 0 ? state->edges[state->columnCount] - state->hScrollPos : rest.right;
                // The row's colour runs on to the window's edge, so a full-row selection or a
                // stripe doesn't end at the last column.
                Fill(dc, rest, RowBackground(paint, state->items[state->rows[row]], -1, false, 0));
                continue;
            }
            PaintContext paint = base;
            paint.row = row;
            paint.top = TreeList_RowTop(state, screen);
            paint.bottom = paint.top + state->rowHeight;
            paint.even = (row & 1) == 0;
            UINT item = state->rows[row];
            if (column == 0)
                PaintColumnZero(paint, item);
            else
                PaintCell(paint, item, column);
        }
        PaintBelowRows(base, TreeList_RowTop(state, screen), column);
        // The DC works with its own copy of the region, so it can be deleted after each column.
        SelectClipRgn(dc, nullptr);
        DeleteObject(region);
    }
    // The separator and the drop mark cross the columns, so they come after all of them and are
    // clipped only by the painted area.
    SelectClipRgn(dc, paintRegion);
    PaintFixedSeparator(base);
    PaintDropMark(base, endScreen);
    SelectClipRgn(dc, nullptr);
    SetBkMode(dc, oldMode);
    // The cell painters leave whichever font they used last selected, so the DC's own is put back
    // here.
    SelectObject(dc, oldFont);
    // By now no step has the pen selected any more; a pen still in a DC couldn't be deleted.
    if (base.linePen)
        DeleteObject(base.linePen);
    if (paintRegion)
        DeleteObject(paintRegion);
    // The widest content decides the horizontal range when there are no
    // columns; only a paint of the whole client area may narrow it.
    RECT client;
    GetClientRect(state->hwnd, &client);
    bool whole = given || (area.top <= 0 && area.left <= 0 && area.right >= client.right && area.bottom >= client.bottom);
    // A partial paint has seen only some of the rows, so it may raise the width but not lower it:
    // finding 300 after an earlier 500 keeps 500.
    if (!whole && state->widestRow < widestBefore)
        state->widestRow = widestBefore;
    if (state->columnCount == 0 && state->widestRow != widestBefore)
        TreeList_UpdateHScroll(state);
    if (!given)
        EndPaint(state->hwnd, &paintInfo);
}

// TVM_GETITEMRECT ------------------------------------------------------------------

LRESULT TreeList_GetItemRect(TreeListState *state, WPARAM code, RECT *rect)
{
    if (!rect)
        return 0;
    UINT item;
    // The caller passes the item's handle in the first bytes of the rectangle that takes the
    // answer, so it must be read before the rectangle is cleared. Copying the bytes avoids reading
    // a RECT through a pointer of another type.
    memcpy(&item, rect, sizeof item);
    const TreeListItem *entry = TreeList_Item(state, item);
    memset(rect, 0, sizeof *rect);
    // An item without a row, such as one under a closed parent, has no rectangle.
    if (!entry || !entry->row)
        return 0;
    int row = static_cast<int>(entry->row) - 1;
    int fixed = static_cast<int>(state->options[4]);
    int screen;
    if (row < fixed) {
        screen = row;
    } else {
        screen = row - state->firstRow;
        // Such a row lies within the scrolled range but under a fixed one, and gives 0 even when
        // rows out of view are asked for.
        if (screen < fixed && row >= state->firstRow)
            return 0;  // hidden under the fixed rows
        bool out = row < state->firstRow || screen > state->partialRows;
        // Bit 0x100 asks for rows out of view as well. Their place can lie above the window: with
        // a header of 20, rows of 18 and no fixed rows, a row two above the first visible one gets
        // a top of 20 - 36 = -16.
        if (out && !(code & 0x100))
            return 0;
    }
    rect->top = TreeList_RowTop(state, screen);
    rect->bottom = rect->top + state->rowHeight;
    // A low byte from 0x80 to 0x83 asks for one column, whose number is in bits 24 to 31; bit 0
    // limits the answer to the text. 0x02000081 thus means the text of column 2.
    UINT kind = code & 0xFF;
    if (kind >= 0x80 && kind <= 0x83) {
        int column = static_cast<int>((code >> 24) & 0xFF);
        // Column 0 is accepted even when no columns are defined, since the tree itself then takes
        // that place.
        if (column >= state->columnCount && !(column == 0 && state->columnCount == 0)) {
            rect->top = rect->bottom = 0;
            return 0;
        }
        if (column == 0) {
            // Through ints of their own: a RECT's fields are longs, which an
            // int pointer may not write behind the compiler's back.
            int left, right;
            // The item's state is passed here, so the answer for column 0 covers the cells merged
            // with it.
            TreeList_ColumnSpan(state, 0, entry->state, &left, &right);
            rect->left = left;
            rect->right = right;
            if (code & 1) {
                TreeListItemLayout layout;
                TreeList_ItemLayout(state, item, &layout);
                // Two pixels before the text, where PaintBoxedText starts its box, but not beyond
                // the right edge, so that the width can't become negative.
                rect->left = layout.textLeft - 2 < rect->right ? layout.textLeft - 2 : rect->right;
            }
        } else {
            TreeListCellLayout layout;
            TreeList_CellLayout(state, item, column, &layout);
            rect->left = layout.left;
            rect->right = layout.right;
            if (code & 1) {
                // Leaves out the image, whichever side of the cell it is on.
                rect->left = layout.textLeft;
                rect->right = layout.textRight;
            }
        }
        return 1;
    }
    // The plain message covers the row from its scrolled start to the window's right edge.
    rect->left = -state->hScrollPos;
    rect->right = state->clientWidth;
    // For the text alone only the left side moves; the right one stays at the window's edge and
    // doesn't follow the text's width.
    if (code & 1) {
        TreeListItemLayout layout;
        TreeList_ItemLayout(state, item, &layout);
        rect->left = layout.textLeft - 2 < rect->right ? layout.textLeft - 2 : rect->right;
    }
    return 1;
}
