/*
 * Renders the entry changes, characters and line ends that the base class delivers as HTML. The
 * head opens a font element for entry 0, an entry change closes styles, span and font before
 * opening the next set, and the tail closes what is left. m_style and m_spanOpen record what is
 * open, so the closing side knows which tags to write.
 */
#include "Editor/Export/HtmlExporter.h"

namespace {

const char *const kStyleOpen[3] = {"<b>", "<i>", "<u>"};
const char *const kStyleClose[3] = {"</b>", "</i>", "</u>"};

// The named entity of a character, or null.
const char *EntityOf(unsigned codePoint)
{
    switch (codePoint) {
    case '<': return "&lt;";
    case '>': return "&gt;";
    case '&': return "&amp;";
    case '"': return "&quot;";
    case 0xC4: return "&Auml;";
    case 0xD6: return "&Ouml;";
    case 0xDC: return "&Uuml;";
    case 0xE4: return "&auml;";
    case 0xF6: return "&ouml;";
    case 0xFC: return "&uuml;";
    case 0xDF: return "&szlig;";
    }
    return nullptr;
}

} // namespace

bool CHtmlExporter::PutHead()
{
    const ExporterColor &page = Color(0);
    // A document that failed midway can leave the flag set, which would put a stray closing span
    // into this one.
    m_spanOpen = false;
    return PutText("<HTML>\n"
                   "<META content=\"text/html; charset=windows-1252\" http-equiv=Content-Type>\n"
                   "<META name=Generator content=\"QW Editor\">\n\n") &&
           PutFormat("<BODY bgcolor=#%06X text=#%06X>\n<PRE>\n", static_cast<unsigned>(page.background),
                     static_cast<unsigned>(page.text)) &&
           PutFormat("<FONT color=#%06X>", static_cast<unsigned>(page.text));
}

// The style elements and the background span close before the font they
// lie in, so that the elements stay nested.
bool CHtmlExporter::PutStyleEnd()
{
    if (!PutStyleTags(m_style, kStyleClose, false))
        return false;
    if (m_spanOpen) {
        m_spanOpen = false;
        return PutText("</span>");
    }
    return true;
}

bool CHtmlExporter::PutTail()
{
    return PutStyleEnd() && PutText("</FONT></PRE>\n</BODY>\n</HTML>\n");
}

bool CHtmlExporter::PutEntryChange(int e)
{
    const ExporterColor &next = Color(e);
    if (!PutStyleEnd() || !PutFormat("</font><font color=#%06X>", static_cast<unsigned>(next.text)))
        return false;
    // The comparison is by colour, not by entry: entry 5 with the page's background gets no span.
    if (next.background != Color(0).background) {
        if (!PutFormat("<span style=background:#%06X>", static_cast<unsigned>(next.background)))
            return false;
        m_spanOpen = true;
    }
    // Set only now, because PutStyleEnd needed the old style to close its tags.
    m_style = next.style;
    m_entry = e;
    return PutStyleTags(m_style, kStyleOpen, true);
}

bool CHtmlExporter::PutCharacter(unsigned codePoint)
{
    if (const char *entity = EntityOf(codePoint))
        return PutText(entity);
    // Decimal references keep the output ASCII: U+20AC becomes number 8364, whatever the page's
    // charset.
    if (codePoint < 32 || codePoint >= 128)
        return PutFormat("&#%u;", codePoint);
    const char byte = static_cast<char>(codePoint);
    return Put(&byte, 1);
}

bool CHtmlExporter::PutLineEnd()
{
    return Put("\n", 1);
}
