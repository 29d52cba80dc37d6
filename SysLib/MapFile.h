// CMapFile: a file, or a named block of shared memory backed by the paging
// file, mapped into the address space, with a view that can be moved and a
// mapping that can grow.
#pragma once

#include <windows.h>

// Open flags.
const DWORD MAPFILE_WRITE = 0x1;          // read and write access, writable views
const DWORD MAPFILE_NO_VIEW = 0x2;        // the open maps no view
const DWORD MAPFILE_SHARE_WRITE = 0x4;    // file shared for reading and writing (else reading)
const DWORD MAPFILE_EXCLUSIVE = 0x8;      // file not shared at all (wins over 0x4)
const DWORD MAPFILE_OPEN_ALWAYS = 0x10;   // file created when missing; shared memory: a new block
const DWORD MAPFILE_CREATE_ALWAYS = 0x20; // file created or truncated (wins over 0x10)

class CMapFile {
public:
    CMapFile();
    CMapFile(const char *fileName, DWORD flags, const char *mappingName, DWORD size);
    CMapFile(const wchar_t *fileName, DWORD flags, const wchar_t *mappingName, DWORD size);
    CMapFile(DWORD flags, const char *name, int size);
    CMapFile(DWORD flags, const wchar_t *name, int size);
    ~CMapFile();
    CMapFile(const CMapFile &) = delete;
    CMapFile &operator=(const CMapFile &) = delete;

    void *OpenFileA(const char *fileName, DWORD flags, const char *mappingName, DWORD size);
    void *OpenFileW(const wchar_t *fileName, DWORD flags, const wchar_t *mappingName, DWORD size);
    void *OpenSharedA(DWORD flags, const char *name, int size);
    void *OpenSharedW(DWORD flags, const wchar_t *name, int size);
    void *MapView(DWORD offset, DWORD size);
    void *Grow(DWORD newSize);
    bool UnmapView();
    bool Close();

    void *GetView() const { return m_view; }
    DWORD GetSize() const { return m_size; }
    DWORD GetViewSize() const { return m_viewSize; }
    DWORD GetViewOffset() const { return m_viewOffset; }

private:
    void *OpenFileHandle(HANDLE file, DWORD flags, DWORD size);
    void *OpenSharedBlock(DWORD flags, int size);
    void SetName(const char *name);
    void SetName(const wchar_t *name);
    bool CreateMapping(DWORD size);

    DWORD m_size;
    DWORD m_flags;
    wchar_t *m_name;
    BYTE *m_view;
    DWORD m_viewSize;
    DWORD m_viewOffset;
    HANDLE m_mapping;
    bool m_deferred;  // the file is open, its mapping is made by the first view
    HANDLE m_file;
};
