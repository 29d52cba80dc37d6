// CSyntaxScheme: the syntax scheme of a text view and the colouring engine
// that turns one line of UTF-8 text into one colour-entry byte per text byte.
//
// A scheme is read from the registry (a subkey of the view's settings key):
// character classes and groups, keywords, regions that may run over line
// ends, fixed colours per character, the bracket set and the spell colours.
// Instead of keywords a scheme may give plain colouring: one colour for all
// text, or one colour per byte column.  Colour numbers in the registry are
// ids of the view's colour table; they are mapped to table entries through
// the table's id index (byte id = entry index + 1, 0 = no entry).
//
// The engine colours one line from the state the previous line left behind
// (active group bits, open region) and reports the state at its end; the
// view stores that state in its line records and carries it on.
#pragma once

#include <vector>

class CRegKeys;

// Character classes of the class table; Group1 to Group5 are the group bits.
const unsigned char SCHEME_CLASS_NUMBER = 1;
const unsigned char SCHEME_CLASS_LETTER = 2;
const unsigned char SCHEME_CLASS_SEPARATOR = 4;
const unsigned char SCHEME_CLASS_GROUP1 = 8;
const unsigned char SCHEME_GROUP_MASK = 0xF8;

// Kinds of a keyword record.
const unsigned char KEYWORD_WORD = 1;
const unsigned char KEYWORD_REGION_EOL = 3;  // region that ends at the line end
const unsigned char KEYWORD_REGION = 4;      // region that may run over line ends
const unsigned char KEYWORD_REGION_END = 7;

const int SCHEME_MAX_KEYWORDS = 4096;
const int SCHEME_MAX_SUBKEYS = 256;
const int SCHEME_MAX_WORDS_PER_KEY = 2048;
const int SCHEME_NAME_SIZE = 16;
// A line keeps the index + 1 of its open region in one byte.
const int SCHEME_MAX_REGIONS = 255;

// The fixed part of a keyword record.  Mode bytes:
//  0 classes the preceding character must have (any of them; 0 = no condition)
//  1 classes the following character must have (any of them; 0 = no condition)
//  2 word: classes over which the word's colour continues; region start: the
//    region's index; region end: escape classes
//  3 classes the preceding character must not have
//  4 group bits switched on by the match
//  5 group bits kept by the match
//  6 classes the preceding character must all have
//  7 colour entry (word, region start); region index (region end)
struct KeywordMode {
    unsigned char mode[8];
    unsigned char kind;
    // Region records: 0 the region ends at the line end, 1 it runs over line
    // ends, another character: it continues only after a line ending in it.
    unsigned char lineEnd;
};

// One heap block per keyword or region text.
struct KeywordRecord {
    KeywordMode head;
    unsigned char length;  // text bytes without the NUL
    char text[1];
};

// The colouring state carried from one line to the next.
struct SchemeLineState {
    unsigned char groups;  // group bits active at the line's end
    unsigned char region;  // index + 1 of the open region, 0 none
};

// Maps a colour id through a 256-byte id index: the entry index, -1 for an
// unknown id (or no index), 0 for ids of 256 or more.
int SyntaxScheme_MapColor(const unsigned char *idIndex, unsigned id);

class CSyntaxScheme {
public:
    // The maximum line length bounds the column colours of plain colouring.
    explicit CSyntaxScheme(int maxLineLength = 2048);
    ~CSyntaxScheme();
    CSyntaxScheme(const CSyntaxScheme &) = delete;
    CSyntaxScheme &operator=(const CSyntaxScheme &) = delete;

    // Takes effect at the next SetColorArray.
    void SetMaxLineLength(int maxLineLength) { m_maxLineLength = maxLineLength > 0 ? maxLineLength : 0; }

    // Frees the keywords, the column colours and the bracket set and gives
    // every table and scalar its default.  The scheme name stays.
    void Reset();

    // Resets the scheme, empties its name and reads the one named (an alias
    // starting with '.' or '#' is resolved through the string value of that
    // name, upper-cased, which becomes the scheme's name)
    // below the settings key, which is looked for under HKEY_LOCAL_MACHINE,
    // else under HKEY_CURRENT_USER.  Returns 1 for a keyword scheme, the
    // result of SetPlainColor / SetColorArray for a plain one, 0 when the key,
    // the alias or the scheme's subkey is missing (the tables stay reset).
    int Load(const char *settingsPath, const char *name, const unsigned char *idIndex);
    // Reads the scheme whose subkey is the top level of `key`.
    int Read(CRegKeys &key, const unsigned char *idIndex);

    // Plain colouring with the entry of an id (0 = entry 0); 0 when the id
    // has no entry (entry 0 is used), else 1.
    int SetPlainColor(unsigned id, const unsigned char *idIndex);
    // Plain colouring by byte column; no ids give SetPlainColor(0).  0 when
    // an id has no entry (entry 0 is used for it), else 1.
    int SetColorArray(const unsigned char *ids, int count, unsigned fillId, const unsigned char *idIndex);
    // Appends a record; 0 for an empty or over-long text (more than 255
    // bytes) or at SCHEME_MAX_KEYWORDS records.  `size` counts the NUL.
    int AddKeyword(const KeywordMode &mode, const char *text, int size);
    // Sorts the records (region ends last, by region index; the others by
    // first character, longest first) and builds the first-character index.
    void BuildIndex();

    // --- colouring ---
    bool IsPlain() const { return m_plainColor >= 0; }
    // The state a line starts in after a line that ended in `prevEnd`, whose
    // text is `prevText` of `prevLength` bytes (null for the first line).
    SchemeLineState StartState(SchemeLineState prevEnd, const char *prevText, int prevLength) const;
    // The colour of a line's text before any change: the colour of the open
    // region it starts in, else 0.
    unsigned char StartColor(SchemeLineState start) const;
    // Colours `length` bytes of terminated UTF-8 text into `colours` (one
    // byte per text byte) from `start`; stores the end state.  Returns the
    // offset of the first byte whose colour differs from StartColor(start),
    // -1 when there is none.
    int ColorText(const char *text, int length, SchemeLineState start, unsigned char *colours,
                  SchemeLineState *end);
    // The colour of a byte column for a line without colour array: with plain
    // colouring the column array's byte or the plain colour, else the colour
    // of the region the line starts in (from the previous line's open region).
    unsigned char DefaultColor(int column, unsigned char prevRegion) const;
    // ColorText into a buffer of the scheme's own, valid until the next
    // call; when `*firstChange` is -1 every byte has the start colour and
    // the buffer need not hold the line's bytes.
    const unsigned char *ColorLine(const char *text, int length, SchemeLineState start, SchemeLineState *end,
                                   int *firstChange);

    // --- what other parts of the view read ---
    const char *Name() const { return m_name; }
    // Whether no character can take a colour of its own: no keywords or
    // regions, no fixed colours, no group that switches on or has a colour.
    bool ColoursNothing() const;
    void SetName(const char *name);
    int PlainColor() const { return m_plainColor; }
    const unsigned char *ColumnColors() const { return m_columnColors; }
    int ColumnColorCount() const { return m_columnColorCount; }
    int KeywordCount() const { return static_cast<int>(m_records.size()); }
    const KeywordRecord *Keyword(int index) const { return m_records[index]; }
    int RegionCount() const { return m_regionCount; }
    bool UsesColor(int entry) const { return entry >= 0 && entry < 256 && (m_usedColors[entry >> 3] >> (entry & 7)) & 1; }
    const unsigned char *UsedColors() const { return m_usedColors; }
    bool IsSpellColor(int entry) const { return entry >= 0 && entry < 128 && m_spellColors[entry] == 255; }
    int SpellSwitch() const { return m_spellSwitch; }
    const char *BracketOpen() const { return m_bracketOpen; }
    const char *BracketClose() const { return m_bracketClose; }
    int BracketPairColor() const { return m_bracketPairColor; }
    int BracketRangeColor() const { return m_bracketRangeColor; }
    // The four entries in which brackets do not count, -1 for none.
    const int *BracketExcluded() const { return m_bracketExcluded; }
    unsigned char ClassOf(unsigned char c) const { return m_classes[c]; }
    // The class and upper-case tables (256 entries each) for searching.
    const unsigned char *ClassTable() const { return m_classes; }
    const unsigned char *UpperTable() const { return m_upper; }

private:
    enum State { STATE_NONE, STATE_WORD, STATE_ONE_CHAR, STATE_REGION, STATE_REGION_END };

    struct LineScan;

    int MapAndMark(unsigned id, const unsigned char *idIndex, bool *known = nullptr);
    void MarkUsed(int entry);
    void ReadClassString(CRegKeys &key, const char *name, unsigned char bits);
    void ReadGroups(CRegKeys &key, const unsigned char *idIndex);
    void ReadBrackets(CRegKeys &key, const unsigned char *idIndex);
    void ReadSpellColors(CRegKeys &key, const unsigned char *idIndex);
    // One subkey of "Words", "Until" or "Fixed", open as the top level.
    void ReadWordKey(CRegKeys &key, const unsigned char *idIndex);
    void ReadRegionKey(CRegKeys &key, const unsigned char *idIndex);
    void ReadFixedKey(CRegKeys &key, const unsigned char *idIndex);
    void ClearRecords();
    unsigned char Fold(unsigned char c) const { return m_hasCaseMap ? m_upper[c] : c; }
    bool MatchAt(const LineScan &scan, int at, const KeywordRecord &record, unsigned char prevClasses,
                 unsigned char groups) const;
    int RegionRecord(unsigned char stateRegion) const;
    int FindKeyword(const LineScan &scan, int at, unsigned char prevClasses, unsigned char groups) const;

    int m_maxLineLength;
    unsigned char m_classes[256];
    unsigned char m_groupOn[256];
    unsigned char m_groupKeep[256];
    unsigned char m_fixed[256];
    unsigned char m_upper[256];
    unsigned char m_spellColors[128];
    unsigned short m_indexFirst[256];
    unsigned short m_indexCount[256];
    unsigned char m_usedColors[32];

    bool m_hasCaseMap;
    unsigned char m_groupChar;
    unsigned char m_groupContinue;
    unsigned char m_groupsKept;
    unsigned char m_groupColorMask;
    unsigned char m_groupColors[5];
    int m_regionCount;
    int m_firstRegionEnd;
    // Per region index: its start and its end record, -1 when missing.
    short m_regionStart[256];
    short m_regionEnd[256];
    int m_plainColor;
    unsigned char *m_columnColors;
    int m_columnColorCount;
    int m_spellSwitch;
    char m_bracketOpen[5];
    char m_bracketClose[5];
    int m_bracketPairColor;
    int m_bracketRangeColor;
    int m_bracketExcluded[4];
    char m_name[SCHEME_NAME_SIZE];

    std::vector<KeywordRecord *> m_records;
    // Scratch of ColorText: decoded characters (code points above 255 as
    // 255) and the byte offset of each.
    std::vector<unsigned char> m_chars;
    std::vector<int> m_offsets;
    std::vector<unsigned char> m_colours;
};
