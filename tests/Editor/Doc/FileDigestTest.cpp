// The digest of a file's bytes: the published values of its hash, the same
// digest however the bytes come in pieces, and a file read back whole.
#include "Editor/Doc/FileDigest.h"

#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>

using namespace qwtest;

namespace {

uint64_t DigestOf(const std::string &bytes)
{
    ByteDigest digest;
    digest.Add(bytes.data(), bytes.size());
    return digest.Value();
}

std::string Counting(size_t length)
{
    std::string bytes(length, '\0');
    for (size_t i = 0; i < length; ++i)
        bytes[i] = static_cast<char>(i * 7 + i / 256);
    return bytes;
}

} // namespace

TEST(FileDigest, KnownValuesOfTheHash)
{
    const struct {
        std::string bytes;
        uint64_t digest;
    } cases[] = {
        {"", 0xEF46DB3751D8E999ULL},
        {"a", 0xD24EC4F1A98C6E5BULL},
        {"abc", 0x44BC2CF5AD770999ULL},
        {"Nobody inspects the spammish repetition", 0xFBCEA83C8A378BF1ULL},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.digest, DigestOf(c.bytes)) << c.bytes;
}

// Every cut of the bytes into two or three pieces gives the digest of the
// whole; a byte changed anywhere gives another one.
TEST(FileDigest, PiecesDoNotMatterButEveryByteDoes)
{
    const std::string bytes = Counting(100);
    const uint64_t whole = DigestOf(bytes);
    for (size_t first = 0; first <= bytes.size(); ++first) {
        for (size_t second = first; second <= bytes.size(); second += 13) {
            ByteDigest digest;
            digest.Add(bytes.data(), first);
            digest.Add(bytes.data() + first, second - first);
            digest.Add(bytes.data() + second, bytes.size() - second);
            EXPECT_EQ(whole, digest.Value()) << first << " " << second;
            EXPECT_EQ(bytes.size(), digest.Length());
        }
    }
    for (size_t at = 0; at < bytes.size(); ++at) {
        std::string changed = bytes;
        changed[at] ^= 1;
        EXPECT_NE(whole, DigestOf(changed)) << at;
    }
    ByteDigest digest;
    digest.Add(bytes.data(), bytes.size());
    digest.Reset();
    EXPECT_EQ(DigestOf(""), digest.Value());
}

// A file of several read blocks is read from its start, wherever its
// handle stood.
TEST(FileDigest, FileIsReadWhole)
{
    TempDir dir;
    const std::string path = dir.File("d.bin");
    const std::string bytes = Counting(600000);
    ASSERT_TRUE(WriteFileBytes(path, bytes));
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    LARGE_INTEGER middle;
    middle.QuadPart = 1000;
    SetFilePointerEx(file, middle, nullptr, FILE_BEGIN);
    const FileDigest read = FileDigest_Read(file);
    CloseHandle(file);
    EXPECT_TRUE(read.known);
    EXPECT_EQ(bytes.size(), read.length);
    EXPECT_EQ(DigestOf(bytes), read.value);
    ByteDigest same;
    same.Add(bytes.data(), bytes.size());
    EXPECT_TRUE(read == FileDigest::Of(same));
    EXPECT_FALSE(FileDigest() == FileDigest());
}
