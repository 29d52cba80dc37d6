// The window host of the editor's view tests: the application object the
// views ask for, one top-level parent whose children the views' windows
// are, the codes of the notifications the parent receives, and the message
// pump that runs what was posted to them.
#pragma once

#include "Framework/WinApp.h"

#include "tests/Editor/EditorRegKey.h"

#include <windows.h>

#include <vector>

class CWnd;

namespace qwtest {

class ViewHost {
public:
    ViewHost() = default;
    ~ViewHost() { Close(); }
    ViewHost(const ViewHost &) = delete;
    ViewHost &operator=(const ViewHost &) = delete;

    // Creates the parent window; false when it could not be made.
    bool Open();
    // Destroys the parent and with it the views' windows, which delete
    // their views (and save their settings: a test closes the host before
    // its registry key goes).
    void Close();

    HWND Parent() const { return m_parent; }

    // Gives `view` a child window of the parent, `width` by `height` at its
    // top left; the window deletes its view when it goes.  When no window
    // can be made the view is deleted and null returned.
    template <class View>
    View *Place(View *view, int width = 400, int height = 300)
    {
        return CreateChild(view, width, height) ? view : nullptr;
    }

    // Runs what was posted to this thread's windows.
    static void Pump();

    // WM_NOTIFY codes that reached the parent, oldest first.
    std::vector<UINT> notifications;

private:
    bool CreateChild(CWnd *view, int width, int height);
    static LRESULT CALLBACK ParentProc(HWND, UINT, WPARAM, LPARAM);

    CWinApp m_app;
    HWND m_parent = nullptr;
};

// A test of views in the host under a registry key of its own; meanwhile
// the application's registry names are "QW-EditorTests" and `section`.
class ViewHostTest : public EditorRegKey {
protected:
    explicit ViewHostTest(const char *section = "Views") : m_section(section) {}
    void SetUp() override;
    void TearDown() override;

    ViewHost host;

private:
    const char *m_section;
};

} // namespace qwtest
