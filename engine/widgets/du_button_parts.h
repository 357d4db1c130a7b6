// Pieces shared by the button family (duButton, duCheckBox, duRadio, duTabButton): the cross-fade
// between two states driven by a 30 ms timer, auto size from the text, the face painted from the
// style group, and images drawn over it.
#pragma once

#include "window/du_plugin.h"

// Alpha steps per fade tick when the skin gives none, and the tick period in milliseconds.
const int DU_FADE_IN_SPEED = 40;
const int DU_FADE_OUT_SPEED = 30;
const UINT DU_FADE_PERIOD = 30;

// A running (or finished) cross-fade: the old state's items fade out while the new state's fade
// in, one integer alpha step per tick; the text is drawn for the new state at the control's alpha.
struct duFade {
    BOOL fading = FALSE;
    UINT timerId = 0;  // from the engine's timer-id counter, taken in OnCreate
    UINT newState = DU_STATE_NORMAL;
    UINT oldState = DU_STATE_NORMAL;
    int inAlpha = 0;
    int outAlpha = 0;

    // Starts fading the control from `from` to `to`, restarting the timer.
    void Start(duPlugin* plugin, UINT from, UINT to);
    // OnTimer of the control. Any tick with fading switched off or no fade running stops its
    // timer; a tick of the fade timer steps both alphas and repaints the control without
    // OnRedraw, and the last one stops the timer.
    void Tick(duPlugin* plugin, UINT id, BOOL enabled, int inSpeed, int outSpeed);
    // Ends a running fade at once (OnRedraw: every Redraw with its flag set).
    void Stop(duPlugin* plugin);
};

// Fade speeds that are not positive (0: left out of the skin) take the defaults.
void duApplyFadeSpeedDefaults(int* inSpeed, int* outSpeed);

// The attributes the push, check and tab buttons share, with the steps all three take on them.
// Each control keeps one and exposes the fields through its own accessors (their slots differ).
struct duButtonLook {
    wchar_t icon[DU_NAME_CAPACITY] = {};
    BOOL autoSize = FALSE;
    int fixLeft = 0;
    int fixRight = 0;
    int iconX = 0;
    int iconY = 0;
    int iconWidth = 0;
    int iconHeight = 0;
    BOOL fadeEnabled = FALSE;
    int fadeInSpeed = DU_FADE_IN_SPEED;
    int fadeOutSpeed = DU_FADE_OUT_SPEED;
    wchar_t tooltip[DU_NAME_CAPACITY] = {};
    duFade fade;

    // Binds the shared attributes through the control's AddProperty (which only it may call).
    template <typename AddProperty>
    void Bind(AddProperty add)
    {
        add(DU_PROP_IMAGE, L"icon", icon);
        add(DU_PROP_BOOL, L"autosize", &autoSize);
        add(DU_PROP_INT, L"fixleft", &fixLeft);
        add(DU_PROP_INT, L"fixright", &fixRight);
        add(DU_PROP_INT, L"iconx", &iconX);
        add(DU_PROP_INT, L"icony", &iconY);
        add(DU_PROP_INT, L"iconwidth", &iconWidth);
        add(DU_PROP_INT, L"iconheight", &iconHeight);
        add(DU_PROP_BOOL, L"fade", &fadeEnabled);
        add(DU_PROP_INT, L"fadeinspeed", &fadeInSpeed);
        add(DU_PROP_INT, L"fadeoutspeed", &fadeOutSpeed);
        add(DU_PROP_STRING, L"tooltip", tooltip);
    }
    // OnCreate: fade speed defaults, the fade timer id, and auto size when it is on.
    void Create(duPlugin* plugin);
    // OnTimer.
    void Tick(duPlugin* plugin, UINT id) { fade.Tick(plugin, id, fadeEnabled, fadeInSpeed, fadeOutSpeed); }
};

// The width attribute becomes fixLeft + the text's width (measured by the style group for the
// current state) + fixRight and the control is re-placed (ResizePlugin). Nothing without a style.
void duAutoSize(duPlugin* plugin, LPCWSTR text, int fixLeft, int fixRight);

// The control rectangle in its own coordinates, (0, 0, width, height).
RECT duLocalRect(duPlugin* plugin);

// Paints the style for the control's state: a running fade as old background, new background and
// new text; grey (DrawGray) when grayDisable is set and the state is DU_STATE_DISABLE.
void duDrawButtonFace(duPlugin* plugin, HDC dc, const duFade& fade, bool grayDisable);

// Where an image goes inside a control of width x height: x or y of -1 centres the image on that
// axis (icons) or aligns it with the right or bottom edge (status icons).
enum class duImageAlign { Center, Far };
RECT duImageRect(int x, int y, int width, int height, const RECT& control, duImageAlign minusOne);

// Blends the whole named image stretched into the rectangle with the constant alpha and the
// image's own per-pixel alpha; a grey copy when `gray`. Nothing for a missing image.
void duDrawImage(duPlugin* plugin, HDC dc, LPCWSTR name, const RECT& rect, int alpha, bool gray);
