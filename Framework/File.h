// CFile: a file handle with the calls the document layer needs, and
// CArchive: the stream a document reads or writes its file through.
// Nothing here throws: failures are returned and the Windows error code is
// kept (CFile::GetLastError, CArchive::GetError) for the error message.
#pragma once

#include "Framework/String.h"

#include <initializer_list>

class CDocument;

class CFile {
public:
    enum OpenFlags : UINT {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        shareDenyWrite = 0x0020,
        shareDenyNone = 0x0040,
        modeCreate = 0x1000,
        modeNoTruncate = 0x2000, // with modeCreate: an existing file is opened as it is
        typeBinary = 0x8000,
    };

    CFile();
    ~CFile(); // closes the file
    CFile(const CFile &) = delete;
    CFile &operator=(const CFile &) = delete;

    HANDLE m_hFile;

    // FALSE when the file cannot be opened; the Windows error code is then in
    // *pError (when given) and GetLastError.
    BOOL Open(const char *pszFileName, UINT nOpenFlags, DWORD *pError = nullptr);
    // Takes an open handle of the file pszFileName (closed by Close).
    void Attach(HANDLE hFile, const char *pszFileName);
    void Close();
    BOOL IsOpen() const { return m_hFile != INVALID_HANDLE_VALUE; }

    // Bytes read; 0 at the end of the file or after an error (see GetLastError).
    UINT Read(void *pBuf, UINT nCount);
    // TRUE when all bytes were written.
    BOOL Write(const void *pBuf, UINT nCount);
    ULONGLONG GetLength() const;
    // Ends the file at the current position; FALSE on failure (GetLastError).
    BOOL CutAtPosition();
    const CString &GetFilePath() const { return m_strFileName; }
    // The Windows error of the last call, 0 when it succeeded.
    DWORD GetLastError() const { return m_dwError; }

private:
    CString m_strFileName;
    DWORD m_dwError;
};

// A regular disk file as found under a name or through an open handle, so
// that a symbolic link tells of the file it leads to.  Two readings tell
// whether another program changed the file in between, and whether they
// are of one file at all: a file is known by its identity (the volume's
// serial number, the file's index on it and the path the system gives the
// file), which no name, size or time proves.  Volume serial numbers and
// indexes repeat (a file system may report 0 for every volume, and give a
// deleted file's index to the next new file at once): the change time,
// which every change of a file moves and no program can set, tells such a
// file from the one read before.
struct CFileStamp {
    BOOL bExists = FALSE; // FALSE: nothing, a folder or a device is under the name
    ULONGLONG size = 0;
    FILETIME written = {}; // last write time
    FILETIME created = {};
    FILETIME changed = {}; // change time (contents or properties); zero where the system does not tell
    DWORD attributes = 0;
    DWORD links = 0;       // names (hard links) of the file
    DWORD volume = 0;      // serial number of the volume that holds the file
    ULONGLONG index = 0;   // the file's index on its volume
    CString path;          // the file's full path, links followed; empty where the system does not tell

    // Whether both readings found a file, and the same one: the same volume
    // and index, and the same path where both readings know it.
    BOOL IsSameFile(const CFileStamp &other) const;
    // Whether the file under the name changed since `before`: it is there
    // now and was not, it is another file, or its size, last write time or
    // change time differ.  A file gone meanwhile is no change that anything
    // could be lost by.
    BOOL ChangedSince(const CFileStamp &before) const;
};

// The stamp of the file under the name.  With pFinalPath also the path of
// the file the name leads to (AfxFinalPathName).
CFileStamp AfxReadFileStamp(const char *pszPathName, CString *pFinalPath = nullptr);
// The stamp of an open file.
CFileStamp AfxReadFileStamp(HANDLE hFile);

// What every change of an open file's contents moves, quicker to read than
// its stamp: for a file read again and again while it is written.
struct CFileTimes {
    ULONGLONG size = 0;
    FILETIME written = {}; // last write time
    FILETIME changed = {}; // change time; zero where the system does not tell

    BOOL operator==(const CFileTimes &other) const;
};
// FALSE when they cannot be read.
BOOL AfxReadFileTimes(HANDLE hFile, CFileTimes &times);

// The path of the file an open handle of pszPathName belongs to, links
// followed: the name itself where the system cannot tell (it has no such
// call, or the file system does not answer it), empty where the path does
// not fit an 8-bit path of MAX_PATH characters.
CString AfxFinalPathName(HANDLE hFile, const char *pszPathName);
// Sets the attributes of the file under the name, as SetFileAttributes
// does.  The change moves the file's change time: each of `known` that is
// the file as it still is but for that time takes the time the file has
// afterwards, read through a handle held over the change, so that a later
// comparison does not take the caller's own change for another program's.
BOOL AfxSetFileAttributes(const char *pszPathName, DWORD dwAttributes, std::initializer_list<CFileStamp *> known);

class CArchive {
public:
    enum Mode { store = 0, load = 1 };

    CArchive(CFile *pFile, UINT nMode);
    ~CArchive(); // writes what is still buffered
    CArchive(const CArchive &) = delete;
    CArchive &operator=(const CArchive &) = delete;

    BOOL IsLoading() const { return m_nMode == load; }
    BOOL IsStoring() const { return m_nMode == store; }
    CFile *GetFile() const { return m_pFile; }

    // Bytes read (fewer at the end of the file).
    UINT Read(void *pBuf, UINT nCount);
    // Written through a buffer; a failure is remembered and reported by GetError.
    void Write(const void *pBuf, UINT nCount);
    // Writes the buffer out; FALSE after any write error.
    BOOL Flush();
    // The bytes written to the file so far (what Flush still holds not counted).
    ULONGLONG GetWrittenLength() const { return m_nWritten; }
    // The first Windows error of the archive's file calls, 0 for none.
    DWORD GetError() const { return m_dwError; }
    // Marks the archive failed for a reason of its user (the first error
    // stays); nothing more is written.
    void SetError(DWORD error)
    {
        if (!m_dwError)
            m_dwError = error;
    }

    CDocument *m_pDocument; // the document being loaded or saved

private:
    CFile *m_pFile;
    UINT m_nMode;
    DWORD m_dwError;
    ULONGLONG m_nWritten;
    BYTE m_buffer[8192];
    UINT m_nBuffered;
};
