#include "Editor/View/TextMemories.h"

#include "SysLib/RegKeys.h"

#include <cstdlib>
#include <cstring>

void CTextMemories::ValueName(int index, char name[6])
{
    std::memcpy(name, "Copy", 4);
    name[4] = (char)('0' + index);
    name[5] = 0;
}

void CTextMemories::Clear()
{
    for (int index = 0; index < TEXT_MEMORY_COUNT; ++index) {
        free(m_text[index]);
        m_text[index] = nullptr;
        m_length[index] = 0;
    }
}

bool CTextMemories::Set(int index, const char *text, int length)
{
    if (index < 0 || index >= TEXT_MEMORY_COUNT || !text || length < 0)
        return false;
    char *copy = (char *)malloc((size_t)length + 1);
    if (!copy)
        return false;
    std::memcpy(copy, text, (size_t)length);
    copy[length] = 0;
    free(m_text[index]);
    m_text[index] = copy;
    m_length[index] = length;
    return true;
}

const char *CTextMemories::Get(int index, int *length) const
{
    const bool valid = index >= 0 && index < TEXT_MEMORY_COUNT && m_length[index] > 0;
    if (length)
        *length = valid ? m_length[index] : 0;
    return valid ? m_text[index] : nullptr;
}

int CTextMemories::Load(CRegKeys &key)
{
    int loaded = 0;
    for (int index = 0; index < TEXT_MEMORY_COUNT; ++index) {
        char name[6];
        ValueName(index, name);
        void *data = nullptr;
        if (key.QueryValueAlloc(&data, name, REG_SZ) && key.GetValueType() == REG_SZ) {
            const char *text = (const char *)data;
            const int length = (int)strnlen(text, TEXT_MEMORY_SAVED_MAX);
            if (length > 0 && Set(index, text, length))
                ++loaded;
        }
        free(data);
    }
    return loaded;
}

bool CTextMemories::Save(CRegKeys &key) const
{
    bool written = true;
    for (int index = 0; index < TEXT_MEMORY_COUNT; ++index) {
        if (!IsSaved(m_length[index]))
            continue;
        char name[6];
        ValueName(index, name);
        written = key.SetString(m_text[index], name) && written;
    }
    return written;
}
