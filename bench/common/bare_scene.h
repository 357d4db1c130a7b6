// The bare baseline of the window benchmarks: the picture of a benchmark window as a list of plain
// GDI calls (solid fills, frames, DrawTextW with the skin's font, AlphaBlend of the decoded images)
// replayed into one 32-bit DIB section, and the comparison of a window's full repaint with it and
// with a bare UpdateLayeredWindow of the same size (Wine's own transfer, the floor of every shown
// figure). The scene is read from the attached window before timing starts; only the replay is
// timed, as a program without the engine would draw the same content it already knows.
#pragma once

#include <windows.h>

#include <cstdint>

#include <string>
#include <vector>

class duPlugin;
class duStyleGroup;
class duWindowHost;

struct BareOp {
    // Run: one line of text from `origin` with ExtTextOutW, clipped to `rect` (an edit's line).
    enum Kind { Fill, Frame, Text, Image, Run } kind = Fill;
    RECT rect = {};     // fill, frame, text box, image destination, run clip
    POINT origin = {};  // run
    COLORREF color = 0;  // fill, frame, text
    HFONT font = nullptr;
    UINT flags = 0;
    std::wstring text;
    HBITMAP bitmap = nullptr;  // image: the decoded picture and the part of it
    RECT source = {};
    BYTE alpha = 255;
};

struct BareScene {
    int width = 0;
    int height = 0;
    std::vector<BareOp> ops;
    // Classes (GetClass) whose painting leaves their own style out (a list control paints only its
    // rows).
    std::vector<std::wstring> withoutOwnStyle;

    // The items of a style group drawn for `state` into `rect` (window coordinates), as the engine's
    // style painting would: fills and frames for rect items, DrawTextW for text items, one AlphaBlend
    // per piece of an image item.
    void AddStyle(duStyleGroup* style, const RECT& rect, UINT state, LPCWSTR text, int alpha);
    // Every shown control of the window whose DrawObject is its style (windows, layouts, labels,
    // buttons), and scroll bars with their thumb; `extra` adds what other kinds draw (rows, cells).
    void AddWindow(duWindowHost* host, void (*extra)(BareScene& scene, duPlugin* plugin) = nullptr);
};

// A window-size 32-bit DIB section in its own DC that replays scenes, with the brushes and the
// bitmaps' memory DCs made once.
class BareCanvas {
public:
    BareCanvas(int width, int height);
    ~BareCanvas();
    BareCanvas(const BareCanvas&) = delete;
    BareCanvas& operator=(const BareCanvas&) = delete;
    void Draw(const BareScene& scene);
    HDC dc() const { return dc_; }
    // The canvas's own 32-bit top-down pixels, for a picture set without GDI.
    uint32_t* pixels() const { return pixels_; }

private:
    HBRUSH Brush(COLORREF color);
    HDC ImageDC(HBITMAP bitmap);
    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    uint32_t* pixels_ = nullptr;
    HGDIOBJ previous_ = nullptr;
    int width_ = 0, height_ = 0;
    std::vector<std::pair<COLORREF, HBRUSH>> brushes_;
    struct Image {
        HBITMAP source, copy;
        HDC dc;
    };
    std::vector<Image> images_;
};

// A window's full repaint against the bare drawing of the same scene, in alternating rounds:
// painted and blended (no screen transfer), shown (UpdateLayeredWindow), the bare drawing, and a bare
// UpdateLayeredWindow of the window's size; medians in microseconds.
struct BareComparison {
    double painted = 0, shown = 0, bare = 0, transfer = 0;
    // Medians of the rounds' own ratios: painted / bare, shown / (bare + transfer) and
    // (shown - transfer) / bare.
    double paintedRatio = 0, shownRatio = 0, shownWithoutTransferRatio = 0;
};
BareComparison CompareWithBare(duWindowHost* host, const BareScene& scene, int repaints);
// Prints the comparison, each ratio with its target (full repaint <= 2x the bare drawing; shown
// figures with and without the transfer floor).
void PrintBareComparison(const char* window, const BareComparison& figures);

// Where a full repaint's time goes: the back buffer, each control's painting summed by class, and
// within the style painting each kind of style item (rect, text, image, line), as medians over
// `repaints` walks of the window's controls in painting order; printed in microseconds.
void PrintPaintProfile(duWindowHost* host, int repaints);
