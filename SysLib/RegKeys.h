// CRegKeys: the one way the system reads and writes the registry.
//
// An object holds a stack of open keys: level 0 is the key opened by a path,
// every deeper level a subkey of the level below it.  Value operations work on
// the top level.  Every operation reports success through its result and
// leaves a last-error code in the object: a Windows error code of the registry
// call or one of the REGKEYS_ERR_ codes below.
//
// Blocks handed out by the ...Alloc operations come from malloc; the caller
// frees them with free().
#pragma once

#include <windows.h>

#include <string>

class CString;
class CStringChain;


// Stack depth: levels 0 to REGKEYS_MAX_LEVEL.
const int REGKEYS_LEVELS = 12;
const int REGKEYS_MAX_LEVEL = REGKEYS_LEVELS - 1;
// Names are cut to this many characters in the name buffer.
const int REGKEYS_NAME_MAX = 256;

// Low bits of the Open flags: 0 reads, REGKEYS_MODE_CREATE writes and creates
// missing keys, any other value writes without creating.
const DWORD REGKEYS_MODE_CREATE = 2;
const DWORD REGKEYS_MODE_MASK = 0x3F;

// Own last-error codes.
const LONG REGKEYS_ERR_NOT_OPEN = 22549;
const LONG REGKEYS_ERR_TOO_DEEP = 22550;
const LONG REGKEYS_ERR_NOT_WRITABLE = 22551;
const LONG REGKEYS_ERR_NO_DATA = 22552;

// Bits 28 and 29 of a value type choose the registry interface of the ...Ex
// value operations: 0 or 1 narrow, 2 wide (3 is refused).
const DWORD REGKEYS_TYPE_NARROW = 0x10000000;
const DWORD REGKEYS_TYPE_WIDE = 0x20000000;
const DWORD REGKEYS_TYPE_IFACE_MASK = 0x30000000;

// A special name or index: REGKEYS_NEXT (-1) names the item at the level's
// enumeration index, REGKEYS_ALL (-2) every item.  It converts to a name
// pointer for the operations that take a name and to an index for those that
// take one.
struct RegKeysSpecial {
    int value;
    constexpr operator int() const { return value; }
    operator const char *() const { return reinterpret_cast<const char *>(static_cast<INT_PTR>(value)); }
};
constexpr RegKeysSpecial REGKEYS_NEXT{-1};
constexpr RegKeysSpecial REGKEYS_ALL{-2};

class CRegKeys {
public:
    CRegKeys();
    ~CRegKeys();
    CRegKeys(const CRegKeys &) = delete;
    CRegKeys &operator=(const CRegKeys &) = delete;

    // The application's registry key name ("QW") and application name
    // ("Editor") that make the application key come from the application
    // object.  Programs without one, and tests, set them here instead (a null
    // pointer: no such name); two nulls return to the application object.
    static void SetAppKeyNames(const char *registryKey, const char *appName);

    // --- key stack ---
    bool Open(HKEY root, const char *path, DWORD flags);
    bool OpenPath(const char *path, DWORD flags) { return Open(nullptr, path, flags); }
    bool OpenAppKey() { return Open(HKEY_CURRENT_USER, nullptr, REGKEYS_MODE_CREATE); }
    bool Create(HKEY root, const char *path, DWORD flags);
    bool OpenSubKey(const char *name, bool noCreate = false);
    bool CreateSubKey(const char *name);
    bool CloseKey();
    bool CloseAll();

    // --- counts and deletion of keys ---
    int GetValueCount();
    int GetSubKeyCount();
    bool DeleteKey(const char *name);

    // --- enumeration ---
    char *EnumValue(int index = REGKEYS_NEXT);
    char *EnumValueEx(int *length, int index = REGKEYS_NEXT);
    int EnumValueNameAlloc(char **name, int index = REGKEYS_NEXT);
    int EnumValueName(char *buffer, int size, int index = REGKEYS_NEXT);
    char *EnumSubKey(int index = REGKEYS_NEXT);
    char *EnumSubKeyEx(int *length, int index = REGKEYS_NEXT);
    int EnumSubKeyAlloc(char **name, int index = REGKEYS_NEXT);
    int EnumSubKeyName(char *buffer, int size, int index = REGKEYS_NEXT);
    bool ResetSubKeyEnum();

    // --- levels and paths ---
    HKEY GetKeyHandle(int level = -1);
    const char *GetKeyNameEx(int *length, int level = -1);
    int GetKeyName(char *buffer, int size, int level = -1);
    int GetKeyNameAlloc(char **name, int level = -1);
    int FindKeyInParent(int parentLevel = -1);
    int GetPath(char *buffer, int size, int from = 0);
    static int GetAppKeyPath(char *buffer, int size, const char *sub = nullptr);
    static int ParseRootKey(HKEY *root, const char *text);
    bool SaveKey(const char *file);
    bool LoadKey(const char *subKey, const char *file);
    bool ReplaceKey(const char *subKey, const char *newFile, const char *oldFile);

    // --- values ---
    int QueryValueInfo(const char *name);
    bool QueryValue(void *buffer, DWORD size, const char *name, DWORD type);
    bool QueryValueAlloc(void **data, const char *name, DWORD type);
    bool QueryAlloc(void **data, const char *name, DWORD type) { return QueryValueAlloc(data, name, type); }
    bool QueryValueEx(void *buffer, DWORD size, const char *name, DWORD type);
    bool QueryValueAllocEx(void **data, const char *name, DWORD type);
    bool QueryDword(int *value, const char *name);
    bool QueryDword(unsigned *value, const char *name) { return QueryDword(reinterpret_cast<int *>(value), name); }
    bool QueryStringBuf(char *buffer, int size, const char *name);
    bool QueryString(CString &text, const char *name);
    bool QueryFloat(float *value, const char *name);
    bool QueryDouble(double *value, const char *name);
    bool QueryStringChain(CStringChain &list, const char *name);

    bool SetValue(const void *data, DWORD size, const char *name, DWORD type);
    bool SetValueEx(const void *data, DWORD size, const char *name, DWORD type);
    bool SetString(const char *text, const char *name);
    bool SetDword(DWORD value, const char *name);
    bool SetDouble(const double *value, const char *name);
    bool SetMultiString(const char *list, const char *name);
    bool SetMultiStringN(const void *data, DWORD size, const char *name);
    // Items start to end (exclusive) of the list as a multi-string.
    bool SetStringChain(const CStringChain &list, const char *name, int start, int end);
    bool DeleteValue(const char *name);

    DWORD GetValueType() const { return m_valueType; }
    DWORD GetValueSize() const { return m_valueSize; }
    char *GetName() { return m_name; }
    int GetNameLength() const { return m_nameLength; }

    // --- state ---
    LONG GetLastError() const { return m_lastError; }
    int GetLevel() const { return m_level; }
    HKEY GetRootKey() const { return m_root; }

private:
    bool OpenLevel0(HKEY root, const char *path, DWORD flags, bool create);
    void PushLevel(HKEY key, const char *name);
    bool CheckOpen();
    bool CheckValueLevel();
    bool CheckWritable();
    bool CheckWritableData(const void *data);
    void SetName(const char *name);
    void ClearName();
    bool EnumValueAt(int index, void *data, DWORD *dataSize);
    bool EnumSubKeyAt(int index);
    static int CopyName(char *buffer, int size, const char *name, int length);
    char *EnumeratedName(char *name, int *length) const;
    int EnumeratedNameAlloc(char **copy, const char *name) const;
    int EnumeratedNameCopy(char *buffer, int size, const char *name) const;
    int ResolveLevel(int level);
    bool ChooseInterface(DWORD type, const char *name, bool *wide, WCHAR *wideName);
    bool QueryRaw(const char *name, bool wide, const WCHAR *wideName, void *buffer, DWORD *size);
    bool AllocQuery(void **data, const char *name, bool wide, const WCHAR *wideName);
    bool CompleteText(BYTE *data, DWORD size, DWORD type);
    bool DeleteKeyByName(const char *name);
    bool TakeValueName(const char **name, std::string &enumerated);

    HKEY m_current;
    HKEY m_root;
    char m_name[260];
    DWORD m_valueType;
    DWORD m_valueSize;
    int m_nameLength;
    HKEY m_keys[REGKEYS_LEVELS];
    int m_valueIndex[REGKEYS_LEVELS];
    int m_subKeyIndex[REGKEYS_LEVELS];
    char *m_keyNames[REGKEYS_LEVELS];
    int m_level;
    DWORD m_mode;
    REGSAM m_access;
    LONG m_lastError;
};
