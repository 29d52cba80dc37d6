// The network levels of the folder listing.  The test machine has no
// network: the shell's network folder may be missing or empty and no server
// answers, so these tests drive the paths that work without one (typed
// paths, share lists from a stand-in network API, file-system folders of
// the shell's namespace) and the error paths of the rest.
#include "Controls/FolderList/FolderList.h"
#include "Controls/Shell/NetShare.h"
#include "Controls/Shell/NetworkPath.h"
#include "Controls/Shell/ShellFolderEnum.h"

#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A server that no name service knows.
const char kNoServer[] = "qw-no-such-host.invalid";

// Enters a single-threaded apartment for the test's thread.
struct ComScope {
    HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    ~ComScope()
    {
        // S_FALSE, the answer when the thread is already in a single-threaded apartment, counts as
        // success and needs its own CoUninitialize. A failed call, such as RPC_E_CHANGED_MODE,
        // entered nothing and must not be balanced.
        if (SUCCEEDED(hr))
            CoUninitialize();
    }
};

// Runs Path_ExpandNetworkA on a buffer of exactly the given size and hands its return value out
// through length. With size 0 the vector still has one byte, so the pointer is valid, but the
// buffer is not read back.
std::string Expand(const std::string &path, int size = MAX_PATH, int *length = nullptr)
{
    // The fill keeps an untouched buffer from passing for an empty string.
    std::vector<char> out(size > 0 ? size : 1, 'z');
    int n = Path_ExpandNetworkA(path.c_str(), out.data(), size);
    if (length)
        *length = n;
    return size > 0 ? std::string(out.data()) : std::string();
}

// A stand-in for the network API: batches of share names, the directories
// that exist, and a count of buffers handed out and freed.
struct FakeServer {
    // One inner vector per answer of FakeShareEnum. The position in next is not rewound, so a fake
    // serves one full enumeration; later calls need failure set.
    std::vector<std::vector<const wchar_t *>> batches;
    // Full UNC paths, compared exactly and with case by FakeAttributes.
    std::vector<std::wstring> directories;
    NET_API_STATUS failure = 0;
    size_t next = 0;
    // buffers is the balance of handed out minus freed, so 0 after a run means that the two match.
    int calls = 0, buffers = 0;
};
// The API callbacks have no context argument, so they reach the test's server through this
// pointer. It is set while a FakeNetwork lives and null otherwise.
FakeServer *g_server;

NET_API_STATUS WINAPI FakeShareEnum(LMSTR server, DWORD level, LPBYTE *buffer, DWORD, LPDWORD entriesRead,
                                    LPDWORD totalEntries, LPDWORD resume)
{
    FakeServer &fake = *g_server;
    fake.calls++;
    EXPECT_EQ(502u, level);
    EXPECT_STREQ(L"\\\\srv", server);
    *buffer = nullptr;
    *entriesRead = 0;
    // A failure leaves the buffer null and the balance unchanged, so the caller has nothing to
    // free.
    if (fake.failure)
        return fake.failure;
    const std::vector<const wchar_t *> &batch = fake.batches[fake.next];
    // The extra zeroed record keeps the allocation from having size zero when a batch is empty.
    SHARE_INFO_502 *records = static_cast<SHARE_INFO_502 *>(calloc(batch.size() + 1, sizeof(SHARE_INFO_502)));
    // The names point at the test's string literals; freeing the record array does not touch them.
    for (size_t i = 0; i < batch.size(); i++)
        records[i].shi502_netname = const_cast<wchar_t *>(batch[i]);
    fake.buffers++;
    *buffer = reinterpret_cast<LPBYTE>(records);
    *entriesRead = DWORD(batch.size());
    *totalEntries = 0;
    *resume = DWORD(++fake.next);
    // With two batches the first call raises next to 1 and reports ERROR_MORE_DATA; the second
    // raises it to 2 and reports success.
    return fake.next < fake.batches.size() ? ERROR_MORE_DATA : NERR_Success;
}

NET_API_STATUS WINAPI FakeBufferFree(LPVOID buffer)
{
    g_server->buffers--;
    free(buffer);
    return NERR_Success;
}

DWORD WINAPI FakeAttributes(LPCWSTR path)
{
    for (const std::wstring &dir : g_server->directories) {
        if (dir == path)
            return FILE_ATTRIBUTE_DIRECTORY;
    }
    // One path exists without being a directory, so a test can tell a share that is no folder from
    // one that is missing.
    return path == std::wstring(L"\\\\srv\\plain") ? FILE_ATTRIBUTE_NORMAL : INVALID_FILE_ATTRIBUTES;
}

// Installs the fake for a scope.
struct FakeNetwork {
    FakeServer server;
    // This initializer copies the real call table before the constructor body replaces it; the
    // destructor puts that copy back.
    NetShareCalls saved = NetShare_Calls;
    FakeNetwork()
    {
        g_server = &server;
        NetShare_Calls = {FakeShareEnum, FakeBufferFree, FakeAttributes};
    }
    ~FakeNetwork()
    {
        // The table is restored first, so the fakes are out of reach before their server pointer
        // becomes null.
        NetShare_Calls = saved;
        g_server = nullptr;
    }
};

// Collects the names of one enumeration. The text "(none)" marks a null state, which keeps a
// refused server apart from one that opens but lists nothing.
std::vector<std::string> Shares(const char *server)
{
    std::vector<std::string> names;
    NetShareEnumState *state = NetShare_Open(server);
    if (!state)
        return {"(none)"};
    char name[257];
    // The return value counts the terminator, so "docs" gives 5 and 0 is left to mean the end.
    while (int n = NetShare_Next(state, name, sizeof name)) {
        EXPECT_EQ(int(strlen(name)) + 1, n);
        names.push_back(name);
    }
    EXPECT_EQ(1, NetShare_Close(state));
    return names;
}

DWORD WINAPI OpenWithoutApartment(void *opened)
{
    CShellFolderEnum level;
    *static_cast<int *>(opened) = level.OpenSpecial(CSIDL_WINDOWS);
    return 0;
}

DWORD WINAPI EnumerateRepeatedly(void *)
{
    // Declared before the enumerators, so each of them is destroyed while the thread is still in
    // its apartment.
    ComScope com;
    for (int i = 0; i < 20; i++) {
        CShellFolderEnum level(CSIDL_WINDOWS);
        if (!level.folder || !level.Next())
            return 1;
    }
    return 0;
}

} // namespace

TEST(NetworkPath, ExpandsTypedPaths)
{
    ComScope com;
    const std::string unreachable = std::string("\\\\") + kNoServer + "\\sh\\x";
    // The second to sixth cases are spellings of the network root, with and without a trailing
    // backslash or wildcard; they must all shrink to two backslashes.
    struct Case {
        std::string path;
        std::string expected;
    } cases[] = {
        {"C:/a/b", "C:\\a\\b"},
        {"\\\\", "\\\\"},
        {"\\\\Netzwerksumgebung", "\\\\"},
        {"\\\\netzwerksumgebung\\", "\\\\"},
        {"\\\\Netzwerksumgebung\\*.*", "\\\\"},
        {"\\\\Netzwerkumgebung\\*", "\\\\"},
        {unreachable, unreachable},
        {"//" + std::string(kNoServer) + "/sh", "\\\\" + std::string(kNoServer) + "\\sh"},
        // Through the neighbourhood: where no item answers, the rest of the
        // path names the server directly.
        {"\\\\Netzwerksumgebung\\" + std::string(kNoServer) + "\\share", "\\\\" + std::string(kNoServer) + "\\share"},
    };
    for (const Case &c : cases) {
        int length;
        EXPECT_EQ(c.expected, Expand(c.path, MAX_PATH, &length)) << c.path;
        // Unlike NetShare_Next, the length leaves out the terminator: "C:\a\b" gives 6.
        EXPECT_EQ(int(c.expected.size()), length) << c.path;
    }
}

TEST(NetworkPath, RefusesOutputsTooSmall)
{
    int length;
    for (int size : {0, 1, 3}) {
        EXPECT_EQ("", Expand("C:\\x", size, &length)) << size;
        EXPECT_EQ(0, length);
    }
    // Nine characters do not fit into 6 bytes, and the result is empty, not cut off. Below, seven
    // characters and the terminator fill 8 bytes exactly, which is the smallest size that works.
    EXPECT_EQ("", Expand("C:\\abcdef", 6, &length));
    EXPECT_EQ(0, length);
    EXPECT_EQ("C:\\abcd", Expand("C:\\abcd", 8, &length));
    EXPECT_EQ(7, length);
}

TEST(NetShare, ListsReachableSharesThatAreNotAdministrative)
{
    FakeNetwork network;
    network.server.batches = {{L"C$", L"docs", L"IPC$", L"x"}, {L"ADMIN$", L"plain", L"gone", L"daten"}};
    // C$ is listed as an existing directory on purpose: its absence from the result then comes
    // from the administrative filter and not from the attribute check. "plain" is a file and
    // "gone" does not exist, so three of eight names remain.
    network.server.directories = {L"\\\\srv\\docs", L"\\\\srv\\x", L"\\\\srv\\daten", L"\\\\srv\\C$"};
    // FakeShareEnum expects the server without the trailing backslash given here, so this also
    // covers the trimming of the name.
    EXPECT_EQ((std::vector<std::string>{"docs", "x", "daten"}), Shares("\\\\srv\\"));
    EXPECT_EQ(2, network.server.calls) << "the second batch is asked for with the resume handle";
    EXPECT_EQ(0, network.server.buffers) << "every batch is freed";
}

TEST(NetShare, EmptyAndFailingServers)
{
    FakeNetwork network;
    network.server.batches = {{L"C$", L"ADMIN$", L"IPC$"}};
    network.server.directories = {L"\\\\srv\\C$", L"\\\\srv\\ADMIN$"};
    // Three shares, all filtered out, give an open state with no names, which differs from the
    // failure below.
    EXPECT_EQ(std::vector<std::string>{}, Shares("srv"));

    network.server.failure = ERROR_ACCESS_DENIED;
    EXPECT_EQ(std::vector<std::string>{"(none)"}, Shares("srv"));
    // Taken after the failing call, so that the two bad names below can be shown to add none.
    const int calls = network.server.calls;
    EXPECT_EQ(std::vector<std::string>{"(none)"}, Shares("\\\\"));
    EXPECT_EQ(std::vector<std::string>{"(none)"}, Shares(("\\\\" + std::string(65, 's')).c_str()));
    EXPECT_EQ(calls, network.server.calls) << "bad server names never reach the network";
    EXPECT_EQ(0, NetShare_Close(nullptr));
    EXPECT_EQ(0, NetShare_Next(nullptr, nullptr, 0));
}

TEST(NetShare, UnknownServerGivesNoState)
{
    // No FakeNetwork is installed here, so the call goes through the regular table.
    EXPECT_EQ(nullptr, NetShare_Open((std::string("\\\\") + kNoServer).c_str()));
}

TEST(FolderListNetwork, ServerLevelListsTheShares)
{
    ComScope com;
    FakeNetwork network;
    network.server.batches = {{L"docs", L"C$", L"daten"}};
    network.server.directories = {L"\\\\srv\\docs", L"\\\\srv\\daten"};
    CFolderList list;
    ASSERT_EQ(2, list.Read("\\\\srv", FL_NETWORK | FL_FOLDERS));
    list.Sort(FLS_NAME, 0);
    int length;
    // The server answers docs before daten; the sort by name puts daten at index 0 and docs at
    // index 1.
    EXPECT_STREQ("\\\\srv\\daten", list.GetPath(0, &length, 0));
    EXPECT_STREQ("docs", list.GetName(1, &length));
    EXPECT_EQ(FLM_NETWORK | 0x10, list.GetEntry(1)->mode);
    EXPECT_EQ(0u, list.GetTotalSize());
    EXPECT_EQ(nullptr, list.GetLinkTarget(list.GetEntry(0), &length)) << "shares are no links";

    // The same list object is read again, so the failure must replace the two entries of the first
    // read.
    network.server.failure = ERROR_BAD_NETPATH;
    EXPECT_EQ(0, list.Read("\\\\srv", FL_NETWORK | FL_FOLDERS));
    EXPECT_TRUE(list.NetworkUnavailable());
}

TEST(FolderListNetwork, NetworkLevelIsReadOrReportedUnavailable)
{
    ComScope com;
    CFolderList list;
    int count = list.Read("\\\\", FL_NETWORK | FL_FOLDERS);
    if (list.NetworkUnavailable())
        EXPECT_EQ(0, count);
    else
        EXPECT_GE(count, 0);
    // A typed path that no level knows is read as a folder: nothing there.
    std::string path = std::string("\\\\Netzwerksumgebung\\") + kNoServer + "\\sh\\";
    EXPECT_EQ(0, list.Read(path.c_str(), FL_NETWORK));
    // The base path has lost the neighbourhood prefix and names the server directly, with the
    // trailing backslash kept.
    EXPECT_EQ(std::string("\\\\") + kNoServer + "\\sh\\", list.BasePath());
}

TEST(ShellFolderEnum, NeedsAComApartment)
{
    // A thread that never entered an apartment cannot open shell folders.
    int opened = -1;
    HANDLE thread = CreateThread(nullptr, 0, OpenWithoutApartment, &opened, 0, nullptr);
    ASSERT_NE(nullptr, thread);
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(thread, qwtest::kEventWaitMs));
    CloseHandle(thread);
    // Asked on the test's own thread, which makes no ComScope in this test.
    if (Shell_ThreadInApartment())
        GTEST_SKIP() << "the process runs a multithreaded apartment: every thread is in it";
    EXPECT_EQ(0, opened);
}

TEST(ShellFolderEnum, WalksAFileSystemFolderOfTheNamespace)
{
    ComScope com;
    char windows[MAX_PATH];
    ASSERT_GT(GetWindowsDirectoryA(windows, MAX_PATH), 0u);
    const std::string expected = std::string(windows) + "\\system32";

    CShellFolderEnum level(CSIDL_WINDOWS);
    ASSERT_NE(nullptr, level.folder) << "the Windows folder binds";
    char name[SHELL_NAME_SIZE], path[MAX_PATH];
    bool found = false;
    // found is tested before Next, so the loop stops with the enumerator still on system32; the
    // checks below read that current item.
    while (!found && level.Next()) {
        found = level.GetName(name) && _stricmp(name, "system32") == 0;
    }
    ASSERT_TRUE(found);
    EXPECT_EQ(DWORD(SFGAO_FOLDER | SFGAO_FILESYSTEM), level.attributes & (SFGAO_FOLDER | SFGAO_FILESYSTEM));
    ASSERT_EQ(1, level.GetPath(path));
    // Compared without case, because the folder's spelling may differ between installations.
    EXPECT_EQ(0, _stricmp(expected.c_str(), path)) << path;
    EXPECT_EQ(0, level.GetLinkTarget(path)) << "a folder is no link";

    CShellItem item;
    ASSERT_EQ(1, item.Assign(&level));
    EXPECT_EQ(1, item.GetName(name));
    EXPECT_EQ(0, _stricmp("system32", name));
    ASSERT_EQ(1, item.GetPath(path));
    EXPECT_EQ(0, _stricmp(expected.c_str(), path)) << path;
    // The index depends on the machine's image list, so the lower bound is all that can be
    // checked.
    EXPECT_GE(item.GetIconIndex(SHGFI_SMALLICON), -1);

    // The child enumerator copies the ID list: it outlives the parent.
    CShellFolderEnum *child = new CShellFolderEnum(&level);
    level.Reset();
    int items = 0;
    // Five items are enough to show that the child works after its parent was reset.
    while (child->Next() && items < 5) {
        ASSERT_EQ(1, child->GetName(name));
        items++;
    }
    EXPECT_GT(items, 0);
    delete child;
    // Clear reports whether there was something to release: 1 while the item is held, 0 once it is
    // empty.
    EXPECT_EQ(1, item.Clear());
    EXPECT_EQ(0, item.Clear());
}

TEST(ShellFolderEnum, ThreadsShareTheDesktopFolder)
{
    // Enumerators made and destroyed on several threads at once.
    HANDLE threads[4];
    for (HANDLE &thread : threads) {
        thread = CreateThread(nullptr, 0, EnumerateRepeatedly, nullptr, 0, nullptr);
        ASSERT_NE(nullptr, thread);
    }
    for (HANDLE thread : threads) {
        ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(thread, 30000));
        // The start value is no valid result, so a failed GetExitCodeThread cannot pass for
        // success.
        DWORD code = 99;
        GetExitCodeThread(thread, &code);
        EXPECT_EQ(0u, code);
        CloseHandle(thread);
    }
}
