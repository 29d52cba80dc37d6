// Helpers shared by the test executables: fixture paths, temporary folders,
// bounded waits and the location of the built programs.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace qwtest {

// Full path of a file in tests/fixtures.
std::string FixturePath(const std::string &name);

// Folder that holds the running test executable (and Editor.exe, Scan.dll).
std::string BinDir();

// The text of a window (up to 1023 characters), as GetWindowText reads it.
std::string WindowTextOf(HWND hwnd);

// Runs the messages waiting for this thread's windows.
void PumpMessages();

// Polls `condition` while pumping this thread's messages, until it holds or
// `timeoutMs` has passed.  Returns whether it held.
bool WaitFor(const std::function<bool()> &condition, DWORD timeoutMs = 5000);

// A fresh folder below the temporary directory, removed with its contents
// when the object goes out of scope.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;

    const std::string &Path() const { return m_path; }
    std::string File(const std::string &name) const { return m_path + "\\" + name; }

private:
    std::string m_path;
};

// The bytes of UTF-16 text in little- or big-endian order, as a file holds them.
std::string Utf16Bytes(const std::wstring &text, bool bigEndian);

// Writes `bytes` to `path`; returns success.
bool WriteFileBytes(const std::string &path, const std::string &bytes);
// Reads the whole file; returns false when it cannot be read.
bool ReadFileBytes(const std::string &path, std::string &bytes);

// The clipboard's data of a format up to its first NUL (empty when the
// format is missing or the clipboard cannot be opened), and the number of
// formats on it (-1 when it cannot be opened).
std::string ClipboardData(UINT format);
int ClipboardFormatCount();

// The lines of a file's bytes without their LF or CR LF ends; a final line
// end adds no empty line.
std::vector<std::string> TextLines(const std::string &bytes);

} // namespace qwtest
