// The characters the 8-bit code page lacks: found once each, in order, in
// UTF-8 and UTF-16 text, and left out of a text without harm to the rest.
#include "Editor/Edit/AnsiCodePage.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// "aΩ€中Ω𝄞ä": € and ä are characters of the code page, Ω, 中 and the
// character beyond 16 bits are not.
const std::wstring kMixedWide = L"a\u03A9\u20AC\u4E2D\u03A9\U0001D11E\u00E4";
const std::string kMixedUtf8 = "a\xCE\xA9\xE2\x82\xAC\xE4\xB8\xAD\xCE\xA9\xF0\x9D\x84\x9E\xC3\xA4";
const std::wstring kUnheld = L"\u03A9\u4E2D\U0001D11E";

TEST(AnsiCodePage, UnheldCharactersAreListedOnceInOrder)
{
    EXPECT_EQ(kUnheld, AnsiCodePage_UnheldUtf16(kMixedWide.data(), (int)kMixedWide.size()));
    std::wstring unheld;
    AnsiCodePage_CollectUnheldUtf8(kMixedUtf8.data(), (int)kMixedUtf8.size(), unheld);
    EXPECT_EQ(kUnheld, unheld);
    // A second line adds only what is new.
    const std::string more = "\xCE\xA9\xD0\x96"; // Ω Ж
    AnsiCodePage_CollectUnheldUtf8(more.data(), (int)more.size(), unheld);
    EXPECT_EQ(kUnheld + L"\u0416", unheld);
    // Every character of the code page is held, the five undefined bytes'
    // control characters included.
    std::wstring all;
    for (int byte = 1; byte < 256; ++byte)
        all += (wchar_t)AnsiCodePage_ToUnicode((unsigned char)byte);
    EXPECT_EQ(L"", AnsiCodePage_UnheldUtf16(all.data(), (int)all.size()));
}

TEST(AnsiCodePage, UnheldCharactersAreFoundAfterAsciiOfAnyLength)
{
    // The ASCII before the first other byte is passed in steps of eight
    // bytes: a character the code page lacks is found at every offset of
    // such a step, and a sequence that the end cuts stays one byte's
    // character (held) wherever it stands.
    for (int ascii = 0; ascii <= 17; ++ascii) {
        SCOPED_TRACE(ascii);
        const std::string prefix(static_cast<size_t>(ascii), 'a');
        std::wstring unheld;
        const std::string omega = prefix + "\xCE\xA9" + prefix;
        AnsiCodePage_CollectUnheldUtf8(omega.data(), (int)omega.size(), unheld);
        EXPECT_EQ(L"\u03A9", unheld);
        unheld.clear();
        const std::string held = prefix + "\xC3\xA4\xE2\x82\xAC" + prefix + "\xE4";
        AnsiCodePage_CollectUnheldUtf8(held.data(), (int)held.size(), unheld);
        EXPECT_EQ(L"", unheld);
    }
}

TEST(AnsiCodePage, KeepingHeldCharactersRemovesOnlyTheOthers)
{
    EXPECT_EQ(L"a\u20AC\u00E4", AnsiCodePage_KeepHeldUtf16(kMixedWide.data(), (int)kMixedWide.size()));
    EXPECT_EQ("a\xE2\x82\xAC\xC3\xA4", AnsiCodePage_KeepHeldUtf8(kMixedUtf8));
    // Half a pair at the end and a UTF-8 sequence cut by the end are
    // characters of their own: the lone surrogate goes, the byte stays as
    // the Latin-1 character it stands for.
    const std::wstring cut = L"x\xD834";
    EXPECT_EQ(L"x", AnsiCodePage_KeepHeldUtf16(cut.data(), (int)cut.size()));
    EXPECT_EQ(std::wstring(L"\xD834"), AnsiCodePage_UnheldUtf16(cut.data(), (int)cut.size()));
    EXPECT_EQ("x\xE4", AnsiCodePage_KeepHeldUtf8(std::string("x\xE4", 2)));
}

} // namespace
