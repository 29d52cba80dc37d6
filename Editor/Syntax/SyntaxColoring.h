// Colouring the lines of a line store with a syntax scheme: each line's
// colour array and end state, carried from line to line until the state at
// a line's end no longer changes.
#pragma once

#include "Editor/Edit/LineStore.h"

class CSyntaxScheme;

struct LineColoring {
    int next;          // the first line that was not coloured
    int firstChanged;  // first and last line whose shown colours changed,
    int lastChanged;   // -1 when none did
};

// Colours from `line` on; stops after the first line whose end state stayed
// the same when the line after it is not marked for colouring again (or at
// the end of the text).  Lines without colour change carry
// no colour array.
LineColoring SyntaxColoring_ColorLines(CSyntaxScheme &scheme, CLineStore &store, int line);

// Frees every line's colour array and forgets its colouring state.
void SyntaxColoring_ClearLines(CLineStore &store);

// The colours a line shows where it has no colour bytes: with plain
// colouring the column colours or the plain colour, else the colour of the
// region the line starts in (entry 0 outside any).
CLineStore::ColourDefaults SyntaxColoring_Defaults(const CSyntaxScheme &scheme, const CLineStore &store, int line);
