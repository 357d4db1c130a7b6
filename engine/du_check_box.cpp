// duCheckBox: toggling on click, its states and painting.
#include "du_check_box.h"

#include "du_notify.h"
#include "du_plugin_registry.h"
#include "du_services.h"

namespace {

// Callers use this to choose between the checked and unchecked resting looks: it is true when any
// bit of the state's 0xFF00 mask is set, and bits outside that mask never count.
bool IsCheckedState(UINT state)
{
    return (state & 0xFF00) != 0;
}

}  // namespace

// With autosize on, the control is fitted to the new text before the base class stores it, so the
// size follows the text being set rather than the old one.
void duCheckBox::SetText(LPCWSTR text)
{
    if (autoSize_)
        duAutoSize(this, text, fixLeft_, fixRight_);
    duPlugin::SetText(text);
}

// Runs a state change either as a fade from `from` to `to`, advanced later through OnTimer, or as
// an immediate redraw when fading is off.
void duCheckBox::Change(UINT from, UINT to)
{
    if (fadeEnabled_)
        fade_.Start(this, from, to);
    else
        Redraw(this, TRUE);
}

void duCheckBox::OnMouseIn(POINT)
{
    ShowTooltip(GetHost(), tooltip_);
    // Takes the unchecked branch when the low 16 bits of the state compare below DU_STATE_CHECKED,
    // so every unchecked state must stay numerically under it.
    if ((GetState() & 0xFFFF) < DU_STATE_CHECKED) {
        SetState(DU_STATE_OVER);
        Change(DU_STATE_NORMAL, DU_STATE_OVER);
    } else {
        SetState(DU_STATE_CHECKEDOVER);
        Change(DU_STATE_CHECKED, DU_STATE_CHECKEDOVER);
    }
}

void duCheckBox::OnMouseLeave(POINT)
{
    HideTooltip(GetHost());
    const UINT old = GetState();
    // Falls back to the resting state for the current value: a state passing the mask returns to
    // DU_STATE_CHECKED, any other to DU_STATE_NORMAL, whether it was hovered or pressed.
    const UINT state = IsCheckedState(old) ? DU_STATE_CHECKED : DU_STATE_NORMAL;
    SetState(state);
    // The fade starts from the actual previous state, which may be a press state and not only an
    // over state.
    Change(old, state);
}

void duCheckBox::OnMouseLDown(POINT)
{
    // The value does not change here; the press state only records which way the release in
    // OnMouseLUp should toggle.
    SetState((GetState() & 0xFFFF) < DU_STATE_CHECKED ? DU_STATE_PRESS : DU_STATE_CHECKEDPRESS);
    Redraw(this, TRUE);
}

void duCheckBox::OnMouseLUp(POINT)
{
    // Only a press on the box toggles it; a release after the mouse left and came back (state
    // over or checkedover) keeps the value.
    const UINT old = GetState();
    // Tested before IsCheckedState, so a press that began on a checked box unchecks it and tells
    // the host with wParam 0, whatever the mask test would say of this state.
    if (old == DU_STATE_CHECKEDPRESS) {
        SetState(DU_STATE_NORMAL);
        checked_ = FALSE;
        NotifyHost(this, DUM_CKCLICK, 0, 0);
    } else if (IsCheckedState(old)) {
        SetState(DU_STATE_CHECKED);
        checked_ = TRUE;
    } else if (old == DU_STATE_PRESS) {
        SetState(DU_STATE_CHECKED);
        checked_ = TRUE;
        NotifyHost(this, DUM_CKCLICK, 1, 0);
    } else {
        SetState(DU_STATE_NORMAL);
        checked_ = FALSE;
    }
    // Redraws directly rather than through Change, so a toggle never fades.
    Redraw(this, TRUE);
}

// Forwards every timer id to the fade helper together with the current fade settings.
void duCheckBox::OnTimer(UINT id)
{
    fade_.Tick(this, id, fadeEnabled_, fadeInSpeed_, fadeOutSpeed_);
}

void duCheckBox::OnRedraw()
{
    fade_.Stop(this);
}

// Each name is the skin-markup key for that field; `checked` writes checked_ only, and OnCreate
// turns it into the starting state.
void duCheckBox::RegisterControlProperty()
{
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
    AddProperty(DU_PROP_BOOL, L"checked", &checked_);
}

void duCheckBox::OnCreate()
{
    // Fade speeds get their defaults and the fade its own timer id once, at creation.
    duApplyFadeSpeedDefaults(&fadeInSpeed_, &fadeOutSpeed_);
    fade_.timerId = duTakeTimerId();
    // The size is fitted to the text present at creation; later text changes are fitted in
    // SetText.
    if (autoSize_)
        duAutoSize(this, GetText(), fixLeft_, fixRight_);
    // The loaded `checked` property decides the starting look.
    SetState(checked_ ? DU_STATE_CHECKED : DU_STATE_NORMAL);
}

void duCheckBox::DrawObject(HDC dc)
{
    // The button face is drawn first and the icon is blended over it at the control's alpha.
    duDrawButtonFace(this, dc, fade_, false);
    duDrawImage(this, dc, icon_,
                duImageRect(iconX_, iconY_, iconWidth_, iconHeight_, duLocalRect(this), duImageAlign::Center),
                GetAlpha(), false);
}

BOOL duCheckBox::IsChecked() { return checked_; }

// Sets the value and the matching resting state, making no NotifyHost or Redraw call of its own.
void duCheckBox::SetChecked(BOOL checked)
{
    checked_ = checked;
    SetState(checked ? DU_STATE_CHECKED : DU_STATE_NORMAL);
}

BOOL duCheckBox::IsAutoSize() { return autoSize_; }
void duCheckBox::SetAutoSize(BOOL autoSize) { autoSize_ = autoSize; }
int duCheckBox::GetFixLeft() { return fixLeft_; }
void duCheckBox::SetFixLeft(int value) { fixLeft_ = value; }
int duCheckBox::GetFixRight() { return fixRight_; }
void duCheckBox::SetFixRight(int value) { fixRight_ = value; }
int duCheckBox::GetIconX() { return iconX_; }
void duCheckBox::SetIconX(int value) { iconX_ = value; }
int duCheckBox::GetIconY() { return iconY_; }
void duCheckBox::SetIconY(int value) { iconY_ = value; }
int duCheckBox::GetIconWidth() { return iconWidth_; }
void duCheckBox::SetIconWidth(int value) { iconWidth_ = value; }
int duCheckBox::GetIconHeight() { return iconHeight_; }
void duCheckBox::SetIconHeight(int value) { iconHeight_ = value; }
LPCWSTR duCheckBox::GetIcon() { return icon_; }
void duCheckBox::SetIcon(LPCWSTR name) { duCopyString(icon_, name); }
BOOL duCheckBox::IsFade() { return fadeEnabled_; }
void duCheckBox::SetFade(BOOL fade) { fadeEnabled_ = fade; }
int duCheckBox::GetFadeInSpeed() { return fadeInSpeed_; }
void duCheckBox::SetFadeInSpeed(int value) { fadeInSpeed_ = value; }
int duCheckBox::GetFadeOutSpeed() { return fadeOutSpeed_; }
void duCheckBox::SetFadeOutSpeed(int value) { fadeOutSpeed_ = value; }
LPCWSTR duCheckBox::GetTooltip() { return tooltip_; }
void duCheckBox::SetTooltip(LPCWSTR text) { duCopyString(tooltip_, text); }
