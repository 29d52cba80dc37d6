/*
 * Finds where a dialog's history lives in the registry, moves it between registry and combo box,
 * and decides what a confirmed name leaves in it. Ofn_RememberConfirmed drives the saving path:
 * Ofn_ConfirmedEntry turns the name into an entry, the entry goes to the top of the combo's list,
 * and Ofn_LoadSaveHistory writes the list to the place Ofn_HistoryLocation gives. The combo box is
 * the working copy; nothing is kept here between calls. Loading and saving need the same mode and
 * source, or they may reach different values.
 */
#include "WinKit/OfnHistory.h"

#include "Framework/WinApp.h"
#include "SysLib/RegKeys.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr char kDefaultKeyName[] = "QW";

// Appends `text` to `out` within `size` bytes (terminator included).
void Append(char *out, int size, const char *text)
{
    int length = static_cast<int>(std::strlen(out));
    while (*text && length < size - 1)
        out[length++] = *text++;
    out[length] = '\0';
}

bool KeyExists(const char *path)
{
    HKEY key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

bool IsSeparator(char c)
{
    return c == '\\' || c == '/';
}

char *LastSeparator(char *text)
{
    char *last = nullptr;
    for (char *p = text; *p; ++p)
        if (IsSeparator(*p))
            last = p;
    return last;
}

} // namespace

int Ofn_HistoryKey(const char *registryKey, const char *profile, char *key, int size)
{
    if (size <= 0)
        return 0;
    key[0] = '\0';
    bool hasKey = registryKey && *registryKey;
    bool hasProfile = profile && *profile;
    // A program with a profile name but no registry key gets the default key, provided a key for
    // its profile already exists under it; the check creates nothing.
    if (!hasKey && hasProfile) {
        char candidate[128] = "Software\\";
        Append(candidate, sizeof candidate, kDefaultKeyName);
        Append(candidate, sizeof candidate, "\\");
        Append(candidate, sizeof candidate, profile);
        if (KeyExists(candidate)) {
            registryKey = kDefaultKeyName;
            hasKey = true;
        }
    }
    Append(key, size, "Software\\");
    if (hasKey && hasProfile) {
        Append(key, size, registryKey);
        Append(key, size, "\\");
        Append(key, size, profile);
    } else {
        Append(key, size, "QW\\Common\\OfnList");
    }
    return static_cast<int>(std::strlen(key));
}

int Ofn_HistoryValueName(const char *source, char *name, int size)
{
    if (size <= 0)
        return 0;
    name[0] = '\0';
    Append(name, size, "OfnList");
    // Restarting behind each '*', '.' or '?' leaves the text after the last of them: "*.c;*.TXT"
    // gives "TXT", and "*.*" gives nothing, so the name stays "OfnList".
    const char *extension = source ? source : "";
    for (const char *p = extension; *p; ++p)
        if (*p == '*' || *p == '.' || *p == '?')
            extension = p + 1;
    // At most 24 characters are taken: with the 7 of "OfnList" and the NUL they just fill the 32
    // bytes Ofn_HistoryLocation provides.
    char part[25] = "";
    lstrcpynA(part, extension, sizeof part);
    for (int i = 0; part[i]; ++i) {
        char c = part[i];
        if (i == 0 && c >= 'a' && c <= 'z')
            part[i] = static_cast<char>(c - 'a' + 'A');
        else if (i > 0 && c >= 'A' && c <= 'Z')
            part[i] = static_cast<char>(c - 'A' + 'a');
    }
    Append(name, size, part);
    return static_cast<int>(std::strlen(name));
}

bool Ofn_HistoryLocation(DWORD mode, const char *source, char (&key)[128], char (&value)[32])
{
    mode &= OFNX_HISTORY;
    if (mode == OFNX_HISTORY_LIST || mode == OFNX_HISTORY_NONE)
        return false;
    // The modes below OFNX_HISTORY_KEY differ in what they add, not in where it is kept: dialogs
    // with the same extension share one value.
    if (mode < OFNX_HISTORY_KEY) {
        CWinApp *app = AfxGetApp();
        Ofn_HistoryKey(app ? app->m_pszRegistryKey : nullptr, app ? app->m_pszProfileName : nullptr, key,
                       sizeof key);
        Ofn_HistoryValueName(source, value, sizeof value);
        return true;
    }
    // "key path\value name" below HKEY_CURRENT_USER.
    char path[128] = "";
    lstrcpynA(path, source ? source : "", sizeof path);
    // The last backslash splits the source: "Software\App\Files" gives the key "Software\App" and
    // the value "Files". Without a backslash there is no place.
    char *split = std::strrchr(path, '\\');
    if (!split)
        return false;
    *split = '\0';
    lstrcpynA(key, path, sizeof key);
    lstrcpynA(value, split + 1, sizeof value);
    return true;
}

void Ofn_LoadSaveHistory(HWND combo, DWORD mode, const char *source, int save)
{
    mode &= OFNX_HISTORY;
    if (mode == OFNX_HISTORY_LIST) {
        if (save || !source)
            return;
        int index = 0;
        // Inserting at a rising index keeps the order of the source, even in a sorted combo box;
        // an empty string ends the list.
        for (const char *entry = source; *entry && index < OFN_HISTORY_LOAD_MAX; entry += std::strlen(entry) + 1)
            SendMessageA(combo, CB_INSERTSTRING, index++, reinterpret_cast<LPARAM>(entry));
        return;
    }
    char key[128], value[32];
    if (!Ofn_HistoryLocation(mode, source, key, value))
        return;
    CRegKeys registry;
    if (!save) {
        void *data = nullptr;
        if (!registry.Open(HKEY_CURRENT_USER, key, 0) || !registry.QueryValueAlloc(&data, value, REG_MULTI_SZ))
            return;
        const char *block = static_cast<const char *>(data);
        const char *end = block + registry.GetValueSize();
        int index = 0;
        for (const char *entry = block; entry < end && *entry && index < OFN_HISTORY_LOAD_MAX;
             entry += std::strlen(entry) + 1)
            SendMessageA(combo, CB_INSERTSTRING, index++, reinterpret_cast<LPARAM>(entry));
        std::free(data);
        return;
    }
    // The first entries packed into one multi-string; an entry that would not
    // fit with the final terminators is skipped.
    char block[OFN_HISTORY_BLOCK];
    int used = 0;
    int count = static_cast<int>(SendMessageA(combo, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count && i < OFN_HISTORY_SAVE_MAX; ++i) {
        int length = static_cast<int>(SendMessageA(combo, CB_GETLBTEXTLEN, i, 0));
        // An empty entry would end the multi-string early, so it is left out too. The 2 bytes are
        // the entry's NUL and the final one: with 4000 bytes used, 94 characters still fit and 95
        // do not, though a shorter entry further down may.
        if (length <= 0 || used + length + 2 > OFN_HISTORY_BLOCK)
            continue;
        SendMessageA(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(block + used));
        used += length + 1;
    }
    block[used++] = '\0';
    if (used == 1)
        block[used++] = '\0';
    if (registry.Open(HKEY_CURRENT_USER, key, REGKEYS_MODE_CREATE))
        registry.SetMultiStringN(block, static_cast<DWORD>(used), value);
}

OfnConfirmed Ofn_ConfirmedEntry(const char *name, DWORD mode, bool saveDialog)
{
    OfnConfirmed confirmed = {};
    char *t = confirmed.text;
    // Cut to MAX_PATH - 1 characters; the field is two bytes longer than MAX_PATH, which leaves
    // room for the backslash added below.
    lstrcpynA(t, name ? name : "", MAX_PATH);
    int length = static_cast<int>(std::strlen(t));
    if (length > 1 && IsSeparator(t[length - 1]))
        t[--length] = '\0';
    // These two bits decide what is added for the modes with a named key as well: 0x40000000 keeps
    // folders, 0x50000000 keeps paths.
    DWORD kind = mode & 0x30000000;
    DWORD attributes = GetFileAttributesA(t);
    bool missing = attributes == INVALID_FILE_ATTRIBUTES;
    if (missing && kind == 0) {
        // A new name, in an open dialog or one a save dialog is about to
        // make: its folder, when that exists, since this history keeps
        // folders only.
        char *separator = LastSeparator(t);
        // For "C:\docs\new.txt" the folder "C:\docs" is tried; if that is missing too, the
        // separator goes back and the whole name stays.
        if (separator) {
            *separator = '\0';
            attributes = GetFileAttributesA(t);
            missing = attributes == INVALID_FILE_ATTRIBUTES;
            if (missing)
                *separator = '\\';
        }
    }
    bool folder = false, file = false, existingFile = false;
    if (!missing) {
        if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
            length = static_cast<int>(std::strlen(t));
            if (length > 0 && !IsSeparator(t[length - 1]))
                std::strcat(t, "\\");
            folder = true;
        } else if (kind == 0) {
            char *separator = LastSeparator(t);
            if (separator)
                separator[1] = '\0';
            folder = existingFile = true;
        } else {
            file = existingFile = true;
        }
    }
    bool add;
    // The path mode keeps whatever exists and, from a save dialog, new names; the list mode does
    // the same but takes no folders; the fixed mode falls to the default.
    switch (kind) {
    case 0: add = folder; break;
    case OFNX_HISTORY_PATHS: add = !missing || saveDialog; break;
    case OFNX_HISTORY_LIST: add = file || (missing && saveDialog); break;
    default: add = false; break;
    }
    if (!add || !*t)
        t[0] = '\0';
    confirmed.selectAdded = !existingFile;
    return confirmed;
}

void Ofn_RememberConfirmed(HWND combo, const char *name, DWORD mode, const char *source, bool saveDialog)
{
    OfnConfirmed confirmed = Ofn_ConfirmedEntry(name, mode, saveDialog);
    if (!confirmed.text[0])
        return;
    // Paths compare without regard to case.
    LRESULT found = SendMessageA(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                 reinterpret_cast<LPARAM>(confirmed.text));
    // The new spelling goes in first and pushes the old entry down by one, so an entry found at 3
    // is deleted at 4.
    if (found > 0) {
        SendMessageA(combo, CB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(confirmed.text));
        SendMessageA(combo, CB_DELETESTRING, found + 1, 0);
        if (confirmed.selectAdded)
            SendMessageA(combo, CB_SETCURSEL, 0, 0);
    } else if (found != 0) {
        SendMessageA(combo, CB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(confirmed.text));
    }
    // Saves also when the entry was on top already. Entries beyond OFN_HISTORY_SAVE_MAX stay in
    // the combo but drop out of the registry.
    Ofn_LoadSaveHistory(combo, mode, source, 1);
}
