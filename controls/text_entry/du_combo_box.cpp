// duComboBox: items, keyboard selection, and the drop-down pop-up with its nested message loop.
#include "text_entry/du_combo_box.h"

#include "du_control_parts.h"
#include "lists/du_item_fields.h"
#include "lists/du_list_box.h"
#include "window/du_notify.h"
#include "window/du_plugin_registry.h"
#include "window/du_routing.h"
#include "scrolling/du_scroll.h"
#include "window/du_services.h"
#include "resources/du_style.h"
#include "core/du_values.h"
#include "window/du_window_host.h"
#include "window/du_window_manager.h"
#include "skin/du_xml.h"
#include "skin/skin_xml.h"

#include <algorithm>
#include <climits>
#include <cwchar>

// Window class name for the drop-down pop-up; RegisterPopupClass registers it at most once per
// module instance, and CreatePopup creates every pop-up with it.
const wchar_t DU_COMBO_POPUP_CLASS[] = L"DUCOMBOXLISTBOXWND";

namespace {

// The pop-up's link back to its combo box.
const wchar_t kComboProperty[] = L"DUCOMBOBOX";

// Reads back the combo box pointer that CreatePopup stored on the pop-up as a window property. It
// returns null unless IsValidPlugin accepts that pointer, so the handlers below run only for a
// combo box that IsValidPlugin still accepts.
duComboBox* ComboOf(HWND popup)
{
    auto* combo = static_cast<duComboBox*>(::GetPropW(popup, kComboProperty));
    return IsValidPlugin(combo) ? combo : nullptr;
}

LRESULT CALLBACK PopupProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_MOUSEACTIVATE:
        // The combo box's window must stay active: losing activation closes the list.
        return MA_NOACTIVATE;
    // Notifications from controls inside the pop-up arrive here with the sending plugin in wParam
    // and a DuNotify in lParam. Only the code and its second parameter matter to OnPopupNotify,
    // which picks on a list selection change.
    case WM_DIRECTUI_NOTIFY:
        if (duComboBox* combo = ComboOf(hwnd)) {
            const auto* notify = reinterpret_cast<const DuNotify*>(lParam);
            if (notify)
                combo->OnPopupNotify(reinterpret_cast<duPlugin*>(wParam), static_cast<UINT>(notify->code),
                                     notify->param1, notify->param2);
        }
        return 0;
    // The click position is in the pop-up's client coordinates, sign-extended from the low and
    // high words so that points left of or above the origin stay negative.
    case WM_LBUTTONDOWN:
        if (duComboBox* combo = ComboOf(hwnd))
            combo->OnPopupLeftClick(POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))});
        return 0;
    case WM_KEYDOWN:
        if (duComboBox* combo = ComboOf(hwnd))
            combo->OnPopupKey(static_cast<UINT>(wParam));
        return 0;
    // The property is removed as the pop-up goes, before the default procedure finishes the
    // destruction.
    case WM_NCDESTROY:
        ::RemovePropW(hwnd, kComboProperty);
        break;
    default:
        break;
    }
    return ::DefWindowProcW(hwnd, message, wParam, lParam);
}

// A class left registered by an earlier drop-down is reused, so only the first DropDown call in a
// process registers it.
bool RegisterPopupClass()
{
    HINSTANCE instance = ::GetModuleHandleW(nullptr);
    WNDCLASSEXW existing = {};
    existing.cbSize = sizeof(existing);
    if (::GetClassInfoExW(instance, DU_COMBO_POPUP_CLASS, &existing))
        return true;
    WNDCLASSEXW cls = {};
    cls.cbSize = sizeof(cls);
    cls.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
    cls.lpfnWndProc = PopupProc;
    cls.hInstance = instance;
    cls.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    cls.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    cls.lpszClassName = DU_COMBO_POPUP_CLASS;
    return ::RegisterClassExW(&cls) != 0;
}

bool IsNonClientButton(UINT message)
{
    return message >= WM_NCLBUTTONDOWN && message <= WM_NCXBUTTONDBLCLK && message != WM_NCMOUSEMOVE;
}

bool IsKeyMessage(UINT message)
{
    return message >= WM_KEYFIRST && message <= WM_KEYLAST;
}

// Mouse, key and wheel input of the thread goes to the pop-up while it is down. False for a
// message that closes the list instead.
bool RedirectToPopup(MSG& msg, HWND popup)
{
    // A button press, release or double-click on any window's non-client area (a title bar, say)
    // ends the drop loop without a pick.
    if (IsNonClientButton(msg.message))
        return false;
    if (msg.hwnd == popup)
        return true;
    // Client mouse messages aimed at another window carry coordinates relative to that window;
    // they are mapped into the pop-up's client space before being retargeted. The wheel is left
    // out because its lParam already holds screen coordinates.
    if (msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSELAST && msg.message != WM_MOUSEWHEEL) {
        POINT pt = {static_cast<short>(LOWORD(msg.lParam)), static_cast<short>(HIWORD(msg.lParam))};
        ::MapWindowPoints(msg.hwnd, popup, &pt, 1);
        msg.lParam = MAKELPARAM(static_cast<WORD>(pt.x), static_cast<WORD>(pt.y));
        msg.hwnd = popup;
    } else if (msg.message == WM_NCMOUSEMOVE || msg.message == WM_MOUSEWHEEL || IsKeyMessage(msg.message)) {
        msg.hwnd = popup;
    }
    return true;
}

}  // namespace

// ---- Attributes, keys and mouse ----

void duComboBox::RegisterControlProperty()
{
    // The edit's attributes come first. "window" names the skin template for the pop-up,
    // "windowheight" caps the drop height, and "listbox" names the list box inside that template.
    duEdit::RegisterControlProperty();
    AddProperty(DU_PROP_STRING, L"window", window_);
    AddProperty(DU_PROP_INT, L"windowheight", &windowHeight_);
    AddProperty(DU_PROP_STRING, L"listbox", listBox_);
}

int duComboBox::OnSetFocus(duPlugin* oldFocus)
{
    if (!readOnly_)
        return duEdit::OnSetFocus(oldFocus);
    hasFocus_ = true;  // a read-only combo box shows no caret
    return 0;
}

int duComboBox::OnSetCursor()
{
    if (!readOnly_)
        return duEdit::OnSetCursor();
    ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
    return 1;
}

void duComboBox::OnKeyDown(UINT key, UINT repeat, UINT flags)
{
    // Up and Down step the selection without opening the list. Every other key goes to the edit.
    if (key != VK_UP && key != VK_DOWN) {
        duEdit::OnKeyDown(key, repeat, flags);
        return;
    }
    if (items_.empty())
        return;
    // SetCurSel changes the text, and a handler of that change may destroy the combo box; the
    // guard keeps Redraw from touching a dead object. From no selection (-1), either arrow selects
    // item 0: max(-2, 0) is 0 and min(0, last) is 0.
    duLiveGuard guard(this);
    const int last = static_cast<int>(items_.size()) - 1;
    SetCurSel(key == VK_UP ? std::max(curSel_ - 1, 0) : std::min(curSel_ + 1, last));
    if (guard.Alive())
        Redraw(this, TRUE);
}

void duComboBox::OnMouseLDown(POINT pt)
{
    // A click on the editable text area edits as an edit would. A click anywhere else, or anywhere
    // at all when the box is read-only, opens the list, and DropDown does not return until the
    // list closes.
    if (!readOnly_ && PointInTextRect(pt)) {
        duEdit::OnMouseLDown(pt);
        return;
    }
    DropDown();
}

void duComboBox::OnMouseDbClick(POINT pt)
{
    if (!readOnly_)
        duEdit::OnMouseDbClick(pt);
}

// ---- Items ----

duComboBox::Item* duComboBox::Find(int index)
{
    // This single bounds check backs every per-item getter and setter. Out-of-range indexes give
    // null, which the du item helpers turn into their fallback values.
    return index >= 0 && index < static_cast<int>(items_.size()) ? &items_[index] : nullptr;
}

BOOL duComboBox::IsDropClosed() { return dropClosed_; }
void duComboBox::SetDropClosed(BOOL closed) { dropClosed_ = closed ? TRUE : FALSE; }
int duComboBox::GetItemCount() { return static_cast<int>(items_.size()); }

int duComboBox::InsertItem(int index, LPCWSTR text, LPCWSTR icon)
{
    const int count = static_cast<int>(items_.size());
    // An index of -1 appends. For example, with 3 items an index of -1 becomes 3, while an index
    // of 4 fails.
    if (index == -1)
        index = count;
    if (index < 0 || index > count)
        return 0;
    Item item;
    item.text = text ? text : L"";
    // The icon name is cut to DU_NAME_CAPACITY - 1 characters, the same limit the skin's fixed
    // name buffers use.
    if (icon)
        item.icon.assign(icon, std::min<size_t>(wcslen(icon), DU_NAME_CAPACITY - 1));
    items_.insert(items_.begin() + index, std::move(item));
    // An insert at or before the selection shifts it so it stays on the same item. With curSel_ 2,
    // an insert at 1 or 2 makes it 3, while an insert at 3 leaves it at 2. A selection of -1 never
    // shifts, because the index here is at least 0.
    if (curSel_ >= index)
        ++curSel_;
    return 1;
}

int duComboBox::DeleteItem(int index)
{
    if (!Find(index))
        return 0;
    items_.erase(items_.begin() + index);
    // Deleting the selected item clears the selection, and deleting an earlier item moves it down
    // one. For example, with curSel_ 3, deleting item 1 gives 2. The edit text is not touched
    // here.
    if (curSel_ == index)
        curSel_ = -1;
    else if (curSel_ > index)
        --curSel_;
    return 1;
}

void duComboBox::ResetContent()
{
    items_.clear();
    curSel_ = -1;
    SetText(L"");
}

LPCWSTR duComboBox::GetItemText(int index) { return duItemText(Find(index)); }
int duComboBox::SetItemText(int index, LPCWSTR text) { return duSetItemText(Find(index), text); }
LPCWSTR duComboBox::GetItemIcon(int index) { return duItemIcon(Find(index)); }
int duComboBox::SetItemIcon(int index, LPCWSTR icon) { return duSetItemIcon(Find(index), icon); }

int duComboBox::GetIconValue(int index, int Item::*field)
{
    return duItemField(Find(index), field, DU_COMBO_ICON_DEFAULT);
}

int duComboBox::SetIconValue(int index, int Item::*field, int value)
{
    return duSetItemField(Find(index), field, value);
}

int duComboBox::GetItemIconX(int index) { return GetIconValue(index, &Item::iconX); }
int duComboBox::SetItemIconX(int index, int value) { return SetIconValue(index, &Item::iconX, value); }
int duComboBox::GetItemIconY(int index) { return GetIconValue(index, &Item::iconY); }
int duComboBox::SetItemIconY(int index, int value) { return SetIconValue(index, &Item::iconY, value); }
int duComboBox::GetItemIconWidth(int index) { return GetIconValue(index, &Item::iconWidth); }
int duComboBox::SetItemIconWidth(int index, int value) { return SetIconValue(index, &Item::iconWidth, value); }
int duComboBox::GetItemIconHeight(int index) { return GetIconValue(index, &Item::iconHeight); }
int duComboBox::SetItemIconHeight(int index, int value) { return SetIconValue(index, &Item::iconHeight, value); }

int duComboBox::GetCurSel()
{
    return curSel_;
}

int duComboBox::SetCurSel(int index)
{
    // Setting the current selection again returns 0 before SetText. Reselecting an item therefore
    // neither rewrites the text nor raises a change notification.
    if (index < -1 || index >= static_cast<int>(items_.size()) || index == curSel_)
        return 0;
    curSel_ = index;
    // Copied: SetText's notification may change the items.
    const std::wstring text = index == -1 ? std::wstring() : items_[index].text;
    SetText(text.c_str());
    return 1;
}

int duComboBox::GetItemParam(int index) { return duItemField(Find(index), &Item::param, 0); }
int duComboBox::SetItemParam(int index, int param) { return duSetItemField(Find(index), &Item::param, param); }

int duComboBox::AddItem(LPCWSTR text, LPCWSTR icon)
{
    // On success this returns the new count, so it is the new item's index plus one. For example,
    // 3 items become 4 and the call returns 4.
    return InsertItem(-1, text, icon) ? static_cast<int>(items_.size()) : -1;
}

int duComboBox::FindString(LPCWSTR text)
{
    // A null text is searched as the empty string, so it matches the first item with empty text.
    const std::wstring wanted = text ? text : L"";
    for (size_t i = 0; i < items_.size(); ++i) {
        if (items_[i].text == wanted)
            return static_cast<int>(i);
    }
    return -1;
}

int duComboBox::SelectString(LPCWSTR text)
{
    const int index = FindString(text);
    // When no item matches, the index is -1 and the selection and the text are cleared, unless
    // nothing was selected to begin with.
    SetCurSel(index);
    return index;
}

int duComboBox::GetItemData(int index) { return duItemField(Find(index), &Item::data, 0); }
int duComboBox::SetItemData(int index, int data) { return duSetItemField(Find(index), &Item::data, data); }

// ---- The drop-down ----

int duComboBox::DropHeight()
{
    // The height is read from the template's first "listbox" child. Without a host, a template
    // name, a matching template, any items or such a child, it falls back to windowheight.
    duWindowHost* host = GetHost();
    duWindowManager* manager = host ? host->GetWindowManager() : nullptr;
    const TiXmlDocument* document = manager ? manager->GetDocument() : nullptr;
    const TiXmlElement* templ = document && window_[0] ? FindWindowTemplate(*document, window_) : nullptr;
    if (items_.empty() || !templ)
        return windowHeight_;
    for (const TiXmlElement* child = duXmlFirstChild(templ); child; child = duXmlNextSibling(child)) {
        if (!duXmlTagIsNoCase(child, "listbox"))
            continue;
        auto value = [&](const char* name) -> long long {
            return duParseInt(duXmlAttribute(child, name).c_str());
        };
        // The sums are done in long long so that a large item count cannot overflow int. For
        // example, with top 2, bottom 2, itemheight 20 and 5 items the content is 104; a
        // windowheight of 80 gives 80, and a windowheight of 0 gives 104.
        const long long content =
            value("top") + value("bottom") + value("itemheight") * static_cast<long long>(items_.size());
        // Without a largest height the list shows every item (a zero-height list is an obvious fault:
        // the default windowheight would give a drop-down that shows nothing).
        const long long height = windowHeight_ > 0 ? std::min<long long>(windowHeight_, content) : content;
        return static_cast<int>(std::max<long long>(0, std::min<long long>(height, INT_MAX)));
    }
    return windowHeight_;
}

HWND duComboBox::CreatePopup()
{
    duWindowHost* host = GetHost();
    duWindowManager* manager = host ? host->GetWindowManager() : nullptr;
    if (!manager || !RegisterPopupClass())
        return nullptr;
    // The pop-up starts at the combo box's bottom-left corner in screen coordinates and is exactly
    // as wide as the combo box. It starts at zero height and grows during AnimateOpening.
    const RECT rect = duRectOf(this);
    POINT corner = {rect.left, rect.bottom};
    ::ClientToScreen(GetHwnd(), &corner);
    const int width = rect.right - rect.left;
    HWND popup = ::CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, DU_COMBO_POPUP_CLASS, L"",
                                   WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, corner.x, corner.y, width, 0,
                                   ::GetDesktopWindow(), reinterpret_cast<HMENU>(static_cast<INT_PTR>(DU_COMBO_POPUP_ID)),
                                   ::GetModuleHandleW(nullptr), nullptr);
    if (!popup)
        return nullptr;
    ::SetPropW(popup, kComboProperty, this);
    if (!AttachSkinWindow(manager, popup, window_)) {
        ::DestroyWindow(popup);
        return nullptr;
    }
    // The template's own placement gives way to the combo box's; the opening animation sizes it.
    ::SetWindowPos(popup, HWND_TOPMOST, corner.x, corner.y, width, 0, SWP_NOACTIVATE);
    // dropWindow_ must be set before PopupList, which looks the list box up by name inside
    // dropWindow_.
    dropWindow_ = popup;
    if (duListBox* list = PopupList()) {
        list->SetDropDownMode(true);
        FillPopupList(list);
        // Focus goes to the list inside the pop-up so that keyboard input acts on the list.
        if (duWindowHost* popupHost = duGetWindowHost(popup))
            SetFocusPlugin(popupHost, list);
    }
    return popup;
}

duListBox* duComboBox::PopupList()
{
    if (!dropWindow_ || !listBox_[0])
        return nullptr;
    duPlugin* plugin = ::GetPluginByName(dropWindow_, listBox_);
    // The named control counts only if it is a live duListBox. If the name matches a control of
    // another class, there is no list: nothing is filled and list notifications are ignored.
    return duIsLiveClass(plugin, L"duListBox") ? static_cast<duListBox*>(plugin) : nullptr;
}

void duComboBox::FillPopupList(duListBox* list)
{
    list->ResetContent();
    for (const Item& item : items_) {
        // The index is taken before appending, because an append places the new item at the old
        // count.
        const int index = list->GetItemCount();
        if (!list->InsertItem(-1, item.text.c_str(), item.icon.c_str()))
            continue;
        // The list box's own item icon values stand where the item has none.
        const std::pair<int, int (STDMETHODCALLTYPE duListBox::*)(int, int)> icon[] = {
            {item.iconX, &duListBox::SetItemIconX},
            {item.iconY, &duListBox::SetItemIconY},
            {item.iconWidth, &duListBox::SetItemIconWidth},
            {item.iconHeight, &duListBox::SetItemIconHeight},
        };
        for (const auto& value : icon) {
            if (value.first != DU_COMBO_ICON_DEFAULT)
                (list->*value.second)(index, value.first);
        }
    }
    // The scroll bar is updated once, after all items are added, rather than after each insert.
    list->UpdateScrollBar();
}

void duComboBox::AnimateOpening(HWND popup, int height)
{
    RECT rect = {};
    ::GetWindowRect(popup, &rect);
    const int width = rect.right - rect.left;
    ::ShowWindow(popup, SW_SHOWNOACTIVATE);
    // Heights of 6 or less skip the animation. Otherwise the pop-up grows in steps of height / 5 +
    // 1; for a height of 100 that is frames of 21, 42, 63, 84 and 100. The loop stops early once
    // more than DU_COMBO_OPEN_LIMIT_MS has passed, and the final SetWindowPos always sets the full
    // height.
    if (height > 6) {
        const int step = height / 5 + 1;
        const DWORD start = ::GetTickCount();
        int shown = 0;
        for (int i = 0; i < 6 && shown < height; ++i) {
            shown = std::min(height, shown + step);
            ::SetWindowPos(popup, HWND_TOPMOST, rect.left, rect.top, width, shown, SWP_NOACTIVATE);
            ::RedrawWindow(popup, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
            ::Sleep(DU_COMBO_OPEN_FRAME_MS);
            if (::GetTickCount() - start > DU_COMBO_OPEN_LIMIT_MS)
                break;
        }
    }
    ::SetWindowPos(popup, HWND_TOPMOST, rect.left, rect.top, width, height, SWP_NOACTIVATE);
    ::RedrawWindow(popup, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

void duComboBox::RunDropLoop(HWND popup)
{
    // The loop also ends when the window at the root of the combo box's window chain stops being
    // active, for example when the user switches to another application.
    const HWND top = ::GetAncestor(GetHwnd(), GA_ROOT);
    MSG msg;
    while (IsValidPlugin(this) && !dropClosed_ && ::IsWindow(popup) && ::GetActiveWindow() == top) {
        if (!::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            // Sent messages (activation among them) are handled while waiting; the flags are
            // looked at again at least every 50 ms.
            ::MsgWaitForMultipleObjectsEx(0, nullptr, 50, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
            continue;
        }
        // WM_QUIT is posted again so that the outer message loop also sees it and the application
        // still quits.
        if (msg.message == WM_QUIT) {
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (!RedirectToPopup(msg, popup)) {
            dropClosed_ = TRUE;
            break;
        }
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
}

// dropWindow_ being set means a drop-down is already running, possibly further up this call stack
// inside the nested loop, so a second one is refused.
void duComboBox::DropDown()
{
    if (dropWindow_)
        return;
    SetState(DU_STATE_PRESS);
    Redraw(this, TRUE);
    const int height = DropHeight();
    HWND popup = CreatePopup();
    if (popup && IsValidPlugin(this)) {
        dropWindow_ = popup;
        AnimateOpening(popup, height);
        RunDropLoop(popup);
    }
    // The pop-up is destroyed here whether the loop ended by a pick, a click, a key, deactivation
    // or quit, unless something has already destroyed it.
    if (popup && ::IsWindow(popup))
        ::DestroyWindow(popup);
    // The combo box may have been destroyed during the nested loop; if so, none of its members may
    // be touched.
    if (!IsValidPlugin(this))
        return;
    dropWindow_ = nullptr;
    // dropClosed_ is cleared so that the next DropDown runs its loop again.
    dropClosed_ = FALSE;
    SetState(DU_STATE_NORMAL);
    Redraw(this, TRUE);
}

void duComboBox::Pick(int index)
{
    // Unlike SetCurSel, a pick always rewrites the text even if the index equals curSel_, and it
    // sends DUM_COMBOSELCHANGE afterwards. The loop is marked closed before SetText runs, so it
    // ends even if a handler of the text change opens other windows.
    if (!Find(index))
        return;
    duLiveGuard guard(this);
    curSel_ = index;
    const std::wstring text = items_[index].text;
    dropClosed_ = TRUE;
    SetText(text.c_str());
    if (guard.Alive())
        guard.Notify(DUM_COMBOSELCHANGE, index, 0);
}

void duComboBox::OnPopupNotify(duPlugin* plugin, UINT code, INT_PTR, INT_PTR param2)
{
    // Only a selection change from the pop-up's own named list box counts. Its second parameter
    // carries the chosen item's index.
    if (code == DUM_LBSELCHANGED && plugin && plugin == PopupList())
        Pick(static_cast<int>(param2));
}

void duComboBox::OnPopupLeftClick(POINT pt)
{
    duListBox* list = PopupList();
    duScroll* bar = list ? list->GetVertScrollBarControl() : nullptr;
    // A click on the visible vertical scroll bar leaves the list open. Any other click in the
    // pop-up closes it without a pick; picking happens through the list's selection notification
    // instead.
    if (bar && bar->IsShown()) {
        const RECT rect = duRectOf(bar);
        if (::PtInRect(&rect, pt))
            return;  // scrolling the list keeps it down
    }
    dropClosed_ = TRUE;
}

void duComboBox::OnPopupKey(UINT key)
{
    // Keyboard users close the list as a click would: Escape without a pick, Enter with the
    // item the arrows reached.
    if (key == VK_ESCAPE) {
        dropClosed_ = TRUE;
    } else if (key == VK_RETURN) {
        duListBox* list = PopupList();
        if (list && list->GetCurSel() >= 0)
            Pick(list->GetCurSel());
        else
            dropClosed_ = TRUE;
    }
}
