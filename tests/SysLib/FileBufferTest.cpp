// Tests of the buffered stream: lines across refills, file modes, memory
// streams, resources, positioning and write failures.
#include "SysLib/FileBuffer.h"

#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <io.h>
#include <sys/stat.h>

#include <random>
#include <string>
#include <vector>

using qwtest::ReadFileBytes;
using qwtest::TempDir;
using qwtest::WriteFileBytes;

namespace {

// Calls ReadLineA until it returns a negative value and gathers the lines without their ends. The
// size counts the terminating zero, so a line of size or more characters would arrive as several
// entries; callers pass a size above their longest line.
std::vector<std::string> ReadAllLines(CFileBuffer &stream, int size)
{
    std::vector<std::string> lines;
    std::vector<char> line(size);
    int length;
    // The test is >= 0 because an empty line returns length 0 and must still be collected; a
    // negative result alone ends the loop.
    while ((length = stream.ReadLineA(line.data(), size)) >= 0) {
        // The length excludes the line end and the terminator. Comparing with strlen works because
        // these tests put no zero bytes into their text.
        EXPECT_EQ(static_cast<size_t>(length), strlen(line.data()));
        lines.push_back(line.data());
    }
    return lines;
}

// The last line of the file, "c", has no line end and must still come out as a line before the end
// is reported.
TEST(FileBuffer, LinesEndInCrLfLfOrCr)
{
    TempDir dir;
    std::string text("a\r\nb\nc");
    ASSERT_TRUE(WriteFileBytes(dir.File("lines.txt"), text));
    CFileBuffer file(dir.File("lines.txt").c_str(), 512);
    ASSERT_TRUE(file.IsOpen());
    EXPECT_EQ((std::vector<std::string>{"a", "b", "c"}), ReadAllLines(file, 80));
    EXPECT_TRUE(file.IsEnd());

    // The same from memory, with a lone CR and an empty line.
    std::string more("x\ry\n\nz\r\n");
    CFileBuffer memory;
    ASSERT_TRUE(memory.OpenMemory(&more[0], static_cast<int>(more.size()), 0, nullptr));
    // The closing "\r\n" ends "z" and does not start a fifth, empty line, while the two LFs after
    // "y" do give one.
    EXPECT_EQ((std::vector<std::string>{"x", "y", "", "z"}), ReadAllLines(memory, 80));
}

// The fixed seed makes the same lines on each run, so a failure can be repeated. With an average
// near 45 characters, 400 lines come to some 18,000 bytes, which takes dozens of refills of a
// 512-byte buffer.
TEST(FileBuffer, LinesAcrossRefillsAndInPieces)
{
    // Lines of random length in a small buffer cross every refill boundary.
    std::mt19937 random(7);
    std::string text;
    std::vector<std::string> expected;
    for (int i = 0; i < 400; ++i) {
        // Lengths run from 0 to 89, so each line fits the 100-character destination used below.
        // The letter changes from line to line, which makes a lost or joined line show up in the
        // comparison.
        std::string line(random() % 90, 'a' + i % 26);
        expected.push_back(line);
        // Mixing the two line ends lets a refill boundary fall between a CR and its LF, which must
        // still count as one line end.
        text += line + (i % 3 == 0 ? "\r\n" : "\n");
    }
    TempDir dir;
    ASSERT_TRUE(WriteFileBytes(dir.File("many.txt"), text));
    CFileBuffer file(dir.File("many.txt").c_str(), 512);
    EXPECT_EQ(expected, ReadAllLines(file, 100));

    // A line longer than the destination comes in pieces.
    ASSERT_TRUE(file.OpenA(dir.File("many.txt").c_str(), 0, false));
    // Room for seven characters and the terminator, so a result of 7 means that the line may go
    // on.
    char piece[8];
    std::string first;
    int length;
    // A line of 17 characters would come as 7, 7 and 3. The 3 ends the loop, and the append after
    // the loop adds that last piece.
    while ((length = file.ReadLineA(piece, sizeof piece)) == 7)
        first += piece;
    first += piece;
    EXPECT_EQ(expected[0], first);
}

// OpenMemory takes its size in bytes, here 12 units times 2 or 24, while ReadLineW takes and
// returns counts of UTF-16 units.
TEST(FileBuffer, WideLines)
{
    std::wstring text = L"eins\r\nzwei\n\u20AC";
    CFileBuffer memory;
    ASSERT_TRUE(memory.OpenMemory(&text[0], static_cast<int>(text.size() * 2), 0, nullptr));
    wchar_t line[16];
    EXPECT_EQ(4, memory.ReadLineW(line, 16));
    EXPECT_STREQ(L"eins", line);
    EXPECT_EQ(4, memory.ReadLineW(line, 16));
    EXPECT_STREQ(L"zwei", line);
    EXPECT_EQ(1, memory.ReadLineW(line, 16));
    // The euro sign is stored as the bytes AC 20; the unit must come through whole, although no
    // line end follows it.
    EXPECT_EQ(L'\u20AC', line[0]);
    EXPECT_EQ(-1, memory.ReadLineW(line, 16));
}

// The file holds 3172 pattern bytes and six more, against a buffer of 1024. The reads take 10 and
// then 3162 bytes, so the second one must join buffered bytes with several buffers' worth from the
// file.
TEST(FileBuffer, LargeReadsAndValues)
{
    std::string data;
    // As 7 is odd, the low byte of i * 7 takes on each of the 256 values before it repeats, so
    // zeros, CR, LF and 0xFF pass through Read too.
    for (int i = 0; i < 3 * 1024 + 100; ++i)
        data += static_cast<char>(i * 7);
    data += std::string("\xFF\xFF\xFF\xFF\x01\x02", 6);
    TempDir dir;
    ASSERT_TRUE(WriteFileBytes(dir.File("big.bin"), data));
    CFileBuffer file(1024);
    ASSERT_TRUE(file.OpenA(dir.File("big.bin").c_str(), 0, false));
    std::string head(10, '\0');
    ASSERT_EQ(10, file.Read(&head[0], 10));
    std::string rest(3 * 1024 + 90, '\0');
    ASSERT_EQ(static_cast<int>(rest.size()), file.Read(&rest[0], static_cast<int>(rest.size())));
    EXPECT_EQ(data.substr(0, data.size() - 6), head + rest);
    // Tell counts the bytes handed out, 3172, and not how far the stream has read ahead in the
    // file.
    EXPECT_EQ(static_cast<long>(data.size() - 6), file.Tell());

    // A stored all-ones value is not mistaken for the end.
    EXPECT_EQ(0xFFFFFFFFll, file.ReadDword());
    EXPECT_EQ(-1, file.ReadDword());  // only two bytes left
    // After the failed ReadDword the stream stands at its end although two bytes had remained, and
    // a further Read returns 0, not -1.
    EXPECT_TRUE(file.IsEnd());
    EXPECT_EQ(0, file.Read(&head[0], 4));
}

// Follows one file through mode 1, which keeps the contents, mode 2, which empties them, and the
// append flag. The bytes are read back after Close, when buffered writes must have reached the
// file.
TEST(FileBuffer, ReadWriteModes)
{
    TempDir dir;
    std::string path = dir.File("rw.bin");
    ASSERT_TRUE(WriteFileBytes(path, "0123456789"));

    // Reading, then writing at the read position, then reading on.
    CFileBuffer file(512);
    ASSERT_TRUE(file.OpenA(path.c_str(), 1, false));
    char buffer[8] = {};
    ASSERT_EQ(3, file.Read(buffer, 3));
    // The first read may have taken in the whole file, so the write has to go back to offset 3. It
    // turns "34" into "ab", and reading goes on at 5.
    ASSERT_EQ(2, file.Write("ab", 2));
    EXPECT_EQ(5, file.Tell());
    ASSERT_EQ(2, file.Read(buffer, 2));
    EXPECT_EQ("56", std::string(buffer, 2));
    // A write right after a read-ahead at the start goes to the start.
    ASSERT_EQ(0, file.Seek(0, SEEK_SET) < 0 ? -1 : 0);
    // Fill loads the buffer without moving the read position, which is why the next byte written
    // replaces the "0" at offset 0.
    EXPECT_GT(file.Fill(4), 0);
    ASSERT_EQ(1, file.WriteByte('X'));
    // Overwriting inside the file must not change its length, whether or not the byte has been
    // written out yet.
    EXPECT_EQ(10, file.GetLength());
    ASSERT_TRUE(file.Close());
    std::string bytes;
    ASSERT_TRUE(ReadFileBytes(path, bytes));
    EXPECT_EQ("X12ab56789", bytes);

    // Mode 1 creates a missing file; mode 2 truncates.
    ASSERT_TRUE(file.OpenA(dir.File("new.bin").c_str(), 1, false));
    // The value is stored with its low byte first, so 0x64636261 becomes 61 62 63 64, "abcd"; the
    // 0x7A79 below likewise becomes "yz".
    ASSERT_EQ(4, file.WriteDword(0x64636261));
    ASSERT_TRUE(file.Close());
    ASSERT_TRUE(ReadFileBytes(dir.File("new.bin"), bytes));
    EXPECT_EQ("abcd", bytes);
    ASSERT_TRUE(file.OpenA(dir.File("new.bin").c_str(), 2, false));
    ASSERT_TRUE(file.Close());
    ASSERT_TRUE(ReadFileBytes(dir.File("new.bin"), bytes));
    EXPECT_EQ("", bytes);

    // Append mode writes at the end.
    ASSERT_TRUE(file.OpenA(path.c_str(), 1, true));
    ASSERT_EQ(2, file.WriteWord(0x7A79));
    ASSERT_TRUE(file.Close());
    ASSERT_TRUE(ReadFileBytes(path, bytes));
    EXPECT_EQ("X12ab56789yz", bytes);
    EXPECT_FALSE(file.OpenA(path.c_str(), 7, false));
}

TEST(FileBuffer, ReadOnlyFiles)
{
    TempDir dir;
    std::string path = dir.File("ro.txt");
    ASSERT_TRUE(WriteFileBytes(path, "keep"));
    ASSERT_EQ(0, _chmod(path.c_str(), _S_IREAD));
    // Tries to open the file for writing to learn whether the attribute has an effect here.
    // OPEN_EXISTING leaves the contents alone.
    HANDLE probe = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (probe != INVALID_HANDLE_VALUE) {
        // Wine running as the superuser does not enforce the attribute.
        CloseHandle(probe);
        // Windows refuses to delete a read-only file, so the attribute is removed before the test
        // leaves the file to the folder's cleanup.
        _chmod(path.c_str(), _S_IREAD | _S_IWRITE);
        GTEST_SKIP() << "the read-only attribute is not enforced here";
    }
    CFileBuffer file;
    // Read and write of a write-protected file fails and keeps it whole.
    EXPECT_FALSE(file.OpenA(path.c_str(), 1, false));
    std::string bytes;
    ASSERT_TRUE(ReadFileBytes(path, bytes));
    EXPECT_EQ("keep", bytes);
    // Creating over it is an explicit overwrite: it is made writable.
    ASSERT_TRUE(file.OpenA(path.c_str(), 2, false));
    ASSERT_EQ(3, file.Write("new", 3));
    ASSERT_TRUE(file.Close());
    ASSERT_TRUE(ReadFileBytes(path, bytes));
    EXPECT_EQ("new", bytes);
}

TEST(FileBuffer, FormattedWrites)
{
    CFileBuffer stream;
    ASSERT_TRUE(stream.OpenGrowable(nullptr));
    EXPECT_EQ(10, stream.PrintA("%s=%04i;", "Menu", 42));
    // The result 2 counts units; the stream itself grows by four bytes, AC 20 37 00.
    EXPECT_EQ(2, stream.PrintW(L"\u20AC%i", 7));  // units, two bytes each
    char *data = reinterpret_cast<char *>(stream.GetBuffer());
    // Ten characters, four bytes of wide text and two zero bytes behind the data make 16. The
    // literal is split because \x20 would otherwise take the 7 as a further hex digit.
    EXPECT_EQ(std::string("Menu=0042;\xAC\x20" "7\0\0\0", 16), std::string(data, 16));
    ASSERT_TRUE(stream.Close());
    free(data);

    // Output that does not fit a fixed buffer is not reported as written.
    char fixed[4];
    ASSERT_TRUE(stream.OpenMemory(fixed, sizeof fixed, 3, nullptr));
    // The text has 16 characters, so a result of 16 would claim a full write. An error and a
    // shorter count are both accepted.
    EXPECT_LT(stream.PrintA("%s", "longer than four"), 16);
}

TEST(FileBuffer, MemoryStreams)
{
    CFileBuffer growable;
    ASSERT_TRUE(growable.OpenGrowable(nullptr));
    ASSERT_EQ(10, growable.Write("0123456789", 10));
    EXPECT_EQ(0x8000, growable.GetCapacity());
    BYTE *data = growable.GetBuffer();
    // Two zero bytes follow the data although they are not part of its length, so the block can be
    // used as a string of either character width.
    EXPECT_EQ(std::string("0123456789\0\0", 12), std::string(reinterpret_cast<char *>(data), 12));
    EXPECT_EQ(10, growable.GetLength());
    // Returns the old position 10 and moves to 6, which leaves four bytes for the next read.
    EXPECT_EQ(10, growable.Seek(-4, SEEK_END));
    // The destination lies in the stream's own block, 20 bytes in and so behind the ten data
    // bytes, which keeps the read from overwriting its source.
    EXPECT_EQ(4, growable.Read(data + 20, 8));  // reads up to the end only
    // Seeks stay within the data.
    growable.Seek(100, SEEK_SET);
    EXPECT_EQ(10, growable.Tell());
    growable.Seek(-100, SEEK_CUR);
    EXPECT_EQ(0, growable.Tell());
    ASSERT_TRUE(growable.Close());
    free(data);  // a growable block is the caller's once taken

    char fixed[8];
    CFileBuffer stream;
    ASSERT_TRUE(stream.OpenMemory(fixed, sizeof fixed, 3, nullptr));
    EXPECT_EQ(8, stream.Write("12345678", 8));
    // The eight bytes before filled the array exactly; a fixed block does not grow, so one more
    // byte fails and the contents stay.
    EXPECT_EQ(-1, stream.Write("9", 1));
    EXPECT_EQ("12345678", std::string(fixed, 8));

    // A caller's block is taken over and grows.
    char *block = static_cast<char *>(malloc(3));
    memcpy(block, "abc", 3);
    ASSERT_TRUE(stream.OpenMemory(block, 3, 1, nullptr));
    std::string more(40000, 'x');
    // The write goes behind the three bytes already there, for 40003 in all. The old pointer may
    // be stale after that, so the block is fetched again with GetBuffer.
    ASSERT_EQ(40000, stream.Write(more.data(), 40000));
    char *grown = reinterpret_cast<char *>(stream.GetBuffer());
    EXPECT_EQ("abc" + more, std::string(grown));
    ASSERT_TRUE(stream.Close());
    free(grown);

    // Read-only memory cannot be written; an empty one is at its end.
    ASSERT_TRUE(stream.OpenMemory(fixed, 0, 0, nullptr));
    EXPECT_TRUE(stream.IsEnd());
    EXPECT_EQ(-1, stream.Write("x", 1));
    EXPECT_FALSE(stream.OpenMemory(fixed, 1, 4, nullptr));
}

// The prefix is matched in either case and with either slash, but needs two separators. The names
// and numbers used here must exist in the resources of the test program.
TEST(FileBuffer, Resources)
{
    struct Case {
        const char *path;
        bool ok;
        const char *start;
    } cases[] = {
        {"RES://DATA/12", true, "resource twelve"},
        {"res:\\\\html\\page", true, "<p>page</p>"},
        {"Res:/\\12", true, "resource twelve"},  // no type: "DATA"
        {"RES://DATA/13", false, ""},
        {"RES:/DATA/12", false, ""},  // one separator: a file name
    };
    for (const Case &c : cases) {
        CFileBuffer stream;
        EXPECT_EQ(c.ok, stream.OpenA(c.path, 0, false)) << c.path;
        if (!c.ok)
            continue;
        char line[32];
        ASSERT_GT(stream.ReadLineA(line, sizeof line), 0) << c.path;
        EXPECT_STREQ(c.start, line) << c.path;
        EXPECT_FALSE(stream.IsWritable());
    }
    CFileBuffer stream;
    ASSERT_TRUE(stream.OpenResourceIdA(12, nullptr));
    EXPECT_EQ(static_cast<long>(strlen("resource twelve\r\nsecond line")), stream.GetLength());
    ASSERT_TRUE(stream.OpenResourceW(L"PAGE", MAKEINTRESOURCEW(23)));
    ASSERT_TRUE(stream.OpenW(L"RES://HTML/page", 0, false));
}

// A back end in memory that counts the seeks that move it and can refuse
// writes.
struct CountingBackEnd {
    std::string data;
    long position = 0;
    int moves = 0;
    bool failWrites = false;

    static CountingBackEnd *Of(INT_PTR context) { return reinterpret_cast<CountingBackEnd *>(context); }
    static int Read(INT_PTR context, void *buffer, int count)
    {
        CountingBackEnd *b = Of(context);
        // Cuts the count to what is left: at position 1536 of 2000 bytes a request for 512 gives
        // 464. The lower bound of 0 covers a position behind the end.
        int n = std::max(0, std::min(count, static_cast<int>(b->data.size()) - static_cast<int>(b->position)));
        memcpy(buffer, b->data.data() + b->position, n);
        b->position += n;
        return n;
    }
    static int Write(INT_PTR context, const void *data, int count)
    {
        CountingBackEnd *b = Of(context);
        if (b->failWrites)
            return -1;
        // replace cuts the number of bytes removed to what the string still has, so a write across
        // the end overwrites the rest and extends the data.
        b->data.replace(b->position, count, static_cast<const char *>(data), count);
        b->position += count;
        return count;
    }
    static long Seek(INT_PTR context, long offset, int origin)
    {
        CountingBackEnd *b = Of(context);
        long base = origin == SEEK_SET ? 0 : origin == SEEK_CUR ? b->position : static_cast<long>(b->data.size());
        // A seek by 0 from the current position just asks where the back end stands, so it is not
        // counted as a move.
        if (!(origin == SEEK_CUR && offset == 0))
            ++b->moves;
        b->position = base + offset;
        return b->position;
    }
    static int Close(INT_PTR) { return 0; }
};

TEST(FileBuffer, SeekInsideTheBufferLeavesTheBackEnd)
{
    CountingBackEnd backEnd;
    for (int i = 0; i < 2000; ++i)
        backEnd.data += static_cast<char>('A' + i % 26);
    CFileBuffer stream(1024);
    ASSERT_TRUE(stream.Attach(reinterpret_cast<INT_PTR>(&backEnd), CountingBackEnd::Read, CountingBackEnd::Close,
                              nullptr, CountingBackEnd::Seek));
    char c;
    ASSERT_EQ(1, stream.Read(&c, 1));
    // The buffer of 1024 reads ahead 512 bytes, as BufferSizes expects, so offsets 500 and 400 are
    // already loaded and need no seek in the back end.
    EXPECT_EQ(1, stream.Seek(500, SEEK_SET));
    EXPECT_EQ(500, stream.Seek(-100, SEEK_CUR));
    EXPECT_EQ(0, backEnd.moves);
    ASSERT_EQ(1, stream.Read(&c, 1));
    EXPECT_EQ('A' + 400 % 26, c);
    // Outside the buffer the back end moves.
    EXPECT_EQ(401, stream.Seek(1500, SEEK_SET));
    EXPECT_EQ(1, backEnd.moves);
    ASSERT_EQ(1, stream.Read(&c, 1));
    EXPECT_EQ('A' + 1500 % 26, c);
    // Asked after the moves were checked, since finding the length may itself seek in the back
    // end.
    EXPECT_EQ(2000, stream.GetLength());
    // No get-buffer on an attached stream.
    BYTE *data = nullptr;
    EXPECT_EQ(-1, stream.Peek(0, &data, 1));
}

TEST(FileBuffer, FailedWritesAreReported)
{
    CountingBackEnd backEnd;
    backEnd.failWrites = true;
    CFileBuffer stream(512);
    ASSERT_TRUE(stream.Attach(reinterpret_cast<INT_PTR>(&backEnd), CountingBackEnd::Read, CountingBackEnd::Close,
                              CountingBackEnd::Write, CountingBackEnd::Seek));
    EXPECT_EQ(5, stream.Write("hello", 5));  // buffered
    // The write before it succeeded because five bytes fit the buffer; the refusal by the back end
    // comes to light only when they are passed on.
    EXPECT_FALSE(stream.Flush());
    EXPECT_EQ(5, stream.Write("hello", 5));
    EXPECT_FALSE(stream.Close());  // the last bytes could not be written
    // Close has put the buffer back to its default of 0x8000 bytes, so the text must exceed 32768
    // for Write to meet the back end's failure itself.
    std::string big(40000, 'x');  // more than the buffer holds
    ASSERT_TRUE(stream.Attach(reinterpret_cast<INT_PTR>(&backEnd), CountingBackEnd::Read, CountingBackEnd::Close,
                              CountingBackEnd::Write, CountingBackEnd::Seek));
    EXPECT_EQ(-1, stream.Write(big.data(), 40000));
    // Writes are allowed again before Close, so that anything still buffered can go out and Close
    // can succeed.
    backEnd.failWrites = false;
    EXPECT_TRUE(stream.Close());
}

TEST(FileBuffer, BufferSizes)
{
    CFileBuffer stream(1024);
    EXPECT_EQ(1024, stream.GetCapacity());
    EXPECT_EQ(512, stream.GetReadAhead());
    TempDir dir;
    ASSERT_TRUE(stream.OpenA(dir.File("s.bin").c_str(), 2, false));
    // The size cannot be changed while a file is open.
    EXPECT_EQ(-1, stream.SetBufferSize(4096, 0));
    ASSERT_TRUE(stream.Close());
    EXPECT_EQ(0x8000, stream.GetCapacity());
    // SetBufferSize returns the former capacity. The requested 100 is raised to 512, and a request
    // for 0 below selects the default, with the read-ahead of 0x10000 cut to half the buffer.
    EXPECT_EQ(0x8000, stream.SetBufferSize(100, 0));
    EXPECT_EQ(512, stream.GetCapacity());
    EXPECT_EQ(512, stream.SetBufferSize(0, 0x10000));
    EXPECT_EQ(0x8000, stream.GetCapacity());
    EXPECT_EQ(0x4000, stream.GetReadAhead());
}

} // namespace
