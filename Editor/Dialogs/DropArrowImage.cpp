/*
 * Draws a black triangle pointing down on grey into a static bitmap at the first call and returns
 * that same bitmap from then on, so callers must not free it.
 */
#include "Editor/Dialogs/DropArrowImage.h"

const BITMAPINFO *Dlg_DropArrowImage()
{
    struct Packed {
        BITMAPINFOHEADER header;
        RGBQUAD colors[16];
        BYTE pixels[14][8];
    };
    static Packed s_image;
    // Static storage starts zeroed, so a zero biSize means not drawn yet.
    if (!s_image.header.biSize) {
        s_image.header = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 16, 14, 1, 4, BI_RGB, sizeof(s_image.pixels),
                                          0, 0, 16, 0};
        s_image.colors[0] = RGBQUAD{0, 0, 0, 0};
        s_image.colors[1] = RGBQUAD{0xC0, 0xC0, 0xC0, 0};
        // Rows run bottom-up: the triangle's tip lies low.
        for (int row = 0; row < 14; ++row) {
            // Row 4 gives half 0 and blackens x 7 and 8; row 7 gives half 3 and x 4 to 11.
            int half = row - 4; // widest (4 pixels either side) at row 8
            for (int x = 0; x < 16; ++x) {
                bool black = half >= 0 && half <= 3 && x >= 7 - half && x <= 8 + half;
                BYTE nibble = black ? 0 : 1;
                BYTE &pair = s_image.pixels[row][x / 2];
                // The even pixel is the high nibble of its byte.
                pair = (x & 1) ? (BYTE)((pair & 0xF0) | nibble) : (BYTE)((pair & 0x0F) | (nibble << 4));
            }
        }
    }
    return (const BITMAPINFO *)&s_image;
}
