// Text of web pages and URLs: decoding character references, percent
// escapes, plus signs, UTF-8 sequences, tags and white space into Latin-1 or
// UTF-16, and encoding text for HTML or for URLs.
#pragma once

#include <stdint.h>

// Decoder flags: what the decoders recognise.
enum : uint32_t {
    WEBDEC_UTF8 = 0x1,            // UTF-8 sequences, also when written as percent escapes
    WEBDEC_REFERENCES = 0x2,      // character references starting with '&'
    WEBDEC_PERCENT = 0x4,         // percent escapes
    WEBDEC_STOP_AT_TAG = 0x8,     // '<' ends the decoding
    WEBDEC_STRIP_TAGS = 0x10,     // tags are removed
    WEBDEC_PLUS_BLANK = 0x20,     // '+' stands for a blank
    WEBDEC_BR_LF = 0x40,          // tags are removed; a tag starting with "br" gives LF
    WEBDEC_BR_CRLF = 0x80,        // tags are removed; a tag starting with "br" gives CR LF
    WEBDEC_JOIN_LINES = 0x100,    // CR and LF dropped, a blank between two word characters
    WEBDEC_SHRINK_BLANKS = 0x200, // runs of blanks become one; leading blanks dropped
    WEBDEC_SHRINK_WHITE = 0x400,  // the same for blanks and tabs
    WEBDEC_SMALL_TABLE = 0x800,   // only amp, apos, gt, lt and quot are names
};

// Encoder flags.
enum : uint32_t {
    WEBENC_UTF8 = 0x1,        // characters of 0x80 and above as UTF-8 instead of escaped
    WEBENC_URL = 0x4,         // URL mode: '%' escapes instead of "&#...;" references
    WEBENC_SEPARATORS = 0x8,  // also escape '/', ':' and backslash
    WEBENC_PLUS_BLANK = 0x20, // the blank becomes '+'
    WEBENC_BR_LF = 0x40,      // LF becomes "<br>"
    WEBENC_BR_CRLF = 0x80,    // CR LF becomes "<br>", a lone CR CR and "<br>"
};

// Decodes `length` characters of text (a negative length: up to the NUL;
// otherwise a NUL inside the length stands for a blank, and so does a decoded
// character 0) into dest of `size` characters, always terminated when
// size >= 1.  Returns the output length; consumed (may be null) receives the
// input position where decoding stopped: at the end, at a '<' under
// WEBDEC_STOP_AT_TAG, at a tag without its '>', or at the first character
// whose output did not fit, so that a caller can go on from there.
//
// Web_DecodeA writes Latin-1: U+20AC as the text "Euro", every other code
// point above 0xFF as 0xFF.  Web_DecodeToWideA writes UTF-16 and keeps one
// unit free for a surrogate pair (size <= 2 gives the empty text).
// Web_DecodeW reads UTF-16 text whose units below 256 hold the bytes of the
// encoded text; units above 255 are characters of their own and are copied
// unchanged.  It ignores WEBDEC_SHRINK_BLANKS, WEBDEC_SHRINK_WHITE and
// WEBDEC_SMALL_TABLE, takes a reference name as the run of at most 7 ASCII
// letters and digits after '&' (exactly a name of the large table) and
// numeric references in decimal only.
int Web_DecodeA(const char *text, int length, char *dest, int size, uint32_t flags, int *consumed);
int Web_DecodeToWideA(const char *text, int length, wchar_t *dest, int size, uint32_t flags,
                      int *consumed);
int Web_DecodeW(const wchar_t *text, int length, wchar_t *dest, int size, uint32_t flags,
                int *consumed);

// Encodes `length` characters of text (negative: up to the NUL; a NUL inside
// the length becomes "%00" in URL mode, a blank in HTML mode) into dest of
// `size` characters.  HTML mode writes the double quote, '&', the
// apostrophe, '<', '>' and every character of 0x80 and above as "&#" decimal
// ";"; URL mode writes every control character, the blank, the characters
// !"#$%&'()*+,/:;<=>?@\ and every character of 0x80 and above as '%' and
// two capital hexadecimal digits.  An encoded form is written whole or not at
// all; the output is terminated and consumed (may be null) receives the input
// position reached.  A size of 8 or less gives the empty text.
//
// Web_EncodeW reads UTF-16 (a surrogate pair within the length is one code
// point) and writes 8-bit text: code points above 0xFF as "&#...;" in HTML
// mode and as the percent escapes of their UTF-8 bytes in URL mode.
int Web_EncodeA(const char *text, int length, char *dest, int size, uint32_t flags, int *consumed);
int Web_EncodeW(const wchar_t *text, int length, char *dest, int size, uint32_t flags,
                int *consumed);
