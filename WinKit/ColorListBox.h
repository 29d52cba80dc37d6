// "ColorListBox": a read-only list window showing lines of 8-bit text whose
// characters carry attribute bytes (colour index in bits 0-4, underline in
// bit 5, standard font 0-3 in bits 6-7).  The toolkit message box shows its
// text in it.
//
// Besides its own messages the window answers LB_GETCOUNT, LB_GETTEXTLEN,
// LB_GETTEXT and LB_RESETCONTENT like a list box, takes one tab stop with
// LB_SETTABSTOPS, scrolls vertically when the lines do not fit, and copies
// all of its text to the clipboard with WM_COPY or Ctrl+C.
#pragma once

#include <windows.h>

constexpr char COLORLISTBOX_CLASS[] = "ColorListBox";

enum : UINT {
    CLBM_ADDLINE = 0x3806,     // lParam: ColorListLine; answers the index of the line or LB_ERR
    CLBM_SETOPTIONS = 0x381B,  // lParam: option bits; answers the previous options
};

// Options of CLBM_SETOPTIONS.
constexpr DWORD CLBO_WINDOW_BACKGROUND = 0x000002;  // paint on the window colour (else the dialog face)

// Field bits of ColorListLine::form.
constexpr UINT CLL_TEXT = 0x04;
constexpr UINT CLL_ATTRIBUTES = 0x08;
constexpr UINT CLL_XOFFSET = 0x10;

struct ColorListLine {
    UINT form;              // CLL_ bits naming the valid fields (12: plain line, 28: with x offset)
    int index;              // where the line goes; at or past the end appends
    DWORD position;         // x offset in pixels in the high 16 bits (CLL_XOFFSET)
    DWORD reserved;         // 0xFFFF0000 from the message box; not read
    const char *text;       // first character
    const BYTE *attributes; // first attribute byte, or null for attribute 0 throughout
    DWORD length;           // characters in the low 16 bits
};

// Registers the class for this module; further calls do nothing.  FALSE
// when registration failed.
BOOL ColorListBox_Register();
