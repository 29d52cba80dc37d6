// Saving a document: the old file survives a failed write, the text is
// written beside it under a name that says whose it is, the saved file
// keeps the old one's attributes, and a file beside which nothing can be
// made is written in place; a new file near the length limit is written
// beside it under a short name.  A save writes the file a symbolic link
// leads to (making the file of a link that leads to none), keeps hard links
// and a file's own rights, leaves the file as it was on a full disk, asks
// when another program changed the file while the text was being written
// (even by making it anew with the old one's number), and writes nothing
// when the name led to another file by then or after the answer.  A write
// in place that another program cut or wrote into at any moment until the
// save kept its stamp is not taken for saved; one that a real full disk
// stopped is the save's own change, which the next save does not ask
// about, nor about the write protection the document took off and put
// back around it.  A folder without a free name for the file beside is
// reported at once.  A link another program puts under the name of the
// file beside moves or deletes nothing it leads to.
#include "Framework/Document.h"
#include "Framework/File.h"
#include "Framework/WinApp.h"
#include "tests/Support/DialogDriver.h"
#include "tests/Support/OtherProgram.h"
#include "tests/Support/SmallDisk.h"
#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// Writes 20000 bytes of 'n'; with `breakMidway` the file is pulled away
// after the first half, as when a disk or network share fails.
class CWritingDoc : public CDocument {
public:
    bool breakMidway = false;

    void Serialize(CArchive &ar) override
    {
        std::string half(10000, 'n');
        ar.Write(half.data(), static_cast<UINT>(half.size()));
        if (breakMidway) {
            ar.Flush();
            ar.GetFile()->Close();
        }
        ar.Write(half.data(), static_cast<UINT>(half.size()));
    }
};

int FilesIn(const std::string &folder)
{
    return static_cast<int>(qwtest::FileNamesIn(folder).size());
}

// Notes the files of its folder while it writes.
class CWatchingDoc : public CWritingDoc {
public:
    std::string folder;
    std::vector<std::string> namesWhileWriting;

    void Serialize(CArchive &ar) override
    {
        namesWhileWriting = qwtest::FileNamesIn(folder);
        CWritingDoc::Serialize(ar);
    }
};

bool IsHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

std::string FileText(const std::string &path)
{
    std::string bytes;
    return qwtest::ReadFileBytes(path, bytes) ? bytes : "(unreadable)";
}

const std::string kNewText(20000, 'n');

class DocumentSaveTest : public ::testing::Test {
protected:
    DocumentSaveTest() : app("FwDocSave") {}
    CWinApp app;
    qwtest::TempDir dir;
};

TEST_F(DocumentSaveTest, GoodSaveReplacesTheFileAndLeavesNothingElse)
{
    std::string path = dir.File("text.txt");
    ASSERT_TRUE(qwtest::WriteFileBytes(path, "alt"));
    CWritingDoc doc;
    doc.SetModifiedFlag(TRUE);
    ASSERT_TRUE(doc.OnSaveDocument(path.c_str()));
    std::string bytes;
    ASSERT_TRUE(qwtest::ReadFileBytes(path, bytes));
    EXPECT_EQ(std::string(20000, 'n'), bytes);
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(1, FilesIn(dir.Path()));

    // A new file is made the same way.
    std::string fresh = dir.File("neu.txt");
    ASSERT_TRUE(doc.OnSaveDocument(fresh.c_str()));
    ASSERT_TRUE(qwtest::ReadFileBytes(fresh, bytes));
    EXPECT_EQ(20000u, bytes.size());
    EXPECT_EQ(2, FilesIn(dir.Path()));
}

TEST_F(DocumentSaveTest, FailedWriteKeepsTheOldFile)
{
    std::string path = dir.File("text.txt");
    ASSERT_TRUE(qwtest::WriteFileBytes(path, "alt"));
    CWritingDoc doc;
    doc.breakMidway = true;
    doc.SetModifiedFlag(TRUE);
    qwtest::DialogDriver driver([](qwtest::DialogDriver &d) {
        if (HWND box = d.WaitDialog(nullptr))
            d.Click(box, IDOK);
    });
    EXPECT_FALSE(doc.OnSaveDocument(path.c_str()));
    EXPECT_EQ("", driver.Join());
    std::string bytes;
    ASSERT_TRUE(qwtest::ReadFileBytes(path, bytes));
    EXPECT_EQ("alt", bytes);
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(1, FilesIn(dir.Path())) << "the temporary file was left behind";
}

TEST_F(DocumentSaveTest, TextIsWrittenBesideTheFileUnderItsName)
{
    const std::string path = dir.File("Brief.txt");
    ASSERT_TRUE(qwtest::WriteFileBytes(path, "alt"));
    CWatchingDoc doc;
    doc.folder = dir.Path();
    ASSERT_TRUE(doc.OnSaveDocument(path.c_str()));
    ASSERT_EQ(2u, doc.namesWhileWriting.size());
    std::string written;
    for (const std::string &name : doc.namesWhileWriting)
        if (name != "Brief.txt")
            written = name;
    // Brief.txt.savXXXX.tmp
    const std::string start = "Brief.txt.sav";
    ASSERT_EQ(start.size() + 8, written.size()) << written;
    EXPECT_EQ(start, written.substr(0, start.size())) << written;
    EXPECT_EQ(".tmp", written.substr(start.size() + 4)) << written;
    for (size_t i = start.size(); i < start.size() + 4; ++i)
        EXPECT_TRUE(IsHexDigit(written[i])) << written;
    EXPECT_EQ(std::vector<std::string>{"Brief.txt"}, qwtest::FileNamesIn(dir.Path()));
}

std::string StampText(const CFileStamp &stamp)
{
    return std::to_string(stamp.bExists) + " size " + std::to_string(stamp.size) + " written " +
           std::to_string(stamp.written.dwHighDateTime) + ":" + std::to_string(stamp.written.dwLowDateTime) +
           " volume " + std::to_string(stamp.volume) + " index " + std::to_string(stamp.index);
}

// The stamp a save hands on is of the file as saved, whether it was made,
// replaced by a rename or written in place (it has a second name): the
// file under the name has not changed since, and the least change to it
// is one.
TEST_F(DocumentSaveTest, SavedStampIsTheFileAsWritten)
{
    const std::string path = dir.File("neu.txt"), second = dir.File("zweiter.txt");
    CFileStamp saved;
    for (const std::string what : {"made", "replaced", "in place"}) {
        SCOPED_TRACE(what);
        if (what == "in place" && !CreateHardLinkA(second.c_str(), path.c_str(), nullptr))
            GTEST_SKIP() << "the file system has no hard links (error " << GetLastError() << ")";
        CWritingDoc doc;
        ASSERT_TRUE(doc.OnSaveDocument(path.c_str()));
        saved = doc.GetSavedFileStamp();
        const CFileStamp now = AfxReadFileStamp(path.c_str());
        EXPECT_TRUE(saved.IsSameFile(now)) << StampText(saved) << " / " << StampText(now);
        EXPECT_FALSE(now.ChangedSince(saved)) << StampText(saved) << " / " << StampText(now);
    }
    // A byte more through the other name is a change.
    HANDLE file = CreateFileA(second.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(file, "x", 1, &written, nullptr));
    CloseHandle(file);
    EXPECT_TRUE(AfxReadFileStamp(path.c_str()).ChangedSince(saved));
}

// A file whose path leaves no room for the usual name of a file beside it
// gets one under a short name in its folder; a little shorter, the usual
// one.  Either way the saved file ends after the new text and keeps its
// hidden and system attributes.
TEST_F(DocumentSaveTest, FileNearTheLengthLimitIsSavedAndKeepsItsAttributes)
{
    const std::string name = "ten-ch.txt";
    const struct {
        size_t folderLength; // the longest a folder can be made with is 248
        const char *what;
    } cases[] = {
        {248, "room for a short name beside it"},
        {236, "just room beside it"},
    };
    const DWORD kept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    for (const auto &c : cases) {
        qwtest::TempDir base;
        ASSERT_LT(base.Path().size() + 1, c.folderLength) << "the temporary folder's path is too long for the test";
        const size_t pad = c.folderLength - base.Path().size() - 1;
        const std::string folder = base.Path() + "\\" + std::string(pad, 'f');
        ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr)) << c.what;
        const std::string path = folder + "\\" + name;
        ASSERT_EQ(c.folderLength + 1 + name.size(), path.size());
        // Longer than the new text: written in place, the file is cut after it.
        ASSERT_TRUE(qwtest::WriteFileBytes(path, std::string(30000, 'o'))) << c.what;
        // Wine keeps these attributes only where the file system stores
        // extended attributes; without them only the text is checked.
        const bool attributesStick =
            SetFileAttributesA(path.c_str(), kept) && (GetFileAttributesA(path.c_str()) & kept) == kept;

        CWritingDoc doc;
        EXPECT_TRUE(doc.OnSaveDocument(path.c_str())) << c.what;
        std::string bytes;
        ASSERT_TRUE(qwtest::ReadFileBytes(path, bytes)) << c.what;
        EXPECT_EQ(std::string(20000, 'n'), bytes) << c.what;
        EXPECT_EQ(std::vector<std::string>{name}, qwtest::FileNamesIn(folder)) << c.what;
        if (attributesStick) {
            EXPECT_EQ(kept, GetFileAttributesA(path.c_str()) & kept) << c.what;
        }
        SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    }
}

// A new file whose path leaves no room for the usual name beside it (up to
// the 259 characters the file calls take) is written beside it under a
// short name in its folder first: at no moment does its own name hold a
// part of the text.
TEST_F(DocumentSaveTest, NewFileNearTheLengthLimitIsWrittenBesideItFirst)
{
    const std::string name = "ten-ch.txt";
    for (const size_t pathLength : {254u, 259u}) {
        SCOPED_TRACE(pathLength);
        qwtest::TempDir base;
        const size_t folderLength = pathLength - 1 - name.size();
        ASSERT_LT(base.Path().size() + 1, folderLength) << "the temporary folder's path is too long for the test";
        const std::string folder = base.Path() + "\\" + std::string(folderLength - base.Path().size() - 1, 'f');
        ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
        const std::string path = folder + "\\" + name;
        ASSERT_EQ(pathLength, path.size());

        CWatchingDoc doc;
        doc.folder = folder;
        doc.SetModifiedFlag(TRUE);
        EXPECT_TRUE(doc.OnSaveDocument(path.c_str()));
        ASSERT_EQ(1u, doc.namesWhileWriting.size());
        EXPECT_NE(name, doc.namesWhileWriting[0]) << "the text was written under the file's own name";
        EXPECT_EQ(kNewText, FileText(path));
        EXPECT_EQ(std::vector<std::string>{name}, qwtest::FileNamesIn(folder));
        EXPECT_FALSE(doc.IsModified());
    }
}

// --- the Linux side -------------------------------------------------------
// Symbolic links and file modes are made and read where they live: Wine
// starts Linux programs.  On Windows there is no such side, and the tests
// that need it are skipped.

// The permission bits of a file as Linux has them ("600"), empty when
// unknown.
std::string UnixMode(const std::string &folder, const std::string &name)
{
    std::string mode;
    if (!qwtest::RunUnix(folder, "stat -c %a '" + name + "'", &mode))
        return "";
    while (!mode.empty() && (mode.back() == '\n' || mode.back() == '\r'))
        mode.pop_back();
    return mode;
}

std::vector<std::string> SortedNamesIn(const std::string &folder)
{
    std::vector<std::string> names = qwtest::FileNamesIn(folder);
    std::sort(names.begin(), names.end());
    return names;
}

#define SKIP_WITHOUT_UNIX_SIDE(folder)                                                                         \
    if (qwtest::UnixPathOf(folder).empty())                                                                              \
    GTEST_SKIP() << "no Linux side here (Windows): links and file modes are made by the system's own tools"

// A name that is a symbolic link is saved into the file it leads to, and
// stays a link, whether it names its file relative to its folder or by its
// full path.
TEST_F(DocumentSaveTest, SaveThroughASymbolicLinkWritesTheFileItLeadsTo)
{
    SKIP_WITHOUT_UNIX_SIDE(dir.Path());
    const std::string real = dir.File("echt.txt"), link = dir.File("link.txt");
    for (const std::string &target : {std::string("echt.txt"), qwtest::UnixPathOf(real)}) {
        SCOPED_TRACE(target);
        ASSERT_TRUE(qwtest::WriteFileBytes(real, "alt"));
        ASSERT_TRUE(qwtest::RunUnix(dir.Path(), "rm -f link.txt && ln -s '" + target + "' link.txt"));
        CWritingDoc doc;
        doc.SetModifiedFlag(TRUE);
        EXPECT_TRUE(doc.OnSaveDocument(link.c_str()));
        EXPECT_EQ(kNewText, FileText(real));
        EXPECT_TRUE(qwtest::RunUnix(dir.Path(), "test -L link.txt")) << "the link became a file of its own";
        EXPECT_EQ((std::vector<std::string>{"echt.txt", "link.txt"}), SortedNamesIn(dir.Path()));
    }
}

// A file with a second name (a hard link) stays one file: both names show
// the saved text.
TEST_F(DocumentSaveTest, FileWithTwoNamesStaysOneFile)
{
    const std::string first = dir.File("eins.txt"), second = dir.File("zwei.txt");
    ASSERT_TRUE(qwtest::WriteFileBytes(first, "alt"));
    if (!CreateHardLinkA(second.c_str(), first.c_str(), nullptr))
        GTEST_SKIP() << "the file system has no hard links (error " << GetLastError() << ")";
    CWritingDoc doc;
    EXPECT_TRUE(doc.OnSaveDocument(first.c_str()));
    EXPECT_EQ(kNewText, FileText(first));
    EXPECT_EQ(kNewText, FileText(second)) << "the second name kept the old text";
    EXPECT_EQ((std::vector<std::string>{"eins.txt", "zwei.txt"}), SortedNamesIn(dir.Path()));
}

// Whether any entry of a file's access list is for everyone.
bool OpenToEveryone(const std::string &path)
{
    DWORD size = 0;
    GetFileSecurityA(path.c_str(), DACL_SECURITY_INFORMATION, nullptr, 0, &size);
    std::vector<BYTE> descriptor(size ? size : 1);
    BOOL present = FALSE, defaulted = FALSE;
    PACL acl = nullptr;
    if (!size || !GetFileSecurityA(path.c_str(), DACL_SECURITY_INFORMATION, descriptor.data(), size, &size) ||
        !GetSecurityDescriptorDacl(descriptor.data(), &present, &acl, &defaulted))
        return true;
    if (!present || !acl)
        return true;
    SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
    PSID everyone = nullptr;
    AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &everyone);
    bool open = false;
    for (DWORD i = 0; i < acl->AceCount; ++i) {
        ACCESS_ALLOWED_ACE *ace = nullptr;
        if (GetAce(acl, i, reinterpret_cast<void **>(&ace)) && ace->Header.AceType == ACCESS_ALLOWED_ACE_TYPE &&
            EqualSid(reinterpret_cast<PSID>(&ace->SidStart), everyone))
            open = true;
    }
    FreeSid(everyone);
    return open;
}

// Notes, while it writes, the mode of the file it is written to and
// whether everyone may open it.
class CRightsWatchingDoc : public CWritingDoc {
public:
    std::string folder;
    std::string modeWhileWriting;
    bool openToEveryoneWhileWriting = true;

    void Serialize(CArchive &ar) override
    {
        const std::string path = static_cast<const char *>(ar.GetFile()->GetFilePath());
        const std::string name = path.substr(path.rfind('\\') + 1);
        modeWhileWriting = UnixMode(folder, name);
        openToEveryoneWhileWriting = OpenToEveryone(path);
        CWritingDoc::Serialize(ar);
    }
};

// A file readable by its owner alone (mode 600, 700, or 640 for its group
// too) keeps its mode, and the text written beside it first is never open
// to other users nor executable.  Under Wine the user's rights reach the
// group as the umask lets them, so what stays hidden from the group is not
// checked.
TEST_F(DocumentSaveTest, FileOfItsOwnerAloneKeepsItsModeAndTheTextBesideIsNotOpenToOthers)
{
    SKIP_WITHOUT_UNIX_SIDE(dir.Path());
    const std::string path = dir.File("geheim.txt");
    for (const char *mode : {"600", "700", "640"}) {
        SCOPED_TRACE(mode);
        ASSERT_TRUE(qwtest::WriteFileBytes(path, "alt"));
        ASSERT_TRUE(qwtest::RunUnix(dir.Path(), std::string("chmod ") + mode + " geheim.txt"));
        CRightsWatchingDoc doc;
        doc.folder = dir.Path();
        EXPECT_TRUE(doc.OnSaveDocument(path.c_str()));
        EXPECT_EQ(kNewText, FileText(path));
        EXPECT_EQ(mode, UnixMode(dir.Path(), "geheim.txt"));
        ASSERT_EQ(3u, doc.modeWhileWriting.size()) << doc.modeWhileWriting;
        EXPECT_EQ('0', doc.modeWhileWriting[2]) << "other users may read the text beside the file";
        for (char digit : doc.modeWhileWriting)
            EXPECT_EQ(0, (digit - '0') & 1) << "the text beside the file is executable: " << doc.modeWhileWriting;
        EXPECT_FALSE(doc.openToEveryoneWhileWriting);
        EXPECT_EQ(std::vector<std::string>{"geheim.txt"}, qwtest::FileNamesIn(dir.Path()));
    }
}

// Another program swaps what the name leads to, at the moment the text
// beside the file reaches half its size: the file under the name for a
// link to another file, or the folder for a link to another folder.
class CSwapDoc : public CWritingDoc {
public:
    std::string folder, swap;
    bool swapped = false;

    void Serialize(CArchive &ar) override
    {
        std::string half(10000, 'n');
        ar.Write(half.data(), static_cast<UINT>(half.size()));
        if (!swapped) {
            ar.Flush();
            swapped = qwtest::RunUnix(folder, swap);
        }
        ar.Write(half.data(), static_cast<UINT>(half.size()));
    }
};

// A save writes only the file it began with: when the name leads to
// another file by the time the text is written, that file gets nothing,
// even when it has the old file's size and time, the save says so, and the
// text stays unsaved.  So for a file written in place (mode 600) and for
// one replaced by a rename, opened through a link; a folder on the path
// swapped for a link to another folder alike.
TEST_F(DocumentSaveTest, NameLeadingToAnotherFileMidwayGetsNothing)
{
    SKIP_WITHOUT_UNIX_SIDE(dir.Path());
    const struct {
        const char *what;
        const char *mode;
        const char *swap;
        const char *moved; // where the file the save began with is then
    } cases[] = {
        {"in place, file", "600", "mv store/r.txt store/r.old && ln -s ../victim.txt store/r.txt", "store/r.old"},
        {"in place, folder", "600", "mv store store.old && ln -s v store", "store.old/r.txt"},
        {"renamed, file", "644", "mv store/r.txt store/r.old && ln -s ../victim.txt store/r.txt", "store/r.old"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        qwtest::TempDir folder;
        // The other files look like the opened one: same text, size, time
        // and mode.
        ASSERT_TRUE(qwtest::RunUnix(folder.Path(), std::string("mkdir store v && printf alt > store/r.txt && chmod ") +
                                               c.mode +
                                               " store/r.txt && cp -p store/r.txt victim.txt && "
                                               "cp -p store/r.txt v/r.txt && ln -s store/r.txt l.txt"));
        CSwapDoc doc;
        doc.folder = folder.Path();
        doc.swap = c.swap;
        doc.SetModifiedFlag(TRUE);
        std::string shown;
        qwtest::DialogDriver driver(qwtest::ReadBoxAndConfirm(shown));
        EXPECT_FALSE(doc.OnSaveDocument(folder.File("l.txt").c_str()));
        EXPECT_EQ("", driver.Join());
        EXPECT_TRUE(doc.swapped);
        EXPECT_NE(std::string::npos, shown.find("ersetzt")) << shown;
        EXPECT_NE(std::string::npos, shown.find("l.txt")) << shown;
        EXPECT_TRUE(doc.IsModified());
        EXPECT_EQ("alt", FileText(folder.File("victim.txt")));
        EXPECT_EQ("alt", FileText(folder.File("v\\r.txt")));
        std::string moved = c.moved;
        std::replace(moved.begin(), moved.end(), '/', '\\');
        EXPECT_EQ("alt", FileText(folder.File(moved)));
        EXPECT_EQ(std::vector<std::string>{"r.txt"}, qwtest::FileNamesIn(folder.File("v")))
            << "a file was left in the other folder";
        if (std::string(c.what).find("file") != std::string::npos) {
            EXPECT_EQ((std::vector<std::string>{"r.old", "r.txt"}), SortedNamesIn(folder.File("store")))
                << "the file beside was left";
        }
    }
}

// A name that is a symbolic link to a file that is not there stays a link,
// and the save makes the file it names (from the link's own folder when
// the link is relative).  Where no file can be made there, the save says
// why and leaves the link as it was.
TEST_F(DocumentSaveTest, LinkToAMissingFileGetsThatFile)
{
    SKIP_WITHOUT_UNIX_SIDE(dir.Path());
    const struct {
        std::string target; // what the link names
        const char *made;   // the file that gets the text, null for none
    } cases[] = {
        {"fehlt.txt", "fehlt.txt"},
        {"unter/neu.txt", "unter\\neu.txt"},
        {qwtest::UnixPathOf(dir.Path()) + "/absolut.txt", "absolut.txt"},
        {"nirgends/neu.txt", nullptr},
    };
    ASSERT_TRUE(qwtest::RunUnix(dir.Path(), "mkdir unter"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.target);
        ASSERT_TRUE(qwtest::RunUnix(dir.Path(), "rm -f l.txt && ln -s '" + c.target + "' l.txt"));
        CWritingDoc doc;
        doc.SetModifiedFlag(TRUE);
        std::string shown;
        qwtest::DialogDriver driver([&](qwtest::DialogDriver &d) {
            if (c.made)
                return;
            if (HWND box = d.WaitDialog(nullptr)) {
                shown = d.AllTexts(box);
                d.Click(box, IDOK);
            }
        });
        EXPECT_EQ(c.made != nullptr, doc.OnSaveDocument(dir.File("l.txt").c_str()) != FALSE);
        EXPECT_EQ("", driver.Join());
        std::string linked;
        EXPECT_TRUE(qwtest::RunUnix(dir.Path(), "readlink l.txt", &linked)) << "the link became a file of its own";
        EXPECT_EQ(c.target + "\n", linked);
        if (c.made) {
            EXPECT_EQ(kNewText, FileText(dir.File(c.made)));
            EXPECT_EQ(kNewText, FileText(dir.File("l.txt")));
            EXPECT_FALSE(doc.IsModified());
            DeleteFileA(dir.File(c.made).c_str());
        } else {
            // The box's whole text, up to its last letter.
            EXPECT_NE(std::string::npos,
                      shown.find("l.txt ist eine Verkn\xFCpfung auf eine Datei, die nicht erstellt werden kann: "
                                 "Ihr Ordner fehlt, oder der Zugriff darauf wurde verweigert. "
                                 "Die Verkn\xFCpfung bleibt unver\xE4ndert.\n"))
                << shown;
            EXPECT_TRUE(doc.IsModified());
        }
        // Nothing else was left: Wine lists no link that leads to nothing.
        EXPECT_TRUE(qwtest::FileNamesIn(dir.Path()).empty());
        EXPECT_TRUE(qwtest::FileNamesIn(dir.File("unter")).empty());
    }
}

// --- a full disk ---------------------------------------------------------

DWORD g_createError = 0;
bool g_growthFails = false;

HANDLE WINAPI FailingCreate(LPCSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD, HANDLE)
{
    SetLastError(g_createError);
    return INVALID_HANDLE_VALUE;
}

BOOL WINAPI FailingGrowth(HANDLE file, LPCVOID data, DWORD count, LPDWORD written, LPOVERLAPPED overlapped)
{
    if (!g_growthFails)
        return WriteFile(file, data, count, written, overlapped);
    *written = 0;
    SetLastError(ERROR_DISK_FULL);
    return FALSE;
}

// Puts the failing calls in place for one scope.
class DiskLimits {
public:
    DiskLimits(DWORD createError, bool growthFails) : m_saved(AfxSaveFileCalls)
    {
        g_createError = createError;
        g_growthFails = growthFails;
        AfxSaveFileCalls.createFile = FailingCreate;
        AfxSaveFileCalls.writeFile = FailingGrowth;
    }
    ~DiskLimits() { AfxSaveFileCalls = m_saved; }

private:
    AfxSaveCalls m_saved;
};

// Only a folder that forbids new files lets a save write the file in place
// without the text safe beside it; a full disk, a quota or too many open
// files leave the file as it was, and so does a disk too small for the
// text written in place.  Every failure says why.
TEST_F(DocumentSaveTest, FullDiskLeavesTheFileAsItWas)
{
    const struct {
        const char *what;
        DWORD createError;
        bool growthFails;
        bool saved;
        const char *message; // part of the message shown, null for none
    } cases[] = {
        {"disk full", ERROR_DISK_FULL, false, false, "voll"},
        {"handle disk full", ERROR_HANDLE_DISK_FULL, false, false, "voll"},
        {"quota", ERROR_NOT_ENOUGH_QUOTA, false, false, "Schreiben"},
        {"too many open files", ERROR_TOO_MANY_OPEN_FILES, false, false, "Schreiben"},
        {"folder forbids new files", ERROR_ACCESS_DENIED, false, true, nullptr},
        {"folder forbids new files, disk too small", ERROR_ACCESS_DENIED, true, false, "voll"},
    };
    const std::string path = dir.File("text.txt");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(qwtest::WriteFileBytes(path, "alt"));
        CWritingDoc doc;
        doc.SetModifiedFlag(TRUE);
        std::string shown;
        qwtest::DialogDriver driver([&](qwtest::DialogDriver &d) {
            if (!c.message)
                return;
            if (HWND box = d.WaitDialog(nullptr)) {
                shown = d.AllTexts(box);
                d.Click(box, IDOK);
            }
        });
        BOOL saved;
        {
            DiskLimits limits(c.createError, c.growthFails);
            saved = doc.OnSaveDocument(path.c_str());
        }
        EXPECT_EQ("", driver.Join());
        EXPECT_EQ(c.saved, saved != FALSE);
        EXPECT_EQ(c.saved ? kNewText : std::string("alt"), FileText(path));
        EXPECT_EQ(!c.saved, doc.IsModified() != FALSE);
        if (c.message) {
            EXPECT_NE(std::string::npos, shown.find(c.message)) << shown;
        }
        EXPECT_EQ(std::vector<std::string>{"text.txt"}, qwtest::FileNamesIn(dir.Path()));
    }
}

// --- another program ------------------------------------------------------

// Another program appends to the file while the text is being written;
// the document answers the question that follows as told (or, with
// `ownAnswer` false, leaves it to the framework).
class CRaceDoc : public CWritingDoc {
public:
    std::string target;
    bool ownAnswer = true;
    BOOL answer = FALSE;
    int asked = 0;

    void Serialize(CArchive &ar) override
    {
        CWritingDoc::Serialize(ar);
        HANDLE file = CreateFileA(target.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        DWORD written = 0;
        WriteFile(file, "+fremd", 6, &written, nullptr);
        CloseHandle(file);
    }
    BOOL OnFileChangedDuringSave(const char *pszPathName) override
    {
        ++asked;
        return ownAnswer ? answer : CWritingDoc::OnFileChangedDuringSave(pszPathName);
    }
};

// A change another program makes while the text is written is not lost
// without a question: "no" keeps the other program's file and the text
// unsaved, "yes" saves over it; so for a file replaced by a rename and for
// one written in place (it has a second name).  Without an answer of its
// own the document says that another program uses the file.
TEST_F(DocumentSaveTest, ChangeByAnotherProgramDuringTheSaveIsAskedAbout)
{
    const struct {
        const char *what;
        bool secondName;
        bool ownAnswer;
        BOOL answer;
    } cases[] = {
        {"replaced, no", false, true, FALSE},
        {"replaced, yes", false, true, TRUE},
        {"in place, no", true, true, FALSE},
        {"in place, yes", true, true, TRUE},
        {"replaced, framework", false, false, FALSE},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        qwtest::TempDir folder;
        const std::string path = folder.File("geteilt.txt"), second = folder.File("zweiter.txt");
        ASSERT_TRUE(qwtest::WriteFileBytes(path, "alt"));
        std::vector<std::string> names{"geteilt.txt"};
        if (c.secondName) {
            if (!CreateHardLinkA(second.c_str(), path.c_str(), nullptr))
                GTEST_SKIP() << "the file system has no hard links (error " << GetLastError() << ")";
            names.push_back("zweiter.txt");
        }
        CRaceDoc doc;
        doc.target = path;
        doc.ownAnswer = c.ownAnswer;
        doc.answer = c.answer;
        doc.SetModifiedFlag(TRUE);
        std::string shown;
        qwtest::DialogDriver driver([&](qwtest::DialogDriver &d) {
            if (c.ownAnswer)
                return;
            if (HWND box = d.WaitDialog(nullptr)) {
                shown = d.AllTexts(box);
                d.Click(box, IDOK);
            }
        });
        const BOOL saved = doc.OnSaveDocument(path.c_str());
        EXPECT_EQ("", driver.Join());
        EXPECT_EQ(1, doc.asked);
        EXPECT_EQ(c.answer, saved);
        EXPECT_EQ(c.answer ? kNewText : std::string("alt+fremd"), FileText(path));
        EXPECT_EQ(!c.answer, doc.IsModified() != FALSE);
        if (c.secondName) {
            EXPECT_EQ(FileText(path), FileText(second));
        }
        if (!c.ownAnswer) {
            EXPECT_NE(std::string::npos, shown.find("anderen Programm")) << shown;
        }
        EXPECT_EQ(names, SortedNamesIn(folder.Path()));
    }
}

// Puts the save's file calls back as they were when the scope ends.
class SaveCallsScope {
public:
    SaveCallsScope() : m_saved(AfxSaveFileCalls) {}
    ~SaveCallsScope() { AfxSaveFileCalls = m_saved; }

private:
    AfxSaveCalls m_saved;
};

// Another program that puts a symbolic link to a file outside the folder
// under the name of the file beside, at one of the save's calls on that
// file's handle: where the save gives it the old file's creation time
// (before its last look at the names) or at the rename itself.
struct LinkPlanting {
    std::string folder;
    FILE_INFO_BY_HANDLE_CLASS at = FileBasicInfo;
    bool planted = false;
};
LinkPlanting g_planting;

BOOL WINAPI PlantingLink(HANDLE file, FILE_INFO_BY_HANDLE_CLASS kind, LPVOID info, DWORD size)
{
    if (kind == g_planting.at && !g_planting.planted) {
        for (const std::string &name : qwtest::FileNamesIn(g_planting.folder)) {
            if (name.find(".sav") != std::string::npos)
                g_planting.planted = qwtest::RunUnix(g_planting.folder, "ln -sf out/victim.txt '" + name + "'");
        }
    }
    return SetFileInformationByHandle(file, kind, info, size);
}

// Whatever the link leads to is neither moved nor deleted: the save acts
// on its own file through its handle, never on what is under the name of
// the file beside.  It says the file was replaced, and the text stays
// unsaved.  A link put there before the save's last look at the names
// leaves the file as it was; one put there at the very moment of the
// rename is what the rename puts under the file's name.
TEST_F(DocumentSaveTest, LinkPutUnderTheNameOfTheFileBesideMovesAndDeletesNothingElsewhere)
{
    SKIP_WITHOUT_UNIX_SIDE(dir.Path());
    const struct {
        const char *what;
        FILE_INFO_BY_HANDLE_CLASS at;
        bool fileKept;
    } cases[] = {
        {"before the last look", FileBasicInfo, true},
        {"at the rename", FileRenameInfo, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        qwtest::TempDir folder;
        ASSERT_TRUE(qwtest::RunUnix(folder.Path(), "mkdir out && printf victim > out/victim.txt && printf alt > big.txt"));
        g_planting = {folder.Path(), c.at, false};
        CWritingDoc doc;
        doc.SetModifiedFlag(TRUE);
        std::string shown;
        BOOL saved;
        {
            SaveCallsScope calls;
            AfxSaveFileCalls.setFileInformation = PlantingLink;
            qwtest::DialogDriver driver(qwtest::ReadBoxAndConfirm(shown));
            saved = doc.OnSaveDocument(folder.File("big.txt").c_str());
            EXPECT_EQ("", driver.Join());
        }
        EXPECT_TRUE(g_planting.planted);
        EXPECT_FALSE(saved);
        EXPECT_NE(std::string::npos, shown.find("ersetzt")) << shown;
        EXPECT_TRUE(doc.IsModified());
        EXPECT_EQ("victim", FileText(folder.File("out\\victim.txt")));
        EXPECT_EQ(std::vector<std::string>{"victim.txt"}, qwtest::FileNamesIn(folder.File("out")));
        if (c.fileKept) {
            EXPECT_EQ("alt", FileText(folder.File("big.txt")));
        }
    }
}

// After "yes" to the question about another program's change, another
// program puts another file under the name before the save goes on: that
// file gets nothing, the save says the file was replaced, and the text
// stays unsaved; so for a file replaced by a rename and for one written in
// place (it has a second name).
class CSwapOnYesDoc : public CRaceDoc {
public:
    std::string folder;
    bool swapped = false;

    BOOL OnFileChangedDuringSave(const char *) override
    {
        ++asked;
        // A Linux program renames over a file held open; on Windows the
        // holder's sharing keeps a rename out.
        if (!qwtest::UnixPathOf(folder).empty())
            swapped = qwtest::RunUnix(folder, "mv anderes.txt geteilt.txt");
        else
            swapped = MoveFileExA((folder + "\\anderes.txt").c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING) != FALSE;
        return TRUE;
    }
};

TEST_F(DocumentSaveTest, FilePutUnderTheNameWhileAskingGetsNothing)
{
    for (const bool secondName : {false, true}) {
        SCOPED_TRACE(secondName ? "in place" : "replaced");
        qwtest::TempDir folder;
        if (secondName && qwtest::UnixPathOf(folder.Path()).empty())
            continue; // no program can put a file under a name held open there
        const std::string path = folder.File("geteilt.txt"), second = folder.File("zweiter.txt");
        ASSERT_TRUE(qwtest::WriteFileBytes(path, "alt"));
        ASSERT_TRUE(qwtest::WriteFileBytes(folder.File("anderes.txt"), "anderes"));
        std::vector<std::string> names{"geteilt.txt"};
        if (secondName) {
            if (!CreateHardLinkA(second.c_str(), path.c_str(), nullptr))
                GTEST_SKIP() << "the file system has no hard links (error " << GetLastError() << ")";
            names.push_back("zweiter.txt");
        }
        CSwapOnYesDoc doc;
        doc.folder = folder.Path();
        doc.target = path;
        doc.SetModifiedFlag(TRUE);
        std::string shown;
        qwtest::DialogDriver driver(qwtest::ReadBoxAndConfirm(shown));
        EXPECT_FALSE(doc.OnSaveDocument(path.c_str()));
        EXPECT_EQ("", driver.Join());
        EXPECT_EQ(1, doc.asked);
        EXPECT_TRUE(doc.swapped);
        EXPECT_NE(std::string::npos, shown.find("ersetzt")) << shown;
        EXPECT_TRUE(doc.IsModified());
        EXPECT_EQ("anderes", FileText(path));
        if (secondName) {
            EXPECT_EQ("alt+fremd", FileText(second));
        }
        EXPECT_EQ(names, SortedNamesIn(folder.Path())) << "the file beside was left";
    }
}

// Another program deletes the file while the text is written and makes a
// new one under its name with as many bytes and the same last write time,
// and the file system gives it the deleted file's number: no volume
// number, index, size or time tells it from the old one, its change time
// does.  The save asks, as about any change by another program, and "no"
// leaves the new file as it is; so for a file written in place (mode 600)
// and one replaced by a rename.
class CRemakeDoc : public CWritingDoc {
public:
    std::string folder;
    bool ran = false, sameNumber = false;
    int asked = 0;
    // Clicks the message about a file with another number, which the
    // file system gave the new file when the old number was taken meanwhile.
    std::unique_ptr<qwtest::DialogDriver> otherNumber;

    void Serialize(CArchive &ar) override
    {
        CWritingDoc::Serialize(ar);
        if (ran)
            return;
        ran = true;
        sameNumber = qwtest::RunUnix(folder, qwtest::RemakeWithTheSameNumber("r.txt"));
        if (!sameNumber)
            otherNumber = std::make_unique<qwtest::DialogDriver>([](qwtest::DialogDriver &d) {
                if (HWND box = d.WaitDialog(nullptr))
                    d.Click(box, IDOK);
            });
    }
    BOOL OnFileChangedDuringSave(const char *) override
    {
        ++asked;
        return FALSE;
    }
};

TEST_F(DocumentSaveTest, FileMadeAnewWithTheSameNumberDuringTheSaveIsAskedAbout)
{
    SKIP_WITHOUT_UNIX_SIDE(dir.Path());
    for (const char *mode : {"600", "644"}) {
        SCOPED_TRACE(mode);
        qwtest::TempDir folder;
        const std::string path = folder.File("r.txt");
        ASSERT_TRUE(qwtest::WriteFileBytes(path, "alt"));
        ASSERT_TRUE(qwtest::RunUnix(folder.Path(), std::string("chmod ") + mode + " r.txt"));
        CRemakeDoc doc;
        doc.folder = folder.Path();
        doc.SetModifiedFlag(TRUE);
        EXPECT_FALSE(doc.OnSaveDocument(path.c_str()));
        ASSERT_TRUE(doc.ran);
        if (doc.otherNumber) {
            EXPECT_EQ("", doc.otherNumber->Join());
            GTEST_SKIP() << "the file system gave the new file another number than the deleted one's";
        }
        EXPECT_EQ(1, doc.asked) << "the new file was saved over without a question";
        EXPECT_EQ("NNN", FileText(path));
        EXPECT_TRUE(doc.IsModified());
        EXPECT_EQ(std::vector<std::string>{"r.txt"}, qwtest::FileNamesIn(folder.Path()));
    }
}

// --- another program while the file is written in place -----------------

// Text in numbered lines, `length` bytes long, so that a cut or a changed
// byte shows anywhere in it.
std::string NumberedLines(size_t length)
{
    std::string text;
    for (unsigned line = 0; text.size() < length; ++line)
        text += "Zeile " + std::to_string(line) + "\r\n";
    text.resize(length);
    return text;
}

class CTextBytesDoc : public CDocument {
public:
    std::string text;

    void Serialize(CArchive &ar) override { ar.Write(text.data(), static_cast<UINT>(text.size())); }
};

// When another program changes a file written in place: while the save
// writes it, once the last byte is written, while the save reads it back,
// right after that (the next thing the save reads is the stamp it keeps),
// or once the save is done.
enum class Moment { whileWriting, afterLastByte, duringReadBack, afterReadBack, afterSave };

// The program to run, and when: the save's write and read calls run it once
// the save wrote the file up to `at` bytes, or once it read the file's
// first block or its end back (the save writes through those calls only
// the file it overwrites in place, and reads the file beside besides).
struct Intrusion {
    std::string folder, script, name; // `name`: the file written in place
    Moment moment = Moment::afterSave;
    ULONGLONG at = 0;
    bool ran = false;
};
Intrusion g_intrusion;

void Intrude()
{
    g_intrusion.ran = qwtest::RunUnix(g_intrusion.folder, g_intrusion.script);
}

BOOL WINAPI IntrudingWrite(HANDLE file, LPCVOID data, DWORD count, LPDWORD written, LPOVERLAPPED overlapped)
{
    const BOOL wrote = WriteFile(file, data, count, written, overlapped);
    const bool writing = g_intrusion.moment == Moment::whileWriting || g_intrusion.moment == Moment::afterLastByte;
    LARGE_INTEGER zero = {}, position = {};
    if (wrote && writing && !g_intrusion.ran && SetFilePointerEx(file, zero, &position, FILE_CURRENT) &&
        static_cast<ULONGLONG>(position.QuadPart) == g_intrusion.at)
        Intrude();
    return wrote;
}

// Whether the handle is of the file the save writes in place, not of the
// file beside.
bool IsWrittenInPlace(HANDLE file)
{
    char path[MAX_PATH + 8] = "";
    const DWORD length = GetFinalPathNameByHandleA(file, path, sizeof path, 0);
    const size_t name = g_intrusion.name.size();
    return length > name && length < sizeof path && path[length - name - 1] == '\\' &&
           g_intrusion.name == path + (length - name);
}

BOOL WINAPI IntrudingRead(HANDLE file, LPVOID data, DWORD count, LPDWORD got, LPOVERLAPPED overlapped)
{
    const BOOL read = ReadFile(file, data, count, got, overlapped);
    const bool reading = g_intrusion.moment == Moment::duringReadBack || g_intrusion.moment == Moment::afterReadBack;
    if (read && reading && !g_intrusion.ran && IsWrittenInPlace(file) &&
        (*got == 0) == (g_intrusion.moment == Moment::afterReadBack))
        Intrude();
    return read;
}

// A Linux program, which no sharing keeps out, changes a file of its owner
// alone (mode 600, written in place) at each moment from the save's first
// byte until the save is done: it writes over its first byte, cuts it to
// half or appends a line to it.  No such change is taken for the save's
// own.  Until the stamp the save keeps is read, the save is not reported
// as done: a box says so and names the file beside, which keeps the whole
// new text; the text stays unsaved, and the file is no longer what the
// document last knew of it, so that the next save asks.  A change after
// that differs from the stamp kept, so that the next save asks too.
TEST_F(DocumentSaveTest, InPlaceWriteChangedByAnotherProgramIsNotSaved)
{
    SKIP_WITHOUT_UNIX_SIDE(dir.Path());
    const std::string text = NumberedLines(200000);
    const struct {
        const char *what;
        const char *script;
    } changes[] = {
        {"first byte overwritten", "printf X | dd of=geheim.txt conv=notrunc status=none"},
        {"cut to half", "truncate -s 100000 geheim.txt"},
        {"line appended", "echo fremd >> geheim.txt"},
    };
    const struct {
        const char *what;
        Moment moment;
        ULONGLONG at;
    } moments[] = {
        {"while writing", Moment::whileWriting, 65536},
        {"after the last byte", Moment::afterLastByte, text.size()},
        {"during the read-back", Moment::duringReadBack, 0},
        {"after the read-back", Moment::afterReadBack, 0},
        {"after the save", Moment::afterSave, 0},
    };
    for (const auto &m : moments) {
        for (const auto &c : changes) {
            SCOPED_TRACE(std::string(m.what) + ": " + c.what);
            qwtest::TempDir folder;
            const std::string path = folder.File("geheim.txt");
            // Longer than the new text: the save writes the file without
            // growing it first.
            ASSERT_TRUE(qwtest::WriteFileBytes(path, std::string(300000, 'o')));
            ASSERT_TRUE(qwtest::RunUnix(folder.Path(), "chmod 600 geheim.txt"));
            const CFileStamp before = AfxReadFileStamp(path.c_str());
            CTextBytesDoc doc;
            doc.text = text;
            doc.SetModifiedFlag(TRUE);
            std::string shown;
            std::unique_ptr<qwtest::DialogDriver> driver;
            if (m.moment != Moment::afterSave)
                driver = std::make_unique<qwtest::DialogDriver>(qwtest::ReadBoxAndConfirm(shown));
            BOOL saved;
            {
                SaveCallsScope scope;
                g_intrusion = {folder.Path(), c.script, "geheim.txt", m.moment, m.at, false};
                AfxSaveFileCalls.writeFile = IntrudingWrite;
                AfxSaveFileCalls.readFile = IntrudingRead;
                saved = doc.OnSaveDocument(path.c_str());
            }
            if (m.moment == Moment::afterSave)
                Intrude();
            if (driver) {
                EXPECT_EQ("", driver->Join());
            }
            EXPECT_TRUE(g_intrusion.ran) << "the other program did not run";
            const CFileStamp now = AfxReadFileStamp(path.c_str());
            if (m.moment == Moment::afterSave) {
                EXPECT_TRUE(saved);
                EXPECT_TRUE(now.ChangedSince(doc.GetSavedFileStamp())) << "the next save would not ask";
                continue;
            }
            EXPECT_FALSE(saved) << "another program's change was taken for the save's own";
            EXPECT_TRUE(doc.IsModified());
            EXPECT_FALSE(doc.GetSavedFileStamp().bExists);
            EXPECT_TRUE(now.ChangedSince(before)) << "the next save would not ask";
            EXPECT_NE(std::string::npos, shown.find("anderes Programm")) << shown;
            const std::vector<std::string> names = SortedNamesIn(folder.Path());
            if (names.size() != 2 || names[0] != "geheim.txt") {
                ADD_FAILURE() << "the file beside is not the one file beside it";
                continue;
            }
            EXPECT_EQ(0u, names[1].find("geheim.txt.sav")) << names[1];
            EXPECT_EQ(text, FileText(folder.File(names[1]))) << "the file beside does not hold the whole new text";
            EXPECT_NE(std::string::npos, shown.find(names[1])) << shown;
        }
    }
}

// --- a full disk under a write in place ----------------------------------

// Notes the file each save found, and stops the save there unless told
// to go on.
class CFoundDoc : public CTextBytesDoc {
public:
    CFileStamp found;
    BOOL goOn = TRUE;

    BOOL OnSaveTargetFound(const char *, const CFileStamp &stamp) override
    {
        found = stamp;
        return goOn;
    }
};

// A file of its owner alone (mode 600, written in place) on a disk with no
// room for the new text: each save fails before the old text changes, says
// that the disk is full and gives the file back its length and last write
// time.  Its change time moved all the same, by the saves alone: the next
// save finds the file as the document knew it and asks nothing, unless
// another program changed it since.
TEST_F(DocumentSaveTest, FailedWriteInPlaceOnAFullDiskIsTheSavesOwnChange)
{
    SKIP_WITHOUT_UNIX_SIDE(dir.Path());
    const std::string old(100000, 'o'), text = NumberedLines(300000);
    for (const bool otherProgram : {false, true}) {
        SCOPED_TRACE(otherProgram ? "changed by another program afterwards" : "left alone");
        qwtest::TempDir base;
        // Room for the old text and the new one beside it, not for both
        // at the new length.
        qwtest::SmallDisk disk(base, 512);
        if (disk.Path().empty())
            GTEST_SKIP() << "no small disk could be mounted here (that needs root)";
        const std::string path = disk.Path() + "\\voll.txt";
        ASSERT_TRUE(qwtest::WriteFileBytes(path, old));
        ASSERT_TRUE(qwtest::RunUnix(disk.Path(), "chmod 600 voll.txt"));
        const CFileStamp before = AfxReadFileStamp(path.c_str());
        CFoundDoc doc;
        doc.text = text;
        doc.SetModifiedFlag(TRUE);
        for (int save = 1; save <= 2; ++save) {
            SCOPED_TRACE("save " + std::to_string(save));
            std::string shown;
            qwtest::DialogDriver driver(qwtest::ReadBoxAndConfirm(shown));
            EXPECT_FALSE(doc.OnSaveDocument(path.c_str()));
            EXPECT_EQ("", driver.Join());
            EXPECT_NE(std::string::npos, shown.find("voll")) << shown;
            EXPECT_FALSE(doc.found.ChangedSince(before)) << "the save asked about its own change";
            EXPECT_TRUE(doc.IsModified());
            EXPECT_EQ(old, FileText(path));
            const CFileStamp now = AfxReadFileStamp(path.c_str());
            EXPECT_EQ(before.size, now.size);
            EXPECT_EQ(0, CompareFileTime(&before.written, &now.written));
            EXPECT_EQ(std::vector<std::string>{"voll.txt"}, qwtest::FileNamesIn(disk.Path()));
        }
        if (otherProgram) {
            ASSERT_TRUE(qwtest::RunUnix(disk.Path(), qwtest::OverwriteKeepingSizeAndTime("voll.txt")));
        }
        doc.goOn = FALSE;
        EXPECT_FALSE(doc.OnSaveDocument(path.c_str()));
        EXPECT_EQ(otherProgram, doc.found.ChangedSince(before) != FALSE);
    }
}

// A write-protected file (mode 400, written in place) on a disk with no
// room for the new text: the document takes the protection off, the save
// fails and leaves the file as it was, and the document puts the
// protection back, then takes it off again for the next save.  Each of
// those changes moves the file's change time and is the document's own:
// the next save finds the file as the document knew it, unless another
// program changed it after the failed save, before the protection went
// back on or after.
TEST_F(DocumentSaveTest, ProtectionPutBackAfterAFailedSaveIsTheDocumentsOwnChange)
{
    SKIP_WITHOUT_UNIX_SIDE(dir.Path());
    const std::string old(100000, 'o'), text = NumberedLines(300000);
    enum class Other { none, beforeReprotecting, afterReprotecting };
    const struct {
        const char *what;
        Other other;
    } cases[] = {
        {"left alone", Other::none},
        {"changed by another program before the protection went back on", Other::beforeReprotecting},
        {"changed by another program after the protection went back on", Other::afterReprotecting},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const Other other = c.other;
        qwtest::TempDir base;
        qwtest::SmallDisk disk(base, 512);
        if (disk.Path().empty())
            GTEST_SKIP() << "no small disk could be mounted here (that needs root)";
        const std::string path = disk.Path() + "\\voll.txt";
        ASSERT_TRUE(qwtest::WriteFileBytes(path, old));
        ASSERT_TRUE(qwtest::RunUnix(disk.Path(), "chmod 400 voll.txt"));
        CFileStamp known = AfxReadFileStamp(path.c_str());
        CFoundDoc doc;
        // Each change of the protection once the file system's clock has
        // passed the file's last change, so that its change time moves.
        const auto protect = [&](bool on) {
            return qwtest::RunUnix(disk.Path(), qwtest::AfterLastChangeOf("voll.txt")) &&
                   doc.SetFileAttributesAsOwnChange(path.c_str(), on ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL,
                                                    known);
        };
        const auto changeByOtherProgram = [&] {
            return qwtest::RunUnix(disk.Path(), qwtest::OverwriteKeepingSizeAndTime("voll.txt"));
        };
        doc.text = text;
        doc.SetModifiedFlag(TRUE);
        ASSERT_TRUE(protect(false));
        std::string shown;
        qwtest::DialogDriver driver(qwtest::ReadBoxAndConfirm(shown));
        EXPECT_FALSE(doc.OnSaveDocument(path.c_str()));
        EXPECT_EQ("", driver.Join());
        EXPECT_NE(std::string::npos, shown.find("voll")) << shown;
        EXPECT_EQ(old, FileText(path));
        if (other == Other::beforeReprotecting) {
            ASSERT_TRUE(changeByOtherProgram());
        }
        ASSERT_TRUE(protect(true));
        if (other == Other::afterReprotecting) {
            ASSERT_TRUE(changeByOtherProgram());
        }
        ASSERT_TRUE(protect(false));
        doc.goOn = FALSE;
        EXPECT_FALSE(doc.OnSaveDocument(path.c_str()));
        EXPECT_EQ(other != Other::none, doc.found.ChangedSince(known) != FALSE);
    }
}

// --- no free name for the file beside ------------------------------------

int g_createCalls = 0;

HANDLE WINAPI CountedCreate(LPCSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security, DWORD disposition,
                            DWORD flags, HANDLE templateFile)
{
    ++g_createCalls;
    return CreateFileA(name, access, share, security, disposition, flags, templateFile);
}

// Makes (or, with `remove`, deletes) every file of the folder named by the
// pattern with the numbers 0000 to FFFF in it, as other programs or saves
// stopped midway may leave them.
bool AllNumberedFiles(const std::string &folder, const std::string &pattern, bool remove)
{
    if (!qwtest::UnixPathOf(folder).empty())
        return qwtest::RunUnix(folder, "seq 0 65535 | xargs printf '" + pattern + "\\n' | xargs " +
                                           (remove ? "rm -f" : "touch"));
    for (unsigned n = 0; n <= 0xFFFF; ++n) {
        char name[MAX_PATH];
        wsprintfA(name, pattern.c_str(), n);
        const std::string path = folder + "\\" + name;
        if (remove) {
            DeleteFileA(path.c_str());
            continue;
        }
        HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE)
            return false;
        CloseHandle(file);
    }
    return true;
}

// Every name a file beside could get is taken (all 65,536 of them): the
// save tries a bounded number of names, not all of them, says that no name
// for the temporary file is free in the folder, and leaves the file as it
// was; so for the names after the file and for the short names of a path
// too long for those.
TEST_F(DocumentSaveTest, FolderWithoutAFreeNameForTheFileBesideIsReportedAtOnce)
{
    const std::string name = "ten-ch.txt";
    const struct {
        size_t folderLength; // 0: the temporary folder itself
        const char *pattern;
    } cases[] = {
        {0, "ten-ch.txt.sav%04X.tmp"},
        {248, "~%04X.tmp"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.pattern);
        qwtest::TempDir base;
        std::string folder = base.Path();
        if (c.folderLength) {
            ASSERT_LT(base.Path().size() + 1, c.folderLength) << "the temporary folder's path is too long for the test";
            folder += "\\" + std::string(c.folderLength - base.Path().size() - 1, 'f');
            ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
        }
        const std::string path = folder + "\\" + name;
        ASSERT_TRUE(qwtest::WriteFileBytes(path, "alt"));
        ASSERT_TRUE(AllNumberedFiles(folder, c.pattern, false));
        CWritingDoc doc;
        doc.SetModifiedFlag(TRUE);
        std::string shown;
        qwtest::DialogDriver driver(qwtest::ReadBoxAndConfirm(shown));
        BOOL saved;
        g_createCalls = 0;
        {
            SaveCallsScope scope;
            AfxSaveFileCalls.createFile = CountedCreate;
            saved = doc.OnSaveDocument(path.c_str());
        }
        EXPECT_EQ("", driver.Join());
        EXPECT_FALSE(saved);
        EXPECT_LE(g_createCalls, 1000) << "the save tried names far beyond a few hundred";
        EXPECT_NE(std::string::npos, shown.find("kein Name")) << shown;
        EXPECT_NE(std::string::npos, shown.find(name)) << shown;
        EXPECT_EQ("alt", FileText(path));
        EXPECT_TRUE(doc.IsModified());
        // Tens of thousands of files go faster by one command than one by one.
        EXPECT_TRUE(AllNumberedFiles(folder, c.pattern, true));
    }
}

} // namespace
