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
    if (nOpenFlags & modeWrite)
        access = GENERIC_WRITE;
    else if (nOpenFlags & modeReadWrite)
        access = GENERIC_READ | GENERIC_WRITE;
    DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE;
    if (nOpenFlags & shareDenyWrite)
        share = FILE_SHARE_READ;
    DWORD disposition = OPEN_EXISTING;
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
    m_hFile = INVALID_HANDLE_VALUE;
}

UINT CFile::Read(void *pBuf, UINT nCount)
{
    DWORD got = 0;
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

CArchive::CArchive(CFile *pFile, UINT nMode)
    : m_pDocument(nullptr), m_pFile(pFile), m_nMode(nMode), m_dwError(0), m_nWritten(0), m_nBuffered(0)
{
}

CArchive::~CArchive()
{
    Flush();
}

UINT CArchive::Read(void *pBuf, UINT nCount)
{
    BYTE *p = static_cast<BYTE *>(pBuf);
    UINT total = 0;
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
    m_nBuffered = 0;
    return m_dwError == 0;
}

BOOL CFileStamp::IsSameFile(const CFileStamp &other) const
{
    return bExists && other.bExists && volume == other.volume && index == other.index;
}

BOOL CFileStamp::ChangedSince(const CFileStamp &before) const
{
    if (!bExists)
        return FALSE;
    return !IsSameFile(before) || size != before.size || CompareFileTime(&written, &before.written) != 0;
}

CFileStamp AfxReadFileStamp(HANDLE hFile)
{
    CFileStamp stamp;
    BY_HANDLE_FILE_INFORMATION info;
    if (GetFileType(hFile) != FILE_TYPE_DISK || !GetFileInformationByHandle(hFile, &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return stamp;
    stamp.bExists = TRUE;
    stamp.size = (static_cast<ULONGLONG>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    stamp.written = info.ftLastWriteTime;
    stamp.created = info.ftCreationTime;
    stamp.attributes = info.dwFileAttributes;
    stamp.links = info.nNumberOfLinks;
    stamp.volume = info.dwVolumeSerialNumber;
    stamp.index = (static_cast<ULONGLONG>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    return stamp;
}

namespace {
typedef DWORD(WINAPI *GetFinalPathNameFn)(HANDLE, LPSTR, DWORD, DWORD);
} // namespace

// The call came with the systems that have links to files, so it is looked
// up by name.
CString AfxFinalPathName(HANDLE hFile, const char *pszPathName)
{
    static const GetFinalPathNameFn getFinalPath = reinterpret_cast<GetFinalPathNameFn>(
        reinterpret_cast<void *>(GetProcAddress(GetModuleHandleA("KERNEL32"), "GetFinalPathNameByHandleA")));
    if (!getFinalPath)
        return CString(pszPathName);
    // The system's form is "\\?\C:\..." or "\\?\UNC\server\share\...".
    char path[MAX_PATH + 8];
    const DWORD length = getFinalPath(hFile, path, sizeof path, 0 /* FILE_NAME_NORMALIZED | VOLUME_NAME_DOS */);
    if (length == 0)
        return CString(pszPathName); // a file system that cannot tell (some network shares)
    if (length >= sizeof path)
        return CString();
    CString final(path);
    if (final.Left(8) == "\\\\?\\UNC\\")
        final = "\\\\" + final.Mid(8);
    else if (final.Left(4) == "\\\\?\\")
        final = final.Mid(4);
    // A character outside the code page comes back as '?', which no path
    // holds: such a path cannot be used.
    if (final.GetLength() >= MAX_PATH || final.Find('?') >= 0)
        return CString();
    return final;
}

CFileStamp AfxReadFileStamp(const char *pszPathName, CString *pFinalPath)
{
    if (pFinalPath)
        pFinalPath->Empty();
    // Opened without access to its contents: only what the system tells of
    // the file is read, and no sharing of another program's is in the way.
    HANDLE file = CreateFileA(pszPathName, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return CFileStamp();
    const CFileStamp stamp = AfxReadFileStamp(file);
    if (stamp.bExists && pFinalPath)
        *pFinalPath = AfxFinalPathName(file, pszPathName);
    CloseHandle(file);
    return stamp;
}
