// duCheckBox: toggling on click, its states and painting.
#include "widgets/du_check_box.h"

#include "window/du_notify.h"
#include "window/du_plugin_registry.h"
#include "window/du_services.h"

namespace {

bool IsCheckedState(UINT state)
{
    // Any state with a bit in 0xFF00 counts as a checked one.
    return (state & 0xFF00) != 0;
}

}  // namespace

void duCheckBox::SetText(LPCWSTR text)
{
    // The width is fitted to the new text before it is stored, as in duButton::SetText.
    if (look_.autoSize)
        duAutoSize(this, text, look_.fixLeft, look_.fixRight);
    duPlugin::SetText(text);
}

void duCheckBox::Change(UINT from, UINT to)
{
    if (look_.fadeEnabled)
        look_.fade.Start(this, from, to);
    else
        Redraw(this, TRUE);
}

void duCheckBox::OnMouseIn(POINT)
{
    ShowTooltip(GetHost(), look_.tooltip);
    // States whose low 16 bits are below DU_STATE_CHECKED are treated as unchecked here.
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
    // The state is read before it is replaced, so leaving while pressed fades from press or
    // checkedpress to normal or checked.
    const UINT old = GetState();
    const UINT state = IsCheckedState(old) ? DU_STATE_CHECKED : DU_STATE_NORMAL;
    SetState(state);
    Change(old, state);
}

void duCheckBox::OnMouseLDown(POINT)
{
    // No fade on press; the repaint with its flag set stops any running fade.
    SetState((GetState() & 0xFFFF) < DU_STATE_CHECKED ? DU_STATE_PRESS : DU_STATE_CHECKEDPRESS);
    Redraw(this, TRUE);
}

void duCheckBox::OnMouseLUp(POINT)
{
    // Only a press on the box toggles it; a release after the mouse left and came back (state
    // over or checkedover) keeps the value.
    const UINT old = GetState();
    duLiveGuard guard(this);
    // The flag and the state are updated before the notification, so the handler sees the new
    // value through IsChecked. The notification's first parameter carries that value: 0 here and 1
    // for the press case.
    if (old == DU_STATE_CHECKEDPRESS) {
        SetState(DU_STATE_NORMAL);
        checked_ = FALSE;
        // When Notify returns false, the method returns without the final repaint.
        if (!guard.Notify(DUM_CKCLICK, 0, 0))
            return;
    } else if (IsCheckedState(old)) {
        SetState(DU_STATE_CHECKED);
        checked_ = TRUE;
    } else if (old == DU_STATE_PRESS) {
        SetState(DU_STATE_CHECKED);
        checked_ = TRUE;
        if (!guard.Notify(DUM_CKCLICK, 1, 0))
            return;
    } else {
        // Normal and over, a release without a press on the box, leave it unchecked.
        SetState(DU_STATE_NORMAL);
        checked_ = FALSE;
    }
    // The repaint has its flag set, so a fade begun by mouse-in or mouse-leave ends here.
    Redraw(this, TRUE);
}

void duCheckBox::OnTimer(UINT id)
{
    look_.Tick(this, id);
}

void duCheckBox::OnRedraw()
{
    look_.fade.Stop(this);
}

void duCheckBox::RegisterControlProperty()
{
    look_.Bind([this](WORD type, LPCWSTR name, void* field) { AddProperty(type, name, field); });
    // Only the checked flag is specific to this control; the rest come from the shared look.
    AddProperty(DU_PROP_BOOL, L"checked", &checked_);
}

void duCheckBox::OnCreate()
{
    look_.Create(this);
    // This runs after look_.Create so the skin's checked attribute shows from the first paint.
    SetState(checked_ ? DU_STATE_CHECKED : DU_STATE_NORMAL);
}

void duCheckBox::DrawObject(HDC dc)
{
    // Unlike duButton, the face is never greyed and there is no status icon.
    duDrawButtonFace(this, dc, look_.fade, false);
    duDrawImage(this, dc, look_.icon,
                duImageRect(look_.iconX, look_.iconY, look_.iconWidth, look_.iconHeight, duLocalRect(this), duImageAlign::Center),
                GetAlpha(), false);
}

BOOL duCheckBox::IsChecked() { return checked_; }

void duCheckBox::SetChecked(BOOL checked)
{
    checked_ = checked;
    // While a fade runs, the face is still painted from the fade's states rather than the state
    // set here.
    SetState(checked ? DU_STATE_CHECKED : DU_STATE_NORMAL);
}

BOOL duCheckBox::IsAutoSize() { return look_.autoSize; }
// As with duButton, setters only store; auto size is applied at the next SetText or OnCreate.
void duCheckBox::SetAutoSize(BOOL autoSize) { look_.autoSize = autoSize; }
int duCheckBox::GetFixLeft() { return look_.fixLeft; }
void duCheckBox::SetFixLeft(int value) { look_.fixLeft = value; }
int duCheckBox::GetFixRight() { return look_.fixRight; }
void duCheckBox::SetFixRight(int value) { look_.fixRight = value; }
int duCheckBox::GetIconX() { return look_.iconX; }
void duCheckBox::SetIconX(int value) { look_.iconX = value; }
int duCheckBox::GetIconY() { return look_.iconY; }
void duCheckBox::SetIconY(int value) { look_.iconY = value; }
int duCheckBox::GetIconWidth() { return look_.iconWidth; }
void duCheckBox::SetIconWidth(int value) { look_.iconWidth = value; }
int duCheckBox::GetIconHeight() { return look_.iconHeight; }
void duCheckBox::SetIconHeight(int value) { look_.iconHeight = value; }
LPCWSTR duCheckBox::GetIcon() { return look_.icon; }
void duCheckBox::SetIcon(LPCWSTR name) { duCopyString(look_.icon, name); }
BOOL duCheckBox::IsFade() { return look_.fadeEnabled; }
void duCheckBox::SetFade(BOOL fade) { look_.fadeEnabled = fade; }
int duCheckBox::GetFadeInSpeed() { return look_.fadeInSpeed; }
void duCheckBox::SetFadeInSpeed(int value) { look_.fadeInSpeed = value; }
int duCheckBox::GetFadeOutSpeed() { return look_.fadeOutSpeed; }
void duCheckBox::SetFadeOutSpeed(int value) { look_.fadeOutSpeed = value; }
LPCWSTR duCheckBox::GetTooltip() { return look_.tooltip; }
void duCheckBox::SetTooltip(LPCWSTR text) { duCopyString(look_.tooltip, text); }
