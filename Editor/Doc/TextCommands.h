// The document's text commands applied to the text of a view: each takes
// the lines or the selection from the view, runs a transform of
// TextConvert.h or TextTransform.h and puts the result back as one undo
// step.
#pragma once

#include "Editor/Edit/TextTransform.h"

#include <windows.h>

#include <functional>
#include <string>

class CTextView;

// Replaces every line of the text by convert(line); the lines that change
// go back as one undo step.  The count of lines changed.
int TextCommand_ConvertLines(CTextView &view, const std::function<std::string(const std::string &)> &convert);

// Results of the commands that can refuse.
enum TextCommandResult {
    TEXTCMD_DONE = 0,
    TEXTCMD_UNCHANGED,       // nothing to change
    TEXTCMD_NO_SELECTION,    // a selection is needed
    TEXTCMD_NO_LINES,        // a selection over several lines is needed
    TEXTCMD_NO_WORDS,        // the range holds no words
};

// Letter case of the selection; the selection stays.
TextCommandResult TextCommand_ChangeCase(CTextView &view, bool upper);
// The selection replaced by its lines multiplied.
TextCommandResult TextCommand_Multiply(CTextView &view, int count, const char *marker);
// Suffixes appended to the lines of the selection.
TextCommandResult TextCommand_AppendSuffixes(CTextView &view, const SuffixOptions &options, const char *marker);
// The blank lines of a selection over several lines removed (its last line
// is left as it is).
TextCommandResult TextCommand_PackBlankLines(CTextView &view);
// The selection's lines sorted.
TextCommandResult TextCommand_SortLines(CTextView &view, const SortOptions &options);
// Text lengths written into the selected lines.
TextCommandResult TextCommand_CalcLengths(CTextView &view, const CalcLengthOptions &options);
// The words of the selection, or of the caret's line, each on a line of its
// own; the caret goes to the first of them.
TextCommandResult TextCommand_SplitWords(CTextView &view);

// Shows the commands' messages; MessageBoxA unless a test puts its own.
extern int(WINAPI *TextCommand_MessageBox)(HWND owner, LPCSTR text, LPCSTR caption, UINT style);
