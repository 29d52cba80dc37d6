/*
 * Renders the base class's calls as RTF. The head writes the colour table once from the entries
 * set so far, and later entry changes refer to it by index alone. Entries therefore have to be set
 * before Open: a table that grows afterwards is not in the document. Text leaves as ASCII, with
 * other characters escaped.
 */
#include "Editor/Export/RtfExporter.h"

namespace {

const char *const kStyleOn[3] = {"\\b ", "\\i ", "\\ul "};
const char *const kStyleOff[3] = {"\\b0 ", "\\i0 ", "\\ul0 "};

} // namespace

bool CRtfExporter::PutHead()
{
    // With a capacity of 8, entry 3 has its text colour at index 4 and its background at 9 + 3 =
    // 12.
    m_firstBackground = Capacity() + 1;
    return PutText("{\\rtf1\\ansi \\deff0\\deflang1024 \n"
                   "{\\fonttbl {\\f0\\fmodern Courier;}}\n"
                   "{\\colortbl;\n") &&
           PutColorTable(false) && PutColorTable(true) &&
           PutFormat("}\n\\deflang1031\\pard\\plain\\uc1\\f0\\fs20\\cf1\\highlight%i\n\n\n\\par\n",
                     m_firstBackground);
}

bool CRtfExporter::PutColorTable(bool backgrounds)
{
    for (int e = 0; e < Capacity(); ++e) {
        const DWORD rgb = backgrounds ? Color(e).background : Color(e).text;
        if (!PutFormat("\t\\red%i\\green%i\\blue%i;\n", static_cast<int>(rgb >> 16 & 0xFF),
                       static_cast<int>(rgb >> 8 & 0xFF), static_cast<int>(rgb & 0xFF)))
            return false;
    }
    return true;
}

bool CRtfExporter::PutTail()
{
    return PutText("\\highlight0}\n");
}

bool CRtfExporter::PutEntryChange(int e)
{
    const ExporterColor &next = Color(e);
    const bool styleChanged = next.style != m_style;
    if (styleChanged && !PutStyleTags(m_style, kStyleOff, false))
        return false;
    // Has to run before m_entry moves on, since it compares with the entry being left; the head
    // has already selected entry 0's background.
    if (next.background != Color(m_entry).background && !PutFormat("\\highlight%i", m_firstBackground + e))
        return false;
    m_entry = e;
    // The blank ends the control word; without it a digit at the start of the text would be read
    // as part of the index.
    if (!PutFormat("\\cf%i ", 1 + e))
        return false;
    if (!styleChanged)
        return true;
    m_style = next.style;
    return PutStyleTags(m_style, kStyleOn, true);
}

// One UTF-16 unit as \uN with N a signed 16-bit value, as RTF reads it, and
// '?' for readers that do not know the character.
bool CRtfExporter::PutUnicodeUnit(unsigned unit)
{
    const int value = unit >= 0x8000 ? static_cast<int>(unit) - 0x10000 : static_cast<int>(unit);
    return PutFormat("\\u%04i?", value);
}

bool CRtfExporter::PutCharacter(unsigned codePoint)
{
    if (codePoint > 0xFFFF) {
        // U+1F600 has offset 0xF600, which splits into the units 0xD83D and 0xDE00.
        const unsigned offset = codePoint - 0x10000;
        return PutUnicodeUnit(0xD800 + (offset >> 10)) && PutUnicodeUnit(0xDC00 + (offset & 0x3FF));
    }
    if (codePoint >= 256)
        return PutUnicodeUnit(codePoint);
    if (codePoint < 32 || codePoint >= 128)
        return PutFormat("\\'%02x", codePoint);
    switch (codePoint) {
    case '\\': return PutText("\\\\");
    case '{': return PutText("\\{");
    case '}': return PutText("\\}");
    }
    const char byte = static_cast<char>(codePoint);
    return Put(&byte, 1);
}

bool CRtfExporter::PutLineEnd()
{
    return PutText("\\par\n");
}
