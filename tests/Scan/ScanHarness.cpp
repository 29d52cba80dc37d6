/*
 * Drives the exports of Scan.dll over texts in memory and checks each reply as it comes. A
 * ScanSession puts a ScanText and its GetLine callback into one request; Attach lets the scanner
 * store its state there, List calls it until it reports the end, and destroying the session
 * detaches. The request lives as long as the session, so a field set for one call stays until
 * something overwrites it. The list, margin and status buffers have eight bytes more than the
 * scanner is told, and these must keep their fill.
 */
#include "tests/Scan/ScanHarness.h"

#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>

namespace scantest {

// The header declares the array without a size, so sizeof guard works only below this definition.
// A line "abc" is stored as 11 bytes and handed out with length 3.
const char ScanText::guard[] = "QQQQQQQQ";

void ScanText::SetLines(const std::vector<std::string> &source)
{
    lines.clear();
    for (const std::string &line : source)
        lines.push_back(line + guard);
}

void ScanText::SetText(const std::string &text)
{
    std::vector<std::string> split;
    std::string line;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r' || c == '\n') {
            split.push_back(line);
            line.clear();
            // CR LF is one break: the LF is skipped here, or each such line would be followed by
            // an empty one.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            line += c;
        }
    }
    // What follows the last break is a line even when empty: "a\n" gives "a" and "", and an empty
    // text gives one empty line.
    split.push_back(line);
    SetLines(split);
}

void ScanText::SetLine(int index, const std::string &text)
{
    // at() throws for an index outside the text; InsertLine and RemoveLines check nothing and need
    // a valid range, where InsertLine also takes the line count, to append.
    lines.at(index) = text + guard;
}

void ScanText::InsertLine(int index, const std::string &text)
{
    lines.insert(lines.begin() + index, text + guard);
}

void ScanText::RemoveLines(int index, int count)
{
    lines.erase(lines.begin() + index, lines.begin() + index + count);
}

std::string ScanText::Line(int index) const
{
    if (index < 0 || index >= (int)lines.size())
        return std::string();
    const std::string &line = lines[index];
    return line.substr(0, line.size() - (sizeof guard - 1));
}

bool ScanText::GuardsIntact() const
{
    for (const std::string &line : lines) {
        if (line.compare(line.size() - (sizeof guard - 1), std::string::npos, guard) != 0)
            return false;
    }
    return true;
}

const char *__cdecl ScanText::GetLine(void *context, int32_t line, int32_t *length)
{
    ScanText *text = static_cast<ScanText *>(context);
    // Requests outside the text count as well, so a scan that runs into the end of three lines
    // shows four reads.
    ++text->reads;
    if (line < 0 || line >= (int32_t)text->lines.size()) {
        *length = 0;
        return nullptr;
    }
    // The pointer leads into the stored line itself, so it holds only until the text is edited.
    const std::string &stored = text->lines[line];
    *length = (int32_t)(stored.size() - (sizeof guard - 1));
    return stored.data();
}

std::vector<std::string> FixtureLines(const std::string &name)
{
    std::string bytes;
    EXPECT_TRUE(qwtest::ReadFileBytes(qwtest::FixturePath("scan\\" + name), bytes)) << name;
    ScanText text;
    text.SetText(bytes);
    std::vector<std::string> lines;
    for (int i = 0; i < text.LineCount(); ++i)
        lines.push_back(text.Line(i));
    // A final line break leaves no line of its own.
    if (!lines.empty() && lines.back().empty())
        lines.pop_back();
    return lines;
}

HMODULE ScanModule()
{
    // Loaded at the first call and not freed here. A failed load is kept too, and ScanExport
    // reports it for each export asked for.
    static HMODULE module = LoadLibraryA((qwtest::BinDir() + "\\Scan.dll").c_str());
    return module;
}

ScanProc ScanExport(const char *name)
{
    HMODULE module = ScanModule();
    EXPECT_NE(module, nullptr) << "Scan.dll not loaded";
    ScanProc proc = module ? (ScanProc)(void *)GetProcAddress(module, name) : nullptr;
    EXPECT_NE(proc, nullptr) << "missing export " << name;
    return proc;
}

std::ostream &operator<<(std::ostream &out, const Section &section)
{
    return out << "{\"" << section.text << "\", " << section.line << "}";
}

ScanSession::ScanSession(const char *exportName, ScanText &text)
    : proc(ScanExport(exportName)), text(text)
{
    request.context = &text;
    request.getLine = &ScanText::GetLine;
}

ScanSession::~ScanSession()
{
    // The state is set only between attach and detach, so a test that has detached by itself is
    // not detached again here.
    if (request.state)
        Detach();
}

int32_t ScanSession::Call(int32_t mode)
{
    request.mode = mode;
    // A missing export gives -1 instead of a call through null, so the checks for 0 in Attach and
    // Detach fail and the test run goes on.
    return proc ? proc(&request) : -1;
}

int32_t ScanSession::Query(const char *scheme)
{
    // The request needs a writable buffer that outlives this call, so the scheme is copied into a
    // member first.
    schemeName = scheme;
    request.buffer = &schemeName[0];
    request.bufferSize = 60;
    request.lineLength = 32;
    request.context = &text;
    request.getLine = &ScanText::GetLine;
    return Call(SCAN_MODE_QUERY);
}

void ScanSession::Attach(const char *scheme)
{
    schemeName = scheme;
    request.buffer = &schemeName[0];
    request.context = &text;
    request.getLine = &ScanText::GetLine;
    EXPECT_EQ(Call(SCAN_MODE_ATTACH), 0);
}

void ScanSession::Detach()
{
    EXPECT_EQ(Call(SCAN_MODE_DETACH), 0);
    EXPECT_EQ(request.state, nullptr);
}

std::vector<Section> ScanSession::List(int32_t firstChangedLine)
{
    std::vector<Section> sections;
    request.line = firstChangedLine;
    request.context = &text;
    request.getLine = &ScanText::GetLine;
    int32_t mode = SCAN_MODE_FIRST;
    // The limit turns a scanner that never ends into a failure instead of a hang. Calls without an
    // entry count too, so a text scanned at one line per call must stay below 50000 lines.
    for (int calls = 0; calls < 50000; ++calls) {
        // Refilled before each call, so that a missing NUL or a write past byte 64 shows at the
        // call that caused it and no older entry shines through.
        std::memset(buffer, 'G', sizeof buffer);
        request.buffer = buffer;
        request.bufferSize = 64;
        int32_t result = Call(mode);
        mode = SCAN_MODE_NEXT;
        EXPECT_EQ(std::string(buffer + 64, 8), "GGGGGGGG") << "buffer overrun";
        if (result == SCAN_RESULT_END)
            return sections;
        if (result == SCAN_RESULT_ENTRY) {
            EXPECT_NE(std::memchr(buffer, 0, 64), nullptr) << "entry not terminated";
            sections.push_back({buffer, request.foundLine});
        } else if (result != SCAN_RESULT_NONE) {
            ADD_FAILURE() << "unexpected result " << result;
            return sections;
        }
    }
    ADD_FAILURE() << "the scan did not end";
    return sections;
}

std::string ScanSession::Annotate(int line)
{
    std::memset(buffer, 'G', sizeof buffer);
    std::snprintf(buffer, 64, "%d", line + 1);
    std::string lineText = text.Line(line);
    request.line = line;
    request.buffer = buffer;
    request.bufferSize = 64;
    request.lineText = lineText.data();
    request.lineLength = (int32_t)lineText.size();
    EXPECT_EQ(Call(SCAN_MODE_ANNOTATE), 0);
    EXPECT_EQ(std::string(buffer + 64, 8), "GGGGGGGG") << "buffer overrun";
    return buffer;
}

std::string ScanSession::StatusCall(int32_t mode, int line, int column)
{
    std::memset(status, 'G', sizeof status);
    // An empty string to start with: a scanner that writes nothing gives an empty status, not the
    // fill bytes.
    status[0] = '\0';
    std::string lineText = text.Line(line);
    request.line = line;
    request.column = column;
    request.buffer = status;
    request.bufferSize = 256;
    request.lineText = lineText.data();
    request.lineLength = (int32_t)lineText.size();
    EXPECT_EQ(Call(mode), 0);
    EXPECT_EQ(std::string(status + 256, 8), "GGGGGGGG") << "buffer overrun";
    return status;
}

std::string ScanSession::Status(int line, int column)
{
    return StatusCall(SCAN_MODE_STATUS, line, column);
}

std::string ScanSession::Selection(int anchorLine, int anchorColumn, int line, int column)
{
    // StatusCall sets only line and column, so the anchor has to be in the request before it runs.
    request.line2 = anchorLine;
    request.column2 = anchorColumn;
    return StatusCall(SCAN_MODE_SELECTION, line, column);
}

std::vector<Section> ListText(const char *exportName, const std::vector<std::string> &lines)
{
    ScanText text(lines);
    ScanSession session(exportName, text);
    session.Attach();
    std::vector<Section> sections = session.List();
    // Checked after the scan, since a scanner that writes through the line pointer would damage
    // the text itself.
    EXPECT_TRUE(text.GuardsIntact()) << exportName;
    return sections;
}

std::vector<Section> ListFixture(const char *exportName, const char *fixture)
{
    return ListText(exportName, FixtureLines(fixture));
}

} // namespace scantest
