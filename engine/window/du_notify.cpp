// The event table of the notification codes.
#include "window/du_notify.h"

#include <iterator>

namespace {

const VARTYPE kNone = VT_EMPTY;
const VARTYPE kInt = VT_I4;
const VARTYPE kObject = VT_DISPATCH;

// One row per code from 0; codes 0 and 31 have no event, 52 has no handler.
const duEventInfo kEvents[] = {
    {L"", kNone, kNone},
    {L"OnSize", kNone, kNone},
    {L"ShowControl", kInt, kNone},
    {L"MouseIn", kInt, kInt},
    {L"MouseLeave", kInt, kInt},
    {L"MouseLDown", kInt, kInt},
    {L"MouseLUp", kInt, kInt},
    {L"MouseRDown", kInt, kInt},
    {L"MouseRUp", kInt, kInt},
    {L"MouseHOver", kInt, kInt},
    {L"MouseDBClick", kInt, kInt},
    {L"KillFocus", kObject, kNone},
    {L"SetFocus", kObject, kNone},
    {L"BtnClick", kNone, kNone},
    {L"BtnDbClick", kNone, kNone},
    {L"CkClick", kInt, kNone},
    {L"ComboSelChange", kInt, kNone},
    {L"ImpExpand", kInt, kNone},
    {L"LbSelChanged", kInt, kInt},
    {L"LbHover", kInt, kInt},
    {L"LbRButtonDown", kInt, kInt},
    {L"LbLButtonDbClick", kInt, kInt},
    {L"LbExSelChanged", kObject, kObject},
    {L"LbExDbClick", kObject, kNone},
    {L"LbExHover", kObject, kNone},
    {L"LbExContentMenu", kObject, kNone},
    {L"MenuPopup", kObject, kNone},
    {L"RadioClick", kInt, kNone},
    {L"VScroll", kInt, kInt},
    {L"HScroll", kInt, kInt},
    {L"TbbSelected", kInt, kNone},
    {L"", kNone, kNone},
    {L"SliderChanged", kInt, kInt},
    {L"LkClick", kNone, kNone},
    {L"GifClick", kNone, kNone},
    {L"SpinChange", kInt, kNone},
    {L"SplitterMoved", kNone, kNone},
    {L"ScrollContainerSize", kInt, kInt},
    {L"EditChange", kNone, kNone},
    {L"XmlStaticHrefClick", kNone, kNone},
    {L"TreeItemClick", kInt, kInt},
    {L"TreeItemDBClick", kInt, kNone},
    {L"TreeItemRBtnClick", kInt, kInt},
    {L"TreeItemHover", kInt, kInt},
    {L"PageChanged", kInt, kInt},
    {L"HeaderSort", kInt, kInt},
    {L"HeaderCkClick", kInt, kNone},
    {L"TreeListItemChecked", kInt, kInt},
    {L"MenuItemInit", kNone, kNone},
    {L"MenuClick", kNone, kNone},
    {L"MenuSize", kNone, kNone},
    {L"MenuInit", kNone, kNone},
    {L"", kNone, kNone},
};
static_assert(std::size(kEvents) == DUM_REMOTECTRL + 1, "one row per code");

}  // namespace

const duEventInfo* duGetEventInfo(UINT code)
{
    return code < std::size(kEvents) ? &kEvents[code] : nullptr;
}
