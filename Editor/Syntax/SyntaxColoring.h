// Colouring the lines of a line store with a syntax scheme: each line's
// colour array and end state, carried from line to line.  A pass colours a
// span of lines; lines outside the span it is asked to colour get only their
// end state, so that the state can reach a far line without colour arrays
// for every line on the way.
#pragma once

#include "Editor/Edit/LineStore.h"

class CSyntaxScheme;

// What a pass colours.  The line before `first` holds its end state.
struct ColoringPass {
    int first;       // the line the pass starts at
    int stop;        // the pass ends before this line at the latest
    int colourFirst; // lines [colourFirst, colourEnd) get their colour
    int colourEnd;   // arrays, the others only their end state
    // Ends after the first line whose end state stayed as stored when the
    // line after it is not marked for colouring again: the lines below it
    // start as they did.  Without it the pass runs to `stop`.
    bool settle;
};

struct LineColoring {
    int next;          // the first line that was not coloured
    int firstChanged;  // first and last line whose shown colours changed,
    int lastChanged;   // -1 when none did
    bool settled;      // the pass ended on an unchanged end state
};

// Runs a pass (clamped to the text); lines without colour change carry no
// colour array, and every line passed loses its recolour mark.
LineColoring SyntaxColoring_ColorLines(CSyntaxScheme &scheme, CLineStore &store, const ColoringPass &pass);

// Frees the colour arrays of the lines [first, end) and their misspelt
// counts, which go with them.
void SyntaxColoring_FreeColours(CLineStore &store, int first, int end);

// Frees every line's colour array and forgets its colouring state.
void SyntaxColoring_ClearLines(CLineStore &store);

// The colours a line shows where it has no colour bytes: with plain
// colouring the column colours or the plain colour, else the colour of the
// region the line starts in (entry 0 outside any).
CLineStore::ColourDefaults SyntaxColoring_Defaults(const CSyntaxScheme &scheme, const CLineStore &store, int line);
