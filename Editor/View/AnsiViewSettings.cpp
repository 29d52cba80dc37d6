/*
 * Loads, saves and applies the font and colours of a settings block, turning registry values into
 * GDI fonts. ReadValues fills only the font record; SetFont then makes the base font from it, and
 * BuildStyleFonts measures that font and derives the eight variants, so they are called in this
 * order and the last again after a font change. Colours go through AddColor, which keeps the entry
 * count and the id index in step with the table. The print settings read and written along the way
 * come from PrintSettings_Get and do not belong to the block.
 */
#include "Editor/View/AnsiViewSettings.h"

#include "Editor/View/PrintSettings.h"

#include "SysLib/RegKeys.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const int kMaxText = 1024;       // "Header", "Footer" and colour names
const int kMaxColorKeys = 256;   // subkeys of "Colors" read at most
const char *const kFallbackFaces[] = {"Courier", "Terminal", "Fixedsys", ""};

int s_nextBlockId = 0;

void CopyFace(char (&target)[32], const char *face)
{
    // Keeps at most 31 characters and always terminates; a null face becomes the empty one.
    snprintf(target, sizeof(target), "%s", face ? face : "");
}

// Reads a value of any size; what does not fit the target is cut.  The
// number of bytes read, -1 when the value is missing.
int ReadBinary(CRegKeys &keys, const char *name, void *target, int size)
{
    void *data = nullptr;
    if (!keys.QueryValueAlloc(&data, name, REG_BINARY))
        return -1;
    int got = (int)keys.GetValueSize();
    // A shorter value leaves the tail of the target untouched, so callers clear the record first
    // or pass on the returned count.
    if (got > size)
        got = size;
    memcpy(target, data, got);
    free(data);
    return got;
}

// A string value cut to kMaxText - 1 bytes into the print record's text.
void ReadPrintText(CRegKeys &keys, const char *name, char *&field)
{
    char *text = nullptr;
    if (!keys.QueryValueAlloc((void **)&text, name, REG_SZ)) {
        PrintSettings_SetText(field, nullptr);
        return;
    }
    if (strlen(text) >= (size_t)kMaxText)
        text[kMaxText - 1] = 0;
    PrintSettings_SetText(field, text);
    free(text);
}

void DeleteStyleFonts(AnsiViewSettings &block)
{
    for (HFONT &font : block.styleFonts) {
        // A style entry may be the base font's own handle; deleting it here would destroy a font
        // the block still uses.
        if (font && font != block.baseFont)
            DeleteObject(font);
        font = nullptr;
    }
}

} // namespace

void AnsiFont_ToLogFont(const AnsiFontRecord &record, LOGFONTA &lf)
{
    ZeroMemory(&lf, sizeof(lf));
    // A positive height asks GDI for the cell height, the same measure that AnsiFont_Measure
    // returns as tmHeight.
    lf.lfHeight = record.height;
    lf.lfWidth = record.width;
    lf.lfWeight = (record.flags & ANSIFONT_BOLD) ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = (BYTE)(record.flags & ANSIFONT_ITALIC);
    lf.lfUnderline = (BYTE)(record.flags & ANSIFONT_UNDERLINE);
    lf.lfCharSet = ANSI_CHARSET;
    lf.lfOutPrecision = OUT_RASTER_PRECIS;
    lf.lfClipPrecision = (record.flags & ANSIFONT_CLIP) ? 15 : CLIP_STROKE_PRECIS;
    lf.lfQuality = DEFAULT_QUALITY;
    lf.lfPitchAndFamily = (record.flags & ANSIFONT_FIXED) ? FIXED_PITCH : VARIABLE_PITCH;
    // Copies 31 bytes into the cleared structure, so the name ends in a zero even if the record's
    // own does not.
    memcpy(lf.lfFaceName, record.faceName, sizeof(record.faceName) - 1);
}

HFONT AnsiFont_Create(const AnsiFontRecord &record)
{
    LOGFONTA lf;
    AnsiFont_ToLogFont(record, lf);
    return CreateFontIndirectA(&lf);
}

bool AnsiFont_HasFace(HFONT font, const char *face)
{
    HDC dc = GetDC(nullptr);
    // GetTextFaceA reports the face of the font selected in a DC, so the font has to be selected
    // before the question is asked.
    HGDIOBJ old = SelectObject(dc, font);
    char chosen[LF_FACESIZE] = "";
    GetTextFaceA(dc, sizeof(chosen), chosen);
    // SetFont may delete the font right after this call, and a font must not be deleted while a DC
    // holds it.
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return lstrcmpiA(chosen, face) == 0;
}

bool AnsiFont_Measure(HFONT font, HDC dc, int &width, int &height)
{
    HDC screen = dc ? nullptr : GetDC(nullptr);
    HDC target = dc ? dc : screen;
    HGDIOBJ old = SelectObject(target, font);
    TEXTMETRICA metrics;
    bool ok = old && GetTextMetricsA(target, &metrics);
    if (old)
        SelectObject(target, old);
    // Only a DC obtained here is released; the caller's stays with the caller.
    if (screen)
        ReleaseDC(nullptr, screen);
    if (!ok)
        return false;
    width = metrics.tmAveCharWidth;
    height = metrics.tmHeight;
    return true;
}

AnsiViewSettings *AnsiViewSettings_New(const char *name)
{
    // The parentheses zero the handles and pointers, which the other functions test for null
    // before they free or replace them.
    AnsiViewSettings *block = new AnsiViewSettings();
    block->refCount = 1;
    block->id = s_nextBlockId++;
    block->font.flags = ANSIFONT_FIXED;
    // Only the pointer is kept, so the string must outlive the block.
    block->name = name;
    AnsiViewSettings_AddColor(*block, COLOR_SYSTEM, COLOR_SYSTEM, "Standard", 1, 0);
    return block;
}

void AnsiViewSettings_Release(AnsiViewSettings *block)
{
    if (!block || --block->refCount > 0)
        return;
    CColorTable::Free(block->colors);
    // Entries that share the base font are skipped here, which leaves its single deletion to the
    // next step.
    DeleteStyleFonts(*block);
    if (block->baseFont)
        DeleteObject(block->baseFont);
    delete[] block->idIndex;
    // The path is released with free, so whoever sets it must allocate it with malloc or a
    // relative, unlike idIndex, which comes from new[].
    free(block->registryPath);
    delete block;
}

bool AnsiViewSettings_SetFont(AnsiViewSettings &block, int size, const char *face)
{
    // All attempts work on a copy, so a failure leaves the block's record and fonts as they were.
    AnsiFontRecord record = block.font;
    if (size != 0) {
        record.width = 0;
        // Sizes are clamped: 3 and negative values give 6, 60 gives 48.
        record.height = size < 6 ? 6 : size > 48 ? 48 : size;
        record.flags = ANSIFONT_FIXED;
    }
    char first[32];
    CopyFace(first, size != 0 ? face : block.font.faceName);

    HFONT font = nullptr;
    const char *candidates[] = {first, kFallbackFaces[0], kFallbackFaces[1], kFallbackFaces[2], kFallbackFaces[3]};
    for (const char *candidate : candidates) {
        // The record carries the face being tried, so a fallback that wins is also the face that
        // AnsiViewSettings_Write later stores.
        CopyFace(record.faceName, candidate);
        font = AnsiFont_Create(record);
        // The system substitutes a face it lacks; only the empty face
        // leaves the choice to it.
        if (font && (!*candidate || AnsiFont_HasFace(font, candidate)))
            break;
        if (font)
            DeleteObject(font);
        font = nullptr;
    }
    if (!font)
        return false;

    // Entries that share the old base font would dangle once it is deleted. Separate style fonts
    // stay, still in the old look, until BuildStyleFonts replaces them.
    for (HFONT &style : block.styleFonts)
        if (style == block.baseFont)
            style = nullptr;
    if (block.baseFont)
        DeleteObject(block.baseFont);
    block.font = record;
    block.baseFont = font;
    return true;
}

bool AnsiViewSettings_BuildStyleFonts(AnsiViewSettings &block, HDC dc)
{
    int width = 0, height = 0;
    // Leaving before anything is deleted keeps the previous style fonts and cell size usable.
    if (!block.baseFont || !AnsiFont_Measure(block.baseFont, dc, width, height))
        return false;
    block.cellWidth = width < 1 ? 1 : width;
    block.cellHeight = height < 1 ? 1 : height;

    DeleteStyleFonts(block);
    // The loop counter is itself the flag set of bold 1, italic 2 and underline 4; style 5 is bold
    // and underlined.
    for (int style = 0; style < 8; ++style) {
        AnsiFontRecord record = block.font;
        record.width = block.cellWidth;
        record.height = block.cellHeight;
        record.flags = ANSIFONT_FIXED | style;
        HFONT font = AnsiFont_Create(record);
        int w = 0, h = 0;
        // Text is laid out in fixed cells, so a variant that comes out wider or taller, as bold
        // may, is given up for the base font.
        if (font && AnsiFont_Measure(font, dc, w, h) && w == block.cellWidth && h == block.cellHeight) {
            block.styleFonts[style] = font;
        } else {
            if (font)
                DeleteObject(font);
            block.styleFonts[style] = block.baseFont;
        }
    }
    return true;
}

int AnsiViewSettings_AddColor(AnsiViewSettings &block, COLORREF text, COLORREF background, const char *name,
                              int id, int style)
{
    if (id < 0) {
        // Clears the top bit: 0x80000005 looks for id 5. If there is no such entry, a new one is
        // added under the cleared id.
        id &= 0x7FFFFFFF;
        int found = CColorTable::Find(block.colors.m_entries, nullptr, id);
        if (found >= 0)
            return found;
    }
    int count = CColorTable::Add(block.colors, text, background, name, id, style);
    // An unchanged count means that nothing was appended.
    if (count == block.colorCount)
        return -1;
    block.colorCount = count;
    // The index does not know the new entry, so it is dropped and has to be built again when next
    // needed.
    delete[] block.idIndex;
    block.idIndex = nullptr;
    return count - 1;
}

bool AnsiViewSettings_ReadValues(AnsiViewSettings &block, CRegKeys &keys)
{
    bool fontRead = false;
    AnsiFontRecord record;
    // A stored value shorter than the record leaves the remaining fields zero.
    ZeroMemory(&record, sizeof(record));
    if (ReadBinary(keys, "Font", &record, sizeof(record)) > 0) {
        record.faceName[sizeof(record.faceName) - 1] = 0;
        block.font = record;
        fontRead = true;
    }

    PrintSettings &print = PrintSettings_Get();
    unsigned char printRecord[PRINT_RECORD_SIZE];
    int got = ReadBinary(keys, "Print", printRecord, sizeof(printRecord));
    if (got > 0)
        PrintSettings_FromRecord(print, printRecord, got);
    ReadPrintText(keys, "Footer", print.footer);
    ReadPrintText(keys, "Header", print.header);
    return fontRead;
}

bool AnsiViewSettings_ReadColors(AnsiViewSettings &block, CRegKeys &keys)
{
    if (!keys.OpenSubKey("Colors", true))
        return false;
    // The limit counts the subkeys visited, including those skipped below.
    for (int visited = 0; visited < kMaxColorKeys; ++visited) {
        if (!keys.OpenSubKey(REGKEYS_NEXT))
            break;
        int length = 0;
        const char *keyName = keys.GetKeyNameEx(&length);
        // A key name that is not a number gives 0 and is skipped, as are negative ids.
        int id = keyName ? atoi(keyName) : 0;
        char name[kMaxText];
        if (id > 0 && keys.QueryStringBuf(name, sizeof(name), "Name")) {
            int background = -1, text = -1, style = 0;
            keys.QueryDword(&background, "BG");
            keys.QueryDword(&text, "TX");
            keys.QueryDword(&style, "Font");
            // An id already in the table is updated in place, such as the "Standard" entry with id
            // 1 from AnsiViewSettings_New; other ids are appended.
            if (!CColorTable::Set(block.colors, (COLORREF)text, (COLORREF)background, nullptr, id, style))
                AnsiViewSettings_AddColor(block, (COLORREF)text, (COLORREF)background, name, id, style);
        }
        // The subkey must be closed before the next step, since the enumeration continues from
        // "Colors".
        if (!keys.CloseKey())
            break;
    }
    keys.CloseKey();
    return true;
}

bool AnsiViewSettings_Write(const AnsiViewSettings &block, CRegKeys &keys)
{
    const PrintSettings &print = PrintSettings_Get();
    unsigned char printRecord[PRINT_RECORD_SIZE];
    PrintSettings_ToRecord(print, printRecord);
    keys.SetValue(printRecord, sizeof(printRecord), "Print", REG_BINARY);
    keys.SetString(print.footer ? print.footer : "", "Footer");
    keys.SetString(print.header ? print.header : "", "Header");
    keys.SetValue(&block.font, sizeof(block.font), "Font", REG_BINARY);

    if (!keys.OpenSubKey("Colors"))
        return false;
    const ColorEntry *entries = block.colors.m_entries;
    for (int i = 0, count = CColorTable::Count(entries); i < count; ++i) {
        // ReadColors accepts only ids above 0, so an entry with id 0 could not be read back.
        if (entries[i].id == 0)
            continue;
        char keyName[16];
        snprintf(keyName, sizeof(keyName), "%d", entries[i].id);
        if (!keys.OpenSubKey(keyName))
            continue;
        keys.SetDword(entries[i].background, "BG");
        keys.SetDword(entries[i].text, "TX");
        keys.SetString(entries[i].name, "Name");
        keys.SetDword((DWORD)entries[i].style, "Font");
        keys.CloseKey();
    }
    keys.CloseKey();
    return true;
}

namespace {
// Appends a part when the whole still fits with its terminator.
bool AppendPart(char *buffer, int capacity, int &length, const char *part, int partLength)
{
    // The extra 1 is the terminator: with capacity 8 and length 5, a part of 2 fits and one of 3
    // is refused whole.
    if (length + partLength + 1 > capacity)
        return false;
    memcpy(buffer + length, part, partLength);
    length += partLength;
    buffer[length] = 0;
    return true;
}
} // namespace

int AnsiViewSettings_BuildRegistryPath(char *buffer, int capacity, const char *name, const char *explicitBase)
{
    if (capacity <= 0)
        return 0;
    buffer[0] = 0;
    if (!name)
        name = "";
    // A literal key is taken whole or not at all; when it does not fit, the buffer stays empty and
    // 0 is returned.
    if (name[0] == '#') {
        int length = 0;
        return AppendPart(buffer, capacity, length, name + 1, (int)strlen(name + 1)) ? length : 0;
    }
    char appKey[512];
    const char *base = explicitBase;
    if (!base) {
        CRegKeys::GetAppKeyPath(appKey, sizeof(appKey), nullptr);
        base = appKey;
    }
    int length = 0;
    // The base part by part ("Software", "\", key, "\", profile), then the name.
    for (const char *part = base; *part;) {
        const char *separator = strchr(part, '\\');
        int partLength = separator ? (int)(separator - part) : (int)strlen(part);
        // The path ends at the last piece that fits: "Software\Key\Main" with capacity 14 stops as
        // "Software\Key\" and returns 13.
        if (!AppendPart(buffer, capacity, length, part, partLength))
            return length;
        if (!separator)
            break;
        if (!AppendPart(buffer, capacity, length, "\\", 1))
            return length;
        part = separator + 1;
    }
    if (!AppendPart(buffer, capacity, length, "\\", 1))
        return length;
    AppendPart(buffer, capacity, length, name, (int)strlen(name));
    return length;
}

bool AnsiViewSettings_CellSizeFromRegistry(const char *path, int &width, int &height)
{
    AnsiFontRecord record = {0, 15, ANSIFONT_FIXED, "Courier"};
    if (path) {
        CRegKeys keys;
        // The machine's key is tried only when the user's cannot be opened; a user key without
        // "Font" leads to the default record.
        if (keys.Open(HKEY_CURRENT_USER, path, 0) || keys.Open(HKEY_LOCAL_MACHINE, path, 0)) {
            AnsiFontRecord stored;
            ZeroMemory(&stored, sizeof(stored));
            if (ReadBinary(keys, "Font", &stored, sizeof(stored)) > 0) {
                stored.faceName[sizeof(stored.faceName) - 1] = 0;
                record = stored;
            }
        }
    }
    HFONT font = AnsiFont_Create(record);
    if (!font)
        return false;
    int w = 0, h = 0;
    bool ok = AnsiFont_Measure(font, nullptr, w, h);
    DeleteObject(font);
    if (!ok || w <= 0 || h <= 0)
        return false;
    width = w;
    height = h;
    return true;
}
