// The line scanners: resource scripts, GSD, DFM and ACF files.  Each call of
// mode 1 or 2 reads one line and tells whether it names an entry.
#include "Scan/ScanProcs.h"
#include "Scan/ScanState.h"
#include "Scan/ScanText.h"

#include "TextLib/StrBound.h"

#include <cstring>

namespace {

struct ResourceKeyword {
    const char *keyword;
    const char *suffix;
};

const ResourceKeyword resourceKeywords[] = {
    {"ICON", " (Icon)"},
    {"MENU", " (Menu)"},
    {"DIALOG", " (Dialog)"},
    {"DIALOGEX", " (Dialog)"},
    {"BITMAP", " (Bitmap)"},
    {"DLGINIT", " (DlgInit)"},
    {"TOOLBAR", " (ToolBar)"},
    {"DESIGNINFO", " (DesignInfo)"},
    {"VERSIONINFO", " (VersionInfo)"},
    {"ACCELERATORS", " (Accelerators)"},
};

const char *ResourceSuffix(const char *word, int length)
{
    for (const ResourceKeyword &entry : resourceKeywords) {
        if ((int)std::strlen(entry.keyword) == length && std::memcmp(entry.keyword, word, length) == 0)
            return entry.suffix;
    }
    return nullptr;
}

// 'IDD_ABOUT DIALOGEX 0, 0, 235, 55' names the resource 'IDD_ABOUT (Dialog)'.
bool IsResourceLine(const char *text, int length, char *buffer, int size)
{
    int name = Scan_SkipClass(text, 0, length, SCAN_BLANK);
    int nameEnd = Scan_SkipClass(text, name, length, SCAN_IDENT);
    if (nameEnd == name)
        return false;
    int word = Scan_SkipClass(text, nameEnd, length, SCAN_BLANK);
    int wordEnd = Scan_SkipClass(text, word, length, SCAN_IDENT);
    if (wordEnd == word || Scan_IsClassAt(text, wordEnd, length, CC_HIGH))
        return false;
    const char *suffix = ResourceSuffix(text + word, wordEnd - word);
    if (!suffix)
        return false;
    Str_CopyBoundNA(buffer, text + name, size, nameEnd - name);
    Str_CatBoundA(buffer, suffix, size);
    return true;
}

// The text between double quotes that starts at `pos`: at least one
// character and the closing quote on the same line.
bool CopyQuoted(const char *text, int pos, int length, char *buffer, int size)
{
    if (pos >= length || text[pos] != '"')
        return false;
    int start = pos + 1;
    int end = start + Str_IndexOfCharNA(text + start, '"', length - start);
    if (end >= length || text[end] != '"' || end == start)
        return false;
    Str_CopyBoundNA(buffer, text + start, size, end - start);
    return true;
}

// 'Module = "8 DI DC24V" 0x11' names the module '8 DI DC24V'.
bool IsModuleLine(const char *text, int length, char *buffer, int size)
{
    int pos = Scan_SkipClass(text, 0, length, SCAN_BLANK);
    if (!Scan_IsKeywordAt(text, pos, length, "Module", true))
        return false;
    pos = Scan_SkipClass(text, pos + 6, length, SCAN_BLANK);
    if (pos >= length || text[pos] != '=')
        return false;
    pos = Scan_SkipClass(text, pos + 1, length, SCAN_BLANK);
    return CopyQuoted(text, pos, length, buffer, size);
}

// 'BLOCK "StartUp"' names the block 'StartUp'.
bool IsBlockLine(const char *text, int length, char *buffer, int size)
{
    int pos = Scan_SkipClass(text, 0, length, SCAN_BLANK);
    if (!Scan_IsKeywordAt(text, pos, length, "BLOCK", true))
        return false;
    pos = Scan_SkipClass(text, pos + 5, length, SCAN_BLANK);
    return CopyQuoted(text, pos, length, buffer, size);
}

// ':Main_Loop' names the label 'Main_Loop'; ':10' and ': x' name nothing.
// A label of one letter (':A') is listed as any other: the label is the run
// of name characters after the colon, and asking for more characters on the
// line would list ':A ' with a trailing blank but not ':A', so that whether
// a label shows would depend on blanks no one sees.
bool IsAcfLabelLine(const char *text, int length, char *buffer, int size)
{
    int pos = Scan_SkipClass(text, 0, length, SCAN_BLANK);
    if (pos >= length || text[pos] != ':')
        return false;
    int name = pos + 1;
    if (Scan_IsClassAt(text, name, length, CC_DIGIT))
        return false;
    int nameEnd = Scan_SkipClass(text, name, length, SCAN_IDENT);
    if (nameEnd == name)
        return false;
    Str_CopyBoundNA(buffer, text + name, size, nameEnd - name);
    return true;
}

} // namespace

int32_t __stdcall ScanProcRC(ScanRequest *request)
{
    return Scan_LineScanner(request, IsResourceLine);
}

int32_t __stdcall ScanProcGSD(ScanRequest *request)
{
    return Scan_LineScanner(request, IsModuleLine);
}

int32_t __stdcall ScanProcDFM(ScanRequest *request)
{
    return Scan_LineScanner(request, IsBlockLine);
}

int32_t __stdcall ScanProcACF(ScanRequest *request)
{
    return Scan_LineScanner(request, IsAcfLabelLine);
}
