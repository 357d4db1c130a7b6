// duButton, and the registration of the button family's tags (button, checkbox, radio, tabbutton,
// static).
#include "du_button.h"

#include "du_check_box.h"
#include "du_control_factory.h"
#include "du_notify.h"
#include "du_plugin_registry.h"
#include "du_radio.h"
#include "du_services.h"
#include "du_static.h"
#include "du_tab_button.h"

// Each factory creates a new control for its tag. These tags are the same keys the accessibility
// role table gives roles to.
void duRegisterButtonControls()
{
    duRegisterControl(L"button", []() -> duPlugin* { return new duButton; });
    duRegisterControl(L"checkbox", []() -> duPlugin* { return new duCheckBox; });
    duRegisterControl(L"radio", []() -> duPlugin* { return new duRadio; });
    duRegisterControl(L"tabbutton", []() -> duPlugin* { return new duTabButton; });
    duRegisterControl(L"static", []() -> duPlugin* { return new duStatic; });
}

void duButton::SetText(LPCWSTR text)
{
    // Resizing happens before the base SetText stores the text, so the size is measured from the
    // new text and the fixed left and right margins.
    if (autoSize_)
        duAutoSize(this, text, fixLeft_, fixRight_);
    duPlugin::SetText(text);
}

void duButton::OnMouseIn(POINT)
{
    ShowTooltip(GetHost(), tooltip_);
    SetState(DU_STATE_OVER);
    // With fade on, the animation runs from normal to over. Otherwise the new state is drawn at
    // once.
    if (fadeEnabled_)
        fade_.Start(this, DU_STATE_NORMAL, DU_STATE_OVER);
    else
        Redraw(this, TRUE);
}

void duButton::OnMouseLeave(POINT)
{
    HideTooltip(GetHost());
    // The state is read before it is reset, so the fade starts from what was really shown. For
    // example, leaving while pressed fades from press to normal.
    const UINT old = GetState();
    SetState(DU_STATE_NORMAL);
    if (fadeEnabled_)
        fade_.Start(this, old, DU_STATE_NORMAL);
    else
        Redraw(this, TRUE);
}

void duButton::OnMouseLDown(POINT)
{
    SetState(DU_STATE_PRESS);
    Redraw(this, TRUE);
}

void duButton::OnMouseLUp(POINT)
{
    // Leaving the button after the press set the state back to normal: no click.
    const UINT old = GetState();
    SetState(DU_STATE_OVER);
    Redraw(this, TRUE);
    // A click is reported only when the press state survived until the button was released. The
    // validity check keeps a control that is no longer valid from notifying its host.
    if (old == DU_STATE_PRESS && IsValidPlugin(this))
        NotifyHost(this, DUM_BTNCLICK, 0, 0);
}

void duButton::OnMouseDbClick(POINT)
{
    // A double click is reported separately from the click and does not change the state.
    NotifyHost(this, DUM_BTNDBCLICK, 0, 0);
}

void duButton::OnTimer(UINT id)
{
    // Each timer tick goes to the fade with the speeds currently set, so speeds changed
    // mid-animation take effect on the next tick.
    fade_.Tick(this, id, fadeEnabled_, fadeInSpeed_, fadeOutSpeed_);
}

void duButton::OnRedraw()
{
    // A full redraw ends any running fade.
    fade_.Stop(this);
}

void duButton::RegisterControlProperty()
{
    // The skin attribute names bind directly to these fields. Image and tooltip names are stored
    // as strings, and the rest are read as booleans or integers.
    AddProperty(DU_PROP_IMAGE, L"icon", icon_);
    AddProperty(DU_PROP_BOOL, L"autosize", &autoSize_);
    AddProperty(DU_PROP_INT, L"fixleft", &fixLeft_);
    AddProperty(DU_PROP_INT, L"fixright", &fixRight_);
    AddProperty(DU_PROP_INT, L"iconx", &iconX_);
    AddProperty(DU_PROP_INT, L"icony", &iconY_);
    AddProperty(DU_PROP_INT, L"iconwidth", &iconWidth_);
    AddProperty(DU_PROP_INT, L"iconheight", &iconHeight_);
    AddProperty(DU_PROP_BOOL, L"fade", &fadeEnabled_);
    AddProperty(DU_PROP_INT, L"fadeinspeed", &fadeInSpeed_);
    AddProperty(DU_PROP_INT, L"fadeoutspeed", &fadeOutSpeed_);
    AddProperty(DU_PROP_STRING, L"tooltip", tooltip_);
    AddProperty(DU_PROP_IMAGE, L"status_icon", statusIcon_);
    AddProperty(DU_PROP_INT, L"status_iconx", &statusIconX_);
    AddProperty(DU_PROP_INT, L"status_icony", &statusIconY_);
    AddProperty(DU_PROP_INT, L"status_iconwidth", &statusIconWidth_);
    AddProperty(DU_PROP_INT, L"status_iconheight", &statusIconHeight_);
    AddProperty(DU_PROP_BOOL, L"graydisable", &grayDisable_);
}

void duButton::OnCreate()
{
    // Default speeds are filled in first. The fade gets its own timer id once, when the control is
    // created.
    duApplyFadeSpeedDefaults(&fadeInSpeed_, &fadeOutSpeed_);
    fade_.timerId = duTakeTimerId();
    // Autosize at creation uses the text loaded from the skin; later changes go through SetText.
    if (autoSize_)
        duAutoSize(this, GetText(), fixLeft_, fixRight_);
}

void duButton::DrawObject(HDC dc)
{
    // Icons are grayed only while the control is disabled and graydisable is set.
    const bool gray = grayDisable_ && GetState() == DU_STATE_DISABLE;
    duDrawButtonFace(this, dc, fade_, grayDisable_ != FALSE);
    const RECT local = duLocalRect(this);
    // The main icon is centered in the control, while the status icon below is aligned to the far
    // side.
    duDrawImage(this, dc, icon_, duImageRect(iconX_, iconY_, iconWidth_, iconHeight_, local, duImageAlign::Center),
                GetAlpha(), gray);
    duDrawImage(this, dc, statusIcon_,
                duImageRect(statusIconX_, statusIconY_, statusIconWidth_, statusIconHeight_, local, duImageAlign::Far),
                GetAlpha(), gray);
}

BOOL duButton::IsAutoSize() { return autoSize_; }
void duButton::SetAutoSize(BOOL autoSize) { autoSize_ = autoSize; }
int duButton::GetFixLeft() { return fixLeft_; }
void duButton::SetFixLeft(int value) { fixLeft_ = value; }
int duButton::GetFixRight() { return fixRight_; }
void duButton::SetFixRight(int value) { fixRight_ = value; }
int duButton::GetIconX() { return iconX_; }
void duButton::SetIconX(int value) { iconX_ = value; }
int duButton::GetIconY() { return iconY_; }
void duButton::SetIconY(int value) { iconY_ = value; }
int duButton::GetIconWidth() { return iconWidth_; }
void duButton::SetIconWidth(int value) { iconWidth_ = value; }
int duButton::GetIconHeight() { return iconHeight_; }
void duButton::SetIconHeight(int value) { iconHeight_ = value; }
LPCWSTR duButton::GetIcon() { return icon_; }
void duButton::SetIcon(LPCWSTR name) { duCopyString(icon_, name); }
BOOL duButton::IsFade() { return fadeEnabled_; }
void duButton::SetFade(BOOL fade) { fadeEnabled_ = fade; }
int duButton::GetFadeInSpeed() { return fadeInSpeed_; }
void duButton::SetFadeInSpeed(int value) { fadeInSpeed_ = value; }
int duButton::GetFadeOutSpeed() { return fadeOutSpeed_; }
void duButton::SetFadeOutSpeed(int value) { fadeOutSpeed_ = value; }
LPCWSTR duButton::GetTooltip() { return tooltip_; }
void duButton::SetTooltip(LPCWSTR text) { duCopyString(tooltip_, text); }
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
