// Moving a control bar with the mouse: a press on the bar's gripper (or on
// its free area) starts a drag whose rectangle follows the mouse; released
// near an edge of the frame's client area whose side both the bar and the
// frame allow, the bar docks on that side, released elsewhere it floats in
// a small tool window of its own.  Escape cancels the drag.
#pragma once

#include "Framework/ControlBar.h"

class CFrameWnd;

// Distance from an edge of the frame's client area within which a released
// bar docks on that side.
const int DOCK_ZONE = 24;

// The side (CBRS_ALIGN_*) among `allowed` that a bar released at `point`
// docks on, for the frame's client area `area` (both in screen
// coordinates); the nearest edge wins.  0: the bar floats.
DWORD DockSideAt(const CRect &area, CPoint point, DWORD allowed);

// The dock bar id (AFX_IDW_DOCKBAR_*) of a side, 0 for none.
UINT DockBarIdOf(DWORD side);

// Drags pBar from screen point `start` until the left button is released
// (the bar docks or floats) or the drag is cancelled (Escape, right button,
// loss of capture).  TRUE when the bar moved.
BOOL TrackBarDrag(CControlBar *pBar, CPoint start);

// The tool window of a floating bar.  Owned by the bar's frame; the bar is
// its only child and fills it.  Closing it hides the bar, a double-click on
// its caption docks the bar back on its last side.  Commands and
// notifications of the bar go on to the frame.  A click on it leaves the
// frame active, so that the keys stay with the frame's view: a click on the
// bar does not activate the window, and one on its caption (which moves it)
// hands the activation back once it is done.
class CMiniDockFrameWnd : public CWnd {
    DECLARE_DYNAMIC(CMiniDockFrameWnd)
public:
    // Creates the hidden tool window for pBar, owned by pFrame.
    static CMiniDockFrameWnd *Create(CFrameWnd *pFrame, CControlBar *pBar);
    // The tool window of a floating bar, null for a docked one.
    static CMiniDockFrameWnd *Of(CControlBar *pBar);
    // Sizes the window around the bar laid out horizontally, top left at
    // `topLeft` (screen).
    void PlaceAt(CPoint topLeft);
    // The window size around a bar of size `barSize`.
    static CSize WindowSizeFor(CSize barSize);
    // The work area of the screen that a window rectangle (screen
    // coordinates) lies on, or is nearest to.
    static CRect WorkAreaAt(const CRect &rect);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    void PostNcDestroy() override;

private:
    CMiniDockFrameWnd(CFrameWnd *pFrame, CControlBar *pBar);
    // The bar while it is still this window's child, else null.
    CControlBar *Bar() const;
    // The activation goes back to the frame, or to the dialog that
    // disables it, while this window has it.
    void ReturnActivation();

    CFrameWnd *m_pFrame;
    HWND m_hWndBar;
    BOOL m_bMoving; // within the system's move or size loop
};
