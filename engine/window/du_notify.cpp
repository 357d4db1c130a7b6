// The event table of the notification codes, and NotifyHost: the script handler, then the message.
#include "window/du_notify.h"

#include "core/du_script_shell.h"
#include "window/du_lifetime.h"
#include "window/du_plugin.h"
#include "window/du_plugin_registry.h"
#include "window/du_window_host.h"
#include "window/du_window_manager.h"

#include <cstdio>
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

namespace {

// The script argument of a notification value, typed by the event table. Objects go to the script
// as their shells; `shell` keeps the reference for the length of the call.
VARIANT ScriptValue(VARTYPE type, INT_PTR value, ComPtr<IDispatch>& shell)
{
    VARIANT v;
    ::VariantInit(&v);
    if (type == VT_I4) {
        v.vt = VT_I4;
        v.lVal = static_cast<LONG>(value);
    } else if (type == VT_DISPATCH) {
        shell = duScriptShellOf(reinterpret_cast<duObject*>(value));
        v.vt = VT_DISPATCH;
        v.pdispVal = shell.get();
    }
    return v;
}

}  // namespace

const duEventInfo* duGetEventInfo(UINT code)
{
    return code < std::size(kEvents) ? &kEvents[code] : nullptr;
}

LRESULT NotifyHost(duPlugin* plugin, UINT code, INT_PTR param1, INT_PTR param2)
{
    if (!IsValidPlugin(plugin))
        return 0;
    duWindowHost* host = plugin->GetHost();
    if (!host || host->IsTornDown())
        return 0;
    duRoutingScope scope;
    HWND hwnd = host->GetHwnd();
    duPlugin* root = host->GetZorderList() ? host->GetZorderList()->GetRoot() : nullptr;
    const duEventInfo* event = duGetEventInfo(code);
    // Without a skin script there is no handler to name: no name is formatted and no script
    // object made for the control (a scroll shows and hides rows, each notifying).
    duWindowManager* manager = host->GetWindowManager();
    if (manager && manager->GetScriptHost() && IsValidPlugin(root) && event && *event->name) {
        // Handler names longer than 1023 characters cannot exist in the script.
        wchar_t name[1024];
        int length = std::swprintf(name, 1024, L"%ls_%ls_%ls", root->GetName(), plugin->GetName(), event->name);
        if (length > 0 && length < 1024) {
            ComPtr<IDispatch> shells[3];
            VARIANT arguments[3] = {
                ScriptValue(event->param2Type, param2, shells[0]), ScriptValue(event->param1Type, param1, shells[1]),
                ScriptValue(VT_DISPATCH, reinterpret_cast<INT_PTR>(static_cast<duObject*>(plugin)), shells[2])};
            manager->CallScript(name, 3, arguments);
        }
    }
    DuNotify notify = {static_cast<INT_PTR>(code), param1, param2};
    return ::SendMessageW(hwnd, WM_DIRECTUI_NOTIFY, reinterpret_cast<WPARAM>(plugin), reinterpret_cast<LPARAM>(&notify));
}
