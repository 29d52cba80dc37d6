/*
 * Wraps Windows file handles, streams a document's data through a buffer on top of them, and reads
 * the identity and times of files so that two readings show whether a file changed in between.
 * Failures are kept as error codes at the file and, for the first one, at the archive. Readings by
 * name open a handle and then share the code for open handles. Two system calls are looked up at
 * run time; where one is absent, the stamp's path or change time stays empty and comparing stamps
 * leaves it out.
 */
#include "Framework/File.h"

#include <cstring>

CFile::CFile() : m_hFile(INVALID_HANDLE_VALUE), m_dwError(0) {}

CFile::~CFile()
{
    Close();
}

BOOL CFile::Open(const char *pszFileName, UINT nOpenFlags, DWORD *pError)
{
    Close();
    DWORD access = GENERIC_READ;
    // modeRead is 0 and cannot be tested for, so reading is what remains when neither write flag
    // is set.
    if (nOpenFlags & modeWrite)
        access = GENERIC_WRITE;
    else if (nOpenFlags & modeReadWrite)
        access = GENERIC_READ | GENERIC_WRITE;
    DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE;
    if (nOpenFlags & shareDenyWrite)
        share = FILE_SHARE_READ;
    DWORD disposition = OPEN_EXISTING;
    // CREATE_ALWAYS empties an existing file on opening; OPEN_ALWAYS keeps its contents. Both make
    // a missing file.
    if (nOpenFlags & modeCreate)
        disposition = (nOpenFlags & modeNoTruncate) ? OPEN_ALWAYS : CREATE_ALWAYS;
    m_hFile = CreateFileA(pszFileName, access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    m_dwError = m_hFile == INVALID_HANDLE_VALUE ? ::GetLastError() : 0;
    if (pError)
        *pError = m_dwError;
    if (m_hFile == INVALID_HANDLE_VALUE)
        return FALSE;
    // The full path, as the document shows and remembers it.
    char full[MAX_PATH];
    // For a buffer that is too small the call returns the size it needs, so a result of MAX_PATH
    // or more means that full holds no path and the given name is kept.
    DWORD n = GetFullPathNameA(pszFileName, MAX_PATH, full, nullptr);
    m_strFileName = (n > 0 && n < MAX_PATH) ? CString(full) : CString(pszFileName);
    return TRUE;
}

void CFile::Attach(HANDLE hFile, const char *pszFileName)
{
    Close();
    m_hFile = hFile;
    m_strFileName = pszFileName;
    m_dwError = 0;
}

void CFile::Close()
{
    if (m_hFile != INVALID_HANDLE_VALUE)
        CloseHandle(m_hFile);
    // Resetting the handle lets Close run again without closing it twice, as Open, Attach and the
    // destructor rely on.
    m_hFile = INVALID_HANDLE_VALUE;
}

UINT CFile::Read(void *pBuf, UINT nCount)
{
    DWORD got = 0;
    // 0 is returned both here and at the end of the file; only m_dwError tells the two apart.
    if (!ReadFile(m_hFile, pBuf, nCount, &got, nullptr)) {
        m_dwError = ::GetLastError();
        return 0;
    }
    m_dwError = 0;
    return got;
}

BOOL CFile::Write(const void *pBuf, UINT nCount)
{
    DWORD written = 0;
    if (!WriteFile(m_hFile, pBuf, nCount, &written, nullptr)) {
        m_dwError = ::GetLastError();
        return FALSE;
    }
    // A call that succeeds but writes fewer bytes sets no error code, so the shortfall is recorded
    // as a full disk.
    if (written != nCount) {
        m_dwError = ERROR_DISK_FULL;
        return FALSE;
    }
    m_dwError = 0;
    return TRUE;
}

ULONGLONG CFile::GetLength() const
{
    LARGE_INTEGER size;
    if (!GetFileSizeEx(m_hFile, &size))
        return 0;
    return (ULONGLONG)size.QuadPart;
}

BOOL CFile::CutAtPosition()
{
    const BOOL cut = SetEndOfFile(m_hFile);
    m_dwError = cut ? 0 : ::GetLastError();
    return cut;
}

// The archive does not close pFile, which must outlive it because the destructor still flushes
// into it.
CArchive::CArchive(CFile *pFile, UINT nMode)
    : m_pDocument(nullptr), m_pFile(pFile), m_nMode(nMode), m_dwError(0), m_nWritten(0), m_nBuffered(0)
{
}

CArchive::~CArchive()
{
    // The result is lost here; a caller that must know whether the last bytes arrived calls Flush
    // and checks it first.
    Flush();
}

UINT CArchive::Read(void *pBuf, UINT nCount)
{
    BYTE *p = static_cast<BYTE *>(pBuf);
    UINT total = 0;
    // One read may return less than asked for, so reading goes on until the count is reached or a
    // read returns 0.
    while (total < nCount) {
        UINT got = m_pFile->Read(p + total, nCount - total);
        if (got == 0) {
            if (m_pFile->GetLastError() && !m_dwError)
                m_dwError = m_pFile->GetLastError();
            break;
        }
        total += got;
    }
    return total;
}

void CArchive::Write(const void *pBuf, UINT nCount)
{
    const BYTE *p = static_cast<const BYTE *>(pBuf);
    // With 8000 bytes buffered, 500 more do not fit into 8192: the 8000 go out first and the 500
    // are buffered. A block of 8192 bytes or more is written directly, after the flush, which
    // keeps the bytes in order.
    if (m_nBuffered + nCount > sizeof(m_buffer)) {
        Flush();
        if (nCount >= sizeof(m_buffer)) {
            if (!m_dwError && !m_pFile->Write(p, nCount))
                m_dwError = m_pFile->GetLastError();
            else if (!m_dwError)
                m_nWritten += nCount;
            return;
        }
    }
    memcpy(m_buffer + m_nBuffered, p, nCount);
    m_nBuffered += nCount;
}

BOOL CArchive::Flush()
{
    if (m_nBuffered && !m_dwError) {
        if (m_pFile->Write(m_buffer, m_nBuffered))
            m_nWritten += m_nBuffered;
        else
            m_dwError = m_pFile->GetLastError();
    }
    // The buffer is emptied even after an error, so later writes still find room in it; their data
    // is dropped and the first error stays.
    m_nBuffered = 0;
    return m_dwError == 0;
}

BOOL CFileStamp::IsSameFile(const CFileStamp &other) const
{
    if (!bExists || !other.bExists || volume != other.volume || index != other.index)
        return FALSE;
    return path.IsEmpty() || other.path.IsEmpty() || path == other.path;
}

namespace {

bool IsKnownTime(const FILETIME &time)
{
    return time.dwLowDateTime != 0 || time.dwHighDateTime != 0;
}

} // namespace

BOOL CFileStamp::ChangedSince(const CFileStamp &before) const
{
    if (!bExists)
        return FALSE;
    // A file that was not there before fails IsSameFile and so counts as changed.
    if (!IsSameFile(before) || size != before.size || CompareFileTime(&written, &before.written) != 0)
        return TRUE;
    // This finds a change that put size and last write time back. A zero change time on either
    // side means unknown and proves nothing.
    return IsKnownTime(changed) && IsKnownTime(before.changed) && CompareFileTime(&changed, &before.changed) != 0;
}

namespace {

typedef DWORD(WINAPI *GetFinalPathNameFn)(HANDLE, LPSTR, DWORD, DWORD);
typedef BOOL(WINAPI *GetFileInformationByHandleExFn)(HANDLE, FILE_INFO_BY_HANDLE_CLASS, LPVOID, DWORD);

// Calls that came with the systems that have links to files and change
// times, so they are looked up by name.
template <typename Fn> Fn Kernel32Call(const char *name)
{
    // Yields null where the system lacks the call, so each user tests the pointer first.
    return reinterpret_cast<Fn>(reinterpret_cast<void *>(GetProcAddress(GetModuleHandleA("KERNEL32"), name)));
}

enum class FinalPath {
    found,
    unknown, // the system has no such call, or the file system does not answer it
    tooLong, // it does not fit an 8-bit path of MAX_PATH characters
};

FinalPath ReadFinalPath(HANDLE hFile, CString &final)
{
    static const GetFinalPathNameFn getFinalPath = Kernel32Call<GetFinalPathNameFn>("GetFinalPathNameByHandleA");
    if (!getFinalPath)
        return FinalPath::unknown;
    // The system's form is "\\?\C:\..." or "\\?\UNC\server\share\...".
    char path[MAX_PATH + 8];
    const DWORD length = getFinalPath(hFile, path, sizeof path, 0 /* FILE_NAME_NORMALIZED | VOLUME_NAME_DOS */);
    if (length == 0)
        return FinalPath::unknown; // a file system that cannot tell (some network shares)
    // On success the length excludes the terminator; for a short buffer it is the size needed,
    // which is never below sizeof path.
    if (length >= sizeof path)
        return FinalPath::tooLong;
    final = path;
    // The UNC form is tested first because it also begins with the shorter prefix:
    // "\\?\UNC\server\share\a.txt" becomes "\\server\share\a.txt", and "\\?\C:\a.txt" becomes
    // "C:\a.txt". The search for '?' has to follow, since the prefix itself holds one.
    if (final.Left(8) == "\\\\?\\UNC\\")
        final = "\\\\" + final.Mid(8);
    else if (final.Left(4) == "\\\\?\\")
        final = final.Mid(4);
    // A character outside the code page comes back as '?', which no path
    // holds: such a path cannot be used.
    if (final.GetLength() >= MAX_PATH || final.Find('?') >= 0)
        return FinalPath::tooLong;
    return FinalPath::found;
}

FILETIME FileTimeOf(const LARGE_INTEGER &time)
{
    FILETIME converted;
    converted.dwLowDateTime = time.LowPart;
    converted.dwHighDateTime = static_cast<DWORD>(time.HighPart);
    return converted;
}

// The times of an open file, where the system tells them in one call.
bool ReadBasicInfo(HANDLE hFile, FILE_BASIC_INFO &info)
{
    static const GetFileInformationByHandleExFn getInformation =
        Kernel32Call<GetFileInformationByHandleExFn>("GetFileInformationByHandleEx");
    return getInformation && getInformation(hFile, FileBasicInfo, &info, sizeof info);
}

// The change time of an open file; zero where the system does not tell.
FILETIME ReadChangeTime(HANDLE hFile)
{
    FILE_BASIC_INFO info = {};
    return ReadBasicInfo(hFile, info) ? FileTimeOf(info.ChangeTime) : FILETIME{};
}

} // namespace

CFileStamp AfxReadFileStamp(HANDLE hFile)
{
    CFileStamp stamp;
    BY_HANDLE_FILE_INFORMATION info;
    // Pipes, devices and folders give the default stamp, whose bExists is FALSE.
    if (GetFileType(hFile) != FILE_TYPE_DISK || !GetFileInformationByHandle(hFile, &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return stamp;
    stamp.bExists = TRUE;
    // The size comes in two 32-bit halves: high 1 and low 0 make 4294967296.
    stamp.size = (static_cast<ULONGLONG>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    stamp.written = info.ftLastWriteTime;
    stamp.created = info.ftCreationTime;
    stamp.changed = ReadChangeTime(hFile);
    stamp.attributes = info.dwFileAttributes;
    stamp.links = info.nNumberOfLinks;
    stamp.volume = info.dwVolumeSerialNumber;
    stamp.index = (static_cast<ULONGLONG>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    CString final;
    // Otherwise path stays empty, and IsSameFile goes by volume and index alone.
    if (ReadFinalPath(hFile, final) == FinalPath::found)
        stamp.path = final;
    return stamp;
}

BOOL CFileTimes::operator==(const CFileTimes &other) const
{
    return size == other.size && CompareFileTime(&written, &other.written) == 0 &&
           CompareFileTime(&changed, &other.changed) == 0;
}

BOOL AfxReadFileTimes(HANDLE hFile, CFileTimes &times)
{
    LARGE_INTEGER size;
    if (!GetFileSizeEx(hFile, &size))
        return FALSE;
    times.size = static_cast<ULONGLONG>(size.QuadPart);
    FILE_BASIC_INFO info = {};
    if (ReadBasicInfo(hFile, info)) {
        times.written = FileTimeOf(info.LastWriteTime);
        times.changed = FileTimeOf(info.ChangeTime);
        return TRUE;
    }
    // With the change time zero in both readings, a comparison rests on size and last write time.
    times.changed = FILETIME{};
    return GetFileTime(hFile, nullptr, nullptr, &times.written);
}

CString AfxFinalPathName(HANDLE hFile, const char *pszPathName)
{
    CString final;
    switch (ReadFinalPath(hFile, final)) {
    case FinalPath::found:
        return final;
    // An unknown path still leaves the given name usable, while the empty result for one that is
    // too long tells the caller there is no usable path.
    case FinalPath::unknown:
        return CString(pszPathName);
    default:
        return CString();
    }
}

namespace {

// A handle that reads what the system tells of the file under the name,
// without access to its contents, so that no sharing of another program's
// is in the way.
HANDLE OpenToReadStamp(const char *pszPathName)
{
    // Without further flags a symbolic link opens the file it leads to, and a folder does not open
    // at all.
    return CreateFileA(pszPathName, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

} // namespace

CFileStamp AfxReadFileStamp(const char *pszPathName, CString *pFinalPath)
{
    // Emptied first, so that a failed reading leaves no earlier path behind.
    if (pFinalPath)
        pFinalPath->Empty();
    HANDLE file = OpenToReadStamp(pszPathName);
    if (file == INVALID_HANDLE_VALUE)
        return CFileStamp();
    const CFileStamp stamp = AfxReadFileStamp(file);
    if (stamp.bExists && pFinalPath)
        *pFinalPath = AfxFinalPathName(file, pszPathName);
    CloseHandle(file);
    return stamp;
}

BOOL AfxSetFileAttributes(const char *pszPathName, DWORD dwAttributes, std::initializer_list<CFileStamp *> known)
{
    HANDLE file = OpenToReadStamp(pszPathName);
    const CFileStamp before = file != INVALID_HANDLE_VALUE ? AfxReadFileStamp(file) : CFileStamp();
    const BOOL set = SetFileAttributesA(pszPathName, dwAttributes);
    // Saved at once, because the calls below may overwrite it; it is put back before returning.
    const DWORD error = GetLastError();
    if (file == INVALID_HANDLE_VALUE) {
        SetLastError(error);
        return set;
    }
    const CFileStamp after = AfxReadFileStamp(file);
    CloseHandle(file);
    // Size or last write time moving along with the attributes means someone else wrote meanwhile,
    // and then no stamp is updated.
    const bool changedOnlyByThis = set && after.IsSameFile(before) && after.size == before.size &&
                                   CompareFileTime(&after.written, &before.written) == 0;
    for (CFileStamp *stamp : known) {
        // A stamp follows only if it still matched just before the call. If another program had
        // already changed the file, the stamp keeps its old change time and a later ChangedSince
        // still reports that.
        if (changedOnlyByThis && !before.ChangedSince(*stamp)) {
            stamp->changed = after.changed;
            stamp->attributes = after.attributes;
        }
    }
    SetLastError(error);
    return set;
}
