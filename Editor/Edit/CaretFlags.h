// Flags of SetCursorPos, shared by the character-cell view and the editing
// engine that moves its caret.
#pragma once

const unsigned CARET_RELATIVE = 0x1;      // x and y are added to the caret cell
const unsigned CARET_EXTEND = 0x2;        // the selection grows to the new cell
const unsigned CARET_CTRL = 0x4;          // Ctrl is held (moves go by words)
const unsigned CARET_NO_WRAP = 0x8;       // a mouse placement: no wrapping at line ends
const unsigned CARET_BUTTON_PRESS = 0x10; // a mouse button went down
const unsigned CARET_ARROW_KEY = 0x80;    // an arrow key moved the caret
