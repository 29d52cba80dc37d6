// CSyntaxScheme: scheme tables, reading a scheme from the registry, and the
// per-line colouring state machine.
#include "Editor/Syntax/SyntaxScheme.h"

#include "SysLib/RegKeys.h"
#include "TextLib/CaseMap.h"
#include "TextLib/StrBound.h"
#include "TextLib/Utf.h"

#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>

namespace {

// In registry form: byte 0 holds the classes of which one must precede the text, byte 1 those of
// which one must follow. Byte 5 is 0 here and becomes 0xFF in the record, so a word switches no
// group off.
const unsigned char kDefaultWordMode[8] = {4, 4, 0, 0, 0, 0, 0, 0};
// Bytes 4 and 5 both hold 4, so a region start computes (groups | 4) & 0xFB and leaves that bit
// clear.
const unsigned char kDefaultRegionMode[8] = {4, 4, 0, 0, 4, 4, 0, 0};
// The end of a region whose end text is empty: a '*' between two characters
// of group 5, which in practice means the region runs to the line end.
const unsigned char kEmptyEndMode[6] = {0x80, 0x80, 0, 0, 0, 0};
const unsigned char kLineFeed = 10;
const unsigned char kCarriageReturn = 13;
const int kRecordGrowth = 64;

// Reads a string value into `text`; false when it is missing.
bool QueryText(CRegKeys &key, const char *name, std::string &text)
{
    void *data = nullptr;
    if (!key.QueryValueAlloc(&data, name, REG_SZ))
        return false;
    text = static_cast<const char *>(data);
    // The value arrives in a heap block owned by this function; the assignment above has copied it
    // up to its first zero byte.
    free(data);
    return true;
}

// Reads up to `size` bytes of a binary value over the defaults already in
// `bytes`; returns the number read, -1 when the value is missing.
int QueryBytes(CRegKeys &key, const char *name, unsigned char *bytes, int size)
{
    void *data = nullptr;
    if (!key.QueryValueAlloc(&data, name, REG_BINARY))
        return -1;
    int n = static_cast<int>(key.GetValueSize());
    // A short value replaces only the leading bytes: 3 bytes stored for an 8-byte mode set bytes 0
    // to 2 and leave the defaults in 3 to 7.
    if (n > size)
        n = size;
    memcpy(bytes, data, n);
    free(data);
    return n;
}

// Leaves `value` untouched when the number is missing, so a caller's initial value serves as the
// default.
bool QueryNumber(CRegKeys &key, const char *name, unsigned *value)
{
    int read = 0;
    if (!key.QueryDword(&read, name))
        return false;
    *value = static_cast<unsigned>(read);
    return true;
}

// Mode bytes as the registry holds them (byte 5 the group bits switched off)
// to the record's form (byte 5 the bits kept).
void ModeFromRegistry(const unsigned char *stored, KeywordMode &mode)
{
    memcpy(mode.mode, stored, 8);
    // A stored 4 becomes 0xFB, which ColorText can apply with a plain AND.
    mode.mode[5] = static_cast<unsigned char>(~stored[5]);
}

// Calls `read` with each of the first SCHEME_MAX_SUBKEYS subkeys of the
// subkey `name` open as the top level.
template <class Read>
void ForEachSubKey(CRegKeys &key, const char *name, Read read)
{
    if (!key.OpenSubKey(name, true))
        return;
    for (int sub = 0; sub < SCHEME_MAX_SUBKEYS; ++sub) {
        const char *subName = key.EnumSubKey(sub);
        if (!subName)
            break;
        // The name is copied so that it does not depend on how long the enumeration's pointer
        // stays valid once the key is used again.
        std::string copy = subName;
        // A subkey that cannot be opened still uses up one of the SCHEME_MAX_SUBKEYS tries.
        if (!key.OpenSubKey(copy.c_str(), true))
            continue;
        // The callback must leave the same key open that it found, or the CloseKey after it would
        // close the wrong level and the enumeration would go on in another key.
        read();
        key.CloseKey();
    }
    key.CloseKey();
}

} // namespace

// Turns a colour id into an entry index through a table like the one CColorTable::BuildIdIndex
// makes, which holds index + 1: a byte of 5 means entry 4. A zero byte or a null table gives -1
// for unknown, while an id of 256 or more gives entry 0 and so counts as known.
int SyntaxScheme_MapColor(const unsigned char *idIndex, unsigned id)
{
    if (id >= 256)
        return 0;
    return idIndex && idIndex[id] ? idIndex[id] - 1 : -1;
}

// The decoded characters of one line with the virtual line feed after them.
struct CSyntaxScheme::LineScan {
    const unsigned char *chars;  // count + 1 characters, the last a line feed
    int count;
};

// m_columnColors has to be null before the body runs, because Reset frees it.
CSyntaxScheme::CSyntaxScheme(int maxLineLength)
    : m_maxLineLength(maxLineLength > 0 ? maxLineLength : 0), m_columnColors(nullptr), m_columnColorCount(0)
{
    m_name[0] = 0;
    Reset();
}

CSyntaxScheme::~CSyntaxScheme()
{
    ClearRecords();
    free(m_columnColors);
}

// Frees the records but leaves the index tables and region tables pointing at their old positions;
// Reset and BuildIndex are what rewrite those.
void CSyntaxScheme::ClearRecords()
{
    for (KeywordRecord *record : m_records)
        free(record);
    m_records.clear();
}

// Back to a scheme without keywords, regions or plain colour. The name is left alone, which lets
// Load set it before Read resets the rest.
void CSyntaxScheme::Reset()
{
    ClearRecords();
    for (int c = 0; c < 256; ++c) {
        unsigned char cls = 0;
        if (c >= '0' && c <= '9')
            cls = SCHEME_CLASS_NUMBER;
        else if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
            cls = SCHEME_CLASS_LETTER;
        else if (c == '\n' || c == '\r' || c == '\t' || c == ' ')
            cls = SCHEME_CLASS_SEPARATOR;
        m_classes[c] = cls;
        // The capitals are filled in even without a case map; AddKeyword and BuildIndex use them
        // only once m_hasCaseMap is set.
        m_upper[c] = static_cast<unsigned char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    }
    memset(m_groupOn, 0, sizeof m_groupOn);
    // These masks are ANDed with the groups, so all ones means that a character switches nothing
    // off.
    memset(m_groupKeep, 0xFF, sizeof m_groupKeep);
    memset(m_fixed, 0, sizeof m_fixed);
    memset(m_spellColors, 0, sizeof m_spellColors);
    // 255 marks an entry whose text is spell checked: entries 0 and 1 unless the scheme has its
    // own list.
    m_spellColors[0] = m_spellColors[1] = 255;
    memset(m_indexFirst, 0, sizeof m_indexFirst);
    memset(m_indexCount, 0, sizeof m_indexCount);
    memset(m_usedColors, 0, sizeof m_usedColors);

    m_hasCaseMap = false;
    m_groupChar = '\\';
    m_groupContinue = 0;
    m_groupsKept = 0;
    m_groupColorMask = 0;
    memset(m_groupColors, 0, sizeof m_groupColors);
    m_regionCount = 0;
    m_firstRegionEnd = 0;
    // Record index 0 is valid, so a region without records needs -1.
    for (int r = 0; r < 256; ++r)
        m_regionStart[r] = m_regionEnd[r] = -1;
    // Negative means colouring by keywords; 0 would already be a plain colour, entry 0.
    m_plainColor = -1;
    free(m_columnColors);
    m_columnColors = nullptr;
    m_columnColorCount = 0;
    m_spellSwitch = 0;
    memset(m_bracketOpen, 0, sizeof m_bracketOpen);
    memset(m_bracketClose, 0, sizeof m_bracketClose);
    m_bracketPairColor = 0;
    m_bracketRangeColor = 0;
    for (int &excluded : m_bracketExcluded)
        excluded = -1;
}

void CSyntaxScheme::SetName(const char *name)
{
    Str_CopyBoundA(m_name, name ? name : "", SCHEME_NAME_SIZE);
}

void CSyntaxScheme::MarkUsed(int entry)
{
    // One bit for each entry: entry 10 is bit 2 of byte 1.
    if (entry >= 0 && entry < 256)
        m_usedColors[entry >> 3] |= static_cast<unsigned char>(1 << (entry & 7));
}

// The entry of a colour id read from the scheme, entry 0 for an unknown id;
// the entry counts as used by the scheme.
int CSyntaxScheme::MapAndMark(unsigned id, const unsigned char *idIndex, bool *known)
{
    int entry = SyntaxScheme_MapColor(idIndex, id);
    // Reported before the fallback below, so that the caller can tell an unknown id from one that
    // really maps to entry 0.
    if (known)
        *known = entry >= 0;
    if (entry < 0)
        entry = 0;
    MarkUsed(entry);
    return entry;
}

// ---------------------------------------------------------------------------
// Plain colouring

int CSyntaxScheme::SetPlainColor(unsigned id, const unsigned char *idIndex)
{
    Reset();
    bool known = true;
    // Id 0 means entry 0 without a look into the table; it counts as known and is not marked as
    // used here.
    m_plainColor = id == 0 ? 0 : MapAndMark(id, idIndex, &known);
    return known ? 1 : 0;
}

int CSyntaxScheme::SetColorArray(const unsigned char *ids, int count, unsigned fillId, const unsigned char *idIndex)
{
    if (!ids || count <= 0)
        return SetPlainColor(0, idIndex);
    Reset();
    bool allKnown = true;
    bool known = true;
    m_plainColor = fillId == 0 ? 0 : MapAndMark(fillId, idIndex, &known);
    allKnown = known;
    // The columns the ids name and a few beyond; further columns take the
    // plain colour.
    if (count > m_maxLineLength)
        count = m_maxLineLength;
    int size = count + 16;
    m_columnColors = static_cast<unsigned char *>(malloc(size));
    if (!m_columnColors)
        return 0;
    // Set only once the array exists, so after a failed allocation DefaultColor still finds the
    // plain colour for any column.
    m_columnColorCount = size;
    memset(m_columnColors, m_plainColor, size);
    for (int i = 0; i < count; ++i) {
        // An unknown id puts entry 0 in its column and makes the result 0, but the remaining
        // columns are still filled.
        m_columnColors[i] = static_cast<unsigned char>(MapAndMark(ids[i], idIndex, &known));
        allKnown = allKnown && known;
    }
    return allKnown ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Keyword records

int CSyntaxScheme::AddKeyword(const KeywordMode &mode, const char *text, int size)
{
    // `size` counts the terminator, so 2 is the smallest that can hold a character.
    if (!text || size < 2 || !text[0])
        return 0;
    int length = static_cast<int>(Str_LenBoundA(text, size - 1));
    // The record keeps the length in one byte; a longer text could never be
    // found again, so it is refused rather than stored with a wrong length.
    if (length == 0 || length > 255)
        return 0;
    if (static_cast<int>(m_records.size()) >= SCHEME_MAX_KEYWORDS)
        return 0;
    // Head and text share one block, so a single free releases the record.
    KeywordRecord *record = static_cast<KeywordRecord *>(malloc(sizeof(KeywordRecord) + length));
    if (!record)
        return 0;
    record->head = mode;
    record->length = static_cast<unsigned char>(length);
    memcpy(record->text, text, length);
    record->text[length] = 0;
    // BuildIndex files a record under text[0] as it stands and FindKeyword looks it up by the
    // folded character, so the first one must be folded here. MatchAt folds the later ones as it
    // compares.
    if (m_hasCaseMap) {
        for (int i = 0; i < 2 && i < length; ++i)
            record->text[i] = static_cast<char>(m_upper[static_cast<unsigned char>(record->text[i])]);
    }
    // Grows by a fixed step instead of leaving the growth to push_back.
    if (m_records.size() == m_records.capacity())
        m_records.reserve(m_records.size() + kRecordGrowth);
    m_records.push_back(record);
    return 1;
}

// Sorts the records and rebuilds the tables that refer to them by position. It has to run after
// the last AddKeyword, since any later record would be missing from the tables.
void CSyntaxScheme::BuildIndex()
{
    std::stable_sort(m_records.begin(), m_records.end(), [](const KeywordRecord *a, const KeywordRecord *b) {
        bool aEnd = a->head.kind == KEYWORD_REGION_END;
        bool bEnd = b->head.kind == KEYWORD_REGION_END;
        // End records go behind the others, which keeps the keywords of one first character in one
        // unbroken run.
        if (aEnd != bEnd)
            return bEnd;
        if (aEnd)
            return a->head.mode[7] < b->head.mode[7];
        unsigned char fa = static_cast<unsigned char>(a->text[0]);
        unsigned char fb = static_cast<unsigned char>(b->text[0]);
        if (fa != fb)
            return fa < fb;
        // The longer text comes first because FindKeyword takes the first match: with "<=" and "<"
        // in a scheme, "<" first would hide "<=". Equal lengths keep the order they were added in,
        // as the sort is stable.
        return a->length > b->length;
    });
    memset(m_indexFirst, 0, sizeof m_indexFirst);
    memset(m_indexCount, 0, sizeof m_indexCount);
    for (int r = 0; r < 256; ++r)
        m_regionStart[r] = m_regionEnd[r] = -1;
    int n = static_cast<int>(m_records.size());
    m_firstRegionEnd = n;
    for (int i = 0; i < n; ++i) {
        const KeywordRecord *record = m_records[i];
        if (record->head.kind == KEYWORD_REGION_END) {
            if (m_firstRegionEnd == n)
                m_firstRegionEnd = i;
            if (m_regionEnd[record->head.mode[7]] < 0)
                m_regionEnd[record->head.mode[7]] = i;
            // End records stay out of the character index, so an end text outside its region is
            // not found as a keyword.
            continue;
        }
        // Byte 2 is the region number only in a region start; in a word it holds the classes its
        // colour continues over, so words are left out.
        if (record->head.kind != KEYWORD_WORD && m_regionStart[record->head.mode[2]] < 0)
            m_regionStart[record->head.mode[2]] = i;
        unsigned char first = static_cast<unsigned char>(record->text[0]);
        // The run is unbroken after the sort, so its first index and a count describe it.
        if (m_indexCount[first]++ == 0)
            m_indexFirst[first] = static_cast<unsigned short>(i);
    }
    // A character with a capital shares the capital's run, as records are filed under the folded
    // character.
    if (m_hasCaseMap) {
        for (int c = 0; c < 256; ++c) {
            unsigned char capital = m_upper[c];
            if (capital != c) {
                m_indexFirst[c] = m_indexFirst[capital];
                m_indexCount[c] = m_indexCount[capital];
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Reading from the registry

int CSyntaxScheme::Load(const char *settingsPath, const char *name, const unsigned char *idIndex)
{
    // Clearing first means that a failed Load leaves an empty scheme without a name, not the
    // previous one.
    Reset();
    SetName("");
    if (!name || !settingsPath)
        return 0;
    CRegKeys key;
    // The machine-wide settings win; the user's are tried only when those cannot be opened.
    if (!key.Open(HKEY_LOCAL_MACHINE, settingsPath, 0) && !key.Open(HKEY_CURRENT_USER, settingsPath, 0))
        return 0;
    std::string schemeName = name;
    // Such a name is a value of the settings key that holds the real scheme name: a value ".c"
    // with the text "cpp" leads to the subkey CPP. Registry key names ignore case, so the capitals
    // matter only for the name kept in the scheme.
    if (name[0] == '.' || name[0] == '#') {
        if (!QueryText(key, name, schemeName))
            return 0;
        Str_UpperA(&schemeName[0]);
    }
    if (!key.OpenSubKey(schemeName.c_str(), true))
        return 0;
    SetName(schemeName.c_str());
    return Read(key, idIndex);
}

int CSyntaxScheme::Read(CRegKeys &key, const unsigned char *idIndex)
{
    Reset();
    unsigned plain = 0;
    bool hasPlain = QueryNumber(key, "Color", &plain);
    unsigned char columnIds[256];
    int columns = QueryBytes(key, "ColorArray", columnIds, sizeof columnIds);
    int result = 1;
    // Column colours take precedence, and a plain colour given beside them becomes the fill for
    // the columns they do not name.
    if (columns >= 0)
        result = SetColorArray(columnIds, columns, hasPlain ? plain : 0, idIndex);
    else if (hasPlain)
        result = SetPlainColor(plain, idIndex);
    // Has to follow the plain colour calls, because their Reset clears the used bits.
    for (int entry = 0; entry < 4; ++entry)
        MarkUsed(entry);
    // A plain scheme ends here: its keywords, regions and groups are not read.
    if (columns >= 0 || hasPlain)
        return result;

    std::string text;
    // The text is a list of pairs, character then capital, so "aAbB" maps a to A and b to B; an
    // odd last character is ignored. It must be read before the words and regions, since
    // AddKeyword folds with this map.
    if (QueryText(key, "UpperLower", text) && text.size() >= 2) {
        m_hasCaseMap = true;
        for (size_t i = 0; i + 1 < text.size(); i += 2)
            m_upper[static_cast<unsigned char>(text[i])] = static_cast<unsigned char>(text[i + 1]);
    }
    unsigned value = 0;
    // Only the low byte of these three numbers is kept, and a missing one leaves the value set by
    // Reset.
    if (QueryNumber(key, "GroupChar", &value))
        m_groupChar = static_cast<unsigned char>(value);
    if (QueryNumber(key, "GroupContinue", &value))
        m_groupContinue = static_cast<unsigned char>(value);
    if (QueryNumber(key, "Groups", &value))
        m_groupsKept = static_cast<unsigned char>(value);
    ReadBrackets(key, idIndex);
    ReadClassString(key, "Numbers", SCHEME_CLASS_NUMBER);
    ReadClassString(key, "Letters", SCHEME_CLASS_LETTER);
    ReadClassString(key, "Separators", SCHEME_CLASS_SEPARATOR);
    ReadGroups(key, idIndex);
    ReadSpellColors(key, idIndex);
    ForEachSubKey(key, "Words", [&] { ReadWordKey(key, idIndex); });
    ForEachSubKey(key, "Until", [&] { ReadRegionKey(key, idIndex); });
    ForEachSubKey(key, "Fixed", [&] { ReadFixedKey(key, idIndex); });
    // Last, because the record positions are final only when words and regions have both been
    // added.
    BuildIndex();
    return 1;
}

void CSyntaxScheme::ReadClassString(CRegKeys &key, const char *name, unsigned char bits)
{
    std::string text;
    if (!QueryText(key, name, text))
        return;
    // Bits are added to the default classes and none are taken away, so a character can belong to
    // several. The unsigned loop variable makes bytes from 128 up index the upper half of the
    // table.
    for (unsigned char c : text)
        m_classes[c] |= bits;
}

void CSyntaxScheme::ReadGroups(CRegKeys &key, const unsigned char *idIndex)
{
    for (int group = 0; group < 5; ++group) {
        // The five groups use consecutive bits, so group 1 is the lowest and group 5 the highest.
        unsigned char bit = static_cast<unsigned char>(SCHEME_CLASS_GROUP1 << group);
        std::string base = "Group" + std::to_string(group + 1);
        ReadClassString(key, base.c_str(), bit);
        std::string text;
        if (QueryText(key, (base + "On").c_str(), text))
            for (unsigned char c : text)
                m_groupOn[c] |= bit;
        // An "Off" character clears its bit only for the character after it, while an "On"
        // character sets it at once. With "<" on and ">" off, the three characters of "<b>" are in
        // the group and the one behind it is not.
        if (QueryText(key, (base + "Off").c_str(), text))
            for (unsigned char c : text)
                m_groupKeep[c] &= static_cast<unsigned char>(~bit);
        unsigned id = 0;
        if (QueryNumber(key, (base + "Color").c_str(), &id)) {
            m_groupColors[group] = static_cast<unsigned char>(MapAndMark(id, idIndex));
            // The mask bit records that the group has a colour at all, which entry 0 in
            // m_groupColors could not show.
            m_groupColorMask |= bit;
        }
    }
}

void CSyntaxScheme::ReadBrackets(CRegKeys &key, const unsigned char *idIndex)
{
    static const char kOpen[] = "([{<";
    static const char kClose[] = ")]}>";
    unsigned on = 0;
    if (QueryNumber(key, "BracketOn", &on)) {
        // Bits 0 to 7 hold the id of the pair colour, bits 8 to 15 that of the range colour.
        m_bracketPairColor = MapAndMark(on & 0xFF, idIndex);
        m_bracketRangeColor = MapAndMark((on >> 8) & 0xFF, idIndex);
        int n = 0;
        for (int pair = 0; pair < 4; ++pair) {
            // Bit 31 stands for round brackets, 30 for square, 29 for curly and 28 for angle ones.
            // The chosen pairs are packed from slot 0: 0xA0000000 puts the round pair in slot 0
            // and the curly pair in slot 1.
            if (on & (0x80000000u >> pair)) {
                m_bracketOpen[n] = kOpen[pair];
                m_bracketClose[n] = kClose[pair];
                ++n;
            }
        }
    }
    unsigned off = 0;
    if (QueryNumber(key, "BracketOff", &off)) {
        for (int i = 0; i < 4; ++i) {
            // The lowest byte fills slot 0: 0x0705 gives slot 0 the colour of id 5, slot 1 that of
            // id 7, and leaves the other two at -1.
            unsigned id = (off >> (8 * i)) & 0xFF;
            // Id 0 names no colour: a zero byte leaves the slot empty.
            m_bracketExcluded[i] = id ? MapAndMark(id, idIndex) : -1;
        }
    }
}

void CSyntaxScheme::ReadSpellColors(CRegKeys &key, const unsigned char *idIndex)
{
    unsigned char bytes[128];
    int n = QueryBytes(key, "DicColors", bytes, sizeof bytes);
    if (n >= 0) {
        // The value names the checked colours completely.
        memset(m_spellColors, 0, sizeof m_spellColors);
        for (int i = 0; i < n; ++i) {
            unsigned char b = bytes[i];
            if (b == 255)
                continue;
            // 127 turns checking on for all entries and overrides what came before it, so
            // exclusions have to follow: the bytes 127, 0x85 check everything but the colour of id
            // 5.
            if (b == 127) {
                memset(m_spellColors, 255, sizeof m_spellColors);
                continue;
            }
            // The low seven bits are the id, and the high bit excludes its colour instead of
            // including it.
            int entry = SyntaxScheme_MapColor(idIndex, b & 0x7F);
            if (entry >= 0 && entry < 128)
                m_spellColors[entry] = (b & 0x80) ? 0 : 255;
        }
    }
    unsigned on = 0;
    if (QueryNumber(key, "DicOnOff", &on))
        m_spellSwitch = on != 0;
}

void CSyntaxScheme::ReadWordKey(CRegKeys &key, const unsigned char *idIndex)
{
    unsigned char stored[8];
    memcpy(stored, kDefaultWordMode, 8);
    QueryBytes(key, "Mode", stored, 8);
    KeywordMode mode = {};
    ModeFromRegistry(stored, mode);
    mode.kind = KEYWORD_WORD;
    unsigned id = 0;
    QueryNumber(key, "Color", &id);
    // Overwrites byte 7 of the stored mode: in words and region starts the record keeps its colour
    // entry there.
    mode.mode[7] = static_cast<unsigned char>(MapAndMark(id, idIndex));

    int words = 0;
    for (int index = 0; words < SCHEME_MAX_WORDS_PER_KEY; ++index) {
        const char *valueName = key.EnumValue(index);
        if (!valueName)
            break;
        // Mode and Color sit among the words as values of the same key; they are not strings, so
        // this test passes over them without counting them.
        if (key.GetValueType() != REG_SZ)
            continue;
        std::string word;
        std::string copy = valueName;
        if (!QueryText(key, copy.c_str(), word))
            continue;
        // Counted before AddKeyword, so a word that is refused, such as an empty one, still uses
        // up the limit.
        ++words;
        AddKeyword(mode, word.c_str(), static_cast<int>(word.size()) + 1);
    }
}

void CSyntaxScheme::ReadRegionKey(CRegKeys &key, const unsigned char *idIndex)
{
    std::string startText;
    std::string endText;
    bool complete = QueryText(key, "Data1", startText) && QueryText(key, "Data2", endText);
    // A region needs its start and end record, and a line stores the
    // open region's index + 1 in one byte.
    if (!complete || startText.empty() || m_regionCount >= SCHEME_MAX_REGIONS ||
        static_cast<int>(m_records.size()) + 2 > SCHEME_MAX_KEYWORDS)
        return;
    unsigned char stored1[8];
    unsigned char stored2[8];
    memcpy(stored1, kDefaultRegionMode, 8);
    memcpy(stored2, kDefaultRegionMode, 8);
    QueryBytes(key, "Mode1", stored1, 8);
    QueryBytes(key, "Mode2", stored2, 8);
    unsigned id = 0;
    QueryNumber(key, "Color", &id);
    // Must be saved before byte 2 of the start record is replaced by the region number. 0 ends the
    // region with its line, 1 lets it run on, and a larger value lets it run on only when the
    // line's last byte equals it.
    unsigned char lineEnd = stored1[2];
    unsigned char region = static_cast<unsigned char>(m_regionCount);

    KeywordMode start = {};
    ModeFromRegistry(stored1, start);
    start.kind = lineEnd == 0 ? KEYWORD_REGION_EOL : KEYWORD_REGION;
    start.lineEnd = lineEnd;
    start.mode[2] = region;
    start.mode[7] = static_cast<unsigned char>(MapAndMark(id, idIndex));

    if (endText.empty()) {
        endText = "*";
        memcpy(stored2, kEmptyEndMode, sizeof kEmptyEndMode);
    }
    KeywordMode end = {};
    // Byte 2 of the end record stays as stored: the classes of characters after which the next one
    // cannot begin the end text.
    ModeFromRegistry(stored2, end);
    end.kind = KEYWORD_REGION_END;
    end.lineEnd = lineEnd;
    end.mode[7] = region;

    size_t before = m_records.size();
    if (AddKeyword(start, startText.c_str(), static_cast<int>(startText.size()) + 1) &&
        AddKeyword(end, endText.c_str(), static_cast<int>(endText.size()) + 1)) {
        // Counted only on success, so a refused region's number goes to the next one and the
        // numbers stay without gaps.
        ++m_regionCount;
    } else {
        // A region without both records cannot work: drop what was added.
        while (m_records.size() > before) {
            free(m_records.back());
            m_records.pop_back();
        }
    }
}

void CSyntaxScheme::ReadFixedKey(CRegKeys &key, const unsigned char *idIndex)
{
    unsigned id = 0;
    QueryNumber(key, "Color", &id);
    // Entry 0 here has the effect of no fixed colour, as ColorText tests the byte for non-zero. A
    // later key overrides an earlier one for the same character.
    unsigned char entry = static_cast<unsigned char>(MapAndMark(id, idIndex));
    std::string letters;
    if (QueryText(key, "Letters", letters))
        for (unsigned char c : letters)
            m_fixed[c] = entry;
}

// ---------------------------------------------------------------------------
// Colouring

SchemeLineState CSyntaxScheme::StartState(SchemeLineState prevEnd, const char *prevText, int prevLength) const
{
    SchemeLineState start = {0, 0};
    // A null text stands for no previous line, so the first line starts with no group and no
    // region.
    if (!prevText)
        return start;
    unsigned char groups = prevEnd.groups & m_groupsKept;
    // More groups survive when the previous line ends in the group character, by default a
    // backslash. The empty line is excluded because it has no last byte.
    if (m_groupContinue && prevLength > 0 && static_cast<unsigned char>(prevText[prevLength - 1]) == m_groupChar)
        groups |= prevEnd.groups & m_groupContinue;
    start.groups = groups;
    // A stored region for which this scheme lacks a start or end record is dropped instead of
    // being carried on.
    if (RegionRecord(prevEnd.region) >= 0)
        start.region = prevEnd.region;
    return start;
}

unsigned char CSyntaxScheme::StartColor(SchemeLineState start) const
{
    int record = RegionRecord(start.region);
    return record >= 0 ? m_records[record]->head.mode[7] : 0;
}

unsigned char CSyntaxScheme::DefaultColor(int column, unsigned char prevRegion) const
{
    if (m_plainColor >= 0) {
        // Columns past the array, and negative ones, fall through to the plain colour.
        if (m_columnColors && column >= 0 && column < m_columnColorCount)
            return m_columnColors[column];
        return static_cast<unsigned char>(m_plainColor);
    }
    SchemeLineState start = {0, prevRegion};
    return StartColor(start);
}

// The start record of the region whose index + 1 a line state holds, -1.
int CSyntaxScheme::RegionRecord(unsigned char stateRegion) const
{
    if (stateRegion == 0 || m_regionStart[stateRegion - 1] < 0 || m_regionEnd[stateRegion - 1] < 0)
        return -1;
    return m_regionStart[stateRegion - 1];
}

// Whether a record's text starts at character `at` and the characters around
// it meet its conditions.  The first character is known to match.
bool CSyntaxScheme::MatchAt(const LineScan &scan, int at, const KeywordRecord &record, unsigned char prevClasses,
                            unsigned char groups) const
{
    const unsigned char *mode = record.head.mode;
    // One of these classes must be present before the text, unless the mask is 0. If it names
    // separators only, "int" is not found inside "print", where the character before it is a
    // letter.
    if (mode[0] && !(prevClasses & mode[0]))
        return false;
    // None of the classes in byte 3 may be present before the text.
    if (prevClasses & mode[3])
        return false;
    // All bits of byte 6 must be present, unlike byte 0, where one is enough.
    if ((prevClasses & mode[6]) != mode[6])
        return false;
    int length = record.length;
    // The virtual line feed counts as matchable, hence the + 1; the test also keeps the loop below
    // inside the decoded characters.
    if (at + length > scan.count + 1)
        return false;
    const unsigned char *text = reinterpret_cast<const unsigned char *>(record.text);
    for (int i = 1; i < length; ++i) {
        if (Fold(scan.chars[at + i]) != Fold(text[i]))
            return false;
    }
    if (mode[1]) {
        // For "int" as the whole line, `at + length` is 3, the index of the line feed, so a word
        // at the line end is followed by a separator by default. Behind the line feed another one
        // is assumed.
        unsigned char next = at + length <= scan.count ? scan.chars[at + length] : kLineFeed;
        if (!((m_classes[next] | groups) & mode[1]))
            return false;
    }
    return true;
}

// The index of the first keyword (longest first) that starts at `at`, -1.
int CSyntaxScheme::FindKeyword(const LineScan &scan, int at, unsigned char prevClasses, unsigned char groups) const
{
    // The run for this character is already sorted by length, so the first record that meets its
    // conditions is the longest that does.
    unsigned char key = Fold(scan.chars[at]);
    int first = m_indexFirst[key];
    int end = first + m_indexCount[key];
    for (int i = first; i < end; ++i) {
        if (MatchAt(scan, at, *m_records[i], prevClasses, groups))
            return i;
    }
    return -1;
}

bool CSyntaxScheme::ColoursNothing() const
{
    if (!m_records.empty() || m_groupColorMask)
        return false;
    // A character that switches a group on counts even if the group has no colour, because it can
    // change the state the line ends in.
    for (int c = 0; c < 256; ++c)
        if (m_fixed[c] || m_groupOn[c])
            return false;
    return true;
}

const unsigned char *CSyntaxScheme::ColorLine(const char *text, int length, SchemeLineState start,
                                             SchemeLineState *end, int *firstChange)
{
    // A scheme that colours nothing leaves a line that starts outside any
    // group in entry 0 throughout, and so it ends: a line of many
    // megabytes is not read for it at every key.
    if (start.groups == 0 && start.region == 0 && ColoursNothing()) {
        end->groups = 0;
        end->region = 0;
        *firstChange = -1;
        // The buffer may hold an earlier line's colours or nothing at all. The -1 in `firstChange`
        // tells the caller that the line keeps its start colour, so it must be tested before the
        // bytes are read.
        return m_colours.data();
    }
    if (static_cast<int>(m_colours.size()) < length + 1)
        m_colours.resize(length + 1);
    *firstChange = ColorText(text, length, start, m_colours.data(), end);
    // The buffer belongs to the scheme and is overwritten by a later call, so a caller that keeps
    // the colours has to copy them.
    return m_colours.data();
}

int CSyntaxScheme::ColorText(const char *text, int length, SchemeLineState start, unsigned char *colours,
                             SchemeLineState *end)
{
    if (length < 0)
        length = 0;
    // Decode the line once: one entry per character, code points above 255
    // taken as 255, and the line feed after the last character.
    if (static_cast<int>(m_chars.size()) < length + 1) {
        m_chars.resize(length + 1);
        // A line has at most `length` characters, and two more offsets are written behind them.
        m_offsets.resize(length + 2);
    }
    int count = 0;
    for (int pos = 0; pos < length;) {
        // When no longer sequence is found here, the byte stands for itself as one character, so
        // the loop moves on by at least one byte.
        int n = Utf8_SequenceLengthN(text + pos, length - pos);
        unsigned cp = static_cast<unsigned char>(text[pos]);
        if (n > 1)
            Utf8_Decode(text + pos, cp);
        else
            n = 1;
        m_chars[count] = static_cast<unsigned char>(cp > 255 ? 255 : cp);
        // Maps characters back to bytes: "a", a two-byte letter and "b" give the offsets 0, 1 and
        // 3, with 4 as the end.
        m_offsets[count] = pos;
        ++count;
        pos += n;
    }
    m_chars[count] = kLineFeed;
    m_offsets[count] = length;
    m_offsets[count + 1] = length;
    LineScan scan = {m_chars.data(), count};

    unsigned char groups = start.groups;
    State state = STATE_NONE;
    unsigned char colour = 0;
    int countdown = 0;              // characters of a matched text still to pass
    unsigned char wordContinue = 0; // classes over which a word's colour continues
    int region = -1;                // index of the open region
    const KeywordRecord *regionEnd = nullptr;
    bool escaped = false;           // the next character passes as region text

    unsigned char startColour = StartColor(start);
    // The line resumes inside the region with no countdown, so its very first character may
    // already begin the end text.
    if (RegionRecord(start.region) >= 0) {
        region = start.region - 1;
        regionEnd = m_records[m_regionEnd[region]];
        state = STATE_REGION;
        colour = startColour;
    }
    // The line start is treated as if a carriage return came before it, a separator by default, so
    // that a word in the first column can meet a condition on what precedes it.
    unsigned char prevClasses = static_cast<unsigned char>(m_classes[kCarriageReturn] | groups);
    unsigned char prevKeep = m_groupKeep[kCarriageReturn];
    int firstChange = -1;

    // Runs one step past the text: the line feed paints nothing, but it decides whether a region
    // stays open into the next line.
    for (int i = 0; i <= count; ++i) {
        unsigned char c = scan.chars[i];
        bool lineFeed = i == count;
        groups = static_cast<unsigned char>((groups & prevKeep) | m_groupOn[c]);
        unsigned char classes = static_cast<unsigned char>(m_classes[c] | groups);
        bool examine = false;

        switch (state) {
        case STATE_NONE:
        case STATE_ONE_CHAR:
            examine = true;
            break;
        case STATE_WORD:
            // For "int" the countdown starts at 2 and passes "n" and "t". After that the colour
            // goes on while the characters belong to the word's continuing classes; the first that
            // does not is examined afresh.
            if (countdown > 0)
                --countdown;
            else if (!(classes & wordContinue))
                examine = true;
            break;
        case STATE_REGION_END:
            // The rest of the end text keeps the region's colour; the character after it is
            // examined like any other.
            if (countdown > 0)
                --countdown;
            else
                examine = true;
            break;
        case STATE_REGION: {
            const KeywordRecord &startRecord = *m_records[m_regionStart[region]];
            unsigned char rule = startRecord.head.lineEnd;
            if (lineFeed) {
                escaped = false;
                if (startRecord.head.kind == KEYWORD_REGION_EOL) {
                    examine = true;
                } else if (rule > 1) {
                    // With a rule of 92, a backslash, the region goes on to the next line only
                    // when this one ends in a backslash. Rule 1 reaches the break below and stays
                    // open.
                    if (length == 0 || static_cast<unsigned char>(text[length - 1]) != rule)
                        examine = true;
                }
                break;
            }
            if (countdown > 0) {
                --countdown;
            } else if (escaped) {
                escaped = false;
            } else if (regionEnd->head.mode[2] && (classes & regionEnd->head.mode[2])) {
                // The character after this one is passed unchecked. With a backslash in these
                // classes, a quote behind one backslash does not end a string, but a quote behind
                // two does, as the first backslash uses up the second.
                escaped = true;
            } else if (Fold(c) == Fold(static_cast<unsigned char>(regionEnd->text[0])) &&
                       MatchAt(scan, i, *regionEnd, prevClasses, groups)) {
                // `colour` is not touched, so the end text is painted like the region it closes.
                state = STATE_REGION_END;
                countdown = regionEnd->length - 1;
            }
            break;
        }
        }

        if (examine) {
            // Starts from entry 0 and lets each later choice override the one before: group
            // colour, then fixed character colour, then keyword.
            state = STATE_NONE;
            colour = 0;
            unsigned char grouped = classes & m_groupColorMask;
            if (grouped) {
                int group = 4;
                // Searches down from group 5, so the highest coloured group wins where several
                // overlap. `grouped` is not zero, so the loop stops at group 1 at the latest.
                while (!(grouped & (SCHEME_CLASS_GROUP1 << group)))
                    --group;
                colour = m_groupColors[group];
                state = STATE_ONE_CHAR;
            }
            if (m_fixed[c]) {
                colour = m_fixed[c];
                state = STATE_ONE_CHAR;
            }
            int found = FindKeyword(scan, i, prevClasses, groups);
            if (found >= 0) {
                const KeywordRecord &record = *m_records[found];
                colour = record.head.mode[7];
                countdown = record.length - 1;
                // Bits are switched on before others are switched off, so a bit named in both ends
                // up off. `classes` was computed earlier, so the change counts from the next
                // character on.
                groups = static_cast<unsigned char>((groups | record.head.mode[4]) & record.head.mode[5]);
                if (record.head.kind == KEYWORD_WORD || m_regionEnd[record.head.mode[2]] < 0 ||
                    m_regionStart[record.head.mode[2]] != found) {
                    // A word, or a region start without its end record.
                    state = STATE_WORD;
                    wordContinue = record.head.kind == KEYWORD_WORD ? record.head.mode[2] : 0;
                } else {
                    // A region that ends with its line gets here too, so its end text can still
                    // close it earlier.
                    state = STATE_REGION;
                    region = record.head.mode[2];
                    regionEnd = m_records[m_regionEnd[region]];
                    escaped = false;
                }
            }
        }

        if (!lineFeed) {
            // A character of several bytes gets its colour on each of them, as the colours are
            // kept by byte.
            for (int b = m_offsets[i]; b < m_offsets[i + 1]; ++b)
                colours[b] = colour;
            // Compared with the start colour and not with the previous character, so -1 means that
            // the line shows one colour throughout and needs no array of its own.
            if (firstChange < 0 && colour != startColour)
                firstChange = m_offsets[i];
        }
        prevClasses = classes;
        prevKeep = m_groupKeep[c];
    }

    // The same masks as in StartState, so the stored state holds only what the next line can take
    // over, and bits that would be dropped anyway do not make two end states differ.
    unsigned char kept = m_groupsKept;
    if (length > 0 && static_cast<unsigned char>(text[length - 1]) == m_groupChar)
        kept |= m_groupContinue;
    end->groups = groups & kept;
    // Stored as index + 1 so that 0 can mean no region. Words and finished regions do not reach
    // into the next line.
    end->region = state == STATE_REGION ? static_cast<unsigned char>(region + 1) : 0;
    return firstChange;
}
