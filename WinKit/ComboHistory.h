// Histories of dialog fields kept as REG_MULTI_SZ registry values and shown
// in the drop-down list of a combo box (most recent first, at most 16
// entries), and the filling and trimming of list boxes and combo boxes from
// separated text.
//
// Value-name prefixes: loading with '#' replaces the combo's list and puts
// a marker entry's text into the field; saving with '*' and/or '#' (in
// that order) writes the field's text first as a marker entry (byte 0x02 +
// text), and '*' also saves an empty field.  History keys name a path below
// HKEY_CURRENT_USER, or with '#' the application key ('#' + name: its
// subkey).
#pragma once

#include <windows.h>

#include <stddef.h>

#include <string>
#include <vector>

class CRegKeys;
class CString;
class CWnd;

constexpr int COMBO_HISTORY_MAX = 16;
constexpr char COMBO_HISTORY_MARKER = 0x02;

// The number of entries added; the first entry (at most 2047 bytes, without
// a marker byte) goes to `first`.  The entries keep every character in a
// Unicode combo box.
int ComboHistory_Load(CWnd *dialog, int comboId, const char *valueName, CRegKeys &keys, CString &first);
// The same with the first entry in UTF-16, as it was saved.
int ComboHistory_LoadW(CWnd *dialog, int comboId, const char *valueName, CRegKeys &keys, std::wstring &first);
int ComboHistory_LoadSpec(CWnd *dialog, int comboId, const char *valueName, const char *keyPath, CString &first);
// The loading core; 0 when the keys are not open or the value cannot be read.
int ComboHistory_LoadBuf(CWnd *dialog, int comboId, const char *valueName, CRegKeys &keys, char *buffer,
                         int size);
// The entries of a history value read in UTF-16 (`size` bytes of data), up
// to its first empty entry or the end of the data, whichever comes first;
// nothing after the data is read, and an odd last byte is a unit of its own.
std::vector<std::wstring> ComboHistory_Entries(const void *data, size_t size);
// The number of entries written, 0 when nothing was written.
int ComboHistory_Save(CWnd *dialog, int comboId, const char *valueName, CRegKeys &keys);
int ComboHistory_SaveSpec(CWnd *dialog, int comboId, const char *valueName, const char *keyPath);

// Adds the non-empty pieces of the text, cut at the separator (0: a
// multi-string), each cut to 255 bytes; returns the number added.
int List_FillFromText(HWND list, const char *text, char separator, BOOL clear);
// Puts the text first, removing equal items (exactly, or without case) and
// every item past the maximum index; returns 0.
int List_PutFirst(HWND list, const char *text, int maxIndex, BOOL exact);
