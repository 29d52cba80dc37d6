// Base64 in one piece and in chunks.
#include "TextLib/Base64.h"
#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <random>
#include <string>
#include <vector>

namespace {

// Checks the Base64 functions against known texts, against each other in a round trip, and in
// chunks against the one-piece result. Encode and Decode wrap the one-piece calls. EncodeChunks
// carries one state variable through its calls and ends with an empty one that flushes it. Chunked
// output has no padding, so StripPadding is applied before the two forms are compared.
std::string Encode(const std::string &bytes, int lineLength = 0)
{
    // Three bytes become four characters plus line breaks; at the shortest line length used here,
    // 3, that is 16/9 per byte and fits. Filling with 'Z' makes the check for the final zero
    // meaningful.
    std::vector<char> buffer(bytes.size() * 2 + 8, 'Z');
    int n = Base64_EncodeA(bytes.data(), (int)bytes.size(), buffer.data(), lineLength);
    EXPECT_EQ(buffer[n], '\0');
    return std::string(buffer.data(), (size_t)n);
}

std::string Decode(const std::string &text, int capacity = 1000)
{
    // At least one element, so that data() is a usable pointer even when the capacity passed on is
    // 0.
    std::vector<char> buffer(capacity > 0 ? capacity : 1);
    int n = Base64_DecodeA(buffer.data(), capacity, text.c_str(), -1);
    return std::string(buffer.data(), (size_t)n);
}

// Encodes in chunks cut at the given sizes, then finishes.
std::string EncodeChunks(const std::string &bytes, const std::vector<int> &cuts, int lineLength)
{
    uint32_t state = 0;
    std::string text;
    std::vector<char> buffer(bytes.size() * 2 + 16);
    size_t at = 0;
    for (int cut : cuts) {
        int n = Base64_EncodeChunkA(bytes.data() + at, cut, &state, buffer.data(), lineLength);
        text.append(buffer.data(), (size_t)n);
        at += (size_t)cut;
    }
    // The call without input writes the bits still held in state and sets it back to 0. Leaving it
    // out would lose the end of any text whose length is not a multiple of 3.
    int n = Base64_EncodeChunkA(nullptr, 0, &state, buffer.data(), lineLength);
    text.append(buffer.data(), (size_t)n);
    EXPECT_EQ(state, 0u);
    return text;
}

std::string StripPadding(std::string text)
{
    // The characters are stripped in any order because padding can stand on a line of its own.
    // Breaks inside the text stay and are compared.
    while (!text.empty() && (text.back() == '=' || text.back() == '\n'))
        text.pop_back();
    return text;
}

} // namespace

TEST(Base64, FixedTexts)
{
    EXPECT_EQ(Encode("abc"), "YWJj");
    EXPECT_EQ(Encode("ab"), "YWI=");
    EXPECT_EQ(Encode("a"), "YQ==");
    EXPECT_EQ(Encode(""), "");
    EXPECT_EQ(Encode("abcdef", 4), "YWJj\nZGVm\n");
    EXPECT_EQ(Encode("abcd", 4), "YWJj\nZA==\n");
    // Padding counts towards the line length, and the short last line gets a break too.
    EXPECT_EQ(Encode("abcd", 3), "YWJ\njZA\n==\n");
    EXPECT_EQ(Decode("YW\nJj \r\n"), "abc");
    EXPECT_EQ(Decode("YQ=="), "a");
    EXPECT_EQ(Decode("YWJjZGVm", 4), "abcd");
    EXPECT_EQ(Decode("YWJj", 0), "");
    EXPECT_EQ(Base64_DecodeA(nullptr, 0, "YWJj", -1), 0);
    EXPECT_EQ(Base64_DecodedLengthA("YWJj", -1), 3);
    EXPECT_EQ(Base64_DecodedLengthA("////", -1), 3);
    // The first four characters are "YW J". The blank does not count, and three digits of 6 bits
    // give 18 bits, so 2 whole bytes.
    EXPECT_EQ(Base64_DecodedLengthA("YW Jj==", 4), 2);
    char two[4];
    EXPECT_EQ(Base64_DecodeA(two, 4, "YWJj", 2), 1) << "the length bounds the text";
}

TEST(Base64, ChunksMatchOnePiece)
{
    EXPECT_EQ(EncodeChunks("abc", {1, 1, 1}, 0), "YWJj");
    EXPECT_EQ(EncodeChunks("a", {1}, 0), "YQ");
    EXPECT_EQ(EncodeChunks("ab", {1, 1}, 0), "YWI");

    std::mt19937 random(11);
    for (int length = 0; length <= 100; length++) {
        std::string bytes((size_t)length, '\0');
        for (char &b : bytes)
            b = (char)random();
        // Gives 0, 4 or 8, where 0 means no line breaks.
        int lineLength = (int)(random() % 3) * 4;
        std::vector<int> cuts;
        for (int left = length; left > 0;) {
            int cut = 1 + (int)(random() % 7);
            // The last cut is trimmed to what is left, so the cuts add up to the length. Length 0
            // has no cuts and tests the finishing call alone.
            cut = cut > left ? left : cut;
            cuts.push_back(cut);
            left -= cut;
        }
        std::string whole = Encode(bytes, lineLength);
        EXPECT_EQ(StripPadding(EncodeChunks(bytes, cuts, lineLength)), StripPadding(whole));
        ASSERT_EQ(Decode(whole), bytes);

        // Decoding in chunks with a small output buffer keeps the state.
        uint32_t state = 0;
        std::string decoded;
        // Five is no multiple of four, so groups are split between calls. The last call may name
        // more characters than remain; the terminator from c_str() has to end it.
        for (size_t at = 0; at < whole.size(); at += 5) {
            char out[8];
            int n = Base64_DecodeChunkA(out, 8, &state, whole.c_str() + at, 5);
            decoded.append(out, (size_t)n);
        }
        EXPECT_EQ(decoded, bytes);
    }
}

TEST(Base64, WideForms)
{
    // 0x4E62 has the low byte 0x62, the letter b, so the units encode like "abc".
    const wchar_t units[] = {L'a', 0x4E62, L'c'};
    wchar_t text[16];
    EXPECT_EQ(Base64_EncodeW(units, 3, text, 0), 4);
    EXPECT_STREQ(text, L"YWJj") << "units give their low 8 bits";
    wchar_t back[4];
    EXPECT_EQ(Base64_DecodeW(back, 4, L"YWJj", -1), 3);
    EXPECT_EQ(std::wstring(back, 3), L"abc");

    uint32_t state = 0;
    // Two bytes do not fill a group of three, so they wait in state until the finishing call
    // writes "YWI".
    EXPECT_EQ(Base64_EncodeChunkW("ab", 2, &state, text, 0), 0);
    EXPECT_EQ(Base64_EncodeChunkW(nullptr, 0, &state, text, 0), 3);
    EXPECT_STREQ(text, L"YWI");
    unsigned char bytes[4];
    state = 0;
    // "YW" carries 12 bits: one byte comes out and 4 bits stay in state. With the 12 bits of "Jj"
    // they make the other two bytes.
    EXPECT_EQ(Base64_DecodeChunkW(bytes, 4, &state, L"YW", -1), 1);
    EXPECT_EQ(Base64_DecodeChunkW(bytes + 1, 3, &state, L"Jj", -1), 2);
    EXPECT_EQ(std::string((char *)bytes, 3), "abc");
    EXPECT_EQ(Base64_DecodedLengthW(L"YWJj", -1), 3);
}

TEST(Base64, LargeBufferInLinearTime)
{
    std::string bytes(1 << 20, '\0');
    std::mt19937 random(3);
    for (char &b : bytes)
        b = (char)random();
    DWORD start = GetTickCount();
    std::string text = Encode(bytes, 76);
    EXPECT_EQ(Base64_DecodedLengthA(text.c_str(), -1), (int)bytes.size());
    // The capacity is exactly the decoded size, so decoding must not need room for a terminator.
    EXPECT_EQ(Decode(text, (int)bytes.size()), bytes);
    // A quadratic coder would take hours on a megabyte; the bound only has
    // to tell that apart on a busy machine (the benchmarks give the figure).
    EXPECT_LT(GetTickCount() - start, qwtest::kEventWaitMs);
}
