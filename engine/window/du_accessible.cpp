// The IAccessible objects of skin windows and the window messages that reach them.
#include "window/du_accessible.h"

#include "com_ptr.h"
#include "window/du_notify.h"
#include "window/du_oleacc.h"
#include "window/du_plugin.h"
#include "window/du_plugin_registry.h"
#include "window/du_routing.h"
#include "core/du_script_shell.h"
#include "window/du_services.h"
#include "window/du_window.h"
#include "window/du_window_host.h"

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
    static const UINT message = ::RegisterWindowMessageW(L"duAccessibleDefaultAction");
    return message;
}

// The window host of a live control, or null.
duWindowHost* LiveHost(duPlugin* plugin)
{
    // The validity check comes before the control is dereferenced for its host.
    if (!IsValidPlugin(plugin))
        return nullptr;
    duWindowHost* host = plugin->GetHost();
    // A host that is being torn down counts as absent, so every node of that window reports itself
    // as not live.
    return host && !host->IsTornDown() ? host : nullptr;
}

BSTR MakeBstr(const std::wstring& text)
{
    // The explicit length copies the whole string, embedded nulls included. A null result means
    // allocation failed, and callers turn that into E_OUTOFMEMORY.
    return ::SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
}

// ---- The tree: controls, the items controls keep, and page tab lists ----

// One object of the tree: a control (DU_ACC_SELF), one of its items (index >= 0) or the page tab
// list of the run of tabs that starts with it (DU_ACC_TABLIST).
struct Node {
    // The control that owns the node; for a page tab list, this is the first tab of the run.
    duPlugin* plugin = nullptr;
    // Item indexes are zero or more, and the two markers lie outside that range. IsLive and
    // ChildCount rely on this when they test part >= 0 or part < 0.
    int part = DU_ACC_SELF;
    // Both fields must match, so a control and its own items or tab list are different nodes.
    // Child lookup and navigation use std::find on this equality.
    bool operator==(const Node& other) const { return plugin == other.plugin && part == other.part; }
};

const duAccessibleItems* ItemsOf(duPlugin* plugin)
{
    // Only a record that supplies a count callback counts as having items. Callers can then test
    // one pointer before they call name, rect or the other callbacks.
    const duAccessibleItems* items = duGetAccessibleRole(plugin).items;
    return items && items->count ? items : nullptr;
}

int ItemCount(duPlugin* plugin)
{
    const duAccessibleItems* items = ItemsOf(plugin);
    // A negative count from the callback is clamped to 0, so item ranges never go below zero.
    return items ? std::max(0, items->count(plugin)) : 0;
}

bool IsTab(duPlugin* plugin)
{
    // A tab is recognised by its accessible role, whatever its class.
    return duAccessibleRoleOf(plugin) == ROLE_SYSTEM_PAGETAB;
}

// The controls shown as children of a control: its visible children, with those of the layouts
// left out of the tree in their place.
void ExposedChildren(duPlugin* plugin, std::vector<duPlugin*>* out)
{
    // For controls whose rows are items, the child controls are not listed one by one; only scroll
    // bars among them stay in the tree.
    const bool rowsAreItems = duGetAccessibleRole(plugin).childrenAreItems;
    // Children are visited in sibling order, so the tree order follows the control order.
    for (duPlugin* child = plugin->GetFirstChild(); child; child = child->GetNextSibling()) {
        // A hidden control is skipped before any recursion, so its whole subtree leaves the tree
        // too.
        if (!IsValidPlugin(child) || !child->IsVisible())
            continue;
        if (rowsAreItems && duAccessibleRoleOf(child) != ROLE_SYSTEM_SCROLLBAR)
            continue;  // read through the list's items
        // An unexposed control is replaced by its own exposed descendants, at its place in the
        // order. For example, a layout holding a button and an edit adds both, just where the
        // layout stood.
        if (duAccessibleExposed(child))
            out->push_back(child);
        else
            ExposedChildren(child, out);
    }
}

// The child controls as nodes: a run of tabs becomes one page tab list.
std::vector<Node> ControlNodes(duPlugin* plugin)
{
    // Every call rebuilds the list from the live controls, so the result reflects the current
    // visibility.
    std::vector<duPlugin*> controls;
    ExposedChildren(plugin, &controls);
    std::vector<Node> nodes;
    for (size_t i = 0; i < controls.size(); ++i) {
        // A tab that directly follows another tab belongs to the list opened by the first one. For
        // example, controls [tab A, tab B, edit C, tab D] become [A as list, C, D as list].
        if (IsTab(controls[i]) && i > 0 && IsTab(controls[i - 1]))
            continue;
        nodes.push_back({controls[i], IsTab(controls[i]) ? DU_ACC_TABLIST : DU_ACC_SELF});
    }
    return nodes;
}

// The tabs of the page tab list that starts with `first`.
std::vector<duPlugin*> TabRun(duPlugin* first, duPlugin* exposedParent)
{
    // With no exposed parent, the controls list stays empty and so does the run.
    std::vector<duPlugin*> controls;
    if (exposedParent)
        ExposedChildren(exposedParent, &controls);
    std::vector<duPlugin*> run;
    // When first is not among the parent's exposed children, the loop adds nothing and the run is
    // empty.
    auto at = std::find(controls.begin(), controls.end(), first);
    // The run ends at the first control that is not a tab, or at the end of the list. This matches
    // how ControlNodes split the runs.
    for (; at != controls.end() && IsTab(*at); ++at)
        run.push_back(*at);
    return run;
}

// The nearest ancestor that is an object of the tree, or null for the root.
duPlugin* ExposedParent(duPlugin* plugin)
{
    // The walk ends at the first ancestor that fails IsValidPlugin, which ends the chain.
    for (duPlugin* up = plugin->GetParent(); IsValidPlugin(up); up = up->GetParent()) {
        if (duAccessibleExposed(up))
            return up;
    }
    return nullptr;
}

// The children of a node in order: a control's items, then its child controls.
int ChildCount(const Node& node)
{
    // Items are leaves.
    if (node.part >= 0)
        return 0;
    if (node.part == DU_ACC_TABLIST)
        return static_cast<int>(TabRun(node.plugin, ExposedParent(node.plugin)).size());
    // Items come before child controls. For example, 3 items and 2 control nodes give 5 children.
    return ItemCount(node.plugin) + static_cast<int>(ControlNodes(node.plugin).size());
}

// The n-th child (1-based), or false.
bool ChildAt(const Node& node, LONG n, Node* out)
{
    // Child ids are 1-based, so 0 and negative values are refused here.
    if (node.part >= 0 || n < 1)
        return false;
    if (node.part == DU_ACC_TABLIST) {
        const std::vector<duPlugin*> run = TabRun(node.plugin, ExposedParent(node.plugin));
        if (static_cast<size_t>(n) > run.size())
            return false;
        *out = {run[static_cast<size_t>(n) - 1], DU_ACC_SELF};
        return true;
    }
    const int items = ItemCount(node.plugin);
    // For example, with 3 items: n = 2 names item index 1, and n = 4 names control node 0.
    if (n <= items) {
        *out = {node.plugin, static_cast<int>(n) - 1};
        return true;
    }
    const std::vector<Node> controls = ControlNodes(node.plugin);
    // This subtracts the items and converts to 0-based: with 3 items, n = 5 gives index 1.
    const size_t index = static_cast<size_t>(n - items) - 1;
    if (index >= controls.size())
        return false;
    *out = controls[index];
    return true;
}

// Children are collected by index through ChildAt. Any index it refuses is left out, so the vector
// can be shorter than the count.
std::vector<Node> Children(const Node& node)
{
    std::vector<Node> children;
    const int count = ChildCount(node);
    // The loop runs once per child index; an empty node gives an empty vector.
    for (LONG n = 1; n <= count; ++n) {
        Node child;
        if (ChildAt(node, n, &child))
            children.push_back(child);
    }
    return children;
}

// The parent node; false for the window's root, whose parent is the window's own object.
bool ParentOf(const Node& node, Node* out)
{
    // An item's parent is the control that keeps it.
    if (node.part >= 0) {
        *out = {node.plugin, DU_ACC_SELF};
        return true;
    }
    duPlugin* up = ExposedParent(node.plugin);
    // No exposed ancestor means this is the window's root.
    if (!up)
        return false;
    *out = {up, DU_ACC_SELF};
    // A tab is not a direct child of its control in the tree. The page tab list node of its run
    // sits between them, so the search looks among the parent's list nodes for the run that holds
    // this tab.
    if (node.part == DU_ACC_SELF && IsTab(node.plugin)) {
        // The page tab list of its run.
        for (const Node& sibling : ControlNodes(up)) {
            if (sibling.part != DU_ACC_TABLIST)
                continue;
            const std::vector<duPlugin*> run = TabRun(sibling.plugin, up);
            if (std::find(run.begin(), run.end(), node.plugin) != run.end()) {
                *out = sibling;
                break;
            }
        }
    }
    return true;
}

// The node is taken by value because ParentOf overwrites it at each step up.
bool IsNodeDescendant(Node node, const Node& ancestor)
{
    for (;;) {
        if (node == ancestor)
            return true;
        // The walk reaches the root without meeting the ancestor.
        if (!ParentOf(node, &node))
            return false;
    }
}

// A live node: its control lives in an attached window and an item index is in range.
bool IsLive(const Node& node)
{
    // IsValidPlugin is checked first so that LiveHost never sees a freed control.
    if (!IsValidPlugin(node.plugin) || !LiveHost(node.plugin))
        return false;
    // Item indexes are checked against the current count, because the list may have shrunk since
    // the object was made.
    return node.part < 0 || node.part < ItemCount(node.plugin);
}

// MapWindowPoints with two points converts both corners of the rectangle from client to screen
// coordinates.
RECT ScreenRectOf(duPlugin* plugin, RECT rect)
{
    ::MapWindowPoints(plugin->GetHwnd(), nullptr, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

// The node's rectangle in window client coordinates.
RECT ClientRectOf(const Node& node)
{
    RECT rect = {};
    // This is the control's own rectangle, which item rectangles are offset by below.
    node.plugin->GetRect(&rect);
    if (node.part == DU_ACC_TABLIST) {
        // The union starts from an empty rectangle, which UnionRect ignores. The result is the
        // bounding box of the run's tabs.
        RECT all = {};
        for (duPlugin* tab : TabRun(node.plugin, ExposedParent(node.plugin))) {
            RECT one;
            tab->GetRect(&one);
            ::UnionRect(&all, &all, &one);
        }
        return all;
    }
    const duAccessibleItems* items = ItemsOf(node.plugin);
    if (node.part >= 0 && items && items->rect) {
        // Item rectangles come relative to the control's top-left corner. For example, a control
        // at (10,20) with item (0,16,100,32) gives (10,36,110,52).
        RECT local = items->rect(node.plugin, node.part);
        ::OffsetRect(&local, rect.left, rect.top);
        return local;
    }
    return rect;
}

std::wstring NameOf(const Node& node)
{
    // A page tab list has no name; get_accName answers an empty name with S_FALSE.
    if (node.part == DU_ACC_TABLIST)
        return std::wstring();
    if (node.part >= 0)
        return ItemsOf(node.plugin)->name(node.plugin, node.part);
    return duAccessibleName(node.plugin);
}

LONG RoleOfNode(const Node& node)
{
    if (node.part == DU_ACC_TABLIST)
        return ROLE_SYSTEM_PAGETABLIST;
    if (node.part >= 0)
        return ItemsOf(node.plugin)->role;
    return duAccessibleRoleOf(node.plugin);
}

LONG StateOf(const Node& node)
{
    // A control's state comes straight from its state query.
    if (node.part == DU_ACC_SELF)
        return duAccessibleState(node.plugin);
    const LONG control = duAccessibleState(node.plugin);
    // A page tab list takes only invisibility from its first tab.
    if (node.part == DU_ACC_TABLIST)
        return control & STATE_SYSTEM_INVISIBLE;
    // An item inherits only invisibility and unavailability from its control, then adds its own
    // flags.
    LONG states = control & (STATE_SYSTEM_INVISIBLE | STATE_SYSTEM_UNAVAILABLE);
    const duAccessibleItems* items = ItemsOf(node.plugin);
    if (items->state)
        states |= items->state(node.plugin, node.part);
    // Items of a disabled control are not reported as selectable.
    if (items->select && !(control & STATE_SYSTEM_UNAVAILABLE))
        states |= STATE_SYSTEM_SELECTABLE;
    // An item scrolled out of the control's view.
    RECT item = ClientRectOf(node), view, shown;
    node.plugin->GetRect(&view);
    // An item with no overlap with the control's rectangle is reported offscreen.
    if (!::IntersectRect(&shown, &item, &view))
        states |= STATE_SYSTEM_OFFSCREEN;
    return states;
}

// The value as get_accValue answers it.
HRESULT ValueOf(const Node& node, std::wstring* value)
{
    // DISP_E_MEMBERNOTFOUND tells the client that this node has no value.
    if (node.part == DU_ACC_TABLIST)
        return DISP_E_MEMBERNOTFOUND;
    if (node.part >= 0) {
        const duAccessibleItems* items = ItemsOf(node.plugin);
        if (!items->value)
            return DISP_E_MEMBERNOTFOUND;
        *value = items->value(node.plugin, node.part);
        return S_OK;
    }
    // A password never leaves the process: refused, not masked, so no length is given away either.
    if (duAccessibleState(node.plugin) & STATE_SYSTEM_PROTECTED)
        return E_ACCESSDENIED;
    // A control without a value gives the same answer as a page tab list.
    return duAccessibleValue(node.plugin, value) ? S_OK : DISP_E_MEMBERNOTFOUND;
}

LPCWSTR DefaultActionOf(duPlugin* plugin)
{
    const duAccessibleRole& record = duGetAccessibleRole(plugin);
    // The checked action text replaces the plain action when any of the masked state bits are set
    // and the record supplies one. Otherwise record.action is used, which may be null for no
    // default action.
    if ((plugin->GetState() & 0xFF00) && record.checkedAction)
        return record.checkedAction;
    return record.action;
}

// ---- The accessible object of one node ----

class duAccessible final : public IAccessible, public IOleWindow {
public:
    // The object keeps the control's script shell, not a control pointer. Target looks the control
    // up again on each call and checks it with IsLive.
    explicit duAccessible(const Node& node) : shell_(duScriptShellOf(node.plugin)), part_(node.part) {}
    // Copying is deleted because the object's lifetime is governed only by its reference count.
    duAccessible(const duAccessible&) = delete;
    duAccessible& operator=(const duAccessible&) = delete;

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override
    {
        // A null out pointer is refused before anything is written.
        if (!object)
            return E_POINTER;
        *object = nullptr;
        // IUnknown and IDispatch both come back as the IAccessible pointer. Asking for IUnknown
        // through either base therefore gives the same identity.
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch) || IsEqualIID(riid, IID_IAccessible))
            *object = static_cast<IAccessible*>(this);
        else if (IsEqualIID(riid, IID_IOleWindow))
            *object = static_cast<IOleWindow*>(this);
        else
            return E_NOINTERFACE;
        // The interface returned to the caller carries its own reference.
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(++refs_); }
    ULONG STDMETHODCALLTYPE Release() override
    {
        // The count is copied to a local first, because after delete the member is gone.
        const LONG refs = --refs_;
        if (refs == 0)
            delete this;
        return static_cast<ULONG>(refs);
    }

    // IDispatch: the interface is reached through its table only.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override
    {
        // Zero type infos tells callers that they must use the IAccessible table directly.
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
        // The out pointer is checked before the node is resolved.
        if (!hwnd)
            return E_POINTER;
        Node node;
        const bool live = Target(&node);
        *hwnd = live ? node.plugin->GetHwnd() : nullptr;
        return live ? S_OK : RPC_E_DISCONNECTED;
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
    // No help text exists. While the node is live the answer is DISP_E_MEMBERNOTFOUND; after it
    // dies the answer is RPC_E_DISCONNECTED.
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT, BSTR* help) override { return NoText(help); }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT, LONG* topic) override
    {
        // The topic is cleared even on failure, so callers never read garbage.
        if (topic)
            *topic = 0;
        return NoText(file);
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT, BSTR* shortcut) override { return NoText(shortcut); }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* focus) override;
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* selection) override;
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override;
    HRESULT STDMETHODCALLTYPE accSelect(LONG flags, VARIANT child) override;
    HRESULT STDMETHODCALLTYPE accLocation(LONG* left, LONG* top, LONG* width, LONG* height, VARIANT child) override;
    HRESULT STDMETHODCALLTYPE accNavigate(LONG direction, VARIANT start, VARIANT* end) override;
    HRESULT STDMETHODCALLTYPE accHitTest(LONG x, LONG y, VARIANT* hit) override;
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override;
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override { return E_NOTIMPL; }

private:
    // The private destructor means only Release can delete the object.
    ~duAccessible() = default;

    // The node, while it lives.
    bool Target(Node* node) const
    {
        *node = {static_cast<duPlugin*>(duScriptShellTarget(shell_.get())), part_};
        return IsLive(*node);
    }
    // The node a child id names: this one, its n-th child (1-based), or any object of the same
    // window by its event id.
    HRESULT Resolve(const VARIANT& child, Node* out) const;
    // This is shared by every text property that has nothing to say. It clears the out pointer and
    // separates live nodes from dead ones.
    HRESULT NoText(BSTR* text) const
    {
        if (!text)
            return E_POINTER;
        *text = nullptr;
        Node node;
        return Target(&node) ? DISP_E_MEMBERNOTFOUND : RPC_E_DISCONNECTED;
    }

    // The count starts at zero; NewAccessible adds the caller's first reference.
    LONG refs_ = 0;
    // The shell holds the control's identity across calls, so the object does not hold a control
    // pointer.
    ComPtr<IDispatch> shell_;
    // The item index or marker, kept as given at construction.
    int part_;
};

// Runs a COM method's body; running out of memory ends here as E_OUTOFMEMORY.
template <typename Body>
HRESULT Guarded(Body body)
{
    try {
        // C++ exceptions must not cross the COM boundary. Any std::exception, std::bad_alloc
        // included, becomes E_OUTOFMEMORY.
        return body();
    } catch (const std::exception&) {
        return E_OUTOFMEMORY;
    }
}

// A new object of the node with a reference for the caller; null when memory ran out.
IDispatch* NewAccessible(const Node& node)
{
    try {
        // The new object starts at zero references; this AddRef is the one that the caller owns.
        IDispatch* object = new duAccessible(node);
        object->AddRef();
        return object;
    } catch (const std::exception&) {
        return nullptr;
    }
}

// A node as a VARIANT answer relative to `self`: CHILDID_SELF for itself, else its object.
HRESULT NodeVariant(const Node& node, const Node* self, VARIANT* out)
{
    ::VariantInit(out);
    // A node equal to the asking object is answered as CHILDID_SELF, with no new object.
    if (self && node == *self) {
        out->vt = VT_I4;
        out->lVal = CHILDID_SELF;
        return S_OK;
    }
    // Any other node gets its own object, even an item of this control.
    IDispatch* object = NewAccessible(node);
    if (!object)
        return E_OUTOFMEMORY;
    // The VARIANT owns the reference from NewAccessible; the client releases it through
    // VariantClear.
    out->vt = VT_DISPATCH;
    out->pdispVal = object;
    return S_OK;
}

HRESULT duAccessible::Resolve(const VARIANT& child, Node* out) const
{
    Node self;
    // A dead object answers every child id with RPC_E_DISCONNECTED before the id is even checked.
    if (!Target(&self))
        return RPC_E_DISCONNECTED;
    if (child.vt != VT_I4)
        return E_INVALIDARG;
    if (child.lVal == CHILDID_SELF) {
        *out = self;
        return S_OK;
    }
    // Positive ids are 1-based children: with 1 item, id 2 is the first control node.
    if (child.lVal > 0)
        return ChildAt(self, child.lVal, out) ? S_OK : E_INVALIDARG;
    Node named;
    // Negative ids are event ids that name any object of the window. They are mapped back to a
    // control and part.
    named.plugin = duAccessiblePartOf(child.lVal, &named.part);
    // The named node must be live and in the same window as this object; otherwise the id is
    // refused.
    if (!named.plugin || !IsLive(named) || named.plugin->GetHwnd() != self.plugin->GetHwnd())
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
        Node self, up;
        if (!Target(&self))
            return RPC_E_DISCONNECTED;
        // Every node except the window's root has a parent inside the tree.
        if (ParentOf(self, &up)) {
            *parent = NewAccessible(up);
            return *parent ? S_OK : E_OUTOFMEMORY;
        }
        // The root's parent is the system's object of the window itself.
        using FromWindow = decltype(&::AccessibleObjectFromWindow);
        // The oleacc function is looked up once and kept for later calls. If it is missing, the
        // parent is reported absent.
        static const auto fromWindow = duOleaccFunction<FromWindow>("AccessibleObjectFromWindow");
        if (!fromWindow)
            return S_FALSE;
        HRESULT hr = fromWindow(self.plugin->GetHwnd(), static_cast<DWORD>(OBJID_WINDOW), IID_IDispatch,
                                reinterpret_cast<void**>(parent));
        // A failed lookup is reported as no parent (S_FALSE) instead of an error.
        return SUCCEEDED(hr) && *parent ? S_OK : S_FALSE;
    });
}

HRESULT duAccessible::get_accChildCount(LONG* count)
{
    return Guarded([&]() -> HRESULT {
        if (!count)
            return E_POINTER;
        *count = 0;
        Node self;
        if (!Target(&self))
            return RPC_E_DISCONNECTED;
        *count = ChildCount(self);
        return S_OK;
    });
}

HRESULT duAccessible::get_accChild(VARIANT child, IDispatch** object)
{
    return Guarded([&]() -> HRESULT {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        Node node;
        HRESULT hr = Resolve(child, &node);
        if (FAILED(hr))
            return hr;
        *object = NewAccessible(node);
        return *object ? S_OK : E_OUTOFMEMORY;
    });
}

HRESULT duAccessible::get_accName(VARIANT child, BSTR* name)
{
    return Guarded([&]() -> HRESULT {
        if (!name)
            return E_POINTER;
        *name = nullptr;
        Node node;
        HRESULT hr = Resolve(child, &node);
        if (FAILED(hr))
            return hr;
        const std::wstring text = NameOf(node);
        // An empty name is reported as absent rather than as an empty string.
        if (text.empty())
            return S_FALSE;  // no name rather than an internal one
        *name = MakeBstr(text);
        return *name ? S_OK : E_OUTOFMEMORY;
    });
}

HRESULT duAccessible::get_accValue(VARIANT child, BSTR* value)
{
    return Guarded([&]() -> HRESULT {
        if (!value)
            return E_POINTER;
        *value = nullptr;
        Node node;
        HRESULT hr = Resolve(child, &node);
        if (FAILED(hr))
            return hr;
        std::wstring text;
        hr = ValueOf(node, &text);
        if (FAILED(hr))
            return hr;
        *value = MakeBstr(text);
        return *value ? S_OK : E_OUTOFMEMORY;
    });
}

HRESULT duAccessible::get_accDescription(VARIANT child, BSTR* description)
{
    return Guarded([&]() -> HRESULT {
        if (!description)
            return E_POINTER;
        *description = nullptr;
        Node node;
        HRESULT hr = Resolve(child, &node);
        if (FAILED(hr))
            return hr;
        // Only controls have descriptions; items and page tab lists answer S_FALSE.
        if (node.part != DU_ACC_SELF)
            return S_FALSE;
        // A tooltip that is not already the name describes the control.
        const duAccessibleRole& record = duGetAccessibleRole(node.plugin);
        LPCWSTR tooltip = record.tooltip ? record.tooltip(node.plugin) : nullptr;
        // A tooltip that only repeats the name adds nothing and is left out.
        if (!tooltip || !*tooltip || duAccessibleName(node.plugin) == tooltip)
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
        Node node;
        HRESULT hr = Resolve(child, &node);
        if (FAILED(hr))
            return hr;
        role->vt = VT_I4;
        role->lVal = RoleOfNode(node);
        return S_OK;
    });
}

HRESULT duAccessible::get_accState(VARIANT child, VARIANT* state)
{
    return Guarded([&]() -> HRESULT {
        if (!state)
            return E_POINTER;
        ::VariantInit(state);
        Node node;
        HRESULT hr = Resolve(child, &node);
        if (FAILED(hr))
            return hr;
        state->vt = VT_I4;
        state->lVal = StateOf(node);
        return S_OK;
    });
}

HRESULT duAccessible::get_accFocus(VARIANT* focus)
{
    return Guarded([&]() -> HRESULT {
        if (!focus)
            return E_POINTER;
        ::VariantInit(focus);
        Node self;
        if (!Target(&self))
            return RPC_E_DISCONNECTED;
        // The host is taken before the focus check because its input state names the focused
        // control.
        duWindowHost* host = self.plugin->GetHost();
        // No object of this window has focus unless the window itself holds keyboard focus.
        if (::GetFocus() != self.plugin->GetHwnd())
            return S_FALSE;
        duPlugin* focused = host->Input().Focus();
        // A focused control outside the tree is reported as the root, the nearest object that
        // exists.
        if (!IsValidPlugin(focused) || !duAccessibleExposed(focused))
            focused = host->GetRoot();
        const Node node = {focused, DU_ACC_SELF};
        // Focus is reported only from an object whose subtree holds the focused node.
        if (!IsNodeDescendant(node, self))
            return S_FALSE;
        return NodeVariant(node, &self, focus);
    });
}

HRESULT duAccessible::get_accSelection(VARIANT* selection)
{
    return Guarded([&]() -> HRESULT {
        if (!selection)
            return E_POINTER;
        ::VariantInit(selection);
        Node self;
        if (!Target(&self))
            return RPC_E_DISCONNECTED;
        // The selected item of a list, or the selected tab of a page tab list.
        if (self.part == DU_ACC_TABLIST) {
            // The first tab of the run that reports itself selected is returned.
            for (duPlugin* tab : TabRun(self.plugin, ExposedParent(self.plugin))) {
                if (duAccessibleState(tab) & STATE_SYSTEM_SELECTED)
                    return NodeVariant({tab, DU_ACC_SELF}, nullptr, selection);
            }
            return S_FALSE;
        }
        const duAccessibleItems* items = self.part == DU_ACC_SELF ? ItemsOf(self.plugin) : nullptr;
        // A control without a current-item callback has no selection property at all.
        if (!items || !items->current)
            return DISP_E_MEMBERNOTFOUND;
        const int current = items->current(self.plugin);
        // An index outside 0..count-1, such as -1, means nothing is selected.
        if (current < 0 || current >= ItemCount(self.plugin))
            return S_FALSE;
        return NodeVariant({self.plugin, current}, nullptr, selection);
    });
}

HRESULT duAccessible::get_accDefaultAction(VARIANT child, BSTR* action)
{
    return Guarded([&]() -> HRESULT {
        if (!action)
            return E_POINTER;
        *action = nullptr;
        Node node;
        HRESULT hr = Resolve(child, &node);
        if (FAILED(hr))
            return hr;
        LPCWSTR text = node.part == DU_ACC_SELF ? DefaultActionOf(node.plugin) : nullptr;
        if (!text)
            return DISP_E_MEMBERNOTFOUND;
        *action = ::SysAllocString(text);
        return *action ? S_OK : E_OUTOFMEMORY;
    });
}

HRESULT duAccessible::accSelect(LONG flags, VARIANT child)
{
    return Guarded([&]() -> HRESULT {
        Node node;
        HRESULT hr = Resolve(child, &node);
        if (FAILED(hr))
            return hr;
        duPlugin* plugin = node.plugin;
        if (node.part >= 0) {
            // An item: taking the selection (or the focus) selects it.
            const duAccessibleItems* items = ItemsOf(plugin);
            // An item is selected only when taking the selection or focus is asked and the control
            // can select items.
            if (!(flags & (SELFLAG_TAKESELECTION | SELFLAG_TAKEFOCUS)) || !items->select)
                return DISP_E_MEMBERNOTFOUND;
            if (plugin->IsDisable())
                return S_FALSE;
            return items->select(plugin, node.part) ? S_OK : S_FALSE;
        }
        // A control accepts SELFLAG_TAKEFOCUS alone; any other flag or mix of flags is refused.
        if (flags != SELFLAG_TAKEFOCUS || node.part != DU_ACC_SELF)
            return DISP_E_MEMBERNOTFOUND;
        // Only a focusable, enabled and shown control takes focus; otherwise the answer is
        // S_FALSE.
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
        Node node;
        HRESULT hr = Resolve(child, &node);
        if (FAILED(hr))
            return hr;
        // Client rectangle first, then screen coordinates, because clients expect screen
        // positions.
        const RECT rect = ScreenRectOf(node.plugin, ClientRectOf(node));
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
        Node self, from;
        if (!Target(&self))
            return RPC_E_DISCONNECTED;
        HRESULT hr = Resolve(start, &from);
        if (FAILED(hr))
            return hr;
        Node found;
        bool any = false;
        switch (direction) {
        case NAVDIR_FIRSTCHILD:
        case NAVDIR_LASTCHILD: {
            // First and last child are answered only from this object itself, not from a child id.
            if (!(from == self))
                return E_INVALIDARG;
            const LONG count = ChildCount(from);
            // For LASTCHILD the 1-based index is the count itself. The count > 0 test keeps
            // ChildAt from being asked for child 0.
            any = count > 0 && ChildAt(from, direction == NAVDIR_FIRSTCHILD ? 1 : count, &found);
            break;
        }
        case NAVDIR_NEXT:
        case NAVDIR_PREVIOUS: {
            Node parent;
            // The root has no parent, so it has no siblings and the answer is S_FALSE.
            if (!ParentOf(from, &parent))
                break;
            // Siblings are the parent's full child list, items first. Navigating past a control's
            // last item therefore reaches its first child control.
            const std::vector<Node> siblings = Children(parent);
            auto at = std::find(siblings.begin(), siblings.end(), from);
            if (at == siblings.end())
                break;
            if (direction == NAVDIR_NEXT && at + 1 != siblings.end()) {
                found = *(at + 1);
                any = true;
            } else if (direction == NAVDIR_PREVIOUS && at != siblings.begin()) {
                found = *(at - 1);
                any = true;
            }
            break;
        }
        default:
            // Only logical directions are supported; up, down, left and right are refused.
            return DISP_E_MEMBERNOTFOUND;  // no spatial navigation
        }
        if (!any)
            return S_FALSE;
        return NodeVariant(found, nullptr, end);
    });
}

// The deepest node under a window client point: the exposed control there, or its item.
Node NodeAt(duWindowHost* host, POINT pt)
{
    // The hit control may be unexposed, so the search climbs to the nearest exposed ancestor.
    duPlugin* found = duHitTest(host, pt);
    while (IsValidPlugin(found) && !duAccessibleExposed(found))
        found = found->GetParent();
    if (!IsValidPlugin(found))
        return {host->GetRoot(), DU_ACC_SELF};
    const int count = ItemCount(found);
    if (count > 0 && ItemsOf(found)->rect) {
        // Only the items near the point are looked at: rows are found by their rectangles.
        for (int index = 0; index < count; ++index) {
            // Each item's rectangle is in client coordinates, the same space as the point.
            const RECT item = ClientRectOf({found, index});
            if (::PtInRect(&item, pt))
                return {found, index};
            // Items are taken to run top to bottom, so once one starts below the point, none after
            // it can hold the point.
            if (item.top > pt.y)
                break;
        }
    }
    return {found, DU_ACC_SELF};
}

HRESULT duAccessible::accHitTest(LONG x, LONG y, VARIANT* hit)
{
    return Guarded([&]() -> HRESULT {
        if (!hit)
            return E_POINTER;
        ::VariantInit(hit);
        Node self;
        if (!Target(&self))
            return RPC_E_DISCONNECTED;
        // The test point is converted from screen to the window's client coordinates, the space
        // used by ClientRectOf and NodeAt.
        POINT pt = {x, y};
        ::ScreenToClient(self.plugin->GetHwnd(), &pt);
        const RECT rect = ClientRectOf(self);
        // A point outside this object's own rectangle is not a hit, even inside the window.
        if (!::PtInRect(&rect, pt))
            return S_FALSE;
        // The search covers the whole window and only then is limited to this object's subtree.
        const Node found = NodeAt(self.plugin->GetHost(), pt);
        // What lies over this object without being part of it does not count.
        return NodeVariant(IsNodeDescendant(found, self) ? found : self, &self, hit);
    });
}

HRESULT duAccessible::accDoDefaultAction(VARIANT child)
{
    return Guarded([&]() -> HRESULT {
        Node node;
        HRESULT hr = Resolve(child, &node);
        if (FAILED(hr))
            return hr;
        duPlugin* plugin = node.plugin;
        // Only controls with a default action text can be clicked this way.
        if (node.part != DU_ACC_SELF || !DefaultActionOf(plugin))
            return DISP_E_MEMBERNOTFOUND;
        // A disabled or hidden control refuses the action before anything is posted.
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
    // Only the client object is answered here. Other object ids return false so that default
    // processing supplies them.
    if (message == WM_GETOBJECT) {
        // Both sides are cut to DWORD because OBJID_CLIENT is negative. This keeps the compare
        // from depending on how lParam is widened.
        if (static_cast<DWORD>(lParam) != static_cast<DWORD>(OBJID_CLIENT))
            return false;
        // The root answers for the whole window; clients reach the rest of the tree through it.
        duPlugin* root = host->GetRoot();
        using FromObject = decltype(&::LresultFromObject);
        static const auto fromObject = duOleaccFunction<FromObject>("LresultFromObject");
        if (!IsValidPlugin(root) || !fromObject)
            return false;
        // Attach takes over the reference from NewAccessible, so the ComPtr releases it when this
        // block ends.
        ComPtr<IDispatch> object = ComPtr<IDispatch>::Attach(NewAccessible({root, DU_ACC_SELF}));
        *result = object ? fromObject(IID_IAccessible, wParam, object.get()) : E_OUTOFMEMORY;
        return true;
    }
    // The control comes in wParam and the notification record in lParam. Both are checked before
    // use.
    if (message == WM_DIRECTUI_NOTIFY && lParam && IsValidPlugin(reinterpret_cast<duPlugin*>(wParam))) {
        // Seen on its way to the host: the control's value or selection changed.
        duAccessibleNotified(reinterpret_cast<duPlugin*>(wParam),
                             static_cast<UINT>(reinterpret_cast<const DuNotify*>(lParam)->code));
        // Returning false lets the host handle the notification as usual.
        return false;
    }
    // The second test keeps a failed registration, which returns 0, from capturing message 0.
    if (message == DefaultActionMessage() && DefaultActionMessage() != 0) {
        // The posted id is mapped back to the control at delivery time. If the control was
        // destroyed after the post, nothing is clicked.
        duPlugin* plugin = duAccessibleControlOf(static_cast<LONG>(lParam));
        // Only a control of the window that received the message is clicked.
        if (plugin && plugin->GetHost() == host)
            duClickPlugin(plugin);
        *result = 0;
        return true;
    }
    return false;
}
