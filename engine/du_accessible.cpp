// The IAccessible objects of skin windows and the window messages that reach them.
#include "du_accessible.h"

#include "com_ptr.h"
#include "du_oleacc.h"
#include "du_plugin.h"
#include "du_plugin_registry.h"
#include "du_routing.h"
#include "du_script_shell.h"
#include "du_services.h"
#include "du_window.h"
#include "du_window_host.h"

#include <oleacc.h>
#include <ole2.h>

#include <algorithm>
#include <cwctype>
#include <exception>
#include <new>
#include <vector>

namespace {

// A registered message, so that no application message is taken.
UINT DefaultActionMessage()
{
    // The static registers the name once per process. RegisterWindowMessageW gives 0 on failure,
    // and duAccessibleMessage refuses to treat 0 as this message.
    static const UINT message = ::RegisterWindowMessageW(L"duAccessibleDefaultAction");
    return message;
}

// The window host of a live control, or null.
duWindowHost* LiveHost(duPlugin* plugin)
{
    // IsValidPlugin is checked before any member call on the pointer. A host that is torn down
    // counts as no host, so Target treats its controls as gone.
    if (!IsValidPlugin(plugin))
        return nullptr;
    duWindowHost* host = plugin->GetHost();
    return host && !host->tornDown ? host : nullptr;
}

std::vector<duPlugin*> VisibleChildren(duPlugin* plugin)
{
    // Children that fail IsValidPlugin or are not visible are skipped. The 1-based position in
    // this list is the child id that Resolve, get_accChildCount and accNavigate all rely on, so
    // they must keep the same filter.
    std::vector<duPlugin*> children;
    for (duPlugin* child = plugin->GetFirstChild(); child; child = child->GetNextSibling()) {
        if (IsValidPlugin(child) && child->IsVisible())
            children.push_back(child);
    }
    return children;
}

bool IsDescendant(duPlugin* plugin, duPlugin* ancestor)
{
    // A control counts as its own descendant, and a null plugin is never one; the walk follows
    // GetParent until it reaches null.
    for (; plugin; plugin = plugin->GetParent()) {
        if (plugin == ancestor)
            return true;
    }
    return false;
}

// The percentage a text ends its last number with ("...42%" gives "42%"), or empty.
std::wstring PercentageOf(const std::wstring& text)
{
    // rfind takes the last "%". So "50% of 42%" gives "42%" and "7%" gives "7%", while a "%" at
    // index 0 or one with no digits before it, as in "ab%", gives empty.
    const size_t percent = text.rfind(L'%');
    if (percent == std::wstring::npos || percent == 0)
        return std::wstring();
    size_t first = percent;
    while (first > 0 && std::iswdigit(text[first - 1]))
        --first;
    return first == percent ? std::wstring() : text.substr(first, percent - first + 1);
}

BSTR MakeBstr(const std::wstring& text)
{
    // The BSTR is built from the length, so the whole string is copied. A null result means
    // allocation failed, which callers report as E_OUTOFMEMORY.
    return ::SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
}

LONG StatesOf(duPlugin* plugin)
{
    const duAccessibleRole& record = duGetAccessibleRole(plugin);
    duWindowHost* host = plugin->GetHost();
    const HWND hwnd = plugin->GetHwnd();
    LONG states = 0;
    // A control is invisible when either its own shown flag is off or its window is not visible.
    if (!plugin->IsShown() || !::IsWindowVisible(hwnd))
        states |= STATE_SYSTEM_INVISIBLE;
    // A disabled control is never reported focusable or focused, whatever its role record says.
    if (plugin->IsDisable()) {
        states |= STATE_SYSTEM_UNAVAILABLE;
    } else if (record.focusable) {
        states |= STATE_SYSTEM_FOCUSABLE;
        // Focused needs both: the host's focus control is this one, and its window holds keyboard
        // focus.
        if (host && host->focusPlugin == plugin && ::GetFocus() == hwnd)
            states |= STATE_SYSTEM_FOCUSED;
    }
    if (host && host->hotPlugin == plugin)
        states |= STATE_SYSTEM_HOTTRACKED;
    // Any bit of 0xFF00 in the control's state counts as checked, for both the checked and the
    // selected states below.
    const bool checked = (plugin->GetState() & 0xFF00) != 0;
    if (record.check == duAccessibleCheck::Checked && checked)
        states |= STATE_SYSTEM_CHECKED;
    // Records of the Selected kind are always selectable; being checked only adds the selected
    // bit.
    if (record.check == duAccessibleCheck::Selected)
        states |= STATE_SYSTEM_SELECTABLE | (checked ? STATE_SYSTEM_SELECTED : 0);
    const LONG role = duAccessibleRoleOf(plugin);
    if (role == ROLE_SYSTEM_STATICTEXT || role == ROLE_SYSTEM_PROGRESSBAR)
        states |= STATE_SYSTEM_READONLY;
    return states;
}

LPCWSTR DefaultActionOf(duPlugin* plugin)
{
    const duAccessibleRole& record = duGetAccessibleRole(plugin);
    // The checked action is used only when the control is checked and its record has one. The
    // result may be null, which callers answer with DISP_E_MEMBERNOTFOUND.
    if ((plugin->GetState() & 0xFF00) && record.checkedAction)
        return record.checkedAction;
    return record.action;
}

// ---- The accessible object of one control ----

class duAccessible final : public IAccessible, public IOleWindow {
public:
    // The object holds the control's script shell rather than the control itself. When the control
    // is destroyed, the shell is cut off, so Target turns null and every method answers
    // RPC_E_DISCONNECTED instead of touching freed state.
    explicit duAccessible(duPlugin* plugin) : shell_(duScriptShellOf(plugin)) {}
    duAccessible(const duAccessible&) = delete;
    duAccessible& operator=(const duAccessible&) = delete;

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override
    {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        // IUnknown, IDispatch and IAccessible all go through the IAccessible base, so each gives
        // the same pointer; IOleWindow is the second base.
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch) || IsEqualIID(riid, IID_IAccessible))
            *object = static_cast<IAccessible*>(this);
        else if (IsEqualIID(riid, IID_IOleWindow))
            *object = static_cast<IOleWindow*>(this);
        else
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    // refs_ starts at 0, so whoever creates an object must AddRef it, as NewAccessible does.
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(++refs_); }
    ULONG STDMETHODCALLTYPE Release() override
    {
        const LONG refs = --refs_;
        // The object frees itself at the last Release; the private destructor keeps anyone from
        // deleting it directly.
        if (refs == 0)
            delete this;
        return static_cast<ULONG>(refs);
    }

    // IDispatch: the interface is reached through its table only.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override
    {
        // There is no type information: clients call IAccessible through its vtable, and
        // GetIDsOfNames and Invoke answer E_NOTIMPL.
        if (!count)
            return E_INVALIDARG;
        *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** info) override
    {
        if (info)
            *info = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return E_NOTIMPL;
    }

    // IOleWindow
    HRESULT STDMETHODCALLTYPE GetWindow(HWND* hwnd) override
    {
        if (!hwnd)
            return E_POINTER;
        duPlugin* plugin = Target();
        *hwnd = plugin ? plugin->GetHwnd() : nullptr;
        // Once the control is gone, *hwnd is null and the call fails with RPC_E_DISCONNECTED.
        return plugin ? S_OK : RPC_E_DISCONNECTED;
    }
    HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

    // IAccessible
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override;
    HRESULT STDMETHODCALLTYPE get_accChildCount(LONG* count) override;
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** object) override;
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override;
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override;
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override;
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override;
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override;
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT, BSTR* help) override { return NoText(help); }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT, LONG* topic) override
    {
        // There is no help topic: the topic is zeroed and the file is answered like the other
        // missing texts.
        if (topic)
            *topic = 0;
        return NoText(file);
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT, BSTR* shortcut) override { return NoText(shortcut); }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* focus) override;
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* selection) override
    {
        if (!selection)
            return E_POINTER;
        ::VariantInit(selection);
        // No selection is ever reported: a live control answers DISP_E_MEMBERNOTFOUND, a gone one
        // RPC_E_DISCONNECTED.
        return Target() ? DISP_E_MEMBERNOTFOUND : RPC_E_DISCONNECTED;
    }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override;
    HRESULT STDMETHODCALLTYPE accSelect(LONG flags, VARIANT child) override;
    HRESULT STDMETHODCALLTYPE accLocation(LONG* left, LONG* top, LONG* width, LONG* height, VARIANT child) override;
    HRESULT STDMETHODCALLTYPE accNavigate(LONG direction, VARIANT start, VARIANT* end) override;
    HRESULT STDMETHODCALLTYPE accHitTest(LONG x, LONG y, VARIANT* hit) override;
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override;
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override { return E_NOTIMPL; }

private:
    ~duAccessible() = default;

    // The control, while it lives.
    duPlugin* Target() const
    {
        // duScriptShellTarget gives null once the shell is cut off. The control is also refused
        // when it fails IsValidPlugin or its host is missing or torn down.
        auto* plugin = static_cast<duPlugin*>(duScriptShellTarget(shell_.get()));
        return IsValidPlugin(plugin) && LiveHost(plugin) ? plugin : nullptr;
    }
    // The control a child id names: this one, its n-th visible child (1-based), or any control of
    // the same window by its event id.
    HRESULT Resolve(const VARIANT& child, duPlugin** out) const;
    // Used by the text properties the engine does not provide. The output is always nulled first,
    // and the result tells a live control from a gone one.
    HRESULT NoText(BSTR* text) const
    {
        if (!text)
            return E_POINTER;
        *text = nullptr;
        return Target() ? DISP_E_MEMBERNOTFOUND : RPC_E_DISCONNECTED;
    }

    LONG refs_ = 0;
    ComPtr<IDispatch> shell_;
};

// Runs a COM method's body; running out of memory ends here as E_OUTOFMEMORY.
template <typename Body>
HRESULT Guarded(Body body)
{
    // std::bad_alloc derives from std::exception, so a failed allocation inside a body, such as a
    // vector growing, becomes E_OUTOFMEMORY instead of an exception leaving through the COM call.
    // Any other std::exception is mapped the same way.
    try {
        return body();
    } catch (const std::exception&) {
        return E_OUTOFMEMORY;
    }
}

// A new object of the control with a reference for the caller; null when memory ran out.
IDispatch* NewAccessible(duPlugin* plugin)
{
    try {
        // The AddRef takes refs_ from 0 to 1, which is the reference handed to the caller. A
        // throwing new leaves nothing to free.
        IDispatch* object = new duAccessible(plugin);
        object->AddRef();
        return object;
    } catch (const std::exception&) {
        return nullptr;
    }
}

// A control as a VARIANT answer relative to `self`: CHILDID_SELF for itself, else its object.
HRESULT ControlVariant(duPlugin* plugin, duPlugin* self, VARIANT* out)
{
    ::VariantInit(out);
    // *out is initialized first, so on E_OUTOFMEMORY it holds VT_EMPTY.
    if (plugin == self) {
        out->vt = VT_I4;
        out->lVal = CHILDID_SELF;
        return S_OK;
    }
    // The new object's reference belongs to the VARIANT, so the caller's VariantClear releases it.
    IDispatch* object = NewAccessible(plugin);
    if (!object)
        return E_OUTOFMEMORY;
    out->vt = VT_DISPATCH;
    out->pdispVal = object;
    return S_OK;
}

HRESULT duAccessible::Resolve(const VARIANT& child, duPlugin** out) const
{
    *out = nullptr;
    duPlugin* self = Target();
    if (!self)
        return RPC_E_DISCONNECTED;
    // Only VT_I4 ids are taken. CHILDID_SELF is 0, positive ids index the visible children, and
    // negative ids are event ids.
    if (child.vt != VT_I4)
        return E_INVALIDARG;
    if (child.lVal == CHILDID_SELF) {
        *out = self;
        return S_OK;
    }
    // Ids are 1-based: with three visible children, 2 names the second and 4 gives E_INVALIDARG.
    if (child.lVal > 0) {
        const std::vector<duPlugin*> children = VisibleChildren(self);
        if (static_cast<size_t>(child.lVal) > children.size())
            return E_INVALIDARG;
        *out = children[static_cast<size_t>(child.lVal) - 1];
        return S_OK;
    }
    // An event id is honoured only for a control in the same window as this one, so one window's
    // object cannot reach another window's controls.
    duPlugin* named = duAccessibleControlOf(child.lVal);
    if (!named || named->GetHwnd() != self->GetHwnd())
        return E_INVALIDARG;
    *out = named;
    return S_OK;
}

HRESULT duAccessible::get_accParent(IDispatch** parent)
{
    return Guarded([&]() -> HRESULT {
        if (!parent)
            return E_POINTER;
        *parent = nullptr;
        duPlugin* self = Target();
        if (!self)
            return RPC_E_DISCONNECTED;
        // A valid parent control answers with a new object of its own.
        if (duPlugin* up = self->GetParent(); IsValidPlugin(up)) {
            *parent = NewAccessible(up);
            return *parent ? S_OK : E_OUTOFMEMORY;
        }
        // The root's parent is the system's object of the window itself.
        using FromWindow = decltype(&::AccessibleObjectFromWindow);
        // The function is looked up once; without it the root reports no parent, with S_FALSE.
        static const auto fromWindow = duOleaccFunction<FromWindow>("AccessibleObjectFromWindow");
        if (!fromWindow)
            return S_FALSE;
        // This asks the system for the object of the window that holds the root, written straight
        // into *parent.
        HRESULT hr = fromWindow(self->GetHwnd(), static_cast<DWORD>(OBJID_WINDOW), IID_IDispatch,
                                reinterpret_cast<void**>(parent));
        // Any failure or null object is reported as no parent, S_FALSE.
        return SUCCEEDED(hr) && *parent ? S_OK : S_FALSE;
    });
}

HRESULT duAccessible::get_accChildCount(LONG* count)
{
    return Guarded([&]() -> HRESULT {
        if (!count)
            return E_POINTER;
        *count = 0;
        duPlugin* self = Target();
        if (!self)
            return RPC_E_DISCONNECTED;
        *count = static_cast<LONG>(VisibleChildren(self).size());
        return S_OK;
    });
}

HRESULT duAccessible::get_accChild(VARIANT child, IDispatch** object)
{
    return Guarded([&]() -> HRESULT {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        duPlugin* plugin = nullptr;
        HRESULT hr = Resolve(child, &plugin);
        if (FAILED(hr))
            return hr;
        *object = NewAccessible(plugin);
        return *object ? S_OK : E_OUTOFMEMORY;
    });
}

HRESULT duAccessible::get_accName(VARIANT child, BSTR* name)
{
    return Guarded([&]() -> HRESULT {
        if (!name)
            return E_POINTER;
        *name = nullptr;
        duPlugin* plugin = nullptr;
        HRESULT hr = Resolve(child, &plugin);
        if (FAILED(hr))
            return hr;
        *name = MakeBstr(duAccessibleName(plugin));
        return *name ? S_OK : E_OUTOFMEMORY;
    });
}

HRESULT duAccessible::get_accValue(VARIANT child, BSTR* value)
{
    return Guarded([&]() -> HRESULT {
        if (!value)
            return E_POINTER;
        *value = nullptr;
        duPlugin* plugin = nullptr;
        HRESULT hr = Resolve(child, &plugin);
        if (FAILED(hr))
            return hr;
        // Only progress bars have a value: the percentage at the end of their text, so "Copying
        // 42%" gives "42%". Otherwise the value is an empty string.
        if (duAccessibleRoleOf(plugin) != ROLE_SYSTEM_PROGRESSBAR)
            return DISP_E_MEMBERNOTFOUND;
        *value = MakeBstr(PercentageOf(plugin->GetText()));
        return *value ? S_OK : E_OUTOFMEMORY;
    });
}

HRESULT duAccessible::get_accDescription(VARIANT child, BSTR* description)
{
    return Guarded([&]() -> HRESULT {
        if (!description)
            return E_POINTER;
        *description = nullptr;
        duPlugin* plugin = nullptr;
        HRESULT hr = Resolve(child, &plugin);
        if (FAILED(hr))
            return hr;
        // A tooltip that is not already the name describes the control.
        const duAccessibleRole& record = duGetAccessibleRole(plugin);
        // The tooltip comes from the role record's callback, which a record may leave null.
        LPCWSTR tooltip = record.tooltip ? record.tooltip(plugin) : nullptr;
        // S_FALSE with a null description covers a missing callback, a null or empty tooltip, and
        // a tooltip equal to the name.
        if (!tooltip || !*tooltip || duAccessibleName(plugin) == tooltip)
            return S_FALSE;
        *description = ::SysAllocString(tooltip);
        return *description ? S_OK : E_OUTOFMEMORY;
    });
}

HRESULT duAccessible::get_accRole(VARIANT child, VARIANT* role)
{
    return Guarded([&]() -> HRESULT {
        if (!role)
            return E_POINTER;
        ::VariantInit(role);
        duPlugin* plugin = nullptr;
        HRESULT hr = Resolve(child, &plugin);
        if (FAILED(hr))
            return hr;
        role->vt = VT_I4;
        role->lVal = duAccessibleRoleOf(plugin);
        return S_OK;
    });
}

HRESULT duAccessible::get_accState(VARIANT child, VARIANT* state)
{
    return Guarded([&]() -> HRESULT {
        if (!state)
            return E_POINTER;
        ::VariantInit(state);
        duPlugin* plugin = nullptr;
        HRESULT hr = Resolve(child, &plugin);
        if (FAILED(hr))
            return hr;
        state->vt = VT_I4;
        // The states are computed fresh on every call from the control and its host; nothing is
        // cached.
        state->lVal = StatesOf(plugin);
        return S_OK;
    });
}

HRESULT duAccessible::get_accFocus(VARIANT* focus)
{
    return Guarded([&]() -> HRESULT {
        if (!focus)
            return E_POINTER;
        ::VariantInit(focus);
        duPlugin* self = Target();
        if (!self)
            return RPC_E_DISCONNECTED;
        duWindowHost* host = self->GetHost();
        duPlugin* focused = host ? host->focusPlugin : nullptr;
        // Nothing inside has focus unless this control's window holds keyboard focus.
        if (::GetFocus() != self->GetHwnd())
            return S_FALSE;
        // A focus control that is missing or fails IsValidPlugin falls back to the root.
        if (!IsValidPlugin(focused) || focused == host->GetRoot())
            focused = host->GetRoot();
        // The focus must lie in this control's subtree. Focus on this control itself gives
        // CHILDID_SELF; focus on a descendant gives a new object.
        if (!IsDescendant(focused, self))
            return S_FALSE;
        return ControlVariant(focused, self, focus);
    });
}

HRESULT duAccessible::get_accDefaultAction(VARIANT child, BSTR* action)
{
    return Guarded([&]() -> HRESULT {
        if (!action)
            return E_POINTER;
        *action = nullptr;
        duPlugin* plugin = nullptr;
        HRESULT hr = Resolve(child, &plugin);
        if (FAILED(hr))
            return hr;
        LPCWSTR text = DefaultActionOf(plugin);
        if (!text)
            return DISP_E_MEMBERNOTFOUND;
        *action = ::SysAllocString(text);
        return *action ? S_OK : E_OUTOFMEMORY;
    });
}

HRESULT duAccessible::accSelect(LONG flags, VARIANT child)
{
    return Guarded([&]() -> HRESULT {
        duPlugin* plugin = nullptr;
        HRESULT hr = Resolve(child, &plugin);
        if (FAILED(hr))
            return hr;
        // Only taking focus is supported. Any other flags, including SELFLAG_TAKEFOCUS combined
        // with others, answer DISP_E_MEMBERNOTFOUND.
        if (flags != SELFLAG_TAKEFOCUS)
            return DISP_E_MEMBERNOTFOUND;
        // A control that cannot take focus now answers S_FALSE rather than failing.
        if (!duGetAccessibleRole(plugin).focusable || plugin->IsDisable() || !plugin->IsShown())
            return S_FALSE;
        SetFocusPlugin(plugin->GetHost(), plugin);
        return S_OK;
    });
}

HRESULT duAccessible::accLocation(LONG* left, LONG* top, LONG* width, LONG* height, VARIANT child)
{
    return Guarded([&]() -> HRESULT {
        if (!left || !top || !width || !height)
            return E_POINTER;
        *left = *top = *width = *height = 0;
        duPlugin* plugin = nullptr;
        HRESULT hr = Resolve(child, &plugin);
        if (FAILED(hr))
            return hr;
        RECT rect;
        // MapWindowPoints treats the rectangle as client coordinates of the control's window and
        // turns both corners into screen coordinates. For example, (10,20)-(110,50) with the
        // client origin at screen (300,400) gives left 310, top 420, width 100 and height 30.
        plugin->GetRect(&rect);
        ::MapWindowPoints(plugin->GetHwnd(), nullptr, reinterpret_cast<POINT*>(&rect), 2);
        *left = rect.left;
        *top = rect.top;
        *width = rect.right - rect.left;
        *height = rect.bottom - rect.top;
        return S_OK;
    });
}

HRESULT duAccessible::accNavigate(LONG direction, VARIANT start, VARIANT* end)
{
    return Guarded([&]() -> HRESULT {
        if (!end)
            return E_POINTER;
        ::VariantInit(end);
        duPlugin* self = Target();
        duPlugin* from = nullptr;
        HRESULT hr = Resolve(start, &from);
        if (FAILED(hr))
            return hr;
        duPlugin* found = nullptr;
        switch (direction) {
        case NAVDIR_FIRSTCHILD:
        case NAVDIR_LASTCHILD: {
            // First and last child can only be asked of this control itself; a child id as the
            // start gives E_INVALIDARG.
            if (from != self)
                return E_INVALIDARG;
            const std::vector<duPlugin*> children = VisibleChildren(from);
            if (!children.empty())
                found = direction == NAVDIR_FIRSTCHILD ? children.front() : children.back();
            break;
        }
        case NAVDIR_NEXT:
        case NAVDIR_PREVIOUS: {
            const bool next = direction == NAVDIR_NEXT;
            // Sibling navigation works from any resolved control. It skips siblings that fail
            // IsValidPlugin or are hidden, so it agrees with the child numbering.
            for (duPlugin* sibling = next ? from->GetNextSibling() : from->GetPreSibling(); sibling;
                 sibling = next ? sibling->GetNextSibling() : sibling->GetPreSibling()) {
                if (IsValidPlugin(sibling) && sibling->IsVisible()) {
                    found = sibling;
                    break;
                }
            }
            break;
        }
        default:
            return DISP_E_MEMBERNOTFOUND;  // no spatial navigation
        }
        if (!found)
            return S_FALSE;
        // Passing null as self makes every answer an object, never CHILDID_SELF.
        return ControlVariant(found, nullptr, end);
    });
}

HRESULT duAccessible::accHitTest(LONG x, LONG y, VARIANT* hit)
{
    return Guarded([&]() -> HRESULT {
        if (!hit)
            return E_POINTER;
        ::VariantInit(hit);
        duPlugin* self = Target();
        if (!self)
            return RPC_E_DISCONNECTED;
        // x and y are screen coordinates. The point is converted to client coordinates and
        // compared with the control's rectangle; outside it, the answer is S_FALSE.
        POINT pt = {x, y};
        ::ScreenToClient(self->GetHwnd(), &pt);
        RECT rect;
        self->GetRect(&rect);
        if (!::PtInRect(&rect, pt))
            return S_FALSE;
        // When duHitTest finds nothing, the control itself is the answer, as CHILDID_SELF.
        duPlugin* found = duHitTest(self->GetHost(), pt);
        // What lies over this control without being part of it does not count.
        return ControlVariant(found && IsDescendant(found, self) ? found : self, self, hit);
    });
}

HRESULT duAccessible::accDoDefaultAction(VARIANT child)
{
    return Guarded([&]() -> HRESULT {
        duPlugin* plugin = nullptr;
        HRESULT hr = Resolve(child, &plugin);
        if (FAILED(hr))
            return hr;
        // A control without a default action answers DISP_E_MEMBERNOTFOUND before its state is
        // looked at; a disabled or hidden one then fails with E_FAIL.
        if (!DefaultActionOf(plugin))
            return DISP_E_MEMBERNOTFOUND;
        if (plugin->IsDisable() || !plugin->IsShown())
            return E_FAIL;
        // Posted: the click may start anything (an installer, a modal window), and the caller, often
        // another process, must not wait for it.
        return ::PostMessageW(plugin->GetHwnd(), DefaultActionMessage(), 0, duAccessibleId(plugin)) ? S_OK : E_FAIL;
    });
}

}  // namespace

// ---- Messages ----

bool duAccessibleMessage(duWindowHost* host, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    // Only OBJID_CLIENT is answered. For any other object id, false leaves the message to the
    // caller.
    if (message == WM_GETOBJECT) {
        if (static_cast<DWORD>(lParam) != static_cast<DWORD>(OBJID_CLIENT))
            return false;
        duPlugin* root = host->GetRoot();
        using FromObject = decltype(&::LresultFromObject);
        // The function is looked up once; without a valid root or the function, the message is
        // left unhandled.
        static const auto fromObject = duOleaccFunction<FromObject>("LresultFromObject");
        if (!IsValidPlugin(root) || !fromObject)
            return false;
        // Attach takes over NewAccessible's reference. LresultFromObject adds its own, and the
        // ComPtr drops this one when the handler returns.
        ComPtr<IDispatch> object = ComPtr<IDispatch>::Attach(NewAccessible(root));
        *result = object ? fromObject(IID_IAccessible, wParam, object.get()) : E_OUTOFMEMORY;
        return true;
    }
    // The != 0 check keeps a failed registration from matching message 0.
    if (message == DefaultActionMessage() && DefaultActionMessage() != 0) {
        // lParam carries the control's accessible id posted by accDoDefaultAction, not a pointer.
        // The control is clicked only if the id still names one belonging to this host, and the
        // message counts as handled either way.
        duPlugin* plugin = duAccessibleControlOf(static_cast<LONG>(lParam));
        if (plugin && plugin->GetHost() == host)
            duClickPlugin(plugin);
        *result = 0;
        return true;
    }
    return false;
}
