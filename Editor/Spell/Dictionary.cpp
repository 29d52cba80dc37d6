#include "Editor/Spell/Dictionary.h"

#include "Editor/Edit/AnsiCodePage.h"

#include "SysLib/RegKeys.h"
#include "TextLib/CaseMap.h"
#include "TextLib/Utf.h"

#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>

namespace {

const char kDictionaryKey[] = "SOFTWARE\\QW\\Dictionary";
const int kOffsetStep = 64;
const DWORD kHeaderSize = 16; // magic, N and the offset N

bool IsBinaryListPath(const char *path)
{
    const char *dot = strrchr(path, '.');
    return dot && !strchr(dot, '\\') && !strchr(dot, '/') && Str_CompareNoCaseA(dot + 1, "dic") == 0;
}

// A string value of the open key, whole whatever its length; false when
// it is missing.
bool QueryWholeString(CRegKeys &keys, const char *name, std::string &text)
{
    void *block = nullptr;
    if (!keys.QueryValueAlloc(&block, name, REG_SZ) || !block)
        return false;
    text = static_cast<const char *>(block);
    free(block);
    return true;
}

// The path of the dictionary's main or personal list from the registry,
// whole; false when the dictionary or the list is not there.
bool ListPath(const char *name, int personal, std::string &path)
{
    CRegKeys keys;
    if (!keys.Open(HKEY_LOCAL_MACHINE, kDictionaryKey, 0))
        return false;
    std::string base;
    if (!QueryWholeString(keys, "Path", base))
        base.clear();
    if (!keys.OpenSubKey(name, true))
        return false;
    int isDictionary = 0;
    if (!keys.QueryDword(&isDictionary, "IsDictionary") || !isDictionary)
        return false;
    std::string value;
    if (!QueryWholeString(keys, personal ? "Local" : "Global", value))
        return false;
    if (value.size() >= 2 && value[0] == '.' && (value[1] == '\\' || value[1] == '/'))
        path = base + value.substr(2);
    else
        path = value;
    return true;
}

// A list is read and extended only under its whole name: a shorter one
// would name another file.
bool PathFits(const std::string &path) { return path.size() < (size_t)DICT_PATH_MAX; }

// The first-letter index of sorted offsets, in one pass.
void BuildFirstIndex(CDictionary &d)
{
    memset(d.firstIndex, 0, sizeof(d.firstIndex));
    memset(d.firstCount, 0, sizeof(d.firstCount));
    int previous = -1;
    for (int i = 0; i < d.count; ++i) {
        int first = (unsigned char)d.strings[d.offsets[i]];
        if (first != previous) {
            // A byte whose words come in more than one run (an unsorted
            // file) keeps its last run, which stays inside the list.
            d.firstIndex[first] = i;
            d.firstCount[first] = 0;
            previous = first;
        }
        ++d.firstCount[first];
    }
}

// Takes a binary list in place when its header, offsets and string area lie
// within the file and every word ends inside the string area.
bool LoadBinaryList(CDictionary &d)
{
    const unsigned char *view = (const unsigned char *)d.OpenFileA(d.path, 0, nullptr, 0);
    const DWORD size = d.GetSize();
    if (!view || size < kHeaderSize || memcmp(view, DICT_MAGIC, DICT_MAGIC_SIZE) != 0)
        return false;
    int32_t n = 0;
    memcpy(&n, view + 8, 4);
    const uint64_t areaStart = kHeaderSize + 4 * (uint64_t)(n < 0 ? 0 : n);
    if (n < 0 || areaStart > size)
        return false;
    uint32_t *offsets = (uint32_t *)(view + 12);
    const uint32_t area = offsets[n];
    if (areaStart + area > size || (area == 0 && n > 0) || (area > 0 && view[areaStart + area - 1] != 0))
        return false;
    for (int32_t i = 0; i < n; ++i)
        if (offsets[i] >= area)
            return false;
    d.flags = 0;
    d.sorted = 1;
    d.count = n;
    d.offsets = offsets;
    d.strings = (char *)(view + areaStart);
    d.stringSize = (int)area;
    d.offsetCapacity = n;
    BuildFirstIndex(d);
    return true;
}

const unsigned char kUtf8Bom[] = {0xEF, 0xBB, 0xBF};

// The length of the well-formed UTF-8 sequence at `text` (no overlong form,
// no surrogate, nothing above U+10FFFF), 0 when it is not one.
int WellFormedSequence(const unsigned char *text, size_t available)
{
    const unsigned char lead = text[0];
    int length = 0;
    unsigned char low = 0x80, high = 0xBF; // the second byte's range
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else
        return 0;
    if (available < (size_t)length || text[1] < low || text[1] > high)
        return 0;
    for (int i = 2; i < length; ++i)
        if ((text[i] & 0xC0) != 0x80)
            return 0;
    return length;
}

// Whether a text list is UTF-8: it starts with the byte order mark, or it
// holds bytes above 0x7F and all of them form well-formed sequences (an
// 8-bit list of German words practically never does).
bool IsUtf8List(const unsigned char *bytes, size_t size)
{
    if (size >= sizeof(kUtf8Bom) && memcmp(bytes, kUtf8Bom, sizeof(kUtf8Bom)) == 0)
        return true;
    bool high = false;
    for (size_t i = 0; i < size;) {
        const int length = WellFormedSequence(bytes + i, size - i);
        if (!length)
            return false;
        high |= length > 1;
        i += length;
    }
    return high;
}

// Turns the UTF-8 words of `text` into windows-1252 in place (the result is
// never longer); a word with a character the code page does not hold is left
// out, since no text the spell check reads could match it.  Bytes below 0x21
// stay separators.  Returns the new size.
size_t Utf8ListToAnsi(char *text, size_t size)
{
    size_t in = 0, out = 0;
    if (size >= sizeof(kUtf8Bom) && memcmp(text, kUtf8Bom, sizeof(kUtf8Bom)) == 0)
        in = sizeof(kUtf8Bom);
    while (in < size) {
        if ((unsigned char)text[in] < 0x21) {
            text[out++] = text[in++];
            continue;
        }
        const size_t wordStart = out;
        bool held = true;
        while (in < size && (unsigned char)text[in] >= 0x21) {
            const int length = WellFormedSequence((const unsigned char *)text + in, size - in);
            unsigned codePoint = (unsigned char)text[in];
            if (length > 1)
                Utf8_Decode(text + in, codePoint);
            in += length > 0 ? length : 1;
            const int byte = length > 0 ? AnsiCodePage_FromUnicode(codePoint) : AnsiCodePage_NO_BYTE;
            if (byte == AnsiCodePage_NO_BYTE || byte < 0x21)
                held = false;
            else if (held)
                text[out++] = (char)byte;
        }
        if (!held)
            out = wordStart;
    }
    return out;
}

// Reads a text list into the heap: every byte below 0x21 ends a word.  A
// list in UTF-8 is turned into windows-1252, the form the words are checked
// in, and remembered as such, so that words added to it go in as UTF-8.
bool LoadTextList(CDictionary &d)
{
    const char *view = (const char *)d.OpenFileA(d.path, 0, nullptr, 0);
    DWORD size = d.GetSize();
    if (!view) {
        // An empty file cannot be mapped; it is an empty list.
        WIN32_FILE_ATTRIBUTE_DATA data;
        if (!GetFileAttributesExA(d.path, GetFileExInfoStandard, &data) ||
            (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || data.nFileSizeLow != 0 || data.nFileSizeHigh != 0)
            return false;
        size = 0;
    }
    if (size >= (DWORD)INT_MAX)
        return false;
    d.strings = (char *)malloc(size + 1);
    if (!d.strings)
        return false;
    if (size)
        memcpy(d.strings, view, size);
    d.Close();
    d.flags = DICT_HEAP_WORDS;
    if (IsUtf8List((const unsigned char *)d.strings, size)) {
        size = (DWORD)Utf8ListToAnsi(d.strings, size);
        d.flags |= DICT_UTF8_FILE;
    }
    d.strings[size] = 0;
    d.stringSize = (int)size + 1;

    int words = 0;
    for (DWORD i = 0; i < size; ++i) {
        if ((unsigned char)d.strings[i] < 0x21)
            d.strings[i] = 0;
        else if (i == 0 || d.strings[i - 1] == 0)
            ++words;
    }
    d.offsets = (uint32_t *)malloc(sizeof(uint32_t) * (words + kOffsetStep));
    if (!d.offsets)
        return false;
    d.offsetCapacity = words + kOffsetStep;
    for (DWORD i = 0; i < size; ++i)
        if (d.strings[i] && (i == 0 || d.strings[i - 1] == 0))
            d.offsets[d.count++] = i;
    d.sorted = 0;
    return true;
}

// The line a word (windows-1252) is appended to its list's file with: in
// UTF-8 when the list was read as UTF-8.
std::string ListFileLine(const CDictionary &d, const char *word, int length)
{
    std::string line = (d.flags & DICT_UTF8_FILE) ? AnsiCodePage_ToUtf8(word, length) : std::string(word, length);
    line += '\n';
    return line;
}

bool LoadList(CDictionary &d)
{
    return IsBinaryListPath(d.path) ? LoadBinaryList(d) : LoadTextList(d);
}

} // namespace

CDictionary::CDictionary() = default;

CDictionary::~CDictionary()
{
    if (flags & DICT_HEAP_WORDS) {
        free(strings);
        free(offsets);
    }
}

CDictionary *DictLoad(const char *name, CDictionary *current, int personal)
{
    if (!name || !*name)
        name = "Default";
    std::string path;
    if (!ListPath(name, personal, path) || !PathFits(path)) {
        // The caller replaces its list by the result: the old one must not
        // be left behind.
        DictFree(current);
        return nullptr;
    }
    if (current && Str_CompareNoCaseA(current->path, path.c_str()) == 0)
        return current;
    DictFree(current);

    CDictionary *dictionary = new CDictionary;
    memcpy(dictionary->path, path.c_str(), path.size() + 1);
    if (!LoadList(*dictionary)) {
        DictFree(dictionary);
        return nullptr;
    }
    return dictionary;
}

bool DictListPathTooLong(const char *name, int personal, std::string *path)
{
    std::string found;
    if (!ListPath(name && *name ? name : "Default", personal, found) || PathFits(found))
        return false;
    if (path)
        *path = found;
    return true;
}

CDictionary *DictLoadMain(const char *name, CDictionary *current) { return DictLoad(name, current, 0); }

CDictionary *DictLoadPersonal(const char *name, CDictionary *current) { return DictLoad(name, current, 1); }

int DictFree(CDictionary *dictionary)
{
    if (!dictionary)
        return 0;
    delete dictionary; // the heap words go with the object, the mapping with its base
    return 1;
}

int DictSort(CDictionary *dictionary)
{
    if (!dictionary)
        return 0;
    if (dictionary->sorted)
        return 2;
    const char *strings = dictionary->strings;
    std::sort(dictionary->offsets, dictionary->offsets + dictionary->count,
              [strings](uint32_t a, uint32_t b) { return strcmp(strings + a, strings + b) < 0; });
    BuildFirstIndex(*dictionary);
    dictionary->sorted = 1;
    return 1;
}

int DictLookup(CDictionary *dictionary, const char *word)
{
    if (!dictionary || !word)
        return 0;
    const unsigned char first = (unsigned char)word[0];
    if (first >= '0' && first <= '9')
        return 1;
    if (!dictionary->sorted)
        DictSort(dictionary);
    int low = dictionary->firstIndex[first];
    int high = low + dictionary->firstCount[first] - 1;
    while (low <= high) {
        int middle = low + (high - low) / 2;
        int order = strcmp(word, dictionary->strings + dictionary->offsets[middle]);
        if (order == 0)
            return 1;
        if (order < 0)
            high = middle - 1;
        else
            low = middle + 1;
    }
    return 0;
}

int DictGetFirstIndex(const CDictionary *dictionary, int byte)
{
    return dictionary ? dictionary->firstIndex[byte & 0xFF] : 0;
}

int DictGetFirstCount(const CDictionary *dictionary, int byte)
{
    return dictionary && byte >= 0 && byte < 256 ? dictionary->firstCount[byte] : 0;
}

const char *DictGetWord(const CDictionary *dictionary, int index)
{
    if (!dictionary || index < 0 || index >= dictionary->count)
        return nullptr;
    return dictionary->strings + dictionary->offsets[index];
}

int DictAddWord(CDictionary *dictionary, const char *word, int length)
{
    if (!dictionary || !(dictionary->flags & DICT_HEAP_WORDS) || !word)
        return 0;
    if (length < 0)
        length = (int)strlen(word);
    if (length <= 0 || length > INT_MAX - dictionary->stringSize - 1)
        return 0;
    if (dictionary->count == dictionary->offsetCapacity) {
        uint32_t *grown = (uint32_t *)realloc(dictionary->offsets,
                                              sizeof(uint32_t) * (dictionary->offsetCapacity + kOffsetStep));
        if (!grown)
            return 0;
        dictionary->offsets = grown;
        dictionary->offsetCapacity += kOffsetStep;
    }
    char *strings = (char *)realloc(dictionary->strings, dictionary->stringSize + length + 1);
    if (!strings)
        return 0;
    dictionary->strings = strings;
    memcpy(strings + dictionary->stringSize, word, length);
    strings[dictionary->stringSize + length] = 0;
    dictionary->offsets[dictionary->count++] = dictionary->stringSize;
    dictionary->stringSize += length + 1;
    dictionary->sorted = 0;

    HANDLE file = CreateFileA(dictionary->path, GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 0;
    const std::string line = ListFileLine(*dictionary, word, length);
    DWORD written = 0;
    bool complete = SetFilePointer(file, 0, nullptr, FILE_END) != INVALID_SET_FILE_POINTER &&
                    WriteFile(file, line.data(), (DWORD)line.size(), &written, nullptr) && written == line.size();
    CloseHandle(file);
    return complete ? 1 : 0;
}
