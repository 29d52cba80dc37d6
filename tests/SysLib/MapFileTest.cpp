// Tests of file and shared-memory mappings.
#include "SysLib/MapFile.h"

#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>

using qwtest::ReadFileBytes;
using qwtest::TempDir;
using qwtest::WriteFileBytes;

namespace {

std::string Pattern(size_t size)
{
    std::string data(size, '\0');
    for (size_t i = 0; i < size; ++i)
        data[i] = static_cast<char>(i * 13 + i / 251);
    return data;
}

TEST(MapFile, ReadOnlyViewOfAWholeFile)
{
    TempDir dir;
    std::string data = Pattern(5000);
    ASSERT_TRUE(WriteFileBytes(dir.File("a.bin"), data));
    CMapFile map;
    const char *view = static_cast<const char *>(map.OpenFileA(dir.File("a.bin").c_str(), 0, nullptr, 0));
    ASSERT_NE(nullptr, view);
    EXPECT_EQ(5000u, map.GetSize());
    EXPECT_EQ(5000u, map.GetViewSize());
    EXPECT_EQ(data, std::string(view, 5000));
    // Read-only objects do not grow.
    EXPECT_EQ(nullptr, map.Grow(10000));
    EXPECT_EQ(view, map.GetView());
    EXPECT_TRUE(map.Close());
    EXPECT_EQ(nullptr, map.OpenFileA(dir.File("missing.bin").c_str(), 0, nullptr, 0));
}

TEST(MapFile, ViewsAtAnyOffset)
{
    TempDir dir;
    std::string data = Pattern(200000);
    ASSERT_TRUE(WriteFileBytes(dir.File("big.bin"), data));
    CMapFile map(dir.File("big.bin").c_str(), MAPFILE_NO_VIEW, nullptr, 0);
    EXPECT_EQ(nullptr, map.GetView());
    // Offsets inside the first and beyond the first allocation unit.
    const DWORD offsets[] = {5000, 4096, 65536, 70001, 199900};
    for (DWORD offset : offsets) {
        const char *view = static_cast<const char *>(map.MapView(offset, 100));
        ASSERT_NE(nullptr, view) << offset;
        EXPECT_EQ(data.substr(offset, 100), std::string(view, 100)) << offset;
        EXPECT_EQ(offset, map.GetViewOffset());
        EXPECT_EQ(100u, map.GetViewSize());
        EXPECT_EQ(view, map.MapView(offset, 100));  // the same view again
    }
    const char *tail = static_cast<const char *>(map.MapView(150000, 0));
    ASSERT_NE(nullptr, tail);
    EXPECT_EQ(50000u, map.GetViewSize());
    EXPECT_EQ(data.substr(150000), std::string(tail, 50000));
    EXPECT_TRUE(map.UnmapView());
    EXPECT_EQ(nullptr, map.GetView());
}

TEST(MapFile, NewFilesAreMappedAtTheFirstViewAndGrow)
{
    TempDir dir;
    std::string path = dir.File("new.bin");
    CMapFile map;
    EXPECT_EQ(nullptr, map.OpenFileA(path.c_str(), MAPFILE_WRITE | MAPFILE_OPEN_ALWAYS, nullptr, 0));
    char *view = static_cast<char *>(map.MapView(0, 4096));
    ASSERT_NE(nullptr, view);
    EXPECT_EQ(4096u, map.GetSize());
    memcpy(view, "head", 4);
    view = static_cast<char *>(map.Grow(100000));
    ASSERT_NE(nullptr, view);
    EXPECT_EQ(0, memcmp(view, "head", 4));
    memcpy(view + 99996, "tail", 4);
    EXPECT_TRUE(map.Close());
    std::string bytes;
    ASSERT_TRUE(ReadFileBytes(path, bytes));
    ASSERT_EQ(100000u, bytes.size());
    EXPECT_EQ("head", bytes.substr(0, 4));
    EXPECT_EQ("tail", bytes.substr(99996));

    // Created afresh: truncated and deferred again.
    EXPECT_EQ(nullptr, map.OpenFileA(path.c_str(), MAPFILE_WRITE | MAPFILE_CREATE_ALWAYS, nullptr, 0));
    EXPECT_EQ(nullptr, map.MapView(0, 0));  // a deferred mapping needs a size
    EXPECT_TRUE(map.Close());
    ASSERT_TRUE(ReadFileBytes(path, bytes));
    EXPECT_EQ(0u, bytes.size());
}

// A view to the end starts inside the object, and the object's size is
// that of its mapping after a Grow below it: no view reaches past the
// mapped bytes.
TEST(MapFile, ViewsToTheEndStayInsideTheObject)
{
    TempDir dir;
    const std::string data = Pattern(5000);
    ASSERT_TRUE(WriteFileBytes(dir.File("a.bin"), data));
    CMapFile map(dir.File("a.bin").c_str(), MAPFILE_WRITE | MAPFILE_NO_VIEW, nullptr, 0);
    const DWORD refused[] = {5000, 6000, 0xFFFFFFFF};
    for (DWORD offset : refused) {
        EXPECT_EQ(nullptr, map.MapView(offset, 0)) << offset;
        EXPECT_EQ(0u, map.GetViewSize()) << offset;
    }
    const char *last = static_cast<const char *>(map.MapView(4999, 0));
    ASSERT_NE(nullptr, last);
    EXPECT_EQ(1u, map.GetViewSize());
    EXPECT_EQ(data[4999], *last);

    const struct {
        DWORD size;
        const char *what;
    } sizes[] = {{3000, "below the file's size"}, {8000, "beyond it"}, {100, "far below"}};
    for (const auto &c : sizes) {
        const char *view = static_cast<const char *>(map.Grow(c.size));
        ASSERT_NE(nullptr, view) << c.what;
        EXPECT_EQ(c.size, map.GetSize()) << c.what;
        EXPECT_EQ(c.size, map.GetViewSize()) << c.what;
        view = static_cast<const char *>(map.MapView(0, 0));
        ASSERT_NE(nullptr, view) << c.what;
        EXPECT_EQ(c.size, map.GetViewSize()) << c.what;
        // The last byte mapped: the file's own, or one the growth added.
        EXPECT_EQ(c.size <= 5000 ? data[c.size - 1] : '\0', view[c.size - 1]) << c.what;
        EXPECT_EQ(nullptr, map.MapView(c.size, 0)) << c.what;
    }
}

// A view of a given size ends inside the object: one that runs past its end,
// also by a size whose end wraps past 4 GB, is refused and maps nothing.
TEST(MapFile, ViewsOfAGivenSizeEndInsideTheObject)
{
    TempDir dir;
    const std::string data = Pattern(5000);
    ASSERT_TRUE(WriteFileBytes(dir.File("a.bin"), data));
    CMapFile map(dir.File("a.bin").c_str(), MAPFILE_NO_VIEW, nullptr, 0);
    const struct {
        DWORD offset, size;
        bool mapped;
    } cases[] = {
        {100, 0xFFFFFFF0, false}, {0, 0xFFFFFFFF, false}, {0xFFFFFFFF, 2, false}, {4096, 0xFFFFF000, false},
        {0, 5001, false},         {4000, 1001, false},    {5000, 1, false},       {0, 5000, true},
        {4000, 1000, true},       {4999, 1, true},
    };
    for (const auto &c : cases) {
        const char *view = static_cast<const char *>(map.MapView(c.offset, c.size));
        if (!c.mapped) {
            EXPECT_EQ(nullptr, view) << c.offset << " " << c.size;
            EXPECT_EQ(0u, map.GetViewSize()) << c.offset << " " << c.size;
            continue;
        }
        ASSERT_NE(nullptr, view) << c.offset << " " << c.size;
        EXPECT_EQ(c.size, map.GetViewSize());
        EXPECT_EQ(data.substr(c.offset, c.size), std::string(view, c.size));
    }

    // A new file's first view makes its mapping only when its end lies
    // within 4 GB: a wrapped one leaves the file as it was.
    std::string path = dir.File("new.bin");
    CMapFile fresh;
    EXPECT_EQ(nullptr, fresh.OpenFileA(path.c_str(), MAPFILE_WRITE | MAPFILE_OPEN_ALWAYS, nullptr, 0));
    EXPECT_EQ(nullptr, fresh.MapView(100, 0xFFFFFFF0));
    EXPECT_EQ(0u, fresh.GetSize());
    EXPECT_NE(nullptr, fresh.MapView(100, 28));
    EXPECT_EQ(128u, fresh.GetSize());
    EXPECT_TRUE(fresh.Close());
    std::string bytes;
    ASSERT_TRUE(ReadFileBytes(path, bytes));
    EXPECT_EQ(128u, bytes.size());
}

TEST(MapFile, SharedMemoryBlocks)
{
    std::string name = "QW-SysLibTests-" + std::to_string(GetCurrentProcessId());
    CMapFile missing;
    EXPECT_EQ(nullptr, missing.OpenSharedA(0, name.c_str(), 0));

    CMapFile owner;
    char *view = static_cast<char *>(owner.OpenSharedA(MAPFILE_WRITE | MAPFILE_OPEN_ALWAYS, name.c_str(), 8192));
    ASSERT_NE(nullptr, view);
    strcpy(view, "shared");
    CMapFile reader(0, name.c_str(), 0);
    ASSERT_NE(nullptr, reader.GetView());
    EXPECT_STREQ("shared", static_cast<const char *>(reader.GetView()));
    EXPECT_GE(reader.GetSize(), 8192u);
    // A block on the paging file keeps its size and its contents.
    EXPECT_EQ(nullptr, owner.Grow(20000));
    EXPECT_STREQ("shared", static_cast<const char *>(owner.GetView()));
}

} // namespace
