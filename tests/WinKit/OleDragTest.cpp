/*
 * Checks the data put on offer for dragging a file or a text. A test fills a COleDataSource
 * through Ole_OfferFile or Ole_OfferText, then Offered reads one format back as raw bytes to
 * compare with the expected layout. The two drag calls get only input for which they return 0.
 */
#include "WinKit/OleDrag.h"

#include "Framework/OleDataObject.h"
#include "Framework/OleDataSource.h"
#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <shlobj.h>

#include <string>

namespace {

// The bytes offered in a format, read back as a drop target gets them.
std::string Offered(COleDataSource &source, CLIPFORMAT format)
{
    COleDataObject data;
    data.Attach(source.GetDataObject(), FALSE);
    HGLOBAL block = data.GetGlobalData(format);
    if (!block)
        return std::string();
    // GlobalSize may exceed the size asked for, so the tests compare only the leading bytes.
    std::string bytes(static_cast<const char *>(GlobalLock(block)), GlobalSize(block));
    GlobalUnlock(block);
    GlobalFree(block);
    return bytes;
}

} // namespace

TEST(OleDrag, FileIsOfferedWithItsFullPath)
{
    qwtest::TempDir dir;
    ASSERT_TRUE(qwtest::WriteFileBytes(dir.File("zieh.txt"), "x"));
    char previous[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, previous);
    // The bare file name below is found through this directory, while the offered path has to be
    // full.
    SetCurrentDirectoryA(dir.Path().c_str());

    COleDataSource source;
    ASSERT_TRUE(Ole_OfferFile(source, "zieh.txt"));
    std::string block = Offered(source, CF_HDROP);
    std::string full = dir.File("zieh.txt");
    ASSERT_GE(block.size(), full.size() + 24);
    DROPFILES header;
    memcpy(&header, block.data(), sizeof header);
    // The name list starts right after the 20 bytes of DROPFILES. One NUL ends the name, a second
    // one the list.
    EXPECT_EQ(20u, header.pFiles);
    EXPECT_FALSE(header.fWide);
    EXPECT_EQ(0, lstrcmpiA(full.c_str(), block.c_str() + 20));
    EXPECT_EQ('\0', block[20 + full.size()]);
    EXPECT_EQ('\0', block[21 + full.size()]);

    COleDataSource none;
    EXPECT_FALSE(Ole_OfferFile(none, "fehlt.txt"));
    EXPECT_FALSE(Ole_OfferFile(none, (std::string(300, 'x') + ".txt").c_str()));
    EXPECT_EQ(0, Ole_DragFile("fehlt.txt"));
    SetCurrentDirectoryA(previous);
}

TEST(OleDrag, TextInEachForm)
{
    COleDataSource ansi;
    // The length -1 takes the text up to its NUL. The literal is split because the e would
    // otherwise join the hex escape.
    ASSERT_TRUE(Ole_OfferText(ansi, "Gr\xfc\xdf" "e", -1, OLE_TEXT_ANSI));
    EXPECT_EQ(std::string("Gr\xfc\xdf" "e\0", 6), Offered(ansi, CF_TEXT).substr(0, 6));
    EXPECT_TRUE(Offered(ansi, CF_UNICODETEXT).empty());

    // UTF-8: 8-bit receivers get Latin-1, wide ones UTF-16.
    COleDataSource utf8;
    ASSERT_TRUE(Ole_OfferText(utf8, "\xc3\xa4\xe2\x82\xac!", -1, OLE_TEXT_UTF8));
    // The euro sign has no Latin-1 byte and becomes FF.
    EXPECT_EQ(std::string("\xe4\xff!\0", 4), Offered(utf8, CF_TEXT).substr(0, 4));
    std::string wide = Offered(utf8, CF_UNICODETEXT);
    // Three UTF-16 units and the NUL make 8 bytes.
    ASSERT_GE(wide.size(), 8u);
    EXPECT_EQ(0, memcmp(wide.data(), L"\u00e4\u20ac!", 8));

    COleDataSource utf16;
    ASSERT_TRUE(Ole_OfferText(utf16, L"a\u20acb", 3, OLE_TEXT_UTF16));
    EXPECT_EQ(std::string("a\xff" "b\0", 4), Offered(utf16, CF_TEXT).substr(0, 4));
    EXPECT_EQ(0, memcmp(Offered(utf16, CF_UNICODETEXT).data(), L"a\u20acb", 8));

    COleDataSource empty;
    EXPECT_FALSE(Ole_OfferText(empty, "", -1, OLE_TEXT_ANSI));
    EXPECT_FALSE(Ole_OfferText(empty, L"", -1, OLE_TEXT_UTF16));
    EXPECT_EQ(0, Ole_DragText("", 0, OLE_TEXT_ANSI));
}
