// What a view shows on the screen compared with what painting it afresh
// draws: a view that repaints too little after a change leaves old pixels
// that only the screen still has.
#pragma once

class CAnsiView;

namespace qwtest {

// The first pixel row of the view's text area (the scroll bars left out)
// where the screen differs from painting the whole view afresh into a
// picture of the screen's kind; -1 when none differs, -2 when the screen
// cannot be read.  The view must be visible and uncovered.
int FirstRowUnlikeAFreshPaint(CAnsiView *view);

inline bool ShowsAFullRepaint(CAnsiView *view) { return FirstRowUnlikeAFreshPaint(view) == -1; }

} // namespace qwtest
