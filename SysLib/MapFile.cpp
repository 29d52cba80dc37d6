// CMapFile: file and shared-memory mappings with movable views.
#include "SysLib/MapFile.h"

#include <stdlib.h>
#include <string.h>
#include <wchar.h>

namespace {

// Views must start at a multiple of the allocation granularity.
DWORD Granularity()
{
    static DWORD granularity = [] {
        SYSTEM_INFO info;
        GetSystemInfo(&info);
        return info.dwAllocationGranularity;
    }();
    return granularity;
}

DWORD AlignDown(DWORD offset) { return offset - offset % Granularity(); }

// Named mappings are handed down to child processes.
SECURITY_ATTRIBUTES *InheritableIfNamed(SECURITY_ATTRIBUTES *attributes, const wchar_t *name)
{
    if (!name)
        return nullptr;
    attributes->nLength = sizeof *attributes;
    attributes->lpSecurityDescriptor = nullptr;
    attributes->bInheritHandle = TRUE;
    return attributes;
}


DWORD Access(DWORD flags) { return flags & MAPFILE_WRITE ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ; }

DWORD Sharing(DWORD flags)
{
    if (flags & MAPFILE_EXCLUSIVE)
        return 0;
    return flags & MAPFILE_SHARE_WRITE ? FILE_SHARE_READ | FILE_SHARE_WRITE : FILE_SHARE_READ;
}

DWORD Disposition(DWORD flags)
{
    if (flags & MAPFILE_CREATE_ALWAYS)
        return CREATE_ALWAYS;
    return flags & MAPFILE_OPEN_ALWAYS ? OPEN_ALWAYS : OPEN_EXISTING;
}

HANDLE CreateFileFor(const char *name, DWORD flags)
{
    return CreateFileA(name, Access(flags), Sharing(flags), nullptr, Disposition(flags), FILE_ATTRIBUTE_NORMAL, nullptr);
}

HANDLE CreateFileFor(const wchar_t *name, DWORD flags)
{
    return CreateFileW(name, Access(flags), Sharing(flags), nullptr, Disposition(flags), FILE_ATTRIBUTE_NORMAL, nullptr);
}

} // namespace

CMapFile::CMapFile()
    : m_size(0), m_flags(0), m_name(nullptr), m_view(nullptr), m_viewSize(0), m_viewOffset(0), m_mapping(nullptr),
      m_deferred(false), m_file(INVALID_HANDLE_VALUE)
{
}

CMapFile::CMapFile(const char *fileName, DWORD flags, const char *mappingName, DWORD size) : CMapFile()
{
    OpenFileA(fileName, flags, mappingName, size);
}

CMapFile::CMapFile(const wchar_t *fileName, DWORD flags, const wchar_t *mappingName, DWORD size) : CMapFile()
{
    OpenFileW(fileName, flags, mappingName, size);
}

CMapFile::CMapFile(DWORD flags, const char *name, int size) : CMapFile() { OpenSharedA(flags, name, size); }

CMapFile::CMapFile(DWORD flags, const wchar_t *name, int size) : CMapFile() { OpenSharedW(flags, name, size); }

CMapFile::~CMapFile()
{
    if (m_mapping || m_deferred || m_name || m_file != INVALID_HANDLE_VALUE)
        Close();
}

// Mapping names are kept as UTF-16; 8-bit names are widened byte by byte.
void CMapFile::SetName(const char *name)
{
    if (!name)
        return;
    size_t length = strlen(name);
    m_name = static_cast<wchar_t *>(malloc((length + 1) * sizeof(wchar_t)));
    if (m_name)
        for (size_t i = 0; i <= length; ++i)
            m_name[i] = static_cast<unsigned char>(name[i]);
}

void CMapFile::SetName(const wchar_t *name)
{
    if (name)
        m_name = _wcsdup(name);
}

void *CMapFile::OpenFileA(const char *fileName, DWORD flags, const char *mappingName, DWORD size)
{
    Close();
    SetName(mappingName);
    return OpenFileHandle(CreateFileFor(fileName, flags), flags, size);
}

void *CMapFile::OpenFileW(const wchar_t *fileName, DWORD flags, const wchar_t *mappingName, DWORD size)
{
    Close();
    SetName(mappingName);
    return OpenFileHandle(CreateFileFor(fileName, flags), flags, size);
}

void *CMapFile::OpenFileHandle(HANDLE file, DWORD flags, DWORD size)
{
    m_flags = flags;
    if (file == INVALID_HANDLE_VALUE) {
        Close();
        return nullptr;
    }
    m_file = file;
    if (size == 0) {
        DWORD high = 0;
        size = GetFileSize(file, &high);
        // A view of the whole file must really be the whole file.
        if (size == INVALID_FILE_SIZE && ::GetLastError() != NO_ERROR) {
            Close();
            return nullptr;
        }
        if (high != 0) {
            Close();
            SetLastError(ERROR_FILE_TOO_LARGE);
            return nullptr;
        }
    }
    m_size = size;
    if (size == 0 && (flags & (MAPFILE_OPEN_ALWAYS | MAPFILE_CREATE_ALWAYS))) {
        m_deferred = true;
        return nullptr;
    }
    if (!CreateMapping(size)) {
        Close();
        return nullptr;
    }
    if (flags & MAPFILE_NO_VIEW)
        return nullptr;
    void *view = MapView(0, 0);
    if (!view)
        Close();
    return view;
}

bool CMapFile::CreateMapping(DWORD size)
{
    SECURITY_ATTRIBUTES attributes;
    DWORD protection = m_flags & MAPFILE_WRITE ? PAGE_READWRITE : PAGE_READONLY;
    m_mapping = CreateFileMappingW(m_file, InheritableIfNamed(&attributes, m_name), protection, 0, size, m_name);
    m_deferred = false;
    return m_mapping != nullptr;
}

void *CMapFile::OpenSharedA(DWORD flags, const char *name, int size)
{
    Close();
    SetName(name);
    return OpenSharedBlock(flags, size);
}

void *CMapFile::OpenSharedW(DWORD flags, const wchar_t *name, int size)
{
    Close();
    SetName(name);
    return OpenSharedBlock(flags, size);
}

void *CMapFile::OpenSharedBlock(DWORD flags, int size)
{
    m_flags = flags;
    m_size = size < 0 ? 0 : static_cast<DWORD>(size);
    if (flags & MAPFILE_OPEN_ALWAYS) {
        CreateMapping(m_size);
    } else if (m_name) {
        DWORD access = flags & MAPFILE_WRITE ? FILE_MAP_ALL_ACCESS : FILE_MAP_READ;
        m_mapping = OpenFileMappingW(access, TRUE, m_name);
    }
    if (!m_mapping) {
        Close();
        return nullptr;
    }
    if (flags & MAPFILE_NO_VIEW)
        return nullptr;
    void *view = MapView(0, 0);
    if (!view) {
        Close();
        return nullptr;
    }
    // An opened block tells its size through the view's region.
    if (m_size == 0) {
        MEMORY_BASIC_INFORMATION info;
        if (VirtualQuery(view, &info, sizeof info))
            m_size = m_viewSize = static_cast<DWORD>(info.RegionSize);
    }
    return view;
}

void *CMapFile::MapView(DWORD offset, DWORD size)
{
    if (m_view) {
        DWORD wanted = size ? size : m_size - offset;
        if (offset == m_viewOffset && wanted == m_viewSize)
            return m_view;
        UnmapView();
    }
    // A view's end lies within 4 GB: beyond, the mapped length would wrap
    // to a few bytes while the view claims nearly 4 GB.
    if (size > MAXDWORD - offset) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (m_deferred) {
        if (size == 0 || !(m_flags & (MAPFILE_WRITE | MAPFILE_OPEN_ALWAYS | MAPFILE_CREATE_ALWAYS)))
            return nullptr;
        // The mapping reaches to the end of the view asked for.
        DWORD end = offset + size;
        if (!CreateMapping(end)) {
            m_deferred = true;
            return nullptr;
        }
        if (end > m_size)
            m_size = end;
    }
    if (!m_mapping)
        return nullptr;
    // A view to the end must start inside the object: from its end or
    // beyond, object size - offset would wrap to a view of nearly 4 GB.
    if (size == 0 && offset != 0 && offset >= m_size) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // A view of a given size ends inside the object, where its size is
    // known (an opened block without a view leaves that to the system).
    if (size != 0 && m_size != 0 && offset + size > m_size) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    DWORD base = AlignDown(offset);
    DWORD length = size ? size + (offset - base) : 0;
    DWORD access = m_flags & MAPFILE_WRITE ? FILE_MAP_WRITE : FILE_MAP_READ;
    BYTE *view = static_cast<BYTE *>(MapViewOfFile(m_mapping, access, 0, base, length));
    if (!view)
        return nullptr;
    m_viewOffset = offset;
    m_viewSize = size ? size : m_size - offset;
    m_view = view + (offset - base);
    return m_view;
}

void *CMapFile::Grow(DWORD newSize)
{
    // A block on the paging file cannot be re-created without losing its
    // contents, so only file mappings grow.
    if (!(m_flags & MAPFILE_WRITE) || !(m_mapping || m_deferred) || newSize == 0 ||
        m_file == INVALID_HANDLE_VALUE)
        return nullptr;
    UnmapView();
    if (m_mapping)
        CloseHandle(m_mapping);
    m_mapping = nullptr;
    m_deferred = true;
    // The new mapping is as large as asked, smaller than the file too: the
    // object's size follows it, so that a view to the end ends inside it.
    m_size = newSize;
    return MapView(0, newSize);
}

bool CMapFile::UnmapView()
{
    if (!m_mapping)
        return false;
    BOOL ok = m_view ? UnmapViewOfFile(m_view - (m_viewOffset - AlignDown(m_viewOffset))) : FALSE;
    m_view = nullptr;
    m_viewSize = 0;
    return ok != FALSE;
}

bool CMapFile::Close()
{
    bool ok = true;
    free(m_name);
    m_name = nullptr;
    if (m_mapping) {
        if (m_view && !UnmapView())
            ok = false;
        if (!CloseHandle(m_mapping))
            ok = false;
    }
    if (m_file != INVALID_HANDLE_VALUE && !CloseHandle(m_file))
        ok = false;
    m_file = INVALID_HANDLE_VALUE;
    m_mapping = nullptr;
    m_deferred = false;
    m_size = 0;
    m_view = nullptr;
    m_viewSize = 0;
    m_viewOffset = 0;
    return ok;
}
