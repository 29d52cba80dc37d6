// The toolkit message box: the system's parameter record and style bits,
// plus the buttons "Niemals" and "Immer", no beep on request, a timeout, a
// tab width, a remembered position and a small mark-up of 8-bit text
// (colours, bold, right-aligned and centred lines).  The text is shown in a
// "ColorListBox" child, one entry per line.
#pragma once

#include <windows.h>

#include <functional>
#include <vector>

// Style bits beyond the system's.
constexpr UINT MBX_NEVER = 0x8;                   // adds "Niemals" (IDNEVER)
constexpr UINT MBX_ALWAYS = 0x800;                // adds "Immer" (IDALWAYS)
constexpr UINT MBX_NOBEEP = 0x2000;
constexpr UINT MBX_ANSI = 0x20000;                // text and caption are 8-bit
constexpr UINT MBX_TOPMOST = 0x40000;
constexpr UINT MBX_POSITION_IN_RECORD = 0x80000;  // centre kept in dwLanguageId
constexpr UINT MBX_WIDE = 0x100000;               // text and caption are UTF-16
constexpr int MBX_TABSHIFT = 22;                  // bits 22-31: tab width in pixels

// Results beyond the system's.
constexpr int IDNEVER = 13;
constexpr int IDALWAYS = 15;
constexpr int IDMSGBOX_TIMEOUT = 16;

// "No centre remembered" for both coordinates.
constexpr int MSGBOX_NO_POSITION = 0x8765;

// Ids of the box's own texts, each with a German text built in.
constexpr UINT MSGBOX_STRING_FIRST = 1287;  // "Information"
constexpr UINT MSGBOX_STRING_WARNING = 1289; // "Warnung"
constexpr UINT MSGBOX_STRING_LAST = 1298;   // "Immer"

// End marks in the attribute of a line's end: right-aligned and centred lines.
constexpr BYTE MSGBOX_MARK_RIGHT = '_';
constexpr BYTE MSGBOX_MARK_CENTER = 0x9F;

// One line of the box's text: start offset; length in the low 16 bits and
// the pixel width in the high 16 bits.
struct MsgBoxLine {
    int start;
    DWORD lengthAndWidth;
};

// What the builder hands to the dialog procedure (property "ROS_MSGBOX").
struct MsgBoxData {
    HICON icon;
    HFONT messageFont;
    WORD textWidth;
    BYTE cut;  // a line had to be cut or the height limited
    int buttonCount;
    int lineCount;
    int tabWidth;
    RECT textRect;   // pixels, dialog client coordinates
    RECT workArea;   // monitor work area
    int centreX, centreY;
    MsgBoxLine *lines;
    char *text;
    BYTE *attributes;
    DWORD timeout;
    DWORD contextHelpId;
    UINT style;
    int defaultButton;
    int buttons[6];
    MSGBOXCALLBACK helpCallback;
    HWND owner;
};

// Shows the box; returns the id of the button pressed, IDMSGBOX_TIMEOUT,
// or 0 when it could not be shown.  `attributes` (one per text byte) replace
// the mark-up; a timeout of 0 or -1 means none.
int MsgBox_ShowIndirect(MSGBOXPARAMSA *params, const BYTE *attributes, int timeout);
// The box for an owner, 8-bit text and caption and a style.
int MsgBox_Show(HWND owner, const char *text, const char *caption, UINT style);
// Runs a box whose timeout carries the 8-bit mark in its top byte (0x65).
int MsgBox_Run(MSGBOXPARAMSA *params, const BYTE *attributes, DWORD timeout);
INT_PTR CALLBACK MsgBox_DlgProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);

// Texts 1287..1298: from the module's string table, else built in.
const char *MsgBox_GetStringA(HMODULE module, UINT id, int *length);
const wchar_t *MsgBox_GetStringW(HMODULE module, UINT id, int *length);
void MsgBox_LoadStrings(HMODULE module);
void MsgBox_FreeStrings();

// Rewrites marked-up 8-bit text into display characters and attributes
// (one each per output byte, at most `length` of each); returns the count.
int MsgBox_ApplyMarkup(const char *source, int length, char *text, BYTE *attributes);

// Breaks text into lines of at most `maxWidth` pixels as measured by
// `measure(start, count)`.  Sets `cut` when a line without a blank had to be
// cut.  Returns the lines; `widest` gets the widest line's width.
std::vector<MsgBoxLine> MsgBox_BreakLines(const char *text, int length, int maxWidth,
                                          const std::function<int(int, int)> &measure, bool &cut, int &widest);

// Button ids of a style in the order shown.
std::vector<int> MsgBox_Buttons(UINT style);
