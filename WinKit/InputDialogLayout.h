// The dialog template and the width adjustment shared by the text and the
// number input dialogs.
#pragma once

#include <windows.h>

class CDialog;
class CString;

// Control ids of the input dialogs.
constexpr int INPUT_DIALOG_EDIT = 1008;
constexpr int INPUT_DIALOG_PROMPT = 1034;

// Marks a width adjustment that sets the width to (width * n / 354) pixels
// for the low 16 bits n; any other value widens by (value * width / 354).
constexpr int INPUT_WIDTH_SET = 0x12340000;

// The template in memory: a plain edit, or one with ES_PASSWORD.
LPCDLGTEMPLATE InputDialog_Template(bool password);

// Widens the running dialog by the adjustment, the edit (and the prompt
// when asked) with it, and moves the buttons right; returns the pixels added.
int InputDialog_AdjustWidth(CDialog &dialog, int adjustment, bool widenPrompt);

// The common start of both dialogs: marks the window with its user data,
// asks for the focus in the edit, adjusts the width (widthAdjust receives
// the pixels added), fills the controls and shows a non-empty caption and
// prompt.  Returns TRUE.
BOOL InputDialog_Init(CDialog &dialog, LONG_PTR mark, int focus, int &widthAdjust, bool widenPrompt,
                      const CString &caption, const CString &prompt);
