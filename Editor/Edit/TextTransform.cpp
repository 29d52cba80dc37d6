/*
 * Rewrites UTF-8 text for editing commands, keeping no state between calls. Lines are cut by hand
 * into offsets or substrings, changed, and joined again. Where alignment matters, widths are
 * measured in columns rather than bytes, through ColumnAfter and Indent. Sorting compares UTF-16
 * keys but builds its output from the original bytes by line index. Length calculation locates
 * both table fields before it edits the line, so their offsets hold until the replacement.
 */
#include "Editor/Edit/TextTransform.h"

#include "SysLib/PathNames.h"
#include "TextLib/CaseMap.h"
#include "TextLib/CharClass.h"
#include "TextLib/FmtPrint.h"
#include "TextLib/StrCompare.h"
#include "TextLib/StringChain.h"
#include "TextLib/TabColumns.h"
#include "TextLib/Utf.h"

#include <algorithm>
#include <cstring>
#include <cwchar>

namespace {

const char kBlanks[] = " \t";

// Cuts blanks and tabs only, so a line break at the end would stay. Text that is all blanks gives
// an empty string.
std::string TrimEnd(const std::string &text)
{
    const size_t end = text.find_last_not_of(kBlanks);
    return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

// The column reached after the first `bytes` bytes when the text begins at startColumn. The start
// matters because a tab's width depends on where it stands.
int ColumnAfter(const std::string &text, size_t bytes, int tabWidth, int startColumn)
{
    return Tab_ColumnUtf8N((int)bytes, text.c_str(), tabWidth, startColumn);
}

// The tabs and blanks that lead from one column to another (nothing when
// `to` is not past `from`); blanks only for a tab width of 0.
std::string Indent(int from, int to, int tabWidth)
{
    if (to <= from)
        return std::string();
    // One byte per column is the most an indent can need, since a tab covers at least one column.
    // The resize then cuts the buffer to the length actually written.
    std::string buffer(to - from + 1, '\0');
    buffer.resize(Tab_MakeIndentA(&buffer[0], from, to, tabWidth));
    return buffer;
}

// Counts sequences, not bytes: "é" is two bytes and one character. The last argument tells the
// helper how many bytes remain, and each step must advance for the loop to end.
int CountCharacters(const char *text, int length)
{
    int count = 0;
    for (int at = 0; at < length; at += Utf8_SequenceLengthN(text + at, length - at))
        ++count;
    return count;
}

// --- sorting ---

const uint32_t kWordClasses = CC_DIGIT | CC_UPPER | CC_LOWER | CC_UNDERSCORE | CC_LATIN1_UPPER | CC_LATIN1_LOWER;

// Characters beyond Latin-1 are letters of other scripts.
bool IsWordUnit(wchar_t unit)
{
    // The range test must come first, as it keeps the table index within 0 to 255.
    return unit > 255 || (CharClassTable[unit] & kWordClasses) != 0;
}

std::wstring Widen(const char *text, int length)
{
    // The conversion starts a character only while three units are free.
    std::wstring wide(length + 3, L'\0');
    wide.resize(Utf8_ToUtf16N(&wide[0], text, length + 3, length));
    return wide;
}

// The text of column n (1-based) of a line for sorting.
std::wstring SortColumnText(const std::wstring &line, int mode, int n)
{
    size_t at = 0;
    const size_t size = line.size();
    // A word key runs from the n-th word to the end of the line, not just over that word. For
    // "foo, bar baz" and n = 2, `at` goes from 0 to 3 and then to 5, giving "bar baz". With too
    // few words `at` reaches the end and the key is empty.
    if (mode == SORT_COLUMNS_WORD) {
        auto skip = [&](bool word) {
            while (at < size && IsWordUnit(line[at]) == word)
                ++at;
        };
        skip(false);
        for (int word = 1; word < n; ++word) {
            skip(true);
            skip(false);
        }
        return line.substr(at);
    }
    const wchar_t separator = mode == SORT_COLUMNS_COMMA ? L',' : mode == SORT_COLUMNS_SEMICOLON ? L';' : L'\t';
    // Each pass steps just past one separator. A missing field gives an empty key, the same as a
    // field that is present but empty. Quotes have no meaning here, unlike in FindLengthField.
    for (int field = 1; field < n; ++field) {
        at = line.find(separator, at);
        if (at == std::wstring::npos)
            return std::wstring();
        ++at;
    }
    const size_t end = std::min(line.find(separator, at), size);
    const wchar_t *blanks = separator == L'\t' ? L" " : L" \t";
    const size_t first = line.find_first_not_of(blanks, at);
    // In a field of blanks the search runs on beyond the field: for "a,  ,b" and n = 2 the field
    // ends at 4 and `first` is also 4, so the key is empty. Passing this test also guarantees that
    // end - 1 below lies within the field.
    if (first == std::wstring::npos || first >= end)
        return std::wstring();
    const size_t last = line.find_last_not_of(blanks, end - 1);
    return line.substr(first, last + 1 - first);
}

int CompareExact(const wchar_t *a, const wchar_t *b) { return wcscmp(a, b); }

// The keys lie in one flat vector in line order: with two columns, item 3 has entries 6 and 7. The
// vector is only pointed to, so it must live until the sort is done.
struct SortContext {
    int (*compare)(const wchar_t *a, const wchar_t *b);
    const std::vector<std::wstring> *columnKeys; // columnCount per item
    int columnCount;
};

// Items carry their index as user data and their wide key as text; the
// index breaks ties, so that equal lines keep their order.
int CompareSortItems(void *context, const void *a, const void *b)
{
    const SortContext &sort = *(const SortContext *)context;
    const int ia = *(const int *)a, ib = *(const int *)b;
    const std::vector<std::wstring> &keys = *sort.columnKeys;
    // Column keys decide first, in the order the columns were given. The whole line is compared
    // only when all of them are equal.
    for (int k = 0; k < sort.columnCount; ++k) {
        const int r = sort.compare(keys[ia * sort.columnCount + k].c_str(), keys[ib * sort.columnCount + k].c_str());
        if (r)
            return r;
    }
    // The text of an item starts directly after its int index, so the offset here must match the
    // user data size given to the chain.
    const int r = sort.compare((const wchar_t *)((const char *)a + sizeof(int)),
                               (const wchar_t *)((const char *)b + sizeof(int)));
    if (r)
        return r;
    return ia < ib ? -1 : ia > ib ? 1 : 0;
}

struct SortLine {
    size_t start;
    size_t length;      // without the line break
    size_t breakLength; // 0 for a last line without one
};

// Cuts the text into consecutive spans that together cover every byte. CR LF is one break, while
// LF CR makes two with an empty line between. A break at the very end adds no further line:
// "a\nb\n" gives two.
std::vector<SortLine> CutLines(const std::string &text)
{
    std::vector<SortLine> lines;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find_first_of("\r\n", at);
        if (end == std::string::npos)
            end = text.size();
        size_t next = end;
        if (next < text.size() && text[next] == '\r')
            ++next;
        if (next < text.size() && text[next] == '\n')
            ++next;
        lines.push_back(SortLine{at, end - at, next - end});
        at = next;
    }
    return lines;
}

// --- text lengths ---

struct LengthField {
    // The place is in bytes and covers the quotes of a quoted text; `characters` leaves the quotes
    // out.
    size_t start;
    size_t length;
    int characters; // of the text
};

// A run of word characters; every byte of a UTF-8 sequence counts as one.
bool IsWordByte(unsigned char byte)
{
    return byte >= 0x80 || (CharClassTable[byte] & kWordClasses) != 0;
}

// Finds column n (0-based) by the length rule or the text rule.
bool FindLengthField(const std::string &line, int n, int mode, bool lengthRule, LengthField &field)
{
    const size_t size = line.size();
    size_t at = 0;
    if (mode == LENGTH_COLUMNS_WORD) {
        auto skip = [&](bool word) {
            while (at < size && IsWordByte((unsigned char)line[at]) == word)
                ++at;
        };
        skip(false);
        for (int word = 0; word < n; ++word) {
            skip(true);
            skip(false);
        }
        const size_t start = at;
        skip(true);
        // No progress means the line has fewer than n + 1 words.
        if (at == start)
            return false;
        field = LengthField{start, at - start, CountCharacters(line.c_str() + start, (int)(at - start))};
        return true;
    }
    const char separator = mode == LENGTH_COLUMNS_COMMA ? ',' : mode == LENGTH_COLUMNS_SEMICOLON ? ';' : '\t';
    const char *blanks = separator == '\t' ? " " : kBlanks;
    auto skipBlanks = [&] {
        // strchr also matches the terminating zero of its set, so the second test keeps a zero
        // byte from passing as a blank.
        while (at < size && strchr(blanks, line[at]) && line[at])
            ++at;
    };
    skipBlanks();
    // A table row such as { 12, "abc" } has its first column inside the brace.
    if (at < size && line[at] == '{') {
        ++at;
        skipBlanks();
    }
    for (int passed = 0; passed < n; ++passed) {
        bool quoted = false;
        // Looks for the separator that ends the current column. Separators within quotes are
        // passed over, and an escaped quote does not close the quoted part.
        for (; at < size; ++at) {
            const char c = line[at];
            if (quoted && c == '\\' && at + 1 < size && line[at + 1] == '"')
                ++at;
            else if (c == '"')
                quoted = !quoted;
            else if (!quoted && c == separator)
                break;
        }
        // The line ended before column n, or a quote was left open. A separator at the very end
        // does not come here: the column after it exists and is empty.
        if (at >= size)
            return false;
        ++at;
        skipBlanks();
    }
    const size_t start = at;
    if (at < size && line[at] == '"') {
        int characters = 0;
        // An escaped quote counts once for its two bytes; any other escape counts character by
        // character, so \n adds two. For "a\"b" the count is 3. Without a closing quote the text
        // runs to the end of the line.
        for (++at; at < size && line[at] != '"'; ++characters)
            at += (line[at] == '\\' && at + 1 < size && line[at + 1] == '"')
                      ? 2
                      : Utf8_SequenceLengthN(line.c_str() + at, (int)(size - at));
        if (at < size)
            ++at;
        field = LengthField{start, at - start, characters};
        return true;
    }
    // The length rule takes a run of these classes and stops at the first other character, so
    // punctuation after a number is left alone. The text rule instead takes everything up to the
    // separator.
    uint32_t runClasses = CC_DIGIT | CC_UPPER | CC_LOWER | CC_UNDERSCORE | CC_HIGH | CC_NEWLINE | CC_SPACE;
    if (separator != '\t')
        runClasses |= CC_TAB;
    while (at < size && (lengthRule ? (CharClassTable[(unsigned char)line[at]] & runClasses) != 0
                                    : line[at] != separator))
        ++at;
    // Gives trailing blanks back, so that the field ends with its text; CalcLength may claim them
    // again as room for digits.
    while (at > start && strchr(blanks, line[at - 1]))
        --at;
    field = LengthField{start, at - start, CountCharacters(line.c_str() + start, (int)(at - start))};
    return true;
}

} // namespace

std::string TextTransform_ChangeCase(const std::string &text, bool upper, bool &changed)
{
    changed = false;
    std::string out;
    out.reserve(text.size());
    const int length = (int)text.size();
    for (int at = 0; at < length;) {
        const int used = Utf8_SequenceLengthN(text.c_str() + at, length - at);
        unsigned c = 0;
        Utf8_Decode(text.c_str() + at, c);
        unsigned mapped = c;
        // Both ranges lie 0x20 apart in ASCII and in Latin-1: 'a' 0x61 becomes 0x41, and 0xE9
        // becomes 0xC9. The two excluded codes are the multiplication and division signs, which
        // sit among the letters.
        if (upper && ((c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7)))
            mapped = c - 0x20;
        else if (!upper && ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)))
            mapped = c + 0x20;
        // Characters without a mapping are copied as their source bytes, not encoded anew. This
        // includes the case where decoding leaves c at 0.
        if (mapped == c) {
            out.append(text, at, used);
        } else {
            char bytes[4];
            out.append(bytes, Utf8_Encode(bytes, mapped));
            changed = true;
        }
        at += used;
    }
    return out;
}

// A null path gets "//". The result is a string literal, so callers must not free it.
const char *TextTransform_CommentMarker(const char *path)
{
    return path && Path_ExtensionMatchesA(path, "asm;inc;a51") ? ";" : "//";
}

std::string TextTransform_Multiply(const std::string &text, int count, int tabWidth, const char *marker)
{
    if (count < 1)
        count = 1;
    // The width is a divisor further down, so it must not be 0.
    if (tabWidth < 1)
        tabWidth = 1;
    struct Line {
        std::string content, comment;
        int end; // column after the content, starting at the common indent
    };
    std::vector<std::string> raw;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find_first_of("\r\n", at);
        if (end == std::string::npos)
            end = text.size();
        // Empty only when the text starts with a line break, because runs of breaks are skipped
        // below. Lines of nothing but blanks are kept.
        if (end > at)
            raw.push_back(text.substr(at, end - at));
        at = text.find_first_not_of("\r\n", end);
        if (at == std::string::npos)
            break;
    }
    // The common indent is the smallest one found, and 256 is its upper limit.
    int indent = 256;
    for (const std::string &line : raw) {
        // For a line of blanks only the search finds nothing, and the whole line counts as its
        // indent. Such a line can therefore lower the common indent.
        const size_t lead = std::min(line.find_first_not_of(kBlanks), line.size());
        indent = std::min(indent, ColumnAfter(line, lead, tabWidth, 0));
    }
    std::vector<Line> lines;
    int widest = 0;
    for (const std::string &line : raw) {
        const size_t lead = std::min(line.find_first_not_of(kBlanks), line.size());
        Line out;
        out.content = TrimEnd(line.substr(lead));
        const size_t comment = out.content.find(marker);
        if (comment != std::string::npos) {
            out.comment = out.content.substr(comment);
            out.content = TrimEnd(out.content.substr(0, comment));
        }
        // Measured from the common indent, where the content will be written, so that tabs inside
        // it get their final width. A line that was indented deeper loses the excess.
        out.end = ColumnAfter(out.content, out.content.size(), tabWidth, indent);
        widest = std::max(widest, out.end);
        lines.push_back(out);
    }
    // Rounds up to a tab stop strictly past the widest content, so at least one column stays free:
    // with a tab width of 4, widest 5 gives 8 and widest 8 gives 12.
    const int column = (widest + tabWidth) / tabWidth * tabWidth;
    std::string result;
    for (const Line &line : lines) {
        result += Indent(0, indent, tabWidth) + line.content + Indent(line.end, column, tabWidth);
        // Copies are padded with blanks only, because their cells are column - indent wide and
        // need not start on a tab stop. With indent 4, column 8 and content "ab", the first cell
        // is padded from 6 to 8 and each copy from 2 to 4.
        for (int copy = 1; copy < count; ++copy)
            result += line.content + Indent(line.end - indent, column - indent, 0);
        result += line.comment + "\n";
    }
    return result;
}

bool TextTransform_AppendSuffix(const std::string &line, const SuffixOptions &options, int tabWidth,
                                const char *marker, std::string &result)
{
    std::string content = TrimEnd(line);
    // Stays at the line's size when there is no comment, which the end of the method relies on.
    size_t rest = line.size();
    const size_t comment = content.find(marker);
    if (comment != std::string::npos) {
        // An offset in content is valid in line too, as only the end was trimmed.
        rest = comment;
        content = TrimEnd(content.substr(0, comment));
    }
    // Returning here leaves result untouched. It also makes suffix.back() below valid.
    if (content.empty() || options.suffix.empty())
        return false;
    const std::string &suffix = options.suffix;
    // Removes one occurrence at most and does not trim again, so blanks before the old suffix stay
    // in front of the new one.
    if (options.clearExisting && content.size() >= suffix.size() &&
        content.compare(content.size() - suffix.size(), suffix.size(), suffix) == 0)
        content.erase(content.size() - suffix.size());
    result = content;
    // The option is 1-based and columns count from 0 here: column 41 puts the suffix at 40.
    // Content that already reaches further gets the suffix directly after it.
    if (options.mode == SUFFIX_AT_COLUMN)
        result += Indent(ColumnAfter(result, result.size(), tabWidth, 0), options.column - 1, tabWidth);
    result += suffix;
    if (suffix.back() != ' ' && suffix.back() != '\t')
        result += ' ';
    // A trailing comment stays in its column where there is room.
    if (rest < line.size()) {
        // The target is the comment's column in the original line. For "a   // x" and suffix ";"
        // the new text ends at 3 and the comment stood at 4, so one blank is added. If the text
        // has grown past that column, nothing is added and the comment follows at once.
        result += Indent(ColumnAfter(result, result.size(), tabWidth, 0), ColumnAfter(line, rest, tabWidth, 0),
                         tabWidth);
        result.append(line, rest, std::string::npos);
    }
    return true;
}

// True for a length of 0; a line break character makes it false.
bool TextTransform_IsBlankLine(const char *text, int length)
{
    for (int i = 0; i < length; ++i)
        if (text[i] != ' ' && text[i] != '\t')
            return false;
    return true;
}

std::string TextTransform_SortLines(const std::string &text, const SortOptions &options)
{
    const std::vector<SortLine> lines = CutLines(text);
    if (lines.size() < 2)
        return text;
    SortContext context;
    context.compare = options.natural ? (options.caseSensitive ? Str_CompareNaturalW : Str_CompareNaturalNoCaseW)
                                      : (options.caseSensitive ? CompareExact : Str_CompareNoCaseW);
    std::vector<int> columns;
    // Zeros are unused slots and are dropped, so the remaining columns close up in their order of
    // priority. With no columns left, only whole lines are compared.
    if (options.columnMode != SORT_COLUMNS_NONE)
        for (unsigned char column : options.columns)
            if (column)
                columns.push_back(column);
    context.columnCount = (int)columns.size();
    std::vector<std::wstring> columnKeys;
    columnKeys.reserve(lines.size() * columns.size());
    context.columnKeys = &columnKeys;

    CStringChain items(sizeof(int));
    for (int index = 0; index < (int)lines.size(); ++index) {
        // Both key sets are filled in line order, which the comparison needs to find an item's
        // column keys from its index.
        std::wstring key = Widen(text.c_str() + lines[index].start, (int)lines[index].length);
        for (int column : columns)
            columnKeys.push_back(SortColumnText(key, options.columnMode, column));
        // The added wide zero completes the terminator that the comparison functions read up to.
        // It is added after the column keys were cut, so they do not contain it.
        key.push_back(L'\0'); // the chain ends its texts with a single zero byte
        items.InsertN((int)(key.size() * sizeof(wchar_t)), (const char *)key.data(), -1, &index);
    }
    items.SortFieldCtx(CompareSortItems, &context, 0, 0, -1, options.inverted);

    // A last line without a line break takes that of the first line and
    // the sorted text ends without one again.
    const SortLine &first = lines.front();
    // With at least two lines the first one must have ended in a break, so this is not empty.
    const std::string lineBreak = text.substr(first.start + first.length, first.breakLength);
    const bool unbroken = lines.back().breakLength == 0;
    std::string result;
    result.reserve(text.size() + lineBreak.size());
    for (int i = 0; i < items.GetCount(); ++i) {
        // The sorted items supply only the order; the bytes come from the source text, each line
        // with its own break.
        const SortLine &line = lines[items.GetUserInt(i)];
        result.append(text, line.start, line.length + line.breakLength);
        if (!line.breakLength)
            result += lineBreak;
    }
    if (unbroken)
        result.erase(result.size() - lineBreak.size());
    return result;
}

bool TextTransform_CalcLength(std::string &line, const CalcLengthOptions &options)
{
    LengthField lengthField, textField;
    // Both fields are found on the unchanged line, and a missing one returns before anything is
    // written.
    if (!FindLengthField(line, options.lengthColumn - 1, options.mode, true, lengthField) ||
        !FindLengthField(line, options.textColumn - 1, options.mode, false, textField))
        return false;
    char number[16];
    const int digits = Fmt_SPrintA(number, options.rightAlign ? "%3i" : "%i", textField.characters);
    size_t start = lengthField.start, length = lengthField.length;
    // Takes blanks on the left as room for a right-aligned number. In { 12, "abc" } the field "12"
    // grows to " 12" and becomes "  3", so the comma keeps its place.
    if (options.rightAlign)
        for (; (int)length < digits && start > 0 && line[start - 1] == ' '; ++length)
            --start;
    // Blanks on the right are used when room is still short. If they run out too, the replacement
    // makes the line longer.
    for (; (int)length < digits && start + length < line.size() && line[start + length] == ' ';)
        ++length;
    // Without right alignment a shorter number shortens the line: "12" replaced by "3" moves the
    // rest one place left.
    line.replace(start, length, number, digits);
    return true;
}

std::vector<std::string> TextTransform_SplitWords(const std::string &text)
{
    const char *breaks = " \t\r\n";
    std::vector<std::string> words;
    for (size_t at = text.find_first_not_of(breaks); at != std::string::npos; at = text.find_first_not_of(breaks, at)) {
        const size_t start = at;
        while (at < text.size() && !strchr(breaks, text[at])) {
            // Jumps over the whole quoted part with any breaks in it and keeps the quotes: a"b c"d
            // e gives a"b c"d and e. An unclosed quote takes the rest of the text into its word.
            if (text[at] == '"') {
                const size_t close = text.find('"', at + 1);
                at = close == std::string::npos ? text.size() : close + 1;
            } else {
                ++at;
            }
        }
        words.push_back(text.substr(start, at - start));
    }
    return words;
}
