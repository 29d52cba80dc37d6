// File names as message boxes show them: whole while they fit, else their
// start and end around "...", within the width given.
#include "Framework/BoxName.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A screen DC with the GUI font selected.
class FontDc {
public:
    FontDc() : m_dc(GetDC(nullptr)), m_old(m_dc ? SelectObject(m_dc, GetStockObject(DEFAULT_GUI_FONT)) : nullptr) {}
    ~FontDc()
    {
        if (!m_dc)
            return;
        SelectObject(m_dc, m_old);
        ReleaseDC(nullptr, m_dc);
    }
    HDC Get() const { return m_dc; }
    int Width(const std::string &text) const
    {
        SIZE size = {0, 0};
        GetTextExtentPoint32A(m_dc, text.data(), static_cast<int>(text.size()), &size);
        return size.cx;
    }

private:
    HDC m_dc;
    HGDIOBJ m_old;
};

// A name of the alphabet over and over, so that each part of it is told
// from the others by where it stands.
std::string Alphabet(size_t length)
{
    std::string name;
    for (size_t i = 0; i < length; ++i)
        name += static_cast<char>('A' + i % 26);
    return name;
}

} // namespace

TEST(BoxName, NamesThatFitStayWhole)
{
    FontDc dc;
    ASSERT_NE(dc.Get(), nullptr);
    for (const std::string &name : {std::string(), std::string("C:\\Texte\\Brief.txt"), Alphabet(40)}) {
        const int width = dc.Width(name);
        EXPECT_STREQ(AfxShortenName(dc.Get(), name.c_str(), width), name.c_str());
    }
}

TEST(BoxName, LongNamesKeepTheirStartAndEndWithinTheWidth)
{
    FontDc dc;
    ASSERT_NE(dc.Get(), nullptr);
    const int maxWidth = 300;
    for (const size_t length : {60u, 300u, 1u << 20}) {
        SCOPED_TRACE(length);
        const std::string name = "Z:\\" + Alphabet(length) + ".txt";
        const std::string shown = AfxShortenName(dc.Get(), name.c_str(), maxWidth).GetString();
        EXPECT_LE(dc.Width(shown), maxWidth);
        const size_t dots = shown.find("...");
        ASSERT_NE(dots, std::string::npos) << shown;
        // Start and end each take about half of the width.
        const std::string head = shown.substr(0, dots);
        const std::string tail = shown.substr(dots + 3);
        EXPECT_EQ(name.compare(0, head.size(), head), 0) << shown;
        EXPECT_EQ(name.compare(name.size() - tail.size(), tail.size(), tail), 0) << shown;
        EXPECT_GT(dc.Width(head), maxWidth / 3) << shown;
        EXPECT_GT(dc.Width(tail), maxWidth / 3) << shown;
    }
}

TEST(BoxName, ControlCharactersAreShownAsQuestionMarks)
{
    FontDc dc;
    ASSERT_NE(dc.Get(), nullptr);
    EXPECT_STREQ(AfxShortenName(dc.Get(), "a\nb\tc\rd.txt", 1000), "a?b?c?d.txt");
}

TEST(BoxName, WithoutADcEachCharacterCountsAsSixteenPixels)
{
    const std::string name = Alphabet(100);
    EXPECT_STREQ(AfxShortenName(nullptr, name.c_str(), 160 + 3 * 16), (name.substr(0, 5) + "..." + name.substr(95)).c_str());
    EXPECT_STREQ(AfxShortenName(nullptr, "short", 160), "short");
}

TEST(BoxName, TheBoxFormFitsHalfTheScreen)
{
    const std::string name = Alphabet(1000);
    const std::string shown = AfxBoxName(name.c_str()).GetString();
    ASSERT_NE(shown.find("..."), std::string::npos);
    EXPECT_LT(shown.size(), name.size());
    EXPECT_EQ(shown.compare(0, 3, "ABC"), 0) << shown;
    EXPECT_EQ(std::string(AfxBoxName("C:\\kurz.txt")), "C:\\kurz.txt");
}
