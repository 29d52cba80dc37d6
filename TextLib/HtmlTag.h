// Scanning HTML or XML text: the end of a tag, the value of an attribute,
// and the next tag of a given name with the end of its element.
//
// Quoted attribute values run from a double quote or an apostrophe to the
// same quote again; a comment "<!--" ... "-->" is one piece.  In the wide
// forms a unit above 255 is an ordinary character, never a quote, letter or
// digit.
#pragma once

#include <stdint.h>

// Flags of Html_TagEndNA/NW and Html_FindTagA/W.
enum : uint32_t {
    HTMLTAG_NAME_LENGTH_MASK = 0xFF, // FindTag: the name's length, 0 = measure it
    HTMLTAG_MUST_START = 0x1,        // TagEnd: the text must start with '<'
    HTMLTAG_CLOSING = 0x100,         // FindTag: look for the closing tag "</name"
    HTMLTAG_NUL_ENDS = 0x200,        // a NUL ends the text
    HTMLTAG_NESTED = 0x400,          // FindTag: opening tags of the name nest
    HTMLTAG_INSIDE = 0x800,          // FindTag: the text begins with the element's own opening tag
    HTMLTAG_END_AT_CLOSING = 0x1000, // FindTag: elementEnd at the '<' of the closing tag
    HTMLTAG_PACKED_END = 0x2000,     // FindTag: elementEnd << 8 | the closing tag's length
};

// Index just past the '>' that ends the tag at the start of the text (past
// "-->" for a comment); n when there is none, the index of a NUL under
// HTMLTAG_NUL_ENDS, 0 under HTMLTAG_MUST_START when the text does not start
// with '<'.
int Html_TagEndNA(int n, const char *text, uint32_t flags);
int Html_TagEndNW(int n, const wchar_t *text, uint32_t flags);

// Index where the value of attribute `name` (ASCII letters folded) begins in
// the tag of at most n characters, -1 when the tag has no such attribute
// followed by '='.  A name is a run of letters, digits, '_', '-', '.' and ':'.
// A quoted value ends at its closing quote, '<' or '>', an unquoted one at a
// tab, line end, blank, quote, '<' or '>'.  valueLength receives its length
// (0 when absent) and tagEnd the index past the tag's '>' (or n); both may be
// null.
int Html_FindAttributeA(const char *tag, int n, const char *name, int *valueLength, int *tagEnd);
int Html_FindAttributeW(const wchar_t *tag, int n, const wchar_t *name, int *valueLength,
                        int *tagEnd);

// The value of the attribute, decoded (UTF-8 sequences and character
// references, see Web_DecodeA), in dest of `size` characters; returns its
// length.  An absent attribute gives the empty text and 0.
int Html_GetAttributeA(const char *tag, int n, char *dest, int size, const char *name);
int Html_GetAttributeW(const wchar_t *tag, int n, wchar_t *dest, int size, const wchar_t *name);

// Index of the '<' of the next tag of `name` (ASCII letters folded, not
// followed by a letter or digit) within n characters, -1 when none.  tagEnd
// receives the index past its '>' (without a match: where the walk ended);
// elementEnd the end of the element: past the matching closing tag (at its
// '<' with HTMLTAG_END_AT_CLOSING), the tag's own end for a closing or
// self-closed tag, or where the search for the closing tag ended.  Under
// HTMLTAG_PACKED_END elementEnd is shifted left by 8 bits with the closing
// tag's length (at most 255) in the low bits, and -1 when the position does
// not fit (beyond 8 MB).  Both pointers may be null.
int Html_FindTagA(const char *text, int n, const char *name, int *tagEnd, int *elementEnd,
                  uint32_t flags);
int Html_FindTagW(const wchar_t *text, int n, const wchar_t *name, int *tagEnd, int *elementEnd,
                  uint32_t flags);
