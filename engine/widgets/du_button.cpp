// duButton, and the registration of the button family's tags (button, checkbox, radio, tabbutton,
// static).
#include "widgets/du_button.h"

#include "widgets/du_check_box.h"
#include "window/du_control_factory.h"
#include "window/du_notify.h"
#include "window/du_plugin_registry.h"
#include "widgets/du_radio.h"
#include "window/du_services.h"
#include "widgets/du_static.h"
#include "widgets/du_tab_button.h"

void duRegisterButtonControls()
{
    duRegisterControl(L"button", []() -> duPlugin* { return new duButton; });
    duRegisterControl(L"checkbox", []() -> duPlugin* { return new duCheckBox; });
    duRegisterControl(L"radio", []() -> duPlugin* { return new duRadio; });
    duRegisterControl(L"tabbutton", []() -> duPlugin* { return new duTabButton; });
    duRegisterControl(L"static", []() -> duPlugin* { return new duStatic; });
}

// Auto size measures the text being set, before the base class stores it, so the new width fits
// the new text rather than the old one; a null text is measured as an empty string.
void duButton::SetText(LPCWSTR text)
{
    if (look_.autoSize)
        duAutoSize(this, text, look_.fixLeft, look_.fixRight);
    duPlugin::SetText(text);
}

// The fade always starts from normal, whatever state was shown before the mouse came in.
void duButton::OnMouseIn(POINT)
{
    ShowTooltip(GetHost(), look_.tooltip);
    SetState(DU_STATE_OVER);
    if (look_.fadeEnabled)
        look_.fade.Start(this, DU_STATE_NORMAL, DU_STATE_OVER);
    else
        Redraw(this, TRUE);
}

void duButton::OnMouseLeave(POINT)
{
    HideTooltip(GetHost());
    // The state is read before it is replaced, so the fade starts from what was on screen. For
    // example, leaving while held down fades from press to normal.
    const UINT old = GetState();
    SetState(DU_STATE_NORMAL);
    if (look_.fadeEnabled)
        look_.fade.Start(this, old, DU_STATE_NORMAL);
    else
        Redraw(this, TRUE);
}

void duButton::OnMouseLDown(POINT)
{
    // A press repaints at once with the flag set, and that repaint's OnRedraw cuts off any fade
    // still running from mouse-in.
    SetState(DU_STATE_PRESS);
    Redraw(this, TRUE);
}

void duButton::OnMouseLUp(POINT)
{
    // Leaving the button after the press set the state back to normal: no click.
    const UINT old = GetState();
    // The state becomes over before the repaint and the notification, so a click handler already
    // sees the released look. For example, the sequence down, leave, re-enter, up reaches this
    // point with over rather than press, and sends no click.
    SetState(DU_STATE_OVER);
    Redraw(this, TRUE);
    if (old == DU_STATE_PRESS)
        NotifyHost(this, DUM_BTNCLICK, 0, 0);  // NotifyHost skips a control the repaint's handlers deleted
}

void duButton::OnMouseDbClick(POINT)
{
    // A double click only notifies; it does not change the state or repaint.
    NotifyHost(this, DUM_BTNDBCLICK, 0, 0);
}

void duButton::OnTimer(UINT id)
{
    // duFade::Tick ignores the ids of other timers, and also kills whichever timer ticks while
    // fading is off.
    look_.Tick(this, id);
}

void duButton::OnRedraw()
{
    look_.fade.Stop(this);
}

void duButton::RegisterControlProperty()
{
    // The attributes shared with the other buttons are bound first, then the ones only this button
    // has. Image names and the tooltip are bound as character buffers, the rest by address.
    look_.Bind([this](WORD type, LPCWSTR name, void* field) { AddProperty(type, name, field); });
    AddProperty(DU_PROP_IMAGE, L"status_icon", statusIcon_);
    AddProperty(DU_PROP_INT, L"status_iconx", &statusIconX_);
    AddProperty(DU_PROP_INT, L"status_icony", &statusIconY_);
    AddProperty(DU_PROP_INT, L"status_iconwidth", &statusIconWidth_);
    AddProperty(DU_PROP_INT, L"status_iconheight", &statusIconHeight_);
    AddProperty(DU_PROP_BOOL, L"graydisable", &grayDisable_);
}

void duButton::OnCreate()
{
    // This must run before the first fade: it gives the fade its timer id (0 until then) and
    // replaces non-positive skin speeds with the defaults.
    look_.Create(this);
}

void duButton::DrawObject(HDC dc)
{
    // The grey flag for the images needs both the option and the disabled state. The face gets
    // only the option and checks the state itself.
    const bool gray = grayDisable_ && GetState() == DU_STATE_DISABLE;
    duDrawButtonFace(this, dc, look_.fade, grayDisable_ != FALSE);
    const RECT local = duLocalRect(this);
    // Both images are placed in local coordinates. A -1 for x or y centres the icon on that axis
    // but pushes the status icon to the right or bottom edge.
    duDrawImage(this, dc, look_.icon, duImageRect(look_.iconX, look_.iconY, look_.iconWidth, look_.iconHeight, local, duImageAlign::Center),
                GetAlpha(), gray);
    duDrawImage(this, dc, statusIcon_,
                duImageRect(statusIconX_, statusIconY_, statusIconWidth_, statusIconHeight_, local, duImageAlign::Far),
                GetAlpha(), gray);
}

// These accessors only store and read fields. None of them repaints or re-measures, so turning
// auto size on takes effect at the next SetText.
BOOL duButton::IsAutoSize() { return look_.autoSize; }
void duButton::SetAutoSize(BOOL autoSize) { look_.autoSize = autoSize; }
int duButton::GetFixLeft() { return look_.fixLeft; }
void duButton::SetFixLeft(int value) { look_.fixLeft = value; }
int duButton::GetFixRight() { return look_.fixRight; }
void duButton::SetFixRight(int value) { look_.fixRight = value; }
int duButton::GetIconX() { return look_.iconX; }
void duButton::SetIconX(int value) { look_.iconX = value; }
int duButton::GetIconY() { return look_.iconY; }
void duButton::SetIconY(int value) { look_.iconY = value; }
int duButton::GetIconWidth() { return look_.iconWidth; }
void duButton::SetIconWidth(int value) { look_.iconWidth = value; }
int duButton::GetIconHeight() { return look_.iconHeight; }
void duButton::SetIconHeight(int value) { look_.iconHeight = value; }
LPCWSTR duButton::GetIcon() { return look_.icon; }
void duButton::SetIcon(LPCWSTR name) { duCopyString(look_.icon, name); }
BOOL duButton::IsFade() { return look_.fadeEnabled; }
void duButton::SetFade(BOOL fade) { look_.fadeEnabled = fade; }
int duButton::GetFadeInSpeed() { return look_.fadeInSpeed; }
// A speed of 0 or less set here is replaced by the default at each tick, so the fade still ends.
void duButton::SetFadeInSpeed(int value) { look_.fadeInSpeed = value; }
int duButton::GetFadeOutSpeed() { return look_.fadeOutSpeed; }
void duButton::SetFadeOutSpeed(int value) { look_.fadeOutSpeed = value; }
LPCWSTR duButton::GetTooltip() { return look_.tooltip; }
void duButton::SetTooltip(LPCWSTR text) { duCopyString(look_.tooltip, text); }
int duButton::GetStatusIconX() { return statusIconX_; }
void duButton::SetStatusIconX(int value) { statusIconX_ = value; }
int duButton::GetStatusIconY() { return statusIconY_; }
void duButton::SetStatusIconY(int value) { statusIconY_ = value; }
int duButton::GetStatusIconWidth() { return statusIconWidth_; }
void duButton::SetStatusIconWidth(int value) { statusIconWidth_ = value; }
int duButton::GetStatusIconHeight() { return statusIconHeight_; }
void duButton::SetStatusIconHeight(int value) { statusIconHeight_ = value; }
LPCWSTR duButton::GetStatusIcon() { return statusIcon_; }
void duButton::SetStatusIcon(LPCWSTR name) { duCopyString(statusIcon_, name); }
BOOL duButton::IsGrayDisable() { return grayDisable_; }
void duButton::SetGrayDisable(BOOL grayDisable) { grayDisable_ = grayDisable; }
