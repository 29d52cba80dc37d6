// Number lists.  One template serves both character types.
#include "TextLib/NumList.h"

#include "TextLib/CharClass.h"
#include "TextLib/CharUnit.h"
#include "TextLib/NumParse.h"

#include <string.h>

namespace {

using textlib::Unit;

// Separator characters by separator index; 0 requires none.
const unsigned kSeparators[8] = {0, ';', '.', ':', ',', 0, '-', '\t'};
// Number reader modes by radix index.
const uint32_t kRadixModes[8] = {NUM_MODE_PREFIX, 2, 10, 8, 16, NUM_MODE_PREFIX, NUM_MODE_PREFIX,
                                 NUM_MODE_PREFIX};
const uint32_t kWordClasses = CC_UPPER | CC_LOWER | CC_DIGIT | CC_UNDERSCORE;

// Class of a character; a UTF-16 unit above 255 is CC_OTHER.
inline uint32_t ClassOf(unsigned c) { return c < 256 ? CharClassTable[c] : CC_OTHER; }

inline int32_t ParseValue(const char *text, uint32_t mode, int *used)
{
    return Num_ParseIntA(text, mode, used);
}
inline int32_t ParseValue(const wchar_t *text, uint32_t mode, int *used)
{
    return Num_ParseIntW(text, mode, used);
}

// Characters skipped between values, by separator index.
uint32_t SkippedClasses(int separatorIndex)
{
    if (separatorIndex == 0)
        return CC_SPACE | CC_TAB | CC_COLON | CC_SEMICOLON | CC_COMMA | CC_DOT;
    return separatorIndex == 7 ? CC_SPACE : CC_SPACE | CC_TAB;
}

template <typename Ch>
class ListReader {
public:
    ListReader(const Ch *text, uint32_t flags)
        : m_text(text), m_flags(flags), m_perLine(int(flags & 0xFF)),
          m_size(int((flags >> 8) & 3) + 1), m_separatorIndex(int((flags >> 16) & 7)),
          m_skipped(SkippedClasses(m_separatorIndex))
    {
    }

    // Reads the whole list; returns the count of values read.
    int Read(unsigned char *out, int capacity);
    int Position() const { return m_i; }

private:
    unsigned At(int offset = 0) const { return Unit(m_text[m_i + offset]); }
    void Skip(uint32_t classes)
    {
        while (ClassOf(At()) & classes)
            m_i++;
    }
    bool AtEnd() const { return At() == 0 || (m_blankEnds && At() == ' '); }
    void SkipLineStart();
    bool ReadValues(unsigned char *out, int capacity, int *count);
    bool Continue();

    const Ch *m_text;
    const uint32_t m_flags;
    const int m_perLine;
    const int m_size;
    const int m_separatorIndex;
    const uint32_t m_skipped;
    int m_i = 0;
    bool m_blankEnds = false; // quoted lists end at a blank where a line would start
};

template <typename Ch>
int ListReader<Ch>::Read(unsigned char *out, int capacity)
{
    Skip(m_skipped);
    if ((m_flags & NUMLIST_QUOTED) && At() == '"') {
        m_i++;
        Skip(m_skipped);
        m_blankEnds = true;
    }
    int count = 0;
    while (!AtEnd()) {
        if (m_perLine)
            SkipLineStart();
        if (!ReadValues(out, capacity, &count) || !Continue())
            break;
    }
    return count;
}

// A dump line starts with a [label], or with an address: a run of letters,
// digits and underscores whose length is not that of one value's digits.
template <typename Ch>
void ListReader<Ch>::SkipLineStart()
{
    if (At() == '[') {
        m_i++;
        Skip(kWordClasses | CC_TAB | CC_HIGH);
        if (At() == ']') {
            m_i++;
            Skip(m_skipped);
        }
        return;
    }
    int run = 0;
    while (ClassOf(At(run)) & kWordClasses)
        run++;
    if (run != 2 * m_size) {
        m_i += run;
        Skip(m_skipped);
    }
}

// The values of one line.  False when the list ends within the line.
template <typename Ch>
bool ListReader<Ch>::ReadValues(unsigned char *out, int capacity, int *count)
{
    const uint32_t mode = m_perLine ? 16 : kRadixModes[(m_flags >> 12) & 7];
    const unsigned separator = kSeparators[m_separatorIndex];
    // With these separators a '-' is read as the number's own minus sign.
    const bool minusIsSign = m_separatorIndex == 2 || m_separatorIndex == 3 ||
                             m_separatorIndex == 6 || m_separatorIndex == 7;

    for (int n = 0; m_perLine == 0 || n < m_perLine; n++) {
        bool negate = false;
        if (At() == '-' && !minusIsSign) {
            if (!(m_flags & NUMLIST_NEGATIVE) ||
                !(ClassOf(At(1)) & (CC_UPPER | CC_LOWER | CC_DIGIT)))
                return false;
            m_i++;
            negate = true;
        }
        int used = 0;
        uint32_t value = uint32_t(ParseValue(m_text + m_i, mode, &used));
        if (used == 0)
            break;
        m_i += used;
        if (negate)
            value = 0 - value;
        // The machine is little-endian: the low bytes come first.
        if (*count < capacity)
            memcpy(out + *count * m_size, &value, m_size);
        ++*count;
        Skip(m_skipped);
        if (separator) {
            if (At() != separator)
                break;
            m_i++;
            Skip(m_skipped);
        }
    }
    return true;
}

// Moves to the next line when a continuation allows it; false when the
// list ends here.
template <typename Ch>
bool ListReader<Ch>::Continue()
{
    const bool backslash = (m_flags & NUMLIST_BACKSLASH_CONTINUES) != 0;
    if (m_perLine && (backslash || (m_flags & NUMLIST_EOL_CONTINUES))) {
        // The rest of a dump line (its text column) is passed over, up to
        // the backslash that may stand right before the line end.
        int end = m_i;
        while (Unit(m_text[end]) != 0 && Unit(m_text[end]) != '\r' && Unit(m_text[end]) != '\n')
            end++;
        if (backslash && end > m_i)
            end--;
        m_i = end;
    }
    if (backslash) {
        if (At() != '\\')
            return false;
        m_i++;
    } else if (!(m_flags & NUMLIST_EOL_CONTINUES)) {
        return false;
    }
    if (At() == '\r') {
        m_i++;
        if (At() == '\n')
            m_i++;
    } else if (At() == '\n') {
        m_i++;
    } else {
        return false;
    }
    Skip(CC_TAB | CC_HIGH);
    return true;
}

template <typename Ch>
int ParseList(const Ch *text, void *destination, int capacity, uint32_t flags, int *used)
{
    unsigned char *out = static_cast<unsigned char *>(destination);
    if (capacity < 0 || !out)
        capacity = 0;
    ListReader<Ch> reader(text, flags);
    const int read = reader.Read(out, capacity);
    const int stored = read < capacity ? read : capacity;
    if (used)
        *used = reader.Position();

    const int size = int((flags >> 8) & 3) + 1;
    if ((flags & (NUMLIST_FILL_ZERO | NUMLIST_FILL_FF)) && stored < capacity)
        memset(out + stored * size, flags & NUMLIST_FILL_ZERO ? 0 : 0xFF,
               size_t(capacity - stored) * size);
    return stored;
}

} // namespace

int Num_ParseListA(const char *text, void *destination, int capacity, uint32_t flags, int *used)
{
    return ParseList(text, destination, capacity, flags, used);
}
int Num_ParseListW(const wchar_t *text, void *destination, int capacity, uint32_t flags, int *used)
{
    return ParseList(text, destination, capacity, flags, used);
}
