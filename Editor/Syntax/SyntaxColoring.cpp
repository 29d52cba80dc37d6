// Colouring the lines of a line store with a syntax scheme, and the text
// view's scheme operations.
#include "Editor/Syntax/SyntaxColoring.h"

#include "Editor/View/AnsiViewSettings.h"
#include "Editor/Syntax/ColorTable.h"
#include "Editor/Edit/LineStore.h"
#include "Editor/Syntax/SyntaxScheme.h"
#include "Editor/View/TextView.h"

#include <stdlib.h>
#include <string.h>

namespace {

SchemeLineState EndState(const TextLine *line)
{
    SchemeLineState state = {line->groupBits, line->openRegion};
    return state;
}

// The state line `index` starts in, from the previous line as stored.
SchemeLineState StartOf(const CSyntaxScheme &scheme, const CLineStore &store, int index)
{
    if (index <= 0) {
        SchemeLineState none = {0, 0};
        return scheme.StartState(none, nullptr, 0);
    }
    const TextLine *prev = store.GetLine(index - 1);
    return scheme.StartState(EndState(prev), prev->text, prev->length);
}

// Puts the new colours into the line; whether what it shows changed.
// `oldStart` is the colour the line showed without colour array before.
bool StoreColors(TextLine *line, const unsigned char *colours, int firstChange, unsigned char oldStart,
                 unsigned char newStart)
{
    if (firstChange < 0) {
        if (!line->colors)
            return oldStart != newStart && line->length > 0;
        free(line->colors);
        line->colors = nullptr;
        return true;
    }
    if (line->colors) {
        if (memcmp(line->colors, colours, line->length) == 0)
            return false;
        memcpy(line->colors, colours, line->length);
        return true;
    }
    size_t size = (static_cast<size_t>(line->length) + 15) & ~static_cast<size_t>(15);
    line->colors = static_cast<unsigned char *>(malloc(size));
    if (!line->colors)
        return oldStart != newStart;  // shows its start colour as before
    memcpy(line->colors, colours, line->length);
    memset(line->colors + line->length, newStart, size - line->length);
    return true;
}

} // namespace

LineColoring SyntaxColoring_ColorLines(CSyntaxScheme &scheme, CLineStore &store, int line)
{
    LineColoring result = {line < 0 ? 0 : line, -1, -1};
    if (scheme.IsPlain())
        return result;
    int count = store.GetCount();
    int index = result.next;
    // The start colour the line showed before this pass, from the end state
    // of the previous line as it was.
    unsigned char oldStart = scheme.StartColor(StartOf(scheme, store, index));
    while (index < count) {
        TextLine *current = store.GetLineForUpdate(index);
        SchemeLineState start = StartOf(scheme, store, index);
        SchemeLineState end = {0, 0};
        int firstChange = -1;
        const unsigned char *colours = scheme.ColorLine(current->text, current->length, start, &end, &firstChange);
        unsigned char newStart = scheme.StartColor(start);
        if (StoreColors(current, colours, firstChange, oldStart, newStart)) {
            if (result.firstChanged < 0)
                result.firstChanged = index;
            result.lastChanged = index;
        }
        store.ClearRecolour(index);
        SchemeLineState oldEnd = EndState(current);
        ++index;
        // The next line keeps its colours when it starts as before and was
        // not changed itself.
        if (oldEnd.groups == end.groups && oldEnd.region == end.region && !store.NeedsRecolour(index))
            break;
        oldStart = scheme.StartColor(scheme.StartState(oldEnd, current->text, current->length));
        current->groupBits = end.groups;
        current->openRegion = end.region;
    }
    result.next = index;
    return result;
}

void SyntaxColoring_ClearLines(CLineStore &store)
{
    int count = store.GetCount();
    for (int i = 0; i < count; ++i) {
        TextLine *line = store.GetLineForUpdate(i);
        free(line->colors);
        line->colors = nullptr;
        line->groupBits = 0;
        line->openRegion = 0;
    }
}

CLineStore::ColourDefaults SyntaxColoring_Defaults(const CSyntaxScheme &scheme, const CLineStore &store, int line)
{
    CLineStore::ColourDefaults defaults = {nullptr, 0, 0};
    if (scheme.IsPlain()) {
        defaults.columnColours = scheme.ColumnColors();
        defaults.columnCount = scheme.ColumnColorCount();
        defaults.colour = scheme.PlainColor();
    } else if (line > 0) {
        defaults.colour = scheme.DefaultColor(0, store.GetLine(line - 1)->openRegion);
    }
    return defaults;
}

// ---------------------------------------------------------------------------
// The text view's scheme

namespace {

// The colour table's id index of the view's settings, built on first use
// (the settings drop it whenever an entry is added).
const unsigned char *IdIndexOf(AnsiViewSettings *settings)
{
    if (!settings)
        return nullptr;
    if (!settings->idIndex)
        settings->idIndex = CColorTable::BuildIdIndex(settings->colors.m_entries);
    return settings->idIndex;
}

} // namespace

int CTextView::MapColor(unsigned id)
{
    return SyntaxScheme_MapColor(IdIndexOf(GetSettings()), id);
}

int CTextView::AddKeyword(const KeywordMode &mode, const char *text, int size)
{
    return m_scheme.AddKeyword(mode, text, size);
}

int CTextView::LoadScheme(const char *name)
{
    SyntaxColoring_ClearLines(m_lines);
    m_scheme.SetMaxLineLength(m_lines.GetMaxLineLength());
    AnsiViewSettings *settings = GetSettings();
    int result = m_scheme.Load(settings ? settings->registryPath : nullptr, name, IdIndexOf(settings));
    ColorAllLines();
    return result;
}

int CTextView::SetPlainColor(unsigned id)
{
    SyntaxColoring_ClearLines(m_lines);
    int result = m_scheme.SetPlainColor(id, IdIndexOf(GetSettings()));
    ColorAllLines();
    return result;
}

int CTextView::SetColorArray(const unsigned char *ids, int count, unsigned fillId)
{
    SyntaxColoring_ClearLines(m_lines);
    m_scheme.SetMaxLineLength(m_lines.GetMaxLineLength());
    int result = m_scheme.SetColorArray(ids, count, fillId, IdIndexOf(GetSettings()));
    ColorAllLines();
    return result;
}

void CTextView::ColorAllLines()
{
    for (int line = 0; line < m_lines.GetCount();)
        line = ColorizeLine(line);
    InvalidateAll();
}

void CTextView::ColorChangedLines()
{
    // Plain colouring does not depend on the lines' states: the marks
    // wait for a scheme, which colours every line.
    int first = 0, last = -1;
    if (!m_lines.TakeRecolourSpan(first, last) || m_scheme.IsPlain())
        return;
    for (int line = first; line <= last;) {
        if (!m_lines.NeedsRecolour(line)) {
            ++line;
            continue;
        }
        // ColorizeLine leaves the line it starts at to the caller's repaint.
        InvalidateLine(line);
        line = ColorizeLine(line);
    }
}

int CTextView::ColorizeLine(int line)
{
    const ViewHook &hook = m_hooks[VIEWHOOK_LINECOLORED - 1];
    if (hook.callback)
        reinterpret_cast<ViewLineHookProc>(hook.callback)(this, hook.user, line);
    int count = m_lines.GetCount();
    if (m_scheme.IsPlain())
        return (line < count ? count : line) + 1;
    LineColoring coloring = SyntaxColoring_ColorLines(m_scheme, m_lines, line);
    // Every coloured line is checked for misspelt words; marks that change
    // on lines below this one are repainted here, like their colours.
    for (int checked = line; checked < coloring.next && checked < count; ++checked) {
        if (SpellCheckLine(checked) && checked != line) {
            if (coloring.firstChanged < 0 || checked < coloring.firstChanged)
                coloring.firstChanged = checked;
            if (checked > coloring.lastChanged)
                coloring.lastChanged = checked;
        }
    }
    // The caller repaints the line it changed; what changed below it is
    // marked here.
    int from = coloring.firstChanged == line ? line + 1 : coloring.firstChanged;
    if (coloring.firstChanged >= 0 && coloring.lastChanged >= from) {
        if (from == coloring.lastChanged)
            InvalidateLine(from);
        else
            InvalidateFromLine(from);
    }
    return coloring.next > line ? coloring.next : line + 1;
}
