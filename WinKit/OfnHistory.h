// Histories of the enhanced file dialogs: where they live in the registry,
// which confirmed names they keep, and loading and saving them.
#pragma once

#include <windows.h>

// Private bits of OPENFILENAME.Flags read by the enhancer.
constexpr DWORD OFNX_CHECKBOXTEXT = 0x80000000;  // lpstrFilter starts with a check-box caption ended by '@'
constexpr DWORD OFNX_HISTORY = 0x70000000;       // history mode bits

// History modes (Flags & OFNX_HISTORY).
constexpr DWORD OFNX_HISTORY_FOLDERS = 0x00000000;  // folders of what was confirmed
constexpr DWORD OFNX_HISTORY_PATHS = 0x10000000;    // confirmed paths unchanged
constexpr DWORD OFNX_HISTORY_FIXED = 0x20000000;    // shown, nothing added
constexpr DWORD OFNX_HISTORY_LIST = 0x30000000;     // lpstrCustomFilter holds the entries; never saved
constexpr DWORD OFNX_HISTORY_KEY = 0x40000000;      // 0x40..0x60: lpstrCustomFilter names key\value
constexpr DWORD OFNX_HISTORY_NONE = 0x70000000;     // no history combo, no completion

constexpr int OFN_HISTORY_LOAD_MAX = 32;
constexpr int OFN_HISTORY_SAVE_MAX = 16;
constexpr int OFN_HISTORY_BLOCK = 4096;

// Key below HKEY_CURRENT_USER of the histories of modes up to
// OFNX_HISTORY_FIXED: "Software\<registry key>\<profile>", with the
// fallbacks for missing names.  Returns the length.
int Ofn_HistoryKey(const char *registryKey, const char *profile, char *key, int size);
// Value name "OfnList" + the extension part of `source`, as "OfnListTxt".
int Ofn_HistoryValueName(const char *source, char *name, int size);
// Key and value name of a history by mode and source; false when the mode has
// no registry history.
bool Ofn_HistoryLocation(DWORD mode, const char *source, char (&key)[128], char (&value)[32]);

// Loads (save 0) or saves the combo's history.
void Ofn_LoadSaveHistory(HWND combo, DWORD mode, const char *source, int save);

// What the confirmation of a name adds to the history: the text to add, or
// an empty text for nothing.  `selectAdded` tells whether the added entry
// becomes the combo's selection (not for an existing file).
struct OfnConfirmed {
    char text[MAX_PATH + 2];
    bool selectAdded;
};
OfnConfirmed Ofn_ConfirmedEntry(const char *name, DWORD mode, bool saveDialog);
// Puts a confirmed entry at the top of the combo's list and saves the history.
void Ofn_RememberConfirmed(HWND combo, const char *name, DWORD mode, const char *source, bool saveDialog);
