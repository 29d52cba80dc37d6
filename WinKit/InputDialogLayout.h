// The dialog template and the width adjustment shared by the text and the
// number input dialogs.
#pragma once

#include <windows.h>

class CDialog;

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
