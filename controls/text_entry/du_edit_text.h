// What the single-line and multi-line edits share: the word rule (only the space separates words),
// the dispatch of their edit keys and the painting of one run of text onto a 32-bit alpha surface.
#pragma once

#include <windows.h>

#include <cstddef>

// The word start left of index i: step back one, skip spaces backwards, then the word, stopping
// after the space before it. Never below 0.
int duWordLeft(const wchar_t* text, int length, int i);
// The word end right of index i: skip the rest of the word at i, then the spaces after it, so
// that from a word's start it reaches the next word's start. Never past length.
int duWordRight(const wchar_t* text, int length, int i);

// True while the key is down, as the message being handled saw the keyboard.
bool duKeyHeld(int key);

// An edit key: the virtual key and the edit's handler for it, called with Shift and Ctrl as held.
template <typename Edit>
struct duEditKey {
    UINT key;
    void (Edit::*handler)(bool shift, bool ctrl);
};

// Calls the handler of the key's row. False when no row has the key, or Alt is held (Alt with a
// key is never an edit key).
template <typename Edit, std::size_t N>
bool duDispatchEditKey(Edit& edit, const duEditKey<Edit> (&keys)[N], UINT key)
{
    if (duKeyHeld(VK_MENU))
        return false;
    for (const duEditKey<Edit>& row : keys) {
        if (row.key == key) {
            (edit.*row.handler)(duKeyHeld(VK_SHIFT), duKeyHeld(VK_CONTROL));
            return true;
        }
    }
    return false;
}

enum class duTextRunKind { Normal, Selected };

// Draws text[0, length) with its top-left at (x, y) in the DC's coordinates, one line high, and
// blends it onto the DC's selected 32-bit bitmap. A normal run keeps the background wherever no
// glyph pixel was drawn; a selected run is an opaque box in `back` with the text in `fore`. The
// DC's clip region is honoured. Returns the run's width in pixels (0 for an empty run). `width`,
// when not -1, is the run's width already measured with the font (duTextRunWidth).
int duDrawTextRun(HDC dc, int x, int y, const wchar_t* text, int length, HFONT font, int lineHeight,
                  duTextRunKind kind, COLORREF fore, COLORREF back, int width = -1);

// The width of text[0, length) in the font (GDI extent, no tab expansion).
int duTextRunWidth(HDC dc, const wchar_t* text, int length, HFONT font);
