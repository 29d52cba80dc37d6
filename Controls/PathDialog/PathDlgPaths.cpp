// CPathDlg: the path itself - setting, trimming, extending and reading it
// back, and the small path tests the dialog makes.
#include "Controls/PathDialog/PathDlg.h"

#include "Controls/Shell/NetworkPath.h"
#include "SysLib/FileInfo.h"

#include <cstring>

namespace {

bool StartsNetwork(const char *text)
{
    return IsPathSeparator(text[0]) && IsPathSeparator(text[1]);
}

// '/' becomes '\'; then, while more than two characters remain, a trailing
// blank goes, and a trailing separator unless a ':' stands before it.
int TrimPath(char *text, int length)
{
    for (int i = 0; i < length; i++) {
        if (text[i] == '/')
            text[i] = '\\';
    }
    while (length > 2) {
        char last = text[length - 1];
        if (last == ' ' || (last == '\\' && text[length - 2] != ':'))
            length--;
        else
            break;
    }
    text[length] = 0;
    return length;
}

const char *SkipBlanks(const char *text)
{
    while (*text == ' ')
        text++;
    return text;
}

} // namespace

const CString &CPathDlg::SetPath(const char *text)
{
    if (!text)
        return path;
    text = SkipBlanks(text);
    if (!*text) {
        path.Empty();
        return path;
    }
    char canonical[PATHDLG_PATH_SIZE];
    int length;
    if (!noNetwork && StartsNetwork(text))
        length = Path_ExpandNetworkA(text, canonical, sizeof canonical);
    else
        length = File_GetFullPathA(text, canonical, sizeof canonical);
    if (length <= 0 || length >= int(sizeof canonical)) {
        // Too long for the canonical form: the text stays as given, so the
        // user sees it; RequestList and OK refuse a path of this length.
        CString given(text);
        int kept = TrimPath(given.GetBuffer(given.GetLength()), given.GetLength());
        given.ReleaseBuffer(kept);
        path = given;
        return path;
    }
    length = TrimPath(canonical, length);
    path = canonical;
    return path;
}

const CString &CPathDlg::AppendSubPath(const char *text)
{
    if (!text)
        return path;
    text = SkipBlanks(text);
    // At most a path's worth, up to the first ':', '*' or '?'.
    int length = 0;
    while (length < PATHDLG_PATH_SIZE - 1 && text[length] && !strchr(":*?", text[length]))
        length++;
    CString sub(text, length);
    sub.Replace('/', '\\');
    sub.TrimRight(" \\");
    sub.TrimLeft('\\');
    if (sub.IsEmpty())
        return path;
    int pathLength = path.GetLength();
    if (pathLength == 0 || path[pathLength - 1] != '\\')
        path += '\\';
    path += sub;
    return path;
}

CString CPathDlg::GetPath(int withSeparator) const
{
    CString result;
    GetPathString(result, withSeparator);
    return result;
}

int CPathDlg::GetPathString(CString &out, int withSeparator) const
{
    out = path;
    int length = out.GetLength();
    bool endsInSeparator = length > 0 && IsPathSeparator(out[length - 1]);
    if (withSeparator) {
        if (!endsInSeparator)
            out += '\\';
    } else if (endsInSeparator && length > 2) {
        // A drive root reads "X:"; a lone "\\" stays as it is.
        out = out.Left(length - 1);
    }
    return out.GetLength();
}

int CPathDlg::GetPathBuf(char *buffer, int size, int withSeparator) const
{
    if (!buffer || size <= 0)
        return 0;
    CString text;
    int length = GetPathString(text, withSeparator);
    if (length + 1 > size) {
        buffer[0] = 0;
        return 0;
    }
    memcpy(buffer, static_cast<const char *>(text), length + 1);
    return length;
}

int CPathDlg::CutFileName(CString &text)
{
    int cut = text.ReverseFind('\\');
    if (cut < 0)
        return text.GetLength();
    // A file in a drive's root keeps "X:\".
    if (cut == 2 && text[1] == ':')
        cut++;
    text = text.Left(cut);
    return text.GetLength();
}

int CPathDlg::CheckNetworkPath(const char *text)
{
    if (!text || !StartsNetwork(text))
        return 0;
    NetworkComponent parts[2];
    int count = Network_SplitComponents(text, parts, 2);
    // \\server\share is 1, every folder below the share adds one.
    return count >= 2 ? count - 1 : 0;
}
