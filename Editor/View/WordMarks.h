// Flags of CTextView::MarkWord and CTextView::MarkCaretWord (the view
// requests VIEWREQ_MARKWORD and VIEWREQ_MARKCARETWORD).
#pragma once

const int MARKWORD_WHOLE_WORDS = 0x10;
const int MARKWORD_UTF8 = 0x400;          // the text is UTF-8 (else Latin-1)
const int MARKWORD_UTF16 = 0x800;         // the text is UTF-16
const int MARKWORD_IGNORE_CASE = 0x1000;  // ASCII letters without regard to case
const int MARKWORD_LENGTH = 0x2000;       // the text's length in bytes is in bits 24 to 31
const int MARKWORD_TEXT_MAX = 63;         // bytes of UTF-8 a mark holds
const int MARKWORD_SCAN_MAX = 128;        // a terminated text is read no further

// Caret-word modes (ViewOptions bits 0x300000) and the mode kept while the
// highlight is switched off (bits 0xC00000).
const unsigned CARETWORD_AT_CARET = 0x100000;
const unsigned CARETWORD_SELECTED = 0x200000;
const unsigned CARETWORD_DISABLED = 0x300000;
const unsigned CARETWORD_KEPT_MASK = 0xC00000;
const int CARETWORD_COUNTDOWN = 3; // timer ticks after a caret move
