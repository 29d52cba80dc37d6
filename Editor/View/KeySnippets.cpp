/*
 * Keeps one text per key slot, filled from registry values and looked up by slot. Characters from
 * the values and virtual keys from the keyboard map to the same slot numbers, so a text stored
 * under a character is found by the key that types it. Reading adds to what is there; Clear
 * empties the set.
 */
#include "Editor/View/KeySnippets.h"

#include "SysLib/RegKeys.h"
#include "TextLib/Literal.h"

#include <cstdlib>
#include <cstring>

const char KEY_SNIPPET_EXTRA_KEYS[] = "üöä+-,.#ß<´";

namespace {

// The virtual keys of the extra keys on a German keyboard, in slot order.
const UINT kExtraVirtualKeys[] = {0xBA, 0xC0, 0xDE, 0xBB, 0xBD, 0xBC, 0xBE, 0xBF, 0xDB, 0xE2, 0xDD};
// Slots follow string positions, so both lists need the same order and each character must be one
// byte; umlauts encoded as UTF-8 would fail this check.
static_assert(sizeof(kExtraVirtualKeys) / sizeof(kExtraVirtualKeys[0]) == sizeof(KEY_SNIPPET_EXTRA_KEYS) - 1,
              "one virtual key per extra key");

bool IsTableKey(unsigned key)
{
    // Virtual keys of digits and capitals equal their character codes, so one test serves both.
    // Lower-case letters are outside the table.
    return (key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z');
}

} // namespace

int KeySnippet_SlotOfChar(unsigned char key)
{
    if (IsTableKey(key))
        return key - '0';
    // Searching for 0 would find the string's terminator and wrongly give slot 54.
    const char *extra = key ? std::strchr(KEY_SNIPPET_EXTRA_KEYS, (char)key) : nullptr;
    return extra ? KEY_SNIPPET_FIRST_EXTRA + (int)(extra - KEY_SNIPPET_EXTRA_KEYS) : -1;
}

int KeySnippet_SlotOfVirtualKey(UINT virtualKey)
{
    if (IsTableKey(virtualKey))
        return (int)virtualKey - '0';
    // 0xBB has index 3 and gives slot 46, as '+' does in KeySnippet_SlotOfChar.
    for (int i = 0; i < (int)(sizeof(kExtraVirtualKeys) / sizeof(kExtraVirtualKeys[0])); ++i)
        if (kExtraVirtualKeys[i] == virtualKey)
            return KEY_SNIPPET_FIRST_EXTRA + i;
    return -1;
}

void CKeySnippets::Clear()
{
    for (int slot = 0; slot < KEY_SNIPPET_SLOTS; ++slot) {
        free(m_text[slot]);
        m_text[slot] = nullptr;
        m_length[slot] = 0;
    }
}

bool CKeySnippets::SetFromValue(const char *value)
{
    if (!value || value[0] == 0 || value[1] != ':' || value[2] == 0)
        return false;
    const int slot = KeySnippet_SlotOfChar((unsigned char)value[0]);
    if (slot < 0)
        return false;
    // A decoded text is never longer than its escaped form.
    const size_t capacity = std::strlen(value + 2) + 1;
    char *text = (char *)malloc(capacity);
    if (!text)
        return false;
    const int length = Lit_UnescapeA(text, (uint32_t)capacity | LIT_NO_QUOTES, value + 2, nullptr);
    if (length <= 0) {
        free(text);
        return false;
    }
    text[length < (int)capacity ? length : (int)capacity - 1] = 0;
    // The old text goes only once the new one is complete, so a failed value leaves the slot
    // intact.
    free(m_text[slot]);
    m_text[slot] = text;
    // Measured again because a decoded zero byte ends the text early.
    m_length[slot] = (int)std::strlen(text);
    return true;
}

int CKeySnippets::Read(CRegKeys &accelKey)
{
    int taken = 0;
    for (int index = 0; index < KEY_SNIPPET_MAX_VALUES; ++index) {
        char *name = nullptr;
        if (!accelKey.EnumValueNameAlloc(&name, index))
            break;
        void *data = nullptr;
        if (accelKey.QueryValueAlloc(&data, name, REG_SZ) && accelKey.GetValueType() == REG_SZ &&
            SetFromValue((const char *)data))
            ++taken;
        free(data);
        free(name);
    }
    return taken;
}

const char *CKeySnippets::Get(int slot, int *length) const
{
    const bool valid = slot >= 0 && slot < KEY_SNIPPET_SLOTS;
    if (length)
        *length = valid ? m_length[slot] : 0;
    // The text remains the set's own and is valid until its slot is replaced or cleared.
    return valid ? m_text[slot] : nullptr;
}
