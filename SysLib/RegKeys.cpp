// CRegKeys: the key stack, enumeration, key deletion and paths.
#include "SysLib/RegKeys.h"

#include "Framework/WinApp.h"
#include "TextLib/CaseMap.h"

#include <stdlib.h>
#include <string.h>

#include <string>

namespace {

// KEY_READ and KEY_ALL_ACCESS as the stack uses them, and the flag of the
// 64-bit registry view.
const REGSAM kAccessRead = 0x20019;
const REGSAM kAccessAll = 0xF003F;
const REGSAM kWow64Key64 = 0x100;
const DWORD kExtraFlagsMask = 0x7FFFFFC0;

// Size of the buffer the application key path is built in.
const int kAppKeyPathSize = 1024;

struct RootName {
    const char *name;
    HKEY key;
};

// Predefined roots, in the order they are recognised.
const RootName kRoots[] = {
    {"HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT},
    {"HKEY_CURRENT_USER", HKEY_CURRENT_USER},
    {"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE},
    {"HKEY_USERS", HKEY_USERS},
    {"HKEY_CURRENT_CONFIG", HKEY_CURRENT_CONFIG},
    {"HKEY_DYN_DATA", HKEY_DYN_DATA},
};

const char *RootNameOf(HKEY root)
{
    for (const RootName &r : kRoots)
        if (r.key == root)
            return r.name;
    return nullptr;
}

// Names set in place of the application object's.
struct AppKeyNames {
    bool set = false;
    std::string registryKey;
    std::string appName;
};

AppKeyNames &SetNames()
{
    static AppKeyNames names;
    return names;
}

// The registry key name and the application name of the application key;
// either may be null.
void GetAppNames(const char **registryKey, const char **appName)
{
    const AppKeyNames &names = SetNames();
    if (names.set) {
        *registryKey = names.registryKey.empty() ? nullptr : names.registryKey.c_str();
        *appName = names.appName.empty() ? nullptr : names.appName.c_str();
        return;
    }
    CWinApp *app = AfxGetApp();
    *registryKey = app ? app->m_pszRegistryKey : nullptr;
    *appName = app ? app->m_pszProfileName : nullptr;
}

bool IsNext(const char *name) { return name == static_cast<const char *>(REGKEYS_NEXT); }
bool IsAll(const char *name) { return name == static_cast<const char *>(REGKEYS_ALL); }

char *CopyAlloc(const char *text, int length)
{
    char *copy = static_cast<char *>(malloc(length + 1));
    if (copy) {
        memcpy(copy, text, length);
        copy[length] = 0;
    }
    return copy;
}

} // namespace

void CRegKeys::SetAppKeyNames(const char *registryKey, const char *appName)
{
    AppKeyNames &names = SetNames();
    names.set = registryKey || appName;
    names.registryKey = registryKey ? registryKey : "";
    names.appName = appName ? appName : "";
}

CRegKeys::CRegKeys()
    : m_current(nullptr), m_root(nullptr), m_valueType(0), m_valueSize(0), m_nameLength(0),
      m_level(-1), m_mode(0), m_access(0), m_lastError(0)
{
    m_name[0] = 0;
    for (int i = 0; i < REGKEYS_LEVELS; ++i) {
        m_keys[i] = nullptr;
        m_valueIndex[i] = 0;
        m_subKeyIndex[i] = 0;
        m_keyNames[i] = nullptr;
    }
}

CRegKeys::~CRegKeys()
{
    if (m_level >= 0)
        CloseAll();
}

// ---------------------------------------------------------------------------
// Opening and closing

bool CRegKeys::Open(HKEY root, const char *path, DWORD flags)
{
    return OpenLevel0(root, path, flags, false);
}

bool CRegKeys::Create(HKEY root, const char *path, DWORD flags)
{
    return OpenLevel0(root, path, flags, true);
}

// Opens (or, for Create, creates) level 0.  Open falls back to creating the
// key in create mode.
bool CRegKeys::OpenLevel0(HKEY root, const char *path, DWORD flags, bool create)
{
    if (m_level >= 0)
        CloseAll();

    DWORD extra = flags & ~REGKEYS_MODE_MASK;
    m_mode = create ? REGKEYS_MODE_CREATE : (flags & REGKEYS_MODE_MASK);
    m_access = (flags & kExtraFlagsMask) | (m_mode == 0 && !create ? kAccessRead : kAccessAll);

    // Only a root given as a handle selects the 64-bit view by itself; a root
    // named in the path keeps the flags' view.
    if (root == HKEY_LOCAL_MACHINE && (extra == 0 || create)) {
        m_access |= kWow64Key64;
    } else if (!root) {
        int prefix = ParseRootKey(&root, path);
        if (path)
            path += prefix;
    }

    char appPath[kAppKeyPathSize];
    if (!path) {
        if (root == HKEY_CURRENT_USER || root == HKEY_LOCAL_MACHINE || root == HKEY_CURRENT_CONFIG) {
            GetAppKeyPath(appPath, sizeof appPath, nullptr);
            path = appPath;
        } else {
            path = "";
        }
    }

    HKEY key = nullptr;
    if (!create) {
        m_lastError = RegOpenKeyExA(root, path, 0, m_access, &key);
        if (m_lastError == ERROR_ACCESS_DENIED && root == HKEY_LOCAL_MACHINE && (m_access & kWow64Key64)) {
            m_access &= ~kWow64Key64;
            m_lastError = RegOpenKeyExA(root, path, 0, m_access, &key);
        }
        if (m_lastError != ERROR_SUCCESS && m_mode != REGKEYS_MODE_CREATE) {
            m_lastError = REGKEYS_ERR_NOT_WRITABLE;
            return false;
        }
        // A missing key in create mode is created in the same registry view
        // the open looked in, so that the next open finds it.
        create = m_lastError != ERROR_SUCCESS;
    }
    if (create) {
        m_lastError = RegCreateKeyExA(root, path, 0, nullptr, REG_OPTION_NON_VOLATILE, m_access, nullptr,
                                      &key, nullptr);
        if (m_lastError != ERROR_SUCCESS)
            return false;
    }
    m_root = root;
    PushLevel(key, path);
    return true;
}

void CRegKeys::PushLevel(HKEY key, const char *name)
{
    ++m_level;
    m_keys[m_level] = key;
    m_keyNames[m_level] = CopyAlloc(name, static_cast<int>(strlen(name)));
    m_valueIndex[m_level] = 0;
    m_subKeyIndex[m_level] = 0;
    m_current = key;
}

bool CRegKeys::CheckOpen()
{
    if (m_level < 0) {
        m_lastError = REGKEYS_ERR_NOT_OPEN;
        return false;
    }
    return true;
}

// Value operations, subkey deletion and the subkey index reset work on the
// levels below the last one.
bool CRegKeys::CheckValueLevel()
{
    if (!CheckOpen())
        return false;
    if (m_level >= REGKEYS_MAX_LEVEL) {
        m_lastError = REGKEYS_ERR_TOO_DEEP;
        return false;
    }
    return true;
}

bool CRegKeys::CheckWritable()
{
    if (!CheckValueLevel())
        return false;
    if (m_mode == 0) {
        m_lastError = REGKEYS_ERR_NOT_WRITABLE;
        return false;
    }
    return true;
}

// A value may be written, and there is data to write.
bool CRegKeys::CheckWritableData(const void *data)
{
    if (!CheckWritable())
        return false;
    if (!data) {
        m_lastError = REGKEYS_ERR_NO_DATA;
        return false;
    }
    return true;
}

bool CRegKeys::OpenSubKey(const char *name, bool noCreate)
{
    if (!CheckValueLevel())
        return false;
    if (!name || IsNext(name)) {
        if (!EnumSubKeyAt(m_subKeyIndex[m_level]))
            return false;
        ++m_subKeyIndex[m_level];
        name = m_name;
    }
    // The name buffer is reused by every enumeration; keep the name apart.
    std::string subKey(name);
    HKEY key = nullptr;
    LONG result = RegOpenKeyExA(m_current, subKey.c_str(), 0, m_access, &key);
    m_lastError = result;
    if (result != ERROR_SUCCESS) {
        if (m_mode == REGKEYS_MODE_CREATE && !noCreate)
            return CreateSubKey(subKey.c_str());
        if (result != ERROR_ACCESS_DENIED)
            m_lastError = REGKEYS_ERR_NOT_WRITABLE;
        return false;
    }
    PushLevel(key, subKey.c_str());
    return true;
}

bool CRegKeys::CreateSubKey(const char *name)
{
    if (!CheckValueLevel())
        return false;
    if (m_mode != REGKEYS_MODE_CREATE) {
        m_lastError = REGKEYS_ERR_NOT_WRITABLE;
        return false;
    }
    const char *registryKey = nullptr;
    const char *appName = nullptr;
    if (!name)
        GetAppNames(&registryKey, &appName);
    std::string subKey(name ? name : registryKey ? registryKey : "");
    HKEY key = nullptr;
    m_lastError = RegCreateKeyExA(m_current, subKey.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                  m_access, nullptr, &key, nullptr);
    if (m_lastError != ERROR_SUCCESS)
        return false;
    PushLevel(key, subKey.c_str());
    return true;
}

bool CRegKeys::CloseKey()
{
    if (!CheckOpen())
        return false;
    m_lastError = RegCloseKey(m_keys[m_level]);
    m_keys[m_level] = nullptr;
    free(m_keyNames[m_level]);
    m_keyNames[m_level] = nullptr;
    --m_level;
    m_current = m_level >= 0 ? m_keys[m_level] : nullptr;
    return m_lastError == ERROR_SUCCESS;
}

bool CRegKeys::CloseAll()
{
    bool ok = true;
    LONG lastFailure = 0;
    while (m_level >= 0) {
        if (!CloseKey()) {
            ok = false;
            lastFailure = m_lastError;
        }
    }
    m_lastError = lastFailure;
    m_current = nullptr;
    m_root = nullptr;
    return ok;
}

// ---------------------------------------------------------------------------
// Counts and key deletion

int CRegKeys::GetValueCount()
{
    if (!CheckOpen())
        return 0;
    DWORD count = 0;
    m_lastError = RegQueryInfoKeyA(m_current, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                   &count, nullptr, nullptr, nullptr, nullptr);
    return m_lastError == ERROR_SUCCESS ? static_cast<int>(count) : 0;
}

int CRegKeys::GetSubKeyCount()
{
    if (!CheckOpen())
        return 0;
    DWORD count = 0;
    m_lastError = RegQueryInfoKeyA(m_current, nullptr, nullptr, nullptr, &count, nullptr, nullptr,
                                   nullptr, nullptr, nullptr, nullptr, nullptr);
    return m_lastError == ERROR_SUCCESS ? static_cast<int>(count) : 0;
}

bool CRegKeys::DeleteKey(const char *name)
{
    if (!CheckValueLevel())
        return false;

    if (IsAll(name)) {
        bool ok = true;
        for (int i = GetSubKeyCount() - 1; i >= 0; --i) {
            char subKey[260];
            DWORD length = sizeof subKey;
            LONG result = RegEnumKeyExA(m_current, i, subKey, &length, nullptr, nullptr, nullptr, nullptr);
            if (result != ERROR_SUCCESS) {
                m_lastError = result;
                ok = false;
                continue;
            }
            if (!DeleteKeyByName(subKey))
                ok = false;
        }
        return ok;
    }

    if (!IsNext(name))
        return DeleteKeyByName(name);

    // A level without a subkey at its index has nothing to delete; the empty
    // name is never sent to the registry, where it would mean the key itself.
    if (!EnumSubKeyAt(m_subKeyIndex[m_level]))
        return false;
    std::string subKey(m_name);
    if (DeleteKeyByName(subKey.c_str()))
        return true;
    // Let a loop over the level step past a key that cannot be deleted.
    ++m_subKeyIndex[m_level];
    return false;
}

// Deletes the named subkey of the top level with everything below it.
bool CRegKeys::DeleteKeyByName(const char *name)
{
    if (!*name) {
        m_lastError = ERROR_INVALID_PARAMETER;
        return false;
    }
    std::string subKey(name);
    m_lastError = RegDeleteKeyA(m_current, subKey.c_str());
    if (m_lastError == ERROR_SUCCESS)
        return true;
    // Keys with subkeys are emptied first (the registry refuses them on some
    // systems); recursion pushes levels, so the stack depth bounds the tree.
    if (!OpenSubKey(subKey.c_str(), true))
        return false;
    DeleteKey(REGKEYS_ALL);
    if (!CloseKey())
        return false;
    m_lastError = RegDeleteKeyA(m_current, subKey.c_str());
    return m_lastError == ERROR_SUCCESS;
}

// ---------------------------------------------------------------------------
// Enumeration

void CRegKeys::SetName(const char *name)
{
    int length = static_cast<int>(strlen(name));
    if (length > REGKEYS_NAME_MAX)
        length = REGKEYS_NAME_MAX;
    memmove(m_name, name, length);
    m_name[length] = 0;
    m_nameLength = length;
}

void CRegKeys::ClearName()
{
    m_name[0] = 0;
    m_nameLength = 0;
}

// Enumerates the value at `index` of the top level into the name buffer and
// the type and size fields, with its data when `data` is given.  A name too
// long for the buffer counts as found (its first characters are kept).
bool CRegKeys::EnumValueAt(int index, void *data, DWORD *dataSize)
{
    DWORD nameLength = REGKEYS_NAME_MAX + 1;
    DWORD type = 0;
    DWORD size = dataSize ? *dataSize : 0;
    m_lastError = RegEnumValueA(m_current, index, m_name, &nameLength, nullptr, &type,
                                static_cast<BYTE *>(data), dataSize ? &size : nullptr);
    if (dataSize)
        *dataSize = size;
    if (m_lastError != ERROR_SUCCESS && !(m_lastError == ERROR_MORE_DATA && !data)) {
        ClearName();
        return false;
    }
    m_name[REGKEYS_NAME_MAX] = 0;
    m_nameLength = static_cast<int>(strlen(m_name));
    m_valueType = type;
    m_valueSize = size;
    return true;
}

bool CRegKeys::EnumSubKeyAt(int index)
{
    DWORD nameLength = REGKEYS_NAME_MAX + 1;
    m_lastError = RegEnumKeyExA(m_current, index, m_name, &nameLength, nullptr, nullptr, nullptr, nullptr);
    if (m_lastError != ERROR_SUCCESS) {
        ClearName();
        return false;
    }
    m_nameLength = static_cast<int>(nameLength);
    return true;
}

char *CRegKeys::EnumValue(int index)
{
    if (!CheckOpen())
        return nullptr;
    if (index == REGKEYS_NEXT)
        index = m_valueIndex[m_level];
    DWORD size = 0;
    return EnumValueAt(index, nullptr, &size) ? m_name : nullptr;
}

char *CRegKeys::EnumValueEx(int *length, int index)
{
    return EnumeratedName(EnumValue(index), length);
}

int CRegKeys::EnumValueNameAlloc(char **name, int index)
{
    return EnumeratedNameAlloc(name, EnumValue(index));
}

int CRegKeys::EnumValueName(char *buffer, int size, int index)
{
    return EnumeratedNameCopy(buffer, size, EnumValue(index));
}

char *CRegKeys::EnumSubKey(int index)
{
    if (!CheckOpen())
        return nullptr;
    if (index == REGKEYS_NEXT)
        index = m_subKeyIndex[m_level];
    return EnumSubKeyAt(index) ? m_name : nullptr;
}

char *CRegKeys::EnumSubKeyEx(int *length, int index)
{
    return EnumeratedName(EnumSubKey(index), length);
}

int CRegKeys::EnumSubKeyAlloc(char **name, int index)
{
    return EnumeratedNameAlloc(name, EnumSubKey(index));
}

int CRegKeys::EnumSubKeyName(char *buffer, int size, int index)
{
    return EnumeratedNameCopy(buffer, size, EnumSubKey(index));
}

// The forms of an enumerated name (null when the enumeration found none).
// They read the name's length only after the enumeration set it, which an
// argument beside the enumerating call would not be sure to do.
char *CRegKeys::EnumeratedName(char *name, int *length) const
{
    if (length)
        *length = name ? m_nameLength : 0;
    return name;
}

int CRegKeys::EnumeratedNameAlloc(char **copy, const char *name) const
{
    *copy = name ? CopyAlloc(name, m_nameLength) : nullptr;
    return *copy ? m_nameLength : 0;
}

int CRegKeys::EnumeratedNameCopy(char *buffer, int size, const char *name) const
{
    return CopyName(buffer, size, name, m_nameLength);
}

// Copies a name with its terminator when it fits; otherwise leaves an empty
// buffer.  Returns the length copied.
int CRegKeys::CopyName(char *buffer, int size, const char *name, int length)
{
    if (name && length + 1 <= size) {
        memcpy(buffer, name, length + 1);
        return length;
    }
    if (size > 0)
        buffer[0] = 0;
    return 0;
}

bool CRegKeys::ResetSubKeyEnum()
{
    if (!CheckValueLevel())
        return false;
    m_subKeyIndex[m_level] = 0;
    return true;
}

// ---------------------------------------------------------------------------
// Levels and paths

// Maps a level argument (-1 for the top) to a stack index, or -1 with the
// last error set.
int CRegKeys::ResolveLevel(int level)
{
    if (!CheckOpen())
        return -1;
    if (level == -1)
        return m_level;
    if (level < 0 || level > m_level) {
        m_lastError = ERROR_INVALID_LEVEL;
        return -1;
    }
    return level;
}

HKEY CRegKeys::GetKeyHandle(int level)
{
    level = ResolveLevel(level);
    return level < 0 ? nullptr : m_keys[level];
}

const char *CRegKeys::GetKeyNameEx(int *length, int level)
{
    level = ResolveLevel(level);
    const char *name = level < 0 ? nullptr : m_keyNames[level];
    if (length)
        *length = name ? static_cast<int>(strlen(name)) : 0;
    return name;
}

int CRegKeys::GetKeyName(char *buffer, int size, int level)
{
    int length = 0;
    const char *name = GetKeyNameEx(&length, level);
    return CopyName(buffer, size, name, length);
}

int CRegKeys::GetKeyNameAlloc(char **name, int level)
{
    int length = 0;
    const char *stored = GetKeyNameEx(&length, level);
    *name = stored ? CopyAlloc(stored, length) : nullptr;
    return *name ? length : 0;
}

int CRegKeys::FindKeyInParent(int parentLevel)
{
    if (m_level < 1)
        return -1;
    if (parentLevel == -1)
        parentLevel = m_level - 1;
    if (parentLevel < 0 || parentLevel > m_level - 1)
        return -1;
    const char *child = m_keyNames[parentLevel + 1];
    size_t childLength = strlen(child);
    for (DWORD i = 0;; ++i) {
        char subKey[260];
        DWORD length = sizeof subKey;
        LONG result = RegEnumKeyExA(m_keys[parentLevel], i, subKey, &length, nullptr, nullptr, nullptr, nullptr);
        if (result != ERROR_SUCCESS) {
            m_lastError = result;
            return -1;
        }
        if (length == childLength && Str_CompareNoCaseNA(subKey, child, length) == 0) {
            m_subKeyIndex[parentLevel] = static_cast<int>(i) + 1;
            return static_cast<int>(i);
        }
    }
}

int CRegKeys::GetPath(char *buffer, int size, int from)
{
    if (size <= 0 || m_level < 0)
        return -1;
    buffer[0] = 0;
    int length = 0;
    if (from == 0) {
        const char *rootName = RootNameOf(m_root);
        if (!rootName)
            return -1;
        int rootLength = static_cast<int>(strlen(rootName));
        if (rootLength + 2 > size)
            return -1;
        memcpy(buffer, rootName, rootLength);
        length = rootLength;
        if (*m_keyNames[0])
            buffer[length++] = '\\';
        buffer[length] = 0;
    }
    for (int level = from >= 2 ? 1 : 0; level <= m_level; ++level) {
        const char *name = m_keyNames[level];
        int nameLength = static_cast<int>(strlen(name));
        if (!nameLength)
            continue;
        bool separator = level < m_level;
        if (length + nameLength + (separator ? 1 : 0) + 1 > size) {
            buffer[0] = 0;
            return -1;
        }
        memcpy(buffer + length, name, nameLength);
        length += nameLength;
        if (separator)
            buffer[length++] = '\\';
        buffer[length] = 0;
    }
    return 0;
}

int CRegKeys::GetAppKeyPath(char *buffer, int size, const char *sub)
{
    if (size < 1)
        return 0;
    std::string path("Software");
    const char *registryKey = nullptr;
    const char *appName = nullptr;
    GetAppNames(&registryKey, &appName);
    if (registryKey && *registryKey)
        path += std::string("\\") + registryKey;
    if (appName && *appName)
        path += std::string("\\") + appName;
    if (sub)
        path += std::string("\\") + sub;
    int length = static_cast<int>(path.size());
    if (length > size - 1)
        length = size - 1;
    memcpy(buffer, path.data(), length);
    buffer[length] = 0;
    return length;
}

int CRegKeys::ParseRootKey(HKEY *root, const char *text)
{
    if (text) {
        for (const RootName &r : kRoots) {
            int length = static_cast<int>(strlen(r.name));
            if (Str_CompareNoCaseNA(text, r.name, length) != 0)
                continue;
            if (text[length] == 0) {
                *root = r.key;
                return length;
            }
            if (text[length] == '\\') {
                *root = r.key;
                return length + 1;
            }
        }
    }
    *root = HKEY_CURRENT_USER;
    return 0;
}

bool CRegKeys::SaveKey(const char *file)
{
    if (!CheckOpen())
        return false;
    m_lastError = RegSaveKeyA(m_current, file, nullptr);
    return m_lastError == ERROR_SUCCESS;
}

bool CRegKeys::LoadKey(const char *subKey, const char *file)
{
    if (!CheckOpen())
        return false;
    if (m_mode != REGKEYS_MODE_CREATE) {
        m_lastError = REGKEYS_ERR_NOT_WRITABLE;
        return false;
    }
    m_lastError = RegLoadKeyA(m_current, subKey, file);
    return m_lastError == ERROR_SUCCESS;
}

bool CRegKeys::ReplaceKey(const char *subKey, const char *newFile, const char *oldFile)
{
    if (!CheckOpen())
        return false;
    if (m_mode != REGKEYS_MODE_CREATE) {
        m_lastError = REGKEYS_ERR_NOT_WRITABLE;
        return false;
    }
    m_lastError = RegReplaceKeyA(m_current, subKey, newFile, oldFile);
    return m_lastError == ERROR_SUCCESS;
}
