// CRegKeys: reading, writing and deleting the values of the top level.
#include "SysLib/RegKeys.h"

#include "TextLib/StringChain.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

namespace {

bool IsNext(const char *name) { return name == static_cast<const char *>(REGKEYS_NEXT); }
bool IsAll(const char *name) { return name == static_cast<const char *>(REGKEYS_ALL); }
bool IsStringType(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ; }

// How many NULs a multi-string of `size` bytes lacks to end in two.
DWORD MissingMultiSzNuls(const BYTE *data, DWORD size)
{
    if (size == 0 || data[size - 1] != 0)
        return 2;
    if (size == 1 || data[size - 2] != 0)
        return 1;
    return 0;
}

// Blocks of the allocating reads get this many zero bytes after the data.
const DWORD kAllocSlack = 4;
// A value that keeps growing between the size query and the read is given
// up after this many attempts.
const int kAllocAttempts = 4;

} // namespace

// Puts the value's name into the name buffer.  REGKEYS_NEXT names the value
// at the value index, which moves on; its name is kept in `enumerated`.
// False when there is no value at the index.
bool CRegKeys::TakeValueName(const char **name, std::string &enumerated)
{
    if (!IsNext(*name)) {
        if (*name)
            SetName(*name);
        else
            ClearName();
        return true;
    }
    DWORD unused = 0;
    bool found = EnumValueAt(m_valueIndex[m_level], nullptr, &unused);
    ++m_valueIndex[m_level];
    if (!found)
        return false;
    enumerated = m_name;
    *name = enumerated.c_str();
    return true;
}

// Decides the registry interface of an ...Ex operation from bits 28 and 29
// of the type and widens the name for the wide one.
bool CRegKeys::ChooseInterface(DWORD type, const char *name, bool *wide, WCHAR *wideName)
{
    DWORD iface = type & REGKEYS_TYPE_IFACE_MASK;
    if (iface == REGKEYS_TYPE_IFACE_MASK || IsNext(name)) {
        m_lastError = ERROR_NOT_SUPPORTED;
        return false;
    }
    *wide = iface == REGKEYS_TYPE_WIDE;
    if (name)
        SetName(name);
    else
        ClearName();
    if (*wide && name) {
        size_t length = strlen(name);
        if (length > 255) {
            m_lastError = ERROR_FILE_NOT_FOUND;
            return false;
        }
        // Names are Latin-1: each byte is its own code point.
        for (size_t i = 0; i <= length; ++i)
            wideName[i] = static_cast<unsigned char>(name[i]);
    }
    return true;
}

// Reads a value by name (null: the default value) through the narrow or,
// with `wideName`, the wide interface; sets the type field and the last
// error.  `size` is the buffer size in, the data size out.
bool CRegKeys::QueryRaw(const char *name, bool wide, const WCHAR *wideName, void *buffer, DWORD *size)
{
    DWORD type = 0;
    if (wide)
        m_lastError = RegQueryValueExW(m_current, wideName, nullptr, &type, static_cast<BYTE *>(buffer), size);
    else
        m_lastError = RegQueryValueExA(m_current, name, nullptr, &type, static_cast<BYTE *>(buffer), size);
    m_valueType = type;
    return m_lastError == ERROR_SUCCESS;
}

int CRegKeys::QueryValueInfo(const char *name)
{
    if (!CheckValueLevel())
        return -1;
    DWORD size = 0;
    if (IsNext(name)) {
        if (!EnumValueAt(m_valueIndex[m_level], nullptr, &size))
            return -1;
        return static_cast<int>(size);
    }
    if (name)
        SetName(name);
    else
        ClearName();
    if (!QueryRaw(name, false, nullptr, nullptr, &size)) {
        m_valueSize = 0;
        return -1;
    }
    m_valueSize = size;
    return static_cast<int>(size);
}

bool CRegKeys::QueryValue(void *buffer, DWORD size, const char *name, DWORD type)
{
    BYTE *data = static_cast<BYTE *>(buffer);
    if (!data)
        size = 0;
    bool ok = CheckValueLevel();
    if (ok) {
        m_valueType = type;
        m_valueSize = size;
        DWORD got = size;
        if (IsNext(name)) {
            ok = EnumValueAt(m_valueIndex[m_level], data, &got);
            ++m_valueIndex[m_level];
        } else {
            if (name)
                SetName(name);
            else
                ClearName();
            ok = QueryRaw(name, false, nullptr, data, &got);
        }
        m_valueSize = got;
    }

    if (!ok) {
        // Registry failure: string buffers are left empty.
        m_valueSize = 0;
        if (size > 0 && IsStringType(type)) {
            data[0] = 0;
            m_valueSize = 1;
        } else if (size > 0 && type == REG_MULTI_SZ) {
            memset(data, 0, size > 1 ? 2 : 1);
            m_valueSize = size > 1 ? 2 : 0;
        }
        return false;
    }
    if (!CompleteText(data, size, type)) {
        m_lastError = ERROR_MORE_DATA;
        m_valueSize = 0;
        if (size > 0)
            memset(data, 0, size > 1 && type == REG_MULTI_SZ ? 2 : 1);
        return false;
    }
    return ok;
}

// Completes text read into a buffer of `size` bytes as the caller's type
// asks: strings end in a NUL, multi-strings in two, whether or not they were
// stored with them; the NULs added count in the size field.  Fails when they
// do not fit.  Other types are left as read.
bool CRegKeys::CompleteText(BYTE *data, DWORD size, DWORD type)
{
    if (!IsStringType(type) && type != REG_MULTI_SZ)
        return true;
    if (size == 0)
        return false;
    DWORD n = m_valueSize;
    DWORD missing;
    if (IsStringType(type))
        missing = n > 0 && data[n - 1] == 0 ? 0 : 1;
    else
        missing = MissingMultiSzNuls(data, n);
    if (n == 0 && size == 1 && type == REG_MULTI_SZ)
        missing = 1;  // a one-byte buffer holds no more than the first NUL
    if (n + missing > size)
        return false;
    memset(data + n, 0, missing);
    m_valueSize = n + missing;
    return true;
}

// Reads a value into a fresh block with kAllocSlack zero bytes after the
// data.  A value that grows between the size query and the read is read
// again with the new size; any other failure of the read frees the block.
bool CRegKeys::AllocQuery(void **data, const char *name, bool wide, const WCHAR *wideName)
{
    DWORD size = 0;
    if (!QueryRaw(name, wide, wideName, nullptr, &size) && m_lastError != ERROR_MORE_DATA) {
        m_valueSize = 0;
        return false;
    }
    for (int attempt = 0; attempt < kAllocAttempts; ++attempt) {
        BYTE *block = static_cast<BYTE *>(malloc(size + kAllocSlack));
        if (!block) {
            m_lastError = ERROR_NOT_ENOUGH_MEMORY;
            break;
        }
        DWORD got = size;
        if (QueryRaw(name, wide, wideName, block, &got)) {
            memset(block + got, 0, kAllocSlack);
            m_valueSize = got;
            *data = block;
            return true;
        }
        free(block);
        if (m_lastError != ERROR_MORE_DATA)
            break;
        size = got;
    }
    m_valueSize = 0;
    return false;
}

bool CRegKeys::QueryValueAlloc(void **data, const char *name, DWORD type)
{
    *data = nullptr;
    if (!CheckValueLevel())
        return false;
    std::string enumerated;
    if (!TakeValueName(&name, enumerated))
        return false;
    void *block = nullptr;
    if (!AllocQuery(&block, name, false, nullptr))
        return false;

    // The block already holds zero bytes after the data; count those that
    // complete a string or multi-string.
    BYTE *bytes = static_cast<BYTE *>(block);
    DWORD n = m_valueSize;
    if (IsStringType(type)) {
        if (n == 0 || bytes[n - 1] != 0)
            m_valueSize = n + 1;
    } else if (type == REG_MULTI_SZ) {
        m_valueSize = n + MissingMultiSzNuls(bytes, n);
    }
    *data = block;
    return true;
}

bool CRegKeys::QueryValueEx(void *buffer, DWORD size, const char *name, DWORD type)
{
    BYTE *data = static_cast<BYTE *>(buffer);
    if (!data)
        size = 0;
    bool wide = false;
    WCHAR wideName[256];
    bool ok = CheckValueLevel() && ChooseInterface(type, name, &wide, wideName);
    DWORD got = size;
    if (ok)
        ok = QueryRaw(name, wide, name ? wideName : nullptr, data, &got);
    if (!ok) {
        m_valueSize = 0;
        if (size > 0)
            memset(data, 0, size > 1 ? 2 : 1);
        return false;
    }
    m_valueSize = got;
    // Zero bytes after the data terminate narrow and wide text alike.
    DWORD room = size - got;
    memset(data + got, 0, room >= 4 ? 4 : room >= 2 ? 2 : room);
    return true;
}

bool CRegKeys::QueryValueAllocEx(void **data, const char *name, DWORD type)
{
    *data = nullptr;
    bool wide = false;
    WCHAR wideName[256];
    if (!CheckValueLevel() || !ChooseInterface(type, name, &wide, wideName))
        return false;
    return AllocQuery(data, name, wide, name ? wideName : nullptr);
}

bool CRegKeys::QueryDword(int *value, const char *name)
{
    // Read into a copy so that the caller's default survives a failure.
    int read = 0;
    if (!QueryValue(&read, sizeof read, name, REG_DWORD))
        return false;
    *value = read;
    return true;
}

bool CRegKeys::QueryStringBuf(char *buffer, int size, const char *name)
{
    return QueryValue(buffer, size > 0 ? static_cast<DWORD>(size) : 0, name, REG_SZ);
}

bool CRegKeys::QueryFloat(float *value, const char *name)
{
    double read = 0;
    if (!QueryDouble(&read, name))
        return false;
    *value = static_cast<float>(read);
    return true;
}

bool CRegKeys::QueryDouble(double *value, const char *name)
{
    char text[64] = {};
    if (!QueryValue(text, sizeof text, name, REG_SZ))
        return false;
    *value = strtod(text, nullptr);
    return true;
}

bool CRegKeys::QueryStringChain(CStringChain &list, const char *name)
{
    void *block = nullptr;
    bool ok = QueryValueAlloc(&block, name, REG_MULTI_SZ);
    list.RemoveAll();
    if (block) {
        list.InsertSplit(0, static_cast<const char *>(block), list.GetCount());
        free(block);
    }
    return ok;
}

bool CRegKeys::SetValue(const void *data, DWORD size, const char *name, DWORD type)
{
    if (!CheckWritableData(data))
        return false;
    std::string enumerated;
    if (!TakeValueName(&name, enumerated))
        return false;
    m_valueType = type;
    m_valueSize = size;
    m_lastError = RegSetValueExA(m_current, name, 0, type, static_cast<const BYTE *>(data), size);
    return m_lastError == ERROR_SUCCESS;
}

bool CRegKeys::SetValueEx(const void *data, DWORD size, const char *name, DWORD type)
{
    if (!CheckWritableData(data))
        return false;
    bool wide = false;
    WCHAR wideName[256];
    if (!ChooseInterface(type, name, &wide, wideName))
        return false;
    type &= ~REGKEYS_TYPE_IFACE_MASK;
    m_valueType = type;
    m_valueSize = size;
    const BYTE *bytes = static_cast<const BYTE *>(data);
    if (wide)
        m_lastError = RegSetValueExW(m_current, name ? wideName : nullptr, 0, type, bytes, size);
    else
        m_lastError = RegSetValueExA(m_current, name, 0, type, bytes, size);
    return m_lastError == ERROR_SUCCESS;
}

bool CRegKeys::SetString(const char *text, const char *name)
{
    return SetValue(text, text ? static_cast<DWORD>(strlen(text)) : 0, name, REG_SZ);
}

bool CRegKeys::SetDword(DWORD value, const char *name)
{
    return SetValue(&value, sizeof value, name, REG_DWORD);
}

bool CRegKeys::SetDouble(const double *value, const char *name)
{
    if (!value)
        return SetValue(nullptr, 0, name, REG_SZ);
    // The short "%g" form unless it would not read back as the same number.
    char text[64];
    snprintf(text, sizeof text, "%g", *value);
    if (strtod(text, nullptr) != *value)
        snprintf(text, sizeof text, "%.17g", *value);
    return SetValue(text, static_cast<DWORD>(strlen(text)), name, REG_SZ);
}

bool CRegKeys::SetMultiString(const char *list, const char *name)
{
    if (!list)
        return SetValue(nullptr, 0, name, REG_MULTI_SZ);
    const char *p = list;
    while (*p)
        p += strlen(p) + 1;
    return SetValue(list, static_cast<DWORD>(p - list) + 1, name, REG_MULTI_SZ);
}

bool CRegKeys::SetMultiStringN(const void *data, DWORD size, const char *name)
{
    return SetValue(data, size, name, REG_MULTI_SZ);
}

bool CRegKeys::SetStringChain(const CStringChain &list, const char *name, int start, int end)
{
    char *joined = nullptr;
    list.JoinMultiSz(start, end, &joined);
    if (!joined) {
        m_lastError = ERROR_NOT_ENOUGH_MEMORY;
        return false;
    }
    bool ok = SetMultiString(joined, name);
    free(joined);
    return ok;
}

bool CRegKeys::DeleteValue(const char *name)
{
    if (!CheckWritable())
        return false;
    if (IsAll(name)) {
        bool ok = true;
        LONG failure = 0;
        for (int i = GetValueCount() - 1; i >= 0; --i) {
            DWORD unused = 0;
            if (EnumValueAt(i, nullptr, &unused))
                m_lastError = RegDeleteValueA(m_current, m_name);
            if (m_lastError != ERROR_SUCCESS) {
                ok = false;
                failure = m_lastError;
            }
        }
        if (!ok)
            m_lastError = failure;
        return ok;
    }
    if (IsNext(name)) {
        DWORD unused = 0;
        if (!EnumValueAt(m_valueIndex[m_level], nullptr, &unused))
            return false;
        m_lastError = RegDeleteValueA(m_current, m_name);
        return m_lastError == ERROR_SUCCESS;
    }
    if (name)
        SetName(name);
    else
        ClearName();
    m_lastError = RegDeleteValueA(m_current, name);
    return m_lastError == ERROR_SUCCESS;
}
