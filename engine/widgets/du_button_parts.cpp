// The button family's shared pieces: cross-fade, auto size, face and image painting.
#include "widgets/du_button_parts.h"

#include "paint/du_dpi.h"
#include "resources/du_image.h"
#include "window/du_plugin_registry.h"
#include "resources/du_res_manager.h"
#include "window/du_services.h"
#include "resources/du_style_group.h"

#include <algorithm>
#include <climits>

// ---- Cross-fade ----

void duFade::Start(duPlugin* plugin, UINT from, UINT to)
{
    // The new state fades in from 0, while the old one fades out from the control's current alpha.
    newState = to;
    oldState = from;
    fading = TRUE;
    inAlpha = 0;
    outAlpha = plugin->GetAlpha();
    // Killing the timer before setting it again restarts the 30 ms period when a fade is restarted
    // mid-way.
    KillPluginTimer(plugin, timerId);
    SetPluginTimer(plugin, timerId, DU_FADE_PERIOD);
}

void duFade::Tick(duPlugin* plugin, UINT id, BOOL enabled, int inSpeed, int outSpeed)
{
    if (!enabled || !fading) {
        // This kills the timer that ticked (id), not the fade's own timer, so a stray timer is
        // also stopped.
        KillPluginTimer(plugin, id);
        return;
    }
    if (id != timerId)
        return;
    // Speeds set later through the accessors get the same defaults as the skin's, so that a
    // fade always ends.
    duApplyFadeSpeedDefaults(&inSpeed, &outSpeed);
    // The sums are done in 64 bits so that huge skin speeds cannot overflow; the results are
    // clamped to 0..255.
    inAlpha = static_cast<int>(std::min<long long>(255, static_cast<long long>(inAlpha) + inSpeed));
    outAlpha = static_cast<int>(std::max<long long>(0, static_cast<long long>(outAlpha) - outSpeed));
    // The flag is FALSE so this repaint does not call OnRedraw, which would stop the fade.
    Redraw(plugin, FALSE);
    // When the repaint's handlers have removed the control, the method returns without touching
    // the fade or its timer.
    if (!IsValidPlugin(plugin))
        return;
    // The fade ends when both alphas reach their limits. With the default speeds and a control
    // alpha of 255, the in-alpha reaches 255 on tick 7 (0, 40, ... 240, 255) and the out-alpha
    // reaches 0 on tick 9 (255, 225, ... 15, 0), so the fade ends on tick 9.
    if (inAlpha > 254 && outAlpha < 1) {
        KillPluginTimer(plugin, timerId);
        fading = FALSE;
    }
}

void duFade::Stop(duPlugin* plugin)
{
    fading = FALSE;
    KillPluginTimer(plugin, timerId);
}

void duApplyFadeSpeedDefaults(int* inSpeed, int* outSpeed)
{
    // Negative speeds take the defaults as well as 0 does.
    if (*inSpeed <= 0)
        *inSpeed = DU_FADE_IN_SPEED;
    if (*outSpeed <= 0)
        *outSpeed = DU_FADE_OUT_SPEED;
}

// ---- Auto size ----

void duAutoSize(duPlugin* plugin, LPCWSTR text, int fixLeft, int fixRight)
{
    duStyleGroup* style = plugin->GetStyleGroup();
    if (!style)
        return;
    SIZE extent = {0, 0};
    style->GetTextExtent(plugin->GetState(), text ? text : L"", &extent);
    // For example, fixLeft 8, a text width of 60 and fixRight 8 give a width of 76. The sum is
    // taken in 64 bits and clamped to the int range.
    const long long width = static_cast<long long>(fixLeft) + extent.cx + fixRight;
    plugin->SetPosWidth(static_cast<int>(std::max<long long>(INT_MIN, std::min<long long>(INT_MAX, width))));
    ResizePlugin(plugin);
}

void duButtonLook::Create(duPlugin* plugin)
{
    duApplyFadeSpeedDefaults(&fadeInSpeed, &fadeOutSpeed);
    // Each control takes its own timer id, so fades of different controls do not stop each other.
    fade.timerId = duTakeTimerId();
    if (autoSize)
        duAutoSize(plugin, plugin->GetText(), fixLeft, fixRight);
}

// ---- Painting ----

RECT duLocalRect(duPlugin* plugin)
{
    RECT rect;
    plugin->GetRect(&rect);
    return RECT{0, 0, rect.right - rect.left, rect.bottom - rect.top};
}

void duDrawButtonFace(duPlugin* plugin, HDC dc, const duFade& fade, bool grayDisable)
{
    duStyleGroup* style = plugin->GetStyleGroup();
    if (!style)
        return;
    const RECT rect = duLocalRect(plugin);
    const UINT state = plugin->GetState();
    const int alpha = plugin->GetAlpha();
    // The grey look takes precedence over a running fade. During a fade both backgrounds are drawn
    // without text, and the text is drawn once on top so it does not appear twice.
    if (grayDisable && state == DU_STATE_DISABLE) {
        style->DrawGray(dc, &rect, state, plugin->GetText(), alpha);
    } else if (fade.fading) {
        style->DrawBack(dc, &rect, fade.oldState, L"", fade.outAlpha);
        style->DrawBack(dc, &rect, fade.newState, L"", fade.inAlpha);
        style->DrawText(dc, &rect, fade.newState, plugin->GetText(), alpha);
    } else {
        style->Draw(dc, &rect, state, plugin->GetText(), alpha);
    }
}

RECT duImageRect(int x, int y, int width, int height, const RECT& control, duImageAlign minusOne)
{
    // Skin pixels, at the DPI being painted at.
    const int dpi = duCurrentDpi();
    // A value of -1 is kept unscaled so that it still works as the placement marker. Width and
    // height are always scaled.
    x = x == -1 ? x : duScaleValue(x, dpi);
    y = y == -1 ? y : duScaleValue(y, dpi);
    width = duScaleValue(width, dpi);
    height = duScaleValue(height, dpi);
    // In 64 bits: positions and sizes come from the skin and may sit at the 32-bit limits.
    auto place = [minusOne](long long position, long long size, long long span) {
        if (position != -1)
            return position;
        // For example, a control 100 wide with a 20-wide image gives 40 for Center and 80 for Far.
        return minusOne == duImageAlign::Center ? (span - size) / 2 : span - size;
    };
    const long long left = place(x, width, static_cast<long long>(control.right) - control.left);
    const long long top = place(y, height, static_cast<long long>(control.bottom) - control.top);
    return RECT{duClampCoord(left), duClampCoord(top), duClampCoord(left + width), duClampCoord(top + height)};
}

void duDrawImage(duPlugin* plugin, HDC dc, LPCWSTR name, const RECT& rect, int alpha, bool gray)
{
    // A null DC, an empty or null name, an alpha of 0 or less, or an empty rectangle draws
    // nothing.
    if (!dc || !name || !*name || alpha <= 0 || ::IsRectEmpty(&rect))
        return;
    duResManager* resources = plugin->GetResManager();
    auto* image = resources ? static_cast<duImage*>(resources->GetResObj(name, DU_RES_IMAGE)) : nullptr;
    if (!image)
        return;
    duObjectPtr<duImage> grayCopy;
    if (gray) {
        // grayCopy owns the grey image until the function returns. If creating it fails, image
        // becomes null and nothing is drawn.
        grayCopy.reset(image->CreateGrayImage());
        image = grayCopy.get();
    }
    duImage::Picture picture;
    if (!image || !image->GetPicture(duCurrentDpi(), &picture))
        return;
    ScopedMemoryDC memory(::CreateCompatibleDC(dc));
    if (!memory)
        return;
    ScopedSelectObject select(memory.get(), picture.bitmap);
    // The alpha is capped at 255 for the BYTE field. AC_SRC_ALPHA makes AlphaBlend also apply the
    // bitmap's per-pixel alpha.
    BLENDFUNCTION blend = {AC_SRC_OVER, 0, static_cast<BYTE>(std::min(alpha, 255)), AC_SRC_ALPHA};
    ::AlphaBlend(dc, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, memory.get(), 0, 0,
                 picture.width, picture.height, blend);
}
