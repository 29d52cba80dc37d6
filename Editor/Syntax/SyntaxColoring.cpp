// Colouring the lines of a line store with a syntax scheme.
#include "Editor/Syntax/SyntaxColoring.h"

#include "Editor/Edit/LineStore.h"
#include "Editor/Syntax/SyntaxScheme.h"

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
bool StoreColors(CLineStore &store, TextLine *line, const unsigned char *colours, int firstChange,
                 unsigned char oldStart, unsigned char newStart)
{
    unsigned char *own = store.LineColours(line);
    if (firstChange < 0) {
        if (!own)
            return oldStart != newStart && line->length > 0;
        store.SetLineColours(line, nullptr);
        return true;
    }
    if (own) {
        if (memcmp(own, colours, line->length) == 0)
            return false;
        memcpy(own, colours, line->length);
        return true;
    }
    size_t size = (static_cast<size_t>(line->length) + 15) & ~static_cast<size_t>(15);
    own = static_cast<unsigned char *>(malloc(size));
    if (!own)
        return oldStart != newStart;  // shows its start colour as before
    memcpy(own, colours, line->length);
    memset(own + line->length, newStart, size - line->length);
    if (!store.SetLineColours(line, own))
        return oldStart != newStart;
    return true;
}

// Leaves the line without colour array (and spelling marks); whether what
// it shows changed.
bool DropColors(CLineStore &store, TextLine *line, unsigned char oldStart, unsigned char newStart)
{
    if (!store.LineColours(line))
        return oldStart != newStart && line->length > 0;
    store.SetLineColours(line, nullptr);
    store.SetMisspeltCount(line, 0);
    return true;
}

} // namespace

LineColoring SyntaxColoring_ColorLines(CSyntaxScheme &scheme, CLineStore &store, const ColoringPass &pass)
{
    LineColoring result = {pass.first < 0 ? 0 : pass.first, -1, -1, false};
    if (scheme.IsPlain())
        return result;
    const int stop = pass.stop < store.GetCount() ? pass.stop : store.GetCount();
    int index = result.next;
    // The start colour the line showed before this pass, from the end state
    // of the previous line as it was.
    unsigned char oldStart = scheme.StartColor(StartOf(scheme, store, index));
    while (index < stop) {
        TextLine *current = store.GetLineForUpdate(index);
        SchemeLineState start = StartOf(scheme, store, index);
        SchemeLineState end = {0, 0};
        int firstChange = -1;
        const unsigned char *colours = scheme.ColorLine(current->text, current->length, start, &end, &firstChange);
        unsigned char newStart = scheme.StartColor(start);
        const bool withColours = index >= pass.colourFirst && index < pass.colourEnd;
        if (withColours ? StoreColors(store, current, colours, firstChange, oldStart, newStart)
                        : DropColors(store, current, oldStart, newStart)) {
            if (result.firstChanged < 0)
                result.firstChanged = index;
            result.lastChanged = index;
        }
        store.ClearRecolour(index);
        SchemeLineState oldEnd = EndState(current);
        ++index;
        // The next line keeps its colours when it starts as before and was
        // not changed itself.
        if (pass.settle && oldEnd.groups == end.groups && oldEnd.region == end.region &&
            !store.NeedsRecolour(index)) {
            result.settled = true;
            break;
        }
        oldStart = scheme.StartColor(scheme.StartState(oldEnd, current->text, current->length));
        current->groupBits = end.groups;
        current->openRegion = end.region;
    }
    result.next = index;
    return result;
}

void SyntaxColoring_FreeColours(CLineStore &store, int first, int end)
{
    if (first < 0)
        first = 0;
    if (end > store.GetCount())
        end = store.GetCount();
    for (int i = first; i < end; ++i) {
        TextLine *line = store.GetLineForUpdate(i);
        store.SetLineColours(line, nullptr);
        store.SetMisspeltCount(line, 0);
    }
}

void SyntaxColoring_ClearLines(CLineStore &store)
{
    int count = store.GetCount();
    for (int i = 0; i < count; ++i) {
        TextLine *line = store.GetLineForUpdate(i);
        store.SetLineColours(line, nullptr);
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
