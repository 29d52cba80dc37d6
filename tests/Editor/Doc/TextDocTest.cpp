// The text document without a window: a new text starts with the default
// file format, whatever the text before it was read from.
#include "Editor/Doc/TextDoc.h"

#include <gtest/gtest.h>

TEST(TextDoc, NewTextStartsWithTheDefaultFormat)
{
    CTextDoc doc;
    doc.SetFileFormat(TextFileFormat{TEXT_ENCODING_UTF16BE, 1, 1, 1, 0});
    ASSERT_TRUE(doc.OnNewDocument());
    const TextFileFormat format = doc.GetFileFormat();
    EXPECT_EQ(format.encoding, TEXT_ENCODING_ANSI);
    EXPECT_EQ(format.lfOnly, 0);
    EXPECT_EQ(format.bom, 0);
    EXPECT_EQ(format.undecoded, 0);
    EXPECT_EQ(format.finalLineEnd, 1);
}
