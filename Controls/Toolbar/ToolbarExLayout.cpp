/*
 * Measures buttons, arranges them in rows or in one column, and answers hit tests and insert marks
 * from the rectangles that result. A layout first fixes the mode, then measures and stacks, and
 * last walks the buttons to place them; later steps read the draw bits and sizes left by earlier
 * ones. The length searches change the wrap bits in the buttons themselves and run measuring
 * layouts over them, so the buttons are saved beforehand. A measuring layout leaves rectangles and
 * the dirty bits alone but still overwrites sizes and draw bits.
 */
#include "Controls/Toolbar/ToolbarExLayout.h"

#include "Controls/Toolbar/ToolbarExModel.h"
#include "Controls/Toolbar/ToolbarExStrip.h"
#include "WinKit/Theme.h"

#include <algorithm>

namespace {

// Made at the first request and shared by the bars without a font of their own, until
// Tbx_ReleaseDefaultFont.
HFONT g_defaultFont;

// Pixels along the row in rows mode, or down the column in column mode.
constexpr int kSeparatorSize = 8;

// A device context with the font in use selected, for measuring text.
class MeasureContext {
public:
    explicit MeasureContext(const ToolbarExState *state)
        : m_hwnd(state->hwnd), m_dc(GetDC(state->hwnd)),
          m_old(m_dc ? SelectObject(m_dc, Tbx_FontInUse(state)) : nullptr)
    {
    }
    ~MeasureContext()
    {
        // Nothing was selected when GetDC failed, so there is nothing to undo.
        if (!m_dc)
            return;
        // The old font goes back first, because a device context must be released without our
        // objects selected in it.
        SelectObject(m_dc, m_old);
        ReleaseDC(m_hwnd, m_dc);
    }
    // A copy would release the same device context twice.
    MeasureContext(const MeasureContext &) = delete;
    MeasureContext &operator=(const MeasureContext &) = delete;
    HDC Get() const { return m_dc; }

private:
    // The constructor fills m_old from m_dc, and members are initialised in the order declared
    // here, so m_dc must stay ahead of m_old.
    HWND m_hwnd;
    HDC m_dc;
    HGDIOBJ m_old;
};

// The saved part of a button that TBXM_CALCLAYOUT puts back.
struct SavedButton {
    // The rectangle is not among these, so after a placing layout a restore alone does not bring
    // back the old positions.
    WORD draw, idealWidth, idealHeight, width, height;
    BYTE state;
};

// The results for the whole bar that a measuring layout overwrites.
struct SavedBar {
    int idealWidth, idealHeight, rows, rowExtent, measuredWidth;
    BYTE rowsMode;
};

// Limits of zero or less are off. The maximum is applied last and so wins over a larger minimum.
// Both are reduced by the horizontal padding: with a maximum of 80 and padding of 6, the width
// stops at 74.
int ClampWidth(const ToolbarExState *state, int width)
{
    if (state->minWidth > 0)
        width = std::max(width, state->minWidth - static_cast<int>(state->padding.cx));
    if (state->maxWidth > 0)
        width = std::min(width, state->maxWidth - static_cast<int>(state->padding.cx));
    return width;
}

// TBXS_TEXTRIGHT overrides everything else. Without it, text goes below, except on a list-style
// bar, where the button must ask for it with TBXS_TEXTBELOW.
bool TextBelow(const ToolbarExState *state, const ToolbarExButton *button)
{
    WORD ex = button->tb.exStyle;
    return (!(state->style & TBSTYLE_LIST) || (ex & TBXS_TEXTBELOW)) && !(ex & TBXS_TEXTRIGHT);
}

SIZE TextExtent(const ToolbarExState *state, HDC dc, const ToolbarExButton *button)
{
    // No text still takes a line's height, so that text lines line up.
    SIZE size = {0, state->hHeight};
    // A width of zero is how Tbx_MeasureButton recognises a child or check box without text.
    const ToolbarExString *text = Tbx_String(state, button->tb.iString);
    if (!text || !text->length || !dc)
        return size;
    RECT rect = {0, 0, 0, 0};
    // DT_CALCRECT fills the rectangle without drawing. With DT_NOPREFIX an ampersand is measured
    // as a character instead of marking an underlined letter.
    UINT format = DT_CALCRECT | DT_SINGLELINE | ((button->tb.fsStyle & BTNS_NOPREFIX) ? DT_NOPREFIX : 0);
    DrawTextW(dc, text->text, text->length, &rect, format);
    size.cx = rect.right - rect.left;
    size.cy = rect.bottom - rect.top;
    return size;
}

// For a TBXS_CHILD button dwData holds the window handle. A window that no longer exists counts as
// 8 by 8, so the layout can go on.
SIZE ChildSize(const ToolbarExButton *button)
{
    RECT rect;
    if (!GetWindowRect(reinterpret_cast<HWND>(button->tb.dwData), &rect))
        return {8, 8};
    return {rect.right - rect.left, rect.bottom - rect.top};
}

// Extra width of text right of a glyph or image: 2 - (gx - gx/2) when positive.
int TextRightExtra(const ToolbarExState *state)
{
    // A spacing of 2 gives 2 - (2 - 1) = 1 extra pixel; a spacing of 7 gives 2 - (7 - 3), which is
    // negative and becomes 0.
    return std::max(0, 2 - (state->spacingX - state->spacingX / 2));
}

// The bar is a column when each visible button that is no separator wraps. The last visible one is
// excused, as nothing follows it that a break could move.
bool IsColumnBar(const ToolbarExState *state, int count)
{
    if (count < 2)
        return false;
    int lastVisible = -1;
    for (int i = 0; i < count; ++i)
        if (!Tbx_IsHidden(state->buttons[i]))
            lastVisible = i;
    for (int i = 0; i < count; ++i) {
        const ToolbarExButton *button = state->buttons[i];
        if (Tbx_IsHidden(button))
            continue;
        if (!Tbx_IsSeparator(button) && !(button->tb.fsState & TBSTATE_WRAP) && i != lastVisible)
            return false;
    }
    return true;
}

// A separator with a custom width closes a group that has a caption under it; MeasureButtons gives
// the group's buttons a text line for that.
bool IsCaptionSeparator(const ToolbarExButton *button)
{
    return Tbx_IsSeparator(button) && (button->tb.exStyle & TBXS_CUSTOMWIDTH);
}

// Runs before the buttons are measured in the same layout, so the draw bits it reads come from the
// previous measuring.
bool NeedsTextLine(const ToolbarExState *state, int count)
{
    for (int i = 0; i < count; ++i) {
        const ToolbarExButton *b = state->buttons[i];
        if (Tbx_IsHidden(b))
            continue;
        if (IsCaptionSeparator(b))
            return true;
        if (!Tbx_IsSeparator(b) &&
            ((b->draw & TBXD_CAPTION) ||
             ((b->draw & TBXD_TEXTBELOW) && !(b->draw & TBXD_TEXTONLY) && !(b->tb.exStyle & TBXS_TEXTOVER))))
            return true;
    }
    return false;
}

// Unlike NeedsTextLine, this runs after measuring and sees the new draw bits.
bool AnyTextBelowOrCaption(const ToolbarExState *state, int count)
{
    for (int i = 0; i < count; ++i)
        if (!Tbx_IsHidden(state->buttons[i]) && (state->buttons[i]->draw & (TBXD_TEXTBELOW | TBXD_CAPTION)))
            return true;
    return false;
}

constexpr WORD kStackBits = TBXD_STACKED | TBXD_STACKFIRST | TBXD_STACKLAST;

// Stacks the buttons of the group [first, end) in rows mode: buttons that
// fit one above the other in the row share one column.
void StackGroup(ToolbarExState *state, int first, int end, int extent)
{
    // Outside rows mode, or without the stack style, old stack bits must go, or Tbx_Layout would
    // still place these buttons on top of each other.
    if (!state->rowsMode || !(state->style & TBXSTYLE_STACK)) {
        for (int i = first; i < end; ++i)
            state->buttons[i]->draw &= ~kStackBits;
        return;
    }
    // Stacked neighbours share half the vertical spacing, so each button above the first is
    // lowered by this much.
    int half = state->spacingY / 2;
    int a = first;
    while (a + 1 < end) {
        ToolbarExButton *A = state->buttons[a];
        ToolbarExButton *B = state->buttons[a + 1];
        // No stack starts at a button that is hidden, ends its row, acts as a separator or comes
        // within 3 pixels of the row's height. The pair must also fit: with half at 3, two buttons
        // of 20 need 20 + 20 - 3 = 37.
        if (Tbx_IsHidden(A) || (A->tb.fsState & TBSTATE_WRAP) || (A->draw & TBXD_SEPARATORLIKE) ||
            A->idealHeight + 3 >= extent || (B->draw & TBXD_SEPARATORLIKE) ||
            A->idealHeight + B->idealHeight - half > extent) {
            ++a;
            continue;
        }
        A->draw |= TBXD_STACKFIRST;
        A->height = A->idealHeight;
        B->draw |= TBXD_STACKED;
        B->height = static_cast<WORD>(B->idealHeight - half);
        int total = A->height + B->height;
        int last = a + 1;
        if (!(B->tb.fsState & TBSTATE_WRAP)) {
            // Third and later members get the first button's height less the shared spacing, so
            // the test for room below uses this value and not their own height.
            int height = A->idealHeight - half;
            for (int c = a + 2; c < end; ++c) {
                ToolbarExButton *C = state->buttons[c];
                if (Tbx_IsHidden(C))
                    continue;
                if ((C->draw & TBXD_SEPARATORLIKE) || total + height > extent)
                    break;
                C->draw |= TBXD_STACKED;
                C->height = static_cast<WORD>(height);
                total += height;
                last = c;
                // A wrapping member ends the row, so the stack cannot take buttons from beyond it.
                if (C->tb.fsState & TBSTATE_WRAP)
                    break;
            }
        }
        state->buttons[last]->draw |= TBXD_STACKLAST;
        int members = last - a + 1;
        // The spare height is divided among the members and the remainder goes to the last. With
        // extent 46 and heights 20 and 17, spare is 9: each gets 4 and the last 1 more, giving 24
        // and 22, together 46.
        int spare = extent - total;
        WORD width = std::max(A->idealWidth, B->idealWidth);
        for (int j = a; j <= last; ++j) {
            ToolbarExButton *member = state->buttons[j];
            member->height = static_cast<WORD>(member->height + spare / members + (j == last ? spare % members : 0));
            member->width = width;
        }
        a = last + 1;
    }
}

// Stores a button's place; a hosted child window follows it.
void Place(ToolbarExState *state, int index, const RECT &rect)
{
    ToolbarExButton *b = state->buttons[index];
    int width = rect.right - rect.left, height = rect.bottom - rect.top;
    // The low ten bits hold the right end of the clickable part, counted from the left edge: width
    // 30 with spacing 7 gives 3 + 30 - 7 = 26. The high six bits are the arrow width and are kept.
    // This comes before the early return so that a changed spacing is taken up even when the
    // rectangle stays the same.
    b->split = static_cast<WORD>((b->split & 0xFC00) | ((state->spacingX / 2 + width - state->spacingX) & 0x3FF));
    if (EqualRect(&rect, &b->rect) && b->width == width && b->height == height)
        return;
    b->rect = rect;
    b->width = static_cast<WORD>(width);
    b->height = static_cast<WORD>(height);
    if (b->tb.exStyle & TBXS_CHILD) {
        HWND child = reinterpret_cast<HWND>(b->tb.dwData);
        // The program may have destroyed the window or given it another parent, and then it must
        // not be moved from here.
        if (IsWindow(child) && GetParent(child) == state->hwnd) {
            SIZE size = ChildSize(b);
            // The child is centred in the part above the text line, at the size it has now.
            int free = height - ((b->draw & (TBXD_TEXTBELOW | TBXD_CAPTION | TBXD_TEXTLINE)) ? Tbx_TextLine(state) : 0);
            SetWindowPos(child, nullptr, rect.left + (width - size.cx) / 2, rect.top + (free - size.cy) / 2, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
        }
    }
    if (b->tb.fsState & TBSTATE_WRAP)
        Tbx_Invalidate(state, &b->rect);
    // The mark is derived from the button's rectangle and must move with it. Only the side is
    // passed on, since Tbx_SetInsertMark works out the direction bit again.
    if (index == state->insertMark)
        Tbx_SetInsertMark(state, index, state->insertFlags & TBIMHT_AFTER);
}

// Steps 1-3 of a layout: the mode, the caption line, measuring and stacking.
// Answers the row extent.
int MeasureButtons(ToolbarExState *state, int flags, int count, BYTE dirty, bool measureOnly)
{
    // An explicit mode flag decides, rows before column. With neither, the wrap bits decide.
    bool rows = (flags & TBX_LAYOUT_ROWS) || (!(flags & TBX_LAYOUT_COLUMN) && !IsColumnBar(state, count));
    // Must be set before measuring, because Tbx_MeasureButton sizes separators by it and
    // StackGroup tests it.
    state->rowsMode = rows;
    int extent = rows ? state->bitmapSize.cy : state->bitmapSize.cx;
    int line = Tbx_TextLine(state);
    // Height kept at the bottom of the row for text; stacks are fitted into what is left.
    int reserved = rows && NeedsTextLine(state, count) ? line : 0;
    for (int i = 0; i < count; ++i) {
        ToolbarExButton *b = state->buttons[i];
        b->draw &= ~TBXD_TEXTLINE;
        // The reservation looks at the checked bit, not at the pressed state.
        if (reserved && !(b->tb.fsState & (TBSTATE_CHECKED | TBSTATE_HIDDEN)))
            b->draw |= TBXD_TEXTLINE;
    }
    MeasureContext dc(state);
    int groupStart = 0, tallest = -1, tallestHeight = state->bitmapSize.cx;
    for (int i = 0; i < count; ++i) {
        ToolbarExButton *b = state->buttons[i];
        b->draw &= ~(TBXD_CAPTION | kStackBits);
        // A button without this bit is measured anew and treated as changed, even when its size
        // comes out the same.
        if (dirty & TBX_DIRTY_FORGET)
            b->draw &= ~TBXD_MEASURED;
        if (Tbx_IsHidden(b)) {
            if (!measureOnly)
                b->rect = {0, 0, 0, 0};
            continue;
        }
        if ((dirty & (TBX_DIRTY_MEASURE | TBX_DIRTY_RENDER)) || !(b->draw & TBXD_MEASURED)) {
            // An answer of 1 means that neither size nor text placement changed, so the cached
            // looks can stay unless a redraw was asked for.
            if (Tbx_MeasureButton(state, dc.Get(), b) > 1 || (dirty & TBX_DIRTY_RENDER))
                b->draw |= TBXD_RENDER;
        }
        if (!Tbx_IsSeparator(b)) {
            extent = std::max(extent, rows ? static_cast<int>(b->idealHeight) : static_cast<int>(b->idealWidth));
            if (b->idealHeight > tallestHeight) {
                tallest = i;
                tallestHeight = b->idealHeight;
            }
            continue;
        }
        // A separator has a size in one direction only. A zero in the direction now needed shows
        // that it was measured for the other mode, so it is measured again even when the bar is
        // not dirty.
        bool otherMode = rows ? b->idealWidth == 0 : b->idealHeight == 0;
        if (otherMode && Tbx_MeasureButton(state, dc.Get(), b) > 1 && !measureOnly) {
            b->draw |= TBXD_RENDER;
            // Emptying the old rectangle makes Place see a change instead of returning early.
            b->rect.right = b->rect.left;
        }
        bool caption = rows && IsCaptionSeparator(b);
        // A caption needs a line under the tallest button of its group, unless that button has
        // text below already. With a height of 32 and a line of 13 the row must be at least 46.
        if (caption && tallest >= 0 && !(state->buttons[tallest]->draw & TBXD_TEXTBELOW))
            extent = std::max(extent, state->buttons[tallest]->idealHeight + 1 + state->hHeight);
        StackGroup(state, groupStart, i, extent - reserved);
        // Buttons outside a stack leave their bottom line to the group's caption.
        for (int j = groupStart; caption && j < i; ++j) {
            ToolbarExButton *member = state->buttons[j];
            if (!Tbx_IsHidden(member) && !(member->draw & (TBXD_STACKED | TBXD_STACKFIRST)))
                member->draw |= TBXD_CAPTION | TBXD_TEXTLINE;
        }
        groupStart = i + 1;
        tallest = -1;
        tallestHeight = state->bitmapSize.cx;
    }
    // The last group has no separator behind it to trigger its stacking.
    StackGroup(state, groupStart, count, extent - reserved);
    return extent;
}

void SaveBar(const ToolbarExState *state, SavedBar *bar)
{
    *bar = {state->idealWidth, state->idealHeight, state->rows, state->rowExtent, state->measuredWidth,
            state->rowsMode};
}

void RestoreBar(ToolbarExState *state, const SavedBar &bar)
{
    state->idealWidth = bar.idealWidth;
    state->idealHeight = bar.idealHeight;
    state->rows = bar.rows;
    state->rowExtent = bar.rowExtent;
    state->measuredWidth = bar.measuredWidth;
    state->rowsMode = bar.rowsMode;
}

// With clearWraps the buttons are saved as if none of them wrapped.
void SaveButtons(const ToolbarExState *state, SavedButton *saved, bool clearWraps)
{
    for (int i = 0; i < state->buttonCount; ++i) {
        const ToolbarExButton *b = state->buttons[i];
        BYTE fsState = clearWraps ? static_cast<BYTE>(b->tb.fsState & ~TBSTATE_WRAP) : b->tb.fsState;
        saved[i] = {b->draw, b->idealWidth, b->idealHeight, b->width, b->height, fsState};
    }
}

void RestoreButtons(ToolbarExState *state, const SavedButton *saved)
{
    for (int i = 0; i < state->buttonCount; ++i) {
        ToolbarExButton *b = state->buttons[i];
        b->draw = saved[i].draw;
        b->idealWidth = saved[i].idealWidth;
        b->idealHeight = saved[i].idealHeight;
        b->width = saved[i].width;
        b->height = saved[i].height;
        b->tb.fsState = saved[i].state;
    }
}

// Hidden buttons lose the bit even when wraps are turned on, since the layout passes over them and
// their break would have no effect.
void SetWraps(ToolbarExState *state, bool on)
{
    for (int i = 0; i < state->buttonCount; ++i) {
        ToolbarExButton *b = state->buttons[i];
        if (on && !Tbx_IsHidden(b))
            b->tb.fsState |= TBSTATE_WRAP;
        else
            b->tb.fsState &= ~TBSTATE_WRAP;
    }
}

// The width form of TBXM_CALCLAYOUT as measuring layouts; the mode that
// applying it uses goes to *mode.
LRESULT WidthForm(ToolbarExState *state, int length, int *mode)
{
    // Expects the wrap bits to be clear and leaves the breaks it finds in the buttons, so that a
    // layout with *mode can apply them. Lengths from 0x4000 mean one row, those under 5 mean a
    // column, and those between are filled row by row.
    int count = state->buttonCount;
    if (length >= 0x4000) {
        *mode = TBX_LAYOUT_ROWS;
    } else if (length >= 5) {
        *mode = 0;
        int start = 0;
        while (start < count) {
            // The most leading buttons whose last row still fits.
            int low = start + 1, high = count, best = start + 1;
            // Each probe lays out the buttons before `middle` with the breaks found so far, and
            // measuredWidth is then the width of the last row. Take five buttons 40 wide, no
            // indent and length 100: 3 give 120, too wide; 1 gives 40; 2 give 80 and win. The
            // break goes on the second button and the search restarts at the third. As `best`
            // starts at one button, a button wider than the length gets its own row and the loop
            // still advances.
            while (low <= high) {
                int middle = (low + high) / 2;
                Tbx_Layout(state, TBX_LAYOUT_MEASURE, middle);
                if (state->measuredWidth > length) {
                    high = middle - 1;
                    continue;
                }
                best = middle;
                if (state->measuredWidth == length)
                    break;
                low = middle + 1;
            }
            // The rest fits in this row, so it needs no break.
            if (best >= count)
                break;
            // The row ends at its last visible button: the layout passes
            // over hidden ones, and a break on one of them would be lost.
            int last = best - 1;
            while (last >= start && Tbx_IsHidden(state->buttons[last]))
                --last;
            if (last >= start)
                state->buttons[last]->tb.fsState |= TBSTATE_WRAP;
            start = best;
        }
    } else {
        *mode = TBX_LAYOUT_COLUMN;
        SetWraps(state, true);
    }
    return Tbx_Layout(state, TBX_LAYOUT_MEASURE | *mode, count);
}

// The height form: bisects the width range between one column and one row
// for the narrowest layout lower than `length`.
LRESULT HeightForm(ToolbarExState *state, int length, LPARAM flags, SavedButton *saved)
{
    int count = state->buttonCount;
    // The column's width is the lower bound of the search, and the width of a single row plus 16
    // the upper one.
    SetWraps(state, true);
    Tbx_Layout(state, TBX_LAYOUT_MEASURE | TBX_LAYOUT_COLUMN, count);
    int low = state->idealWidth;
    int column = low;
    SetWraps(state, false);
    Tbx_Layout(state, TBX_LAYOUT_MEASURE | TBX_LAYOUT_ROWS, count);
    int high = state->idealWidth + 16;
    if (flags & TBX_CALC_APPLY)
        SaveButtons(state, saved, true);
    LRESULT answer = 0;
    for (;;) {
        // Taken before the bounds move, so one more pass runs after they meet and the buttons end
        // up laid out at the final width.
        bool last = low >= high;
        int middle = (low + high) / 2;
        SetWraps(state, false);
        int mode = 0;
        // A width no greater than the column's is passed as 0, which selects the column form.
        answer = WidthForm(state, middle <= column ? 0 : middle, &mode);
        // This layout places the buttons for real, so hosted child windows move at each step of
        // the search.
        Tbx_Layout(state, mode, count);
        int height = static_cast<int>(answer >> 16);
        if ((flags & TBX_CALC_APPLY) && height >= length)
            SaveButtons(state, saved, true);
        if (last)
            break;
        // A layout that is low enough allows a narrower try; otherwise it must be wider. With
        // bounds 100 and 101 the middle is 100 again, so a layout that is too tall steps to 101,
        // without which the loop would not end.
        if (height < length)
            high = middle;
        else
            low = high - low == 1 ? middle + 1 : middle;
    }
    return answer;
}

} // namespace

HFONT Tbx_DefaultFont()
{
    if (g_defaultFont)
        return g_defaultFont;
    LOGFONTA font = {};
    if (!SystemParametersInfoA(SPI_GETICONTITLELOGFONT, sizeof font, &font, 0))
        font.lfHeight = -12;
    // Three quarters of the icon title font, but not under 12 in either sign: -20 becomes -15,
    // while -12 becomes -9 and is put back to -12. Negative heights measure the characters,
    // positive ones the cell.
    font.lfHeight = font.lfHeight * 3 / 4;
    if (font.lfHeight >= -11 && font.lfHeight <= -1)
        font.lfHeight = -12;
    else if (font.lfHeight >= 1 && font.lfHeight <= 11)
        font.lfHeight = 12;
    font.lfWeight = FW_NORMAL;
    g_defaultFont = CreateFontIndirectA(&font);
    return g_defaultFont;
}

void Tbx_ReleaseDefaultFont()
{
    if (g_defaultFont)
        DeleteObject(g_defaultFont);
    // Cleared so that the next Tbx_DefaultFont makes a new font instead of returning a deleted
    // one.
    g_defaultFont = nullptr;
}

HFONT Tbx_FontInUse(const ToolbarExState *state)
{
    return state->font ? state->font : Tbx_DefaultFont();
}

void Tbx_MeasureFont(ToolbarExState *state)
{
    MeasureContext dc(state);
    // Recorded before the measuring is known to succeed. On failure the old heights stay, and
    // Tbx_Layout does not try again until the font changes.
    state->measuredFont = Tbx_FontInUse(state);
    TEXTMETRICA metrics = {};
    SIZE h = {0, 0};
    if (dc.Get() && GetTextMetricsA(dc.Get(), &metrics) && GetTextExtentPoint32W(dc.Get(), L"H", 1, &h)) {
        state->textHeight = metrics.tmHeight;
        state->hHeight = h.cy;
    }
}

int Tbx_TextLine(const ToolbarExState *state)
{
    return state->hHeight + 1;
}

int Tbx_ArrowWidth(int imageHeight)
{
    // A height of 16 gives 18 / 4 = 4 and a width of 4 * 13 / 4 = 13; from 22 up the width is 19.
    // The result therefore fits the six bits kept for it in `split`.
    return std::min(std::max((imageHeight + 2) / 4, 4), 6) * 13 / 4;
}

bool Tbx_ImageSize(ToolbarExState *state, ToolbarExButton *button, SIZE *size)
{
    TbxImage image;
    if (!Tbx_FindImage(state, button->tb.iBitmap, &image))
        return false;
    // Besides answering the size, this records in the button which strip holds its image and where
    // in it.
    button->stripIndex = static_cast<WORD>(image.strip - state->strips);
    button->imageInStrip = static_cast<WORD>(button->tb.iBitmap - image.strip->firstImage);
    size->cx = image.width;
    size->cy = image.height;
    if (state->trueColor) {
        // The product of the two scales has 16 fraction bits, so 65536 is full size. At 98304, one
        // and a half times, 16 pixels become 24. Adding 0x7FFF rounds to the nearest pixel, with
        // an exact half going down: 15 gives 22. The wide type keeps the product from overflowing.
        long long scale = static_cast<long long>(state->imageScale) * image.strip->scale;
        size->cx = static_cast<LONG>((size->cx * scale + 0x7FFF) >> 16);
        size->cy = static_cast<LONG>((size->cy * scale + 0x7FFF) >> 16);
    }
    return size->cx > 0 && size->cy > 0;
}

// Answers 1 when nothing changed, 2 when only the text placement did, and 3 when the size is new
// or the button had not been measured.
int Tbx_MeasureButton(ToolbarExState *state, HDC dc, ToolbarExButton *b)
{
    SIZE text = TextExtent(state, dc, b);
    WORD ex = b->tb.exStyle;
    // The low word of dwData is a minimum width for the text. Child buttons are left out because
    // their dwData is a window handle.
    if ((ex & TBXS_CUSTOMWIDTH) && !(ex & (TBXS_SWATCH | TBXS_CHILD)))
        text.cx = std::max(text.cx, static_cast<LONG>(LOWORD(b->tb.dwData)));
    int gx = state->spacingX, gy = state->spacingY, px = state->padding.cx, py = state->padding.cy;
    int width, height, arrow = 0;
    WORD flags;
    SIZE image;
    if (Tbx_IsSeparator(b)) {
        flags = TBXD_SEPARATORLIKE;
        // The direction across the bar stays 0; Tbx_Layout fills it with the extent, and
        // MeasureButtons reads the zero as a sign of the mode.
        width = state->rowsMode ? kSeparatorSize : 0;
        height = state->rowsMode ? 0 : kSeparatorSize;
    } else if (ex & TBXS_CHILD) {
        SIZE child = ChildSize(b);
        width = child.cx + gx + 2;
        height = child.cy;
        flags = 0;
        if (text.cx) {
            width = std::max(width, ClampWidth(state, text.cx + 4));
            height += text.cy + 1;
            flags = TBXD_TEXTBELOW;
        }
    } else if (ex & (TBXS_RADIO | TBXS_CHECKBOX)) {
        SIZE glyph = {13, 13};
        Theme_GetCheckBoxSize(0, &glyph);
        flags = 0;
        if (!text.cx) {
            width = gx + 2 + glyph.cx;
            height = gy + 2 + glyph.cy;
        } else {
            width = gx + glyph.cx + 4 + text.cx + TextRightExtra(state);
            height = std::max(glyph.cy, text.cy) + py;
            flags = TBXD_TEXTRIGHT;
        }
    } else if (Tbx_ImageSize(state, b, &image)) {
        if (b->tb.fsStyle & BTNS_DROPDOWN) {
            // The arrow counts as part of the image, so text below may be as wide as both together
            // before it widens the button.
            arrow = Tbx_ArrowWidth(image.cy);
            image.cx += arrow;
        }
        if (TextBelow(state, b)) {
            width = ClampWidth(state, std::max(image.cx, text.cx)) + px;
            height = image.cy + 1 + text.cy;
            flags = TBXD_IMAGE | TBXD_TEXTBELOW;
        } else {
            height = std::max(image.cy + 2, text.cy);
            width = image.cx + 2 + text.cx + TextRightExtra(state);
            flags = TBXD_IMAGE | TBXD_TEXTRIGHT;
        }
        // With spacing 7 and 6, no padding, an image of 16 by 16 and text of 30 by 13 below it,
        // the button is 30 + 7 = 37 wide and 16 + 1 + 13 + 6 = 36 high.
        width += gx + px;
        height += gy + py;
    } else {
        if (TextBelow(state, b)) {
            width = ClampWidth(state, std::max(static_cast<int>(text.cx), 4) + 8);
            height = state->bitmapSize.cy + 1 + text.cy;
            flags = TBXD_TEXTONLY | TBXD_TEXTBELOW;
        } else {
            width = std::max(static_cast<int>(text.cx) + 4, static_cast<int>(state->bitmapSize.cx));
            height = std::max(static_cast<int>(text.cy) + 2, static_cast<int>(state->bitmapSize.cy));
            flags = TBXD_TEXTRIGHT;
        }
        // The vertical padding in both, as the bar has always measured it.
        width += gx + py;
        height += gy + py;
    }
    // The sizes are stored as WORD, where a negative value would turn into a huge one.
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (!Tbx_IsSeparator(b) && (ex & TBXS_SEPARATORLIKE))
        flags |= TBXD_SEPARATORLIKE;
    // The arrow width goes into the high six bits; the low ten belong to Place.
    b->split = static_cast<WORD>((b->split & 0x3FF) | (arrow << 10));
    constexpr WORD kPlacement = TBXD_TEXTBELOW | TBXD_TEXTRIGHT;
    constexpr WORD kMeasureBits = TBXD_SEPARATORLIKE | TBXD_IMAGE | kPlacement | TBXD_TEXTONLY;
    // Compared with the ideal size, because stacking and placing change width and height.
    bool sameSize = width == b->idealWidth && height == b->idealHeight;
    if ((b->draw & TBXD_MEASURED) && sameSize) {
        if (!((b->draw ^ flags) & kPlacement))
            return 1;
        b->draw = static_cast<WORD>((b->draw & ~kMeasureBits) | flags | TBXD_RENDER);
        return 2;
    }
    b->idealWidth = b->width = static_cast<WORD>(width);
    b->idealHeight = b->height = static_cast<WORD>(height);
    b->draw = static_cast<WORD>((b->draw & ~kMeasureBits) | flags | TBXD_MEASURED | TBXD_RENDER);
    return 3;
}

LRESULT Tbx_Layout(ToolbarExState *state, int flags, int count)
{
    bool measureOnly = (flags & TBX_LAYOUT_MEASURE) != 0;
    // Bits set while the layout runs are kept for the next one. A measuring layout clears none, so
    // the real layout is still due afterwards.
    BYTE dirty = state->dirty;
    if (!measureOnly)
        state->dirty = 0;
    if (state->measuredFont != Tbx_FontInUse(state))
        Tbx_MeasureFont(state);
    int extent = MeasureButtons(state, flags, count, dirty, measureOnly);
    // Labels are flagged to be placed again, since the buttons around them may move.
    for (ToolbarExLabel *label = state->labels; label; label = label->next)
        label->flags |= TBXL_PLACE;
    state->rowExtent = extent;
    bool rows = state->rowsMode != 0;
    int line = Tbx_TextLine(state);
    bool textLines = AnyTextBelowOrCaption(state, count);

    // The indent applies to the first row only; later rows start at 0.
    int x = rows ? state->indent : 0, y = rows ? 0 : state->indent;
    int widest = 0, rowCount = 0, stackTop = 0, lastRowWidth = 0;
    bool rowStarted = false, placedAny = false;
    for (int i = 0; i < count; ++i) {
        ToolbarExButton *b = state->buttons[i];
        if (Tbx_IsHidden(b))
            continue;
        bool wrap = (b->tb.fsState & TBSTATE_WRAP) != 0;
        int width, height, offset = 0;
        if (!rows) {
            width = extent;
            height = Tbx_IsSeparator(b) ? kSeparatorSize : b->idealHeight;
        } else if (Tbx_IsSeparator(b)) {
            // A separator takes no room at the start of a later row or at the end of a row it
            // breaks, where it would separate nothing.
            bool noRoom = (!rowStarted && placedAny) || (wrap && rowStarted);
            width = noRoom ? 0 : kSeparatorSize;
            height = noRoom ? 0 : extent;
        } else if (b->draw & TBXD_STACKFIRST) {
            width = b->width;
            height = b->height;
            // Stacks grow upwards: the first button stands at the bottom and each following one on
            // top of it. With extent 46 and heights 24 and 22, they start at 22 and 0.
            offset = extent - height;
        } else if (b->draw & TBXD_STACKED) {
            width = b->width;
            height = b->height;
            offset = stackTop - height;
        } else {
            width = b->idealWidth;
            height = extent;
            if (textLines && !(b->draw & (TBXD_TEXTBELOW | TBXD_CAPTION)))
                b->draw |= TBXD_TEXTLINE;
        }
        if ((b->draw & TBXD_STACKFIRST) && (b->draw & TBXD_TEXTLINE) &&
            !((b->draw & TBXD_TEXTBELOW) && (b->tb.exStyle & TBXS_TEXTOVER))) {
            offset -= line;
            height += line;
        }
        if (b->draw & (TBXD_STACKFIRST | TBXD_STACKED))
            stackTop = offset;
        RECT rect = {x, y + offset, x + width, y + offset + height};
        if (!measureOnly)
            Place(state, i, rect);
        placedAny = true;
        if (!rows) {
            y += height;
            widest = std::max(widest, width);
            lastRowWidth = width;
            ++rowCount;
            continue;
        }
        // The position moves on only when the top of the row is reached or the stack ends, so the
        // members of a stack share one column.
        if (offset < 4 || (b->draw & TBXD_STACKLAST))
            x += width;
        if (width > 0)
            rowStarted = true;
        if (wrap) {
            widest = std::max(widest, x);
            lastRowWidth = x;
            // A wrapping separator at the start of a later row adds its own height of 0, so no
            // blank row appears.
            y += Tbx_IsSeparator(b) && !rowStarted ? height : extent;
            x = 0;
            ++rowCount;
            rowStarted = false;
        }
    }
    int height = y;
    if (rows) {
        widest = std::max(widest, x);
        // Rows that ended in a break are counted already; this adds the last one, which had none.
        if (rowStarted) {
            lastRowWidth = x;
            height += extent;
            ++rowCount;
        }
    }
    state->idealWidth = widest;
    state->idealHeight = height;
    state->rows = rowCount;
    // WidthForm compares this with the length it was given; placing layouts leave it unchanged.
    if (measureOnly)
        state->measuredWidth = lastRowWidth;
    // Height in the high word, width in the low word.
    return static_cast<LRESULT>((static_cast<DWORD>(height) << 16) | (widest & 0xFFFF));
}

void Tbx_LayoutIfDirty(ToolbarExState *state)
{
    if (state->dirty)
        Tbx_Layout(state, 0, state->buttonCount);
}

LRESULT Tbx_CalcLayout(ToolbarExState *state, int length, LPARAM flags)
{
    int count = state->buttonCount;
    if (count == 0)
        return 0;
    auto *saved = static_cast<SavedButton *>(Tbx_Alloc(count * sizeof(SavedButton)));
    if (!saved)
        return 0;
    SavedBar bar;
    SaveBar(state, &bar);
    // The caller's wrap bits must be saved before the next step clears them for the search.
    SaveButtons(state, saved, false);
    SetWraps(state, false);
    LRESULT answer;
    if (flags & TBX_CALC_HEIGHT) {
        answer = HeightForm(state, length, flags, saved);
        RestoreButtons(state, saved);
        // The rectangles are those of the last step until the next paint.
        state->dirty |= TBX_DIRTY_LAYOUT;
    } else {
        int mode = 0;
        answer = WidthForm(state, length, &mode);
        if (flags & TBX_CALC_APPLY) {
            // WidthForm has left its breaks in the buttons, so the same mode repeats the measured
            // layout, this time with placing.
            Tbx_Layout(state, mode, count);
            Tbx_Invalidate(state, nullptr);
        } else {
            RestoreButtons(state, saved);
            RestoreBar(state, bar);
        }
    }
    Tbx_Free(saved);
    return answer;
}

// Answers the button's index, with TBX_HIT_ARROW added when `arrow` is set and the point is on the
// arrow part, or -1. Callers that ask for the arrow must separate the flag from the index.
int Tbx_HitTest(const ToolbarExState *state, POINT point, bool arrow)
{
    int gx = state->spacingX, gy = state->spacingY;
    for (int i = 0; i < state->buttonCount; ++i) {
        const ToolbarExButton *b = state->buttons[i];
        if (Tbx_IsHidden(b) || Tbx_IsSeparator(b))
            continue;
        const RECT &r = b->rect;
        // The spacing around a button does not count as a hit. With spacing 7 the top loses 3
        // pixels and the bottom 4.
        int bottom = r.bottom + gy / 2 - gy;
        // The text line under a button is not clickable, except on text-only buttons, whose text
        // is the button itself. Stacked buttons have no such line to remove.
        if ((b->draw & (TBXD_TEXTBELOW | TBXD_TEXTLINE)) && !(b->draw & (TBXD_TEXTONLY | TBXD_STACKED)))
            bottom -= Tbx_TextLine(state);
        if (point.x < r.left + gx / 2 || point.x >= r.left + (b->split & 0x3FF) || point.y < r.top + gy / 2 ||
            point.y >= bottom)
            continue;
        int arrowWidth = b->split >> 10;
        if (arrow && (b->tb.fsStyle & BTNS_DROPDOWN) && arrowWidth && point.x >= r.right - arrowWidth)
            return i | TBX_HIT_ARROW;
        return i;
    }
    return -1;
}

int Tbx_SetInsertMark(ToolbarExState *state, int index, DWORD flags)
{
    const ToolbarExButton *b = Tbx_Button(state, index);
    // Without a visible button the mark is removed and its old place repainted; the answer is 0.
    if (!b || Tbx_IsHidden(b)) {
        if (state->insertMark >= 0)
            Tbx_Invalidate(state, &state->insertRect);
        state->insertMark = -1;
        state->insertRect = {0, 0, 0, 0};
        return 0;
    }
    // The stack the button belongs to: its first button and the stacked ones after it.
    int first = index;
    while (first > 0 && (state->buttons[first]->draw & TBXD_STACKED))
        --first;
    RECT span = b->rect;
    // The union of the stack's rectangles lets an upright mark run along the whole stack.
    for (int i = first; i < state->buttonCount; ++i) {
        const ToolbarExButton *member = state->buttons[i];
        if (i > first && !(member->draw & TBXD_STACKED))
            break;
        if (!Tbx_IsHidden(member))
            UnionRect(&span, &span, &member->rect);
    }
    const RECT &r = b->rect;
    bool after = (flags & TBIMHT_AFTER) != 0;
    bool horizontal;
    RECT mark;
    // Because stacks grow upwards, after the first button means its top edge, and before a stacked
    // one means its bottom edge. These marks lie flat; other positions get an upright one.
    if (after && (b->draw & TBXD_STACKFIRST)) {
        horizontal = true;
        mark = {r.left, r.top - 3, r.right, r.top + 3};
    } else if (!after && (b->draw & TBXD_STACKED)) {
        horizontal = true;
        mark = {r.left, r.bottom - 3, r.right, r.bottom + 3};
    } else {
        horizontal = false;
        int edge = after ? r.right : r.left;
        int bottom = span.bottom;
        if (b->draw & (TBXD_TEXTBELOW | TBXD_TEXTLINE | TBXD_CAPTION))
            bottom -= state->textHeight + 1;
        mark = {edge - 3, span.top, edge + 3, bottom};
        // At the bar's left edge the mark would span -3 to 3; moved by one it spans -2 to 4.
        if (mark.left < 0)
            OffsetRect(&mark, 1, 0);
    }
    // An unchanged mark is not repainted, which avoids flicker while it is set repeatedly.
    if (!EqualRect(&mark, &state->insertRect) || state->insertMark < 0) {
        if (state->insertMark >= 0)
            Tbx_Invalidate(state, &state->insertRect);
        Tbx_Invalidate(state, &mark);
    }
    state->insertMark = index;
    // The value 2 records that the mark lies flat.
    state->insertFlags = (after ? TBIMHT_AFTER : 0) | (horizontal ? 2 : 0);
    state->insertRect = mark;
    return 1;
}

int Tbx_InsertMarkHitTest(const ToolbarExState *state, POINT point, TBINSERTMARK *mark)
{
    int hit = Tbx_HitTest(state, point, false);
    if (hit < 0) {
        *mark = {-1, TBIMHT_BACKGROUND};
        return 0;
    }
    const RECT &r = state->buttons[hit]->rect;
    WORD draw = state->buttons[hit]->draw;
    int quarter = (r.right - r.left) / 4;
    // In a button 40 wide this is the range from 10 to 29. There the upper half of a stack's first
    // button means after it, and the lower half of a stacked one before it. Elsewhere the left or
    // right half decides.
    bool middleHalf = point.x >= r.left + quarter && point.x < r.right - quarter;
    bool above = point.y < (r.top + r.bottom) / 2;
    bool after = point.x > (r.left + r.right) / 2;
    if ((draw & TBXD_STACKFIRST) && above && middleHalf)
        after = true;
    if ((draw & TBXD_STACKED) && !above && middleHalf)
        after = false;
    *mark = {hit, after ? static_cast<DWORD>(TBIMHT_AFTER) : 0};
    return 1;
}
