#include "tests/Scan/ResumedScan.h"

#include <gtest/gtest.h>

#include <random>

namespace scantest {

void ExpectResumedEqualsFresh(ScanSession &session, const char *exportName, ScanText &text,
                              int changedLine, const std::string &what)
{
    std::vector<Section> resumed = session.List(changedLine);
    ScanSession fresh(exportName, text);
    fresh.Attach();
    EXPECT_EQ(resumed, fresh.List(0)) << what << " at line " << changedLine;
}

void ExpectRandomEditsResumeLikeFresh(const char *exportName, ScanText &text,
                                      const std::vector<std::string> &replacements,
                                      unsigned seed, int edits)
{
    ASSERT_FALSE(replacements.empty());
    ScanSession session(exportName, text);
    session.Attach();
    // The first full scan gives the scanner a list to resume from.
    session.List(0);
    std::mt19937 random(seed);
    for (int edit = 0; edit < edits; ++edit) {
        // One past the last line is a valid pick: an insert there appends, while a replacement or
        // removal there changes nothing and the comparison still runs.
        int line = (int)(random() % (text.LineCount() + 1));
        const std::string &replacement = replacements[random() % replacements.size()];
        int kind = (int)(random() % 3);
        if (kind == 0 && line < text.LineCount())
            text.SetLine(line, replacement);
        else if (kind == 1)
            text.InsertLine(line, replacement);
        else if (line < text.LineCount())
            text.RemoveLines(line, 1);
        ExpectResumedEqualsFresh(session, exportName, text, line,
                                 "random edit " + std::to_string(edit) + " (seed " +
                                     std::to_string(seed) + ")");
        if (::testing::Test::HasFailure())
            return;
    }
}

} // namespace scantest
