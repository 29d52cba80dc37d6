// System functions on versions, Wow64, security, names, processes and waits.
#include "SysLib/SysFunctions.h"

#include "TextLib/CharUnit.h"

#include <aclapi.h>
#include <lm.h>

#include <stdlib.h>
#include <string.h>
#include <wchar.h>

namespace {

// --- entry points looked up by name ---

template <typename Fn> Fn Lookup(HMODULE module, const char *name)
{
    // A null module gives a null entry, so callers need to test only the entry. The step through
    // void * lets a FARPROC become another function type without a warning about unlike
    // signatures.
    return module ? reinterpret_cast<Fn>(reinterpret_cast<void *>(GetProcAddress(module, name))) : nullptr;
}

// A module already loaded, or loaded now from the system folder.
HMODULE Module(const char *name)
{
    // A library loaded here is not released, because the entry points taken from it are kept in
    // static variables and called later.
    HMODULE module = GetModuleHandleA(name);
    return module ? module : Sys_LoadSystemLibrary(name);
}

// kernel32 is mapped into every Win32 process and stays there, so the handle needs neither a load
// nor a release.
HMODULE Kernel()
{
    static HMODULE kernel = GetModuleHandleA("KERNEL32");
    return kernel;
}

// These types must match the platform's declarations, WINAPI included. The calls go through a cast
// pointer, so the compiler cannot catch a difference, and a wrong calling convention would upset
// the stack on 32-bit x86.
typedef BOOL(WINAPI *IsWow64ProcessFn)(HANDLE, PBOOL);
typedef BOOL(WINAPI *CheckTokenMembershipFn)(HANDLE, PSID, PBOOL);
typedef BOOL(WINAPI *GetComputerNameExAFn)(COMPUTER_NAME_FORMAT, LPSTR, LPDWORD);
typedef DWORD(WINAPI *NetWkstaGetInfoFn)(LPWSTR, DWORD, LPBYTE *);
typedef DWORD(WINAPI *NetApiBufferFreeFn)(LPVOID);
typedef BOOL(WINAPI *QueryFullProcessImageNameAFn)(HANDLE, DWORD, LPSTR, PDWORD);
typedef BOOL(WINAPI *QueryFullProcessImageNameWFn)(HANDLE, DWORD, LPWSTR, PDWORD);
typedef DWORD(WINAPI *GetModuleFileNameExAFn)(HANDLE, HMODULE, LPSTR, DWORD);
typedef DWORD(WINAPI *GetModuleFileNameExWFn)(HANDLE, HMODULE, LPWSTR, DWORD);

// Null on a system without the call; Sys_IsWow64 and GetProcessImageName then answer as if the
// process were not under Wow64.
IsWow64ProcessFn IsWow64ProcessEntry()
{
    static IsWow64ProcessFn entry = Lookup<IsWow64ProcessFn>(Kernel(), "IsWow64Process");
    return entry;
}

// The nesting state behind Sys_Wow64Redirection. The saved value has a meaning only while disabled
// is true, because it comes from a successful disable call.
struct Redirection {
    bool looked = false;
    SysWow64DisableFn disable = nullptr;
    SysWow64EnableFn enable = nullptr;
    SysWow64RevertFn revert = nullptr;
    int level = 0;
    bool disabled = false;  // the outer level turned redirection off
    PVOID saved = nullptr;
};

Redirection &RedirectionState()
{
    static Redirection state;
    // The flag, not the pointers, records that the lookup was done: all three may rightly be null,
    // and a second lookup would overwrite entries set by Sys_SetWow64RedirectionEntries.
    if (!state.looked) {
        state.looked = true;
        state.disable = Lookup<SysWow64DisableFn>(Kernel(), "Wow64DisableWow64FsRedirection");
        state.enable = Lookup<SysWow64EnableFn>(Kernel(), "Wow64EnableWow64FsRedirection");
        state.revert = Lookup<SysWow64RevertFn>(Kernel(), "Wow64RevertWow64FsRedirection");
    }
    return state;
}

// The Administrators group, S-1-5-32-544; freed with FreeSid.
PSID AdministratorsSid()
{
    SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
    PSID sid = nullptr;
    if (!AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0,
                                  &sid))
        return nullptr;
    return sid;
}

// The group Everyone, S-1-1-0. Null on failure; otherwise the caller frees it with FreeSid.
PSID EveryoneSid()
{
    SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
    PSID sid = nullptr;
    if (!AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &sid))
        return nullptr;
    return sid;
}

// --- narrow and wide twins of the platform calls ---

DWORD GetNamedSecurity(const char *name, SE_OBJECT_TYPE type, SECURITY_INFORMATION info, PSID *owner,
                       PSECURITY_DESCRIPTOR *descriptor)
{
    // The overloads on char and wchar_t let the templates below reach the A or W call through
    // their Char type. The result is itself the Win32 error code. The owner points into the
    // descriptor, so it is valid only until the caller frees the descriptor with LocalFree.
    return GetNamedSecurityInfoA(name, type, info, owner, nullptr, nullptr, nullptr, descriptor);
}
DWORD GetNamedSecurity(const wchar_t *name, SE_OBJECT_TYPE type, SECURITY_INFORMATION info, PSID *owner,
                       PSECURITY_DESCRIPTOR *descriptor)
{
    return GetNamedSecurityInfoW(name, type, info, owner, nullptr, nullptr, nullptr, descriptor);
}
DWORD SetNamedSecurity(const char *name, SE_OBJECT_TYPE type, SECURITY_INFORMATION info, PSID owner, PACL dacl)
{
    // The cast is needed only because the platform declares the name as a non-const pointer. The
    // info mask decides whether owner or dacl is written; the group and the audit list are left
    // alone.
    return SetNamedSecurityInfoA(const_cast<char *>(name), type, info, owner, nullptr, dacl, nullptr);
}
DWORD SetNamedSecurity(const wchar_t *name, SE_OBJECT_TYPE type, SECURITY_INFORMATION info, PSID owner, PACL dacl)
{
    return SetNamedSecurityInfoW(const_cast<wchar_t *>(name), type, info, owner, nullptr, dacl, nullptr);
}
// Unlike the security calls above, this one returns a BOOL and leaves its reason in GetLastError.
// The null system name starts the search on the local computer.
BOOL LookupAccount(PSID sid, char *name, DWORD *nameSize, char *domain, DWORD *domainSize, SID_NAME_USE *use)
{
    return LookupAccountSidA(nullptr, sid, name, nameSize, domain, domainSize, use);
}
BOOL LookupAccount(PSID sid, wchar_t *name, DWORD *nameSize, wchar_t *domain, DWORD *domainSize, SID_NAME_USE *use)
{
    return LookupAccountSidW(nullptr, sid, name, nameSize, domain, domainSize, use);
}
const char *SecurityObjectName(const char *name) { return Sys_SecurityObjectNameA(name); }
const wchar_t *SecurityObjectName(const wchar_t *name) { return Sys_SecurityObjectNameW(name); }

// Only registry paths are rewritten; file, service and other names pass through unchanged. The
// type must come without the SYS_OBJECT_BY_HANDLE bit, or the comparison with SE_REGISTRY_KEY
// would fail.
template <typename Char> const Char *ObjectName(const void *object, int type)
{
    const Char *name = static_cast<const Char *>(object);
    return type == SE_REGISTRY_KEY ? SecurityObjectName(name) : name;
}


// Changes ASCII letters only, whatever the locale, which is enough for the fixed key names
// compared below.
template <typename Char> Char Upper(Char c) { return c >= 'a' && c <= 'z' ? static_cast<Char>(c - 32) : c; }

// Skips `word` (upper-case ASCII) at the start of text, in any case.
template <typename Char> const Char *SkipWord(const Char *text, const char *word)
{
    // A mismatch gives back the start of the text, so a caller sees a match by comparing pointers.
    // A text shorter than the word stops at its terminator, which equals no letter of the word.
    const Char *p = text;
    for (; *word; ++p, ++word)
        if (Upper(*p) != static_cast<Char>(*word))
            return text;
    return p;
}

// Turns a registry path into the form the named security calls expect. HKEY_LOCAL_MACHINE\Software
// becomes MACHINE\Software, and HKEY_CURRENT_USER becomes CURRENT_USER. Each prefix is optional,
// so a path already in that form is unchanged. The result points into the caller's string and
// lives as long as it does.
template <typename Char> const Char *SecurityName(const Char *name)
{
    if (!name)
        return nullptr;
    const Char *p = SkipWord(name, "HKEY_");
    p = SkipWord(p, "LOCAL_");
    // The C after the underscore tells CURRENT_CONFIG from CURRENT_USER, which must keep its full
    // name. Only the 8 characters of CURRENT_ are dropped, so the tested C stays and CONFIG
    // remains.
    if (SkipWord(p, "CURRENT_C") != p)
        p += 8;
    return p;
}

// Returns 0 on success, -1 when the security cannot be read, -2 when the account sizes cannot be
// asked, -3 when a caller's buffer is too small, -4 without memory and -5 when the lookup itself
// fails. A null name or domain means that part is not wanted. The caller's buffers are written
// only on success.
template <typename Char>
int GetObjectOwner(const void *object, int type, Char *name, int nameSize, Char *domain, int domainSize)
{
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    SE_OBJECT_TYPE objectType = static_cast<SE_OBJECT_TYPE>(type & ~SYS_OBJECT_BY_HANDLE);
    DWORD result;
    if (type & SYS_OBJECT_BY_HANDLE)
        result = GetSecurityInfo(const_cast<HANDLE>(object), objectType, OWNER_SECURITY_INFORMATION, &owner,
                                 nullptr, nullptr, nullptr, &descriptor);
    else
        result = GetNamedSecurity(ObjectName<Char>(object, objectType), objectType, OWNER_SECURITY_INFORMATION,
                                  &owner, &descriptor);
    if (result != ERROR_SUCCESS)
        return -1;

    int code = 0;
    DWORD nameLength = 0;
    DWORD domainLength = 0;
    SID_NAME_USE use;
    Char *nameCopy = nullptr;
    Char *domainCopy = nullptr;
    // This first call has no buffers and is meant to fail with ERROR_INSUFFICIENT_BUFFER after
    // filling in both sizes. Any other outcome, such as a SID that maps to no account, ends with
    // -2.
    if (LookupAccount(owner, static_cast<Char *>(nullptr), &nameLength, static_cast<Char *>(nullptr), &domainLength,
                      &use) ||
        GetLastError() != ERROR_INSUFFICIENT_BUFFER) {
        code = -2;
    } else {
        nameCopy = static_cast<Char *>(malloc((nameLength + 1) * sizeof(Char)));
        domainCopy = static_cast<Char *>(malloc((domainLength + 1) * sizeof(Char)));
        if (!nameCopy || !domainCopy)
            code = -4;
        else if (!LookupAccount(owner, nameCopy, &nameLength, domainCopy, &domainLength, &use))
            code = -5;
        // The sizes asked first may count more than the names need; the
        // buffers are measured against the names themselves.
        if (code == 0) {
            size_t nameUsed = size_t(textlib::TextLength(nameCopy));
            size_t domainUsed = size_t(textlib::TextLength(domainCopy));
            // The sizes count characters with the terminator: Administrators has 14, so nameSize
            // 14 gives -3 and 15 is enough. Both buffers are checked before either is written, so
            // -3 never leaves one of them filled.
            if ((name && nameSize <= static_cast<int>(nameUsed)) ||
                (domain && domainSize <= static_cast<int>(domainUsed))) {
                code = -3;
            } else {
                if (name)
                    memcpy(name, nameCopy, (nameUsed + 1) * sizeof(Char));
                if (domain)
                    memcpy(domain, domainCopy, (domainUsed + 1) * sizeof(Char));
            }
        }
    }
    // The copies are still null after -2, which free accepts. The descriptor goes last because the
    // owner SID used in the lookups lies inside it.
    free(nameCopy);
    free(domainCopy);
    LocalFree(descriptor);
    return code;
}

// Writes only the parts named in info, so the caller passes null for the other one. Returns a
// Win32 error code, which GrantAccess needs to tell a refusal from other failures.
template <typename Char> DWORD SetObjectSecurity(const void *object, int type, SECURITY_INFORMATION info, PSID owner,
                                                 PACL dacl)
{
    SE_OBJECT_TYPE objectType = static_cast<SE_OBJECT_TYPE>(type & ~SYS_OBJECT_BY_HANDLE);
    if (type & SYS_OBJECT_BY_HANDLE)
        return SetSecurityInfo(const_cast<HANDLE>(object), objectType, info, owner, nullptr, dacl, nullptr);
    return SetNamedSecurity(ObjectName<Char>(object, objectType), objectType, info, owner, dacl);
}

// An access entry that sets `access` for a SID, not inherited.
EXPLICIT_ACCESSA SidAccess(PSID sid, TRUSTEE_TYPE type, DWORD access)
{
    EXPLICIT_ACCESSA entry = {};
    entry.grfAccessPermissions = access;
    entry.grfAccessMode = SET_ACCESS;
    entry.grfInheritance = NO_INHERITANCE;
    entry.Trustee.TrusteeForm = TRUSTEE_IS_SID;
    entry.Trustee.TrusteeType = type;
    // With TRUSTEE_IS_SID the name field carries the SID pointer itself. No text is involved, so
    // the A structure serves both character widths. The SID must outlive the entry.
    entry.Trustee.ptstrName = static_cast<LPSTR>(sid);
    return entry;
}

// Gives Everyone the requested access and the Administrators full access; returns 1 when the list
// was set, otherwise 0. Only a refusal leads to the second attempt through ownership, since a new
// owner would not help with other errors such as a wrong name.
template <typename Char> int GrantAccess(const void *object, DWORD access, int type)
{
    PSID everyone = EveryoneSid();
    PSID administrators = AdministratorsSid();
    PACL acl = nullptr;
    int result = 0;
    if (everyone && administrators) {
        EXPLICIT_ACCESSA entries[2] = {SidAccess(everyone, TRUSTEE_IS_WELL_KNOWN_GROUP, access),
                                       SidAccess(administrators, TRUSTEE_IS_GROUP, GENERIC_ALL)};
        // With no old list to merge into, the new one holds just these two entries. Setting it
        // therefore replaces the explicit entries the object had before.
        if (SetEntriesInAclA(2, entries, nullptr, &acl) == ERROR_SUCCESS) {
            DWORD set = SetObjectSecurity<Char>(object, type, DACL_SECURITY_INFORMATION, nullptr, acl);
            if (set == ERROR_SUCCESS) {
                result = 1;
            } else if (set == ERROR_ACCESS_DENIED) {
                // Take ownership for the Administrators, then try again.  The
                // privilege is given up again whatever happened.
                HANDLE token = nullptr;
                // Adjusting a privilege needs TOKEN_ADJUST_PRIVILEGES on the token. The change
                // applies to the whole process, not just this thread, until it is switched off
                // below.
                if (OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) {
                    if (Sys_EnablePrivilege(token, "SeTakeOwnershipPrivilege", TRUE)) {
                        DWORD owned =
                            SetObjectSecurity<Char>(object, type, OWNER_SECURITY_INFORMATION, administrators, nullptr);
                        Sys_EnablePrivilege(token, "SeTakeOwnershipPrivilege", FALSE);
                        // An owner may rewrite the access list even when the list itself denies
                        // it, so the same call can now succeed for a member of the Administrators.
                        // The new owner stays on the object even if this second write fails.
                        if (owned == ERROR_SUCCESS &&
                            SetObjectSecurity<Char>(object, type, DACL_SECURITY_INFORMATION, nullptr, acl) ==
                                ERROR_SUCCESS)
                            result = 1;
                    }
                    CloseHandle(token);
                }
            }
        }
    }
    // The list comes from SetEntriesInAcl and belongs to LocalFree, while the SIDs belong to
    // FreeSid. They are freed only here because the ownership step still uses the Administrators
    // SID.
    if (acl)
        LocalFree(acl);
    if (everyone)
        FreeSid(everyone);
    if (administrators)
        FreeSid(administrators);
    return result;
}

// --- process image names ---

BOOL QueryImageName(HANDLE process, char *buffer, DWORD *size, bool *missing)
{
    // The missing flag separates a system without the call from a call that failed, so that
    // GetProcessImageName can report ERROR_NOT_SUPPORTED only when neither way exists. On input
    // size is the room in characters; on success it becomes the length without the terminator.
    static QueryFullProcessImageNameAFn entry = Lookup<QueryFullProcessImageNameAFn>(Kernel(), "QueryFullProcessImageNameA");
    *missing = !entry;
    return entry && entry(process, 0, buffer, size);
}
BOOL QueryImageName(HANDLE process, wchar_t *buffer, DWORD *size, bool *missing)
{
    static QueryFullProcessImageNameWFn entry = Lookup<QueryFullProcessImageNameWFn>(Kernel(), "QueryFullProcessImageNameW");
    *missing = !entry;
    return entry && entry(process, 0, buffer, size);
}
DWORD ModuleImageName(HANDLE process, char *buffer, DWORD size, bool *missing)
{
    // The null module asks for the program file of the process. This returns the length directly,
    // 0 on failure, where QueryImageName reports it through its size argument.
    static GetModuleFileNameExAFn entry = Lookup<GetModuleFileNameExAFn>(Module("Psapi.dll"), "GetModuleFileNameExA");
    *missing = !entry;
    return entry ? entry(process, nullptr, buffer, size) : 0;
}
DWORD ModuleImageName(HANDLE process, wchar_t *buffer, DWORD size, bool *missing)
{
    static GetModuleFileNameExWFn entry = Lookup<GetModuleFileNameExWFn>(Module("Psapi.dll"), "GetModuleFileNameExW");
    *missing = !entry;
    return entry ? entry(process, nullptr, buffer, size) : 0;
}

// Returns the length of the path, 0 on failure. The character after the terminator tells whether
// the process runs under Wow64: for a 30-character path, buffer[30] is 0 and buffer[31] is the
// flag. If the process cannot be opened, only the empty string is written and the flag is not.
template <typename Char> int GetProcessImageName(DWORD processId, Char *buffer, int size)
{
    if (size <= 2) {
        SetLastError(ERROR_INVALID_PARAMETER);
        if (size > 0)
            buffer[0] = 0;
        return 0;
    }
    buffer[0] = 0;
    // The limited right is granted for more processes and suffices for the first query. Systems
    // that do not know it refuse it, and the older pair of rights that the module query needs is
    // tried instead.
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
    if (!process)
        process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, processId);
    if (!process)
        return 0;
    // Two characters stay free: the terminator and the Wow64 flag after it.
    DWORD length = static_cast<DWORD>(size - 2);
    bool queryMissing = false;
    bool moduleMissing = false;
    if (!QueryImageName(process, buffer, &length, &queryMissing)) {
        length = ModuleImageName(process, buffer, static_cast<DWORD>(size - 2), &moduleMissing);
        if (queryMissing && moduleMissing)
            SetLastError(ERROR_NOT_SUPPORTED);
    }
    // Keeps the two writes below inside the buffer. With size 260 the longest accepted length is
    // 258, which puts the terminator at 258 and the flag at 259.
    if (length > static_cast<DWORD>(size - 2))
        length = 0;
    buffer[length] = 0;
    BOOL wow64 = FALSE;
    // If the call is absent or fails, wow64 keeps its FALSE and the flag becomes 0.
    if (IsWow64ProcessFn isWow64 = IsWow64ProcessEntry())
        isWow64(process, &wow64);
    buffer[length + 1] = wow64 ? 1 : 0;
    CloseHandle(process);
    return static_cast<int>(length);
}

} // namespace

HMODULE Sys_LoadSystemLibrary(const char *fileName)
{
    char path[MAX_PATH];
    UINT length = GetSystemDirectoryA(path, MAX_PATH);
    size_t nameLength = strlen(fileName);
    // Counts the backslash and the terminator: a 19-character folder and Psapi.dll need 19 + 1 + 9
    // + 1 = 30 bytes. When the folder does not fit, GetSystemDirectory returns the size it needs,
    // and this test rejects that too.
    if (length == 0 || length + 1 + nameLength + 1 > sizeof path)
        return nullptr;
    path[length] = '\\';
    memcpy(path + length + 1, fileName, nameLength + 1);
    return LoadLibraryA(path);
}

// ---------------------------------------------------------------------------
// Versions and Wow64

DWORD Sys_GetKernelVersion()
{
    // Holds the answer once found. A failure leaves 0 here, so the next call searches again.
    static DWORD version = 0;
    if (version)
        return version;
    // Reads the version resource of the loaded kernel module itself: type 16 is RT_VERSION, and
    // the block has the id 1.
    HRSRC info = FindResourceA(Kernel(), MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(16));
    HGLOBAL resource = info ? LoadResource(Kernel(), info) : nullptr;
    const WORD *words = resource ? static_cast<const WORD *>(LockResource(resource)) : nullptr;
    DWORD size = info ? SizeofResource(Kernel(), info) : 0;
    static const wchar_t kKey[] = L"VS_VERSION_INFO";
    const DWORD keyWords = sizeof kKey / sizeof(wchar_t);
    // Length, value length and type come first, then the key.
    if (!words || size < (3 + keyWords + 18 + 10) * 2 || memcmp(words + 3, kKey, sizeof kKey) != 0)
        return 0;
    // Padding may stand between the key and the fixed block, so the signature is searched word by
    // word. The header and key take 19 words, or 38 bytes; aligned to 4 the block starts at byte
    // 40, found at i = 1. The size test above covers the furthest read, 19 + 18 + 10 words.
    const WORD *p = words + 3 + keyWords;
    for (int i = 0; i <= 18; ++i, ++p) {
        DWORD signature;
        // Copied with memcpy because p moves in steps of 2 bytes and may not be aligned for a
        // DWORD.
        memcpy(&signature, p, 4);
        if (signature == 0xFEEF04BD) {
            // Signature, structure version, file version (2), product version.
            memcpy(&version, p + 8, 4);
            return version;
        }
    }
    return 0;
}

// Major version in the high word, minor in the low one: 6.1 gives 0x00060001. GetVersionEx may
// answer according to the program's manifest, so this can be lower than Sys_GetKernelVersion. The
// result is asked once and kept, even a 0 from a failure.
DWORD Sys_GetOsVersion()
{
    static DWORD version = [] {
        OSVERSIONINFOA info = {};
        info.dwOSVersionInfoSize = sizeof info;
        if (!GetVersionExA(&info))
            return DWORD(0);
        return info.dwMajorVersion << 16 | (info.dwMinorVersion & 0xFFFF);
    }();
    return version;
}

// 1 for a 32-bit program on 64-bit Windows, otherwise 0, also when the question cannot be asked.
// The answer cannot change while the process runs, so it is kept.
int Sys_IsWow64()
{
    static int wow64 = [] {
        BOOL answer = FALSE;
        IsWow64ProcessFn entry = IsWow64ProcessEntry();
        return entry && entry(GetCurrentProcess(), &answer) && answer ? 1 : 0;
    }();
    return wow64;
}

void Sys_SetWow64RedirectionEntries(SysWow64DisableFn disable, SysWow64EnableFn enable, SysWow64RevertFn revert)
{
    // Fetching the state first makes the normal lookup happen now, so it cannot replace these
    // entries later. The level and saved value stay as they are, so the entries should be changed
    // only while no call is open.
    Redirection &state = RedirectionState();
    state.disable = disable;
    state.enable = enable;
    state.revert = revert;
}

// A positive operation turns redirection off, a negative one turns it on, and 0 closes the latest
// of these calls. Only the outermost level acts: after 1, 1, 0, 0 the first call disables and the
// last reverts, and a -1 inside an open 1 only counts. Windows keeps redirection per thread, so a
// call and its 0 belong on the same thread.
void Sys_Wow64Redirection(int operation)
{
    Redirection &state = RedirectionState();
    if (operation > 0) {
        if (++state.level == 1) {
            state.saved = nullptr;
            state.disabled = state.disable && state.disable(&state.saved);
        }
    } else if (operation < 0) {
        // Turning redirection on saves no old value, so disabled is cleared and the closing call
        // reverts nothing.
        if (++state.level == 1) {
            state.disabled = false;
            if (state.enable)
                state.enable(TRUE);
        }
    } else if (state.level > 0 && --state.level == 0) {
        // Only a value saved by turning redirection off can be given back.
        if (state.revert && state.disabled)
            state.revert(state.saved);
        state.disabled = false;
    }
}

// ---------------------------------------------------------------------------
// Administrators, owners, access and privileges

int Sys_TokenIsAdmin(HANDLE token)
{
    // Stays null when the caller brought a token, so that only a handle opened here is closed.
    HANDLE own = nullptr;
    if (!token) {
        if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &own))
            return 0;
        token = own;
    }
    // The union gives the raw bytes the alignment of TOKEN_GROUPS. A group list larger than 4096
    // bytes makes the read fail, and the answer is then 0.
    union {
        TOKEN_GROUPS groups;
        BYTE bytes[4096];
    } block;
    DWORD size = 0;
    BOOL read = GetTokenInformation(token, TokenGroups, &block, sizeof block, &size);
    if (own)
        CloseHandle(own);
    if (!read)
        return 0;
    PSID administrators = AdministratorsSid();
    if (!administrators)
        return 0;
    int result = 0;
    // Only the presence of the group counts; its attributes are not looked at. A group marked for
    // deny only therefore gives 1 here, while CheckTokenMembership in Sys_IsAdmin requires it to
    // be enabled.
    for (DWORD i = 0; i < block.groups.GroupCount && !result; ++i)
        if (EqualSid(block.groups.Groups[i].Sid, administrators))
            result = 1;
    FreeSid(administrators);
    return result;
}

int Sys_IsAdmin()
{
    static CheckTokenMembershipFn check = Lookup<CheckTokenMembershipFn>(Module("Advapi32.dll"), "CheckTokenMembership");
    PSID administrators = check ? AdministratorsSid() : nullptr;
    if (!administrators)
        return 0;
    // The null token makes the check use the calling thread's impersonation token if it has one,
    // otherwise the token of the process.
    BOOL member = FALSE;
    BOOL ok = check(nullptr, administrators, &member);
    FreeSid(administrators);
    return ok && member ? 1 : 0;
}

const char *Sys_SecurityObjectNameA(const char *name) { return SecurityName(name); }
const wchar_t *Sys_SecurityObjectNameW(const wchar_t *name) { return SecurityName(name); }

int Sys_GetObjectOwnerA(const void *object, int type, char *name, int nameSize, char *domain, int domainSize)
{
    return GetObjectOwner(object, type, name, nameSize, domain, domainSize);
}

int Sys_GetObjectOwnerW(const void *object, int type, wchar_t *name, int nameSize, wchar_t *domain, int domainSize)
{
    return GetObjectOwner(object, type, name, nameSize, domain, domainSize);
}

int Sys_GrantAccessA(const void *object, DWORD access, int type) { return GrantAccess<char>(object, access, type); }
int Sys_GrantAccessW(const void *object, DWORD access, int type) { return GrantAccess<wchar_t>(object, access, type); }

// Switches one named privilege on or off; the token must be open with TOKEN_ADJUST_PRIVILEGES.
// This can only enable what the token already holds, not add to it.
int Sys_EnablePrivilege(HANDLE token, const char *privilege, BOOL enable)
{
    TOKEN_PRIVILEGES privileges = {};
    if (!LookupPrivilegeValueA(nullptr, privilege, &privileges.Privileges[0].Luid))
        return 0;
    privileges.PrivilegeCount = 1;
    privileges.Privileges[0].Attributes = enable ? SE_PRIVILEGE_ENABLED : 0;
    if (!AdjustTokenPrivileges(token, FALSE, &privileges, sizeof privileges, nullptr, nullptr))
        return 0;
    // AdjustTokenPrivileges reports success even if the token does not hold the privilege; only
    // the last error tells. It must be read straight after the call, before another one changes
    // it.
    return GetLastError() == ERROR_NOT_ALL_ASSIGNED ? 0 : 1;
}

// ---------------------------------------------------------------------------
// Names

int Sys_GetComputerNameA(char *buffer, int size, int format)
{
    // Returns the length without the terminator, or 0 with the reason in GetLastError. The size
    // counts characters and includes the terminator.
    if (size <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    buffer[0] = 0;
    if (format == SYS_COMPUTER_NAME_LAN_GROUP) {
        HMODULE netapi = Module("NETAPI32");
        static NetWkstaGetInfoFn getInfo = Lookup<NetWkstaGetInfoFn>(netapi, "NetWkstaGetInfo");
        static NetApiBufferFreeFn freeBuffer = Lookup<NetApiBufferFreeFn>(netapi, "NetApiBufferFree");
        if (!getInfo || !freeBuffer) {
            SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
            return 0;
        }
        LPBYTE data = nullptr;
        DWORD status = getInfo(nullptr, 100, &data);
        if (status != NERR_Success || !data) {
            SetLastError(status);
            return 0;
        }
        const wchar_t *group = reinterpret_cast<WKSTA_INFO_100 *>(data)->wki100_langroup;
        int length = group ? static_cast<int>(wcslen(group)) : 0;
        // WORKGROUP has 9 characters and needs a size of 10. The data is freed before
        // SetLastError, so that freeing cannot change the reported error.
        if (length + 1 > size) {
            freeBuffer(data);
            SetLastError(ERROR_BUFFER_OVERFLOW);
            return 0;
        }
        for (int i = 0; i <= length; ++i)
            buffer[i] = static_cast<char>(group[i]);
        // The group name lies inside this block, so it is released only after the copy.
        freeBuffer(data);
        return length;
    }
    static GetComputerNameExAFn getName = Lookup<GetComputerNameExAFn>(Kernel(), "GetComputerNameExA");
    if (!getName) {
        SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
        return 0;
    }
    // On input the room with the terminator, on success the length without it.
    DWORD length = static_cast<DWORD>(size);
    if (!getName(static_cast<COMPUTER_NAME_FORMAT>(format), buffer, &length)) {
        buffer[0] = 0;
        return 0;
    }
    return static_cast<int>(length);
}

int Sys_GetComputerNameW(wchar_t *buffer, int size, int format)
{
    if (size <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // The narrow name is first written into the front half of the caller's own buffer. For AB the
    // bytes are A, B, 0; widening the 0 fills bytes 4 and 5, B fills 2 and 3, and A comes last. On
    // failure the length is 0 and the loop widens just the terminator.
    char *narrow = reinterpret_cast<char *>(buffer);
    int length = Sys_GetComputerNameA(narrow, size, format);
    // Widened in place from the end, so that no byte is overwritten unread.
    for (int i = length; i >= 0; --i)
        buffer[i] = static_cast<unsigned char>(narrow[i]);
    return length;
}

int Sys_GetProcessImageNameA(DWORD processId, char *buffer, int size)
{
    return GetProcessImageName(processId, buffer, size);
}

int Sys_GetProcessImageNameW(DWORD processId, wchar_t *buffer, int size)
{
    return GetProcessImageName(processId, buffer, size);
}

// Returns what the platform's wait returns: the index of the signalled object, an abandoned mutex,
// a timeout or a failure. The message queue takes one place in the wait, so count may be at most
// MAXIMUM_WAIT_OBJECTS - 1.
DWORD Sys_WaitAnsweringSent(DWORD count, const HANDLE *objects, DWORD milliseconds)
{
    const DWORD start = GetTickCount();
    for (;;) {
        DWORD left = milliseconds;
        if (milliseconds != INFINITE) {
            // The time is worked out anew on each turn, or every message would restart the full
            // wait. Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to
            // 0x10 gives 32.
            const DWORD passed = GetTickCount() - start;
            left = passed < milliseconds ? milliseconds - passed : 0;
        }
        const DWORD result =
            MsgWaitForMultipleObjectsEx(count, objects, left, QS_SENDMESSAGE, MWMO_INPUTAVAILABLE);
        // The value just past the last object means a message arrived; every other result ends the
        // wait.
        if (result != WAIT_OBJECT_0 + count)
            return result;
        MSG msg;
        // The call itself delivers pending sent messages to their window procedures, so its result
        // and msg are not needed.
        PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
}
