// CControlContainer and duFlashEventSink.
#include "hosted/du_flash_container.h"

#include "com_ptr.h"
#include "hosted/du_flash.h"
#include "core/du_trace.h"

#include <cwchar>

// ---- CControlContainer ----

HRESULT CControlContainer::QueryInterface(REFIID riid, void** object)
{
    // A null out-pointer fails before anything is written. On any other failure the out-pointer is
    // left null, so callers never release a stale value.
    if (!object)
        return E_POINTER;
    *object = nullptr;
    // IUnknown is answered with the IOleClientSite base, so every IUnknown query yields the same
    // pointer, as COM identity requires. IOleWindow is served by IOleInPlaceSite, which derives
    // from it.
    if (riid == IID_IUnknown || riid == IID_IOleClientSite)
        *object = static_cast<IOleClientSite*>(this);
    else if (riid == IID_IOleWindow || riid == IID_IOleInPlaceSite)
        *object = static_cast<IOleInPlaceSite*>(this);
    else
        return E_NOINTERFACE;
    // Each interface handed out carries its own reference, which the caller releases.
    AddRef();
    return S_OK;
}

ULONG CControlContainer::AddRef()
{
    return static_cast<ULONG>(::InterlockedIncrement(&refs_));
}

// refs_ starts at 1, so the creator owns the first reference. The destructor is private, so this
// is the only way the object is freed.
ULONG CControlContainer::Release()
{
    const LONG refs = ::InterlockedDecrement(&refs_);
    if (refs == 0)
        delete this;
    // Returns the local count, not refs_, because the object may already be deleted.
    return static_cast<ULONG>(refs);
}

HRESULT CControlContainer::SaveObject() { return E_NOTIMPL; }
// Clears the out-pointer so that a caller which ignores the failure does not release garbage.
HRESULT CControlContainer::GetMoniker(DWORD, DWORD, IMoniker** moniker)
{
    if (moniker)
        *moniker = nullptr;
    return E_NOTIMPL;
}
// There is no IOleContainer to offer, so the control cannot enumerate sibling objects.
HRESULT CControlContainer::GetContainer(IOleContainer** container)
{
    if (container)
        *container = nullptr;
    return E_NOINTERFACE;
}
// These notifications succeed without doing anything.
HRESULT CControlContainer::ShowObject() { return S_OK; }
HRESULT CControlContainer::OnShowWindow(BOOL) { return S_OK; }
HRESULT CControlContainer::RequestNewObjectLayout() { return E_NOTIMPL; }

// During in-place activation the control takes this window as the parent of its own window.
HRESULT CControlContainer::GetWindow(HWND* hwnd)
{
    if (!hwnd)
        return E_POINTER;
    *hwnd = host_;
    return S_OK;
}

HRESULT CControlContainer::ContextSensitiveHelp(BOOL) { return E_NOTIMPL; }
// Always allowing in-place activation lets the control draw inside host_ rather than in a separate
// window.
HRESULT CControlContainer::CanInPlaceActivate() { return S_OK; }
HRESULT CControlContainer::OnInPlaceActivate() { return S_OK; }
HRESULT CControlContainer::OnUIActivate() { return S_OK; }

// No frame or UI window is offered, so both come back null.
HRESULT CControlContainer::GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** doc, LPRECT position,
                                            LPRECT clip, LPOLEINPLACEFRAMEINFO info)
{
    if (frame)
        *frame = nullptr;
    if (doc)
        *doc = nullptr;
    // Position and clip are both the whole client area. For example, a 640x480 client gives
    // {0,0,640,480} for each, so the control covers the host.
    if (position)
        ::GetClientRect(host_, position);
    if (clip)
        ::GetClientRect(host_, clip);
    // The host acts as the frame: not MDI and without accelerators.
    if (info) {
        info->fMDIApp = FALSE;
        info->hwndFrame = host_;
        info->haccel = nullptr;
        info->cAccelEntries = 0;
    }
    return S_OK;
}

HRESULT CControlContainer::Scroll(SIZE) { return E_NOTIMPL; }
HRESULT CControlContainer::OnUIDeactivate(BOOL) { return S_OK; }
HRESULT CControlContainer::OnInPlaceDeactivate() { return S_OK; }
HRESULT CControlContainer::DiscardUndoState() { return E_NOTIMPL; }
HRESULT CControlContainer::DeactivateAndUndo() { return E_NOTIMPL; }
// The requested rectangle is ignored, so the site never moves or resizes the control on request.
HRESULT CControlContainer::OnPosRectChange(LPCRECT) { return S_OK; }

// ---- duFlashEventSink ----

duFlashEventSink::duFlashEventSink(duFlash* owner, REFIID iid, IDispatch* control) : iid_(iid), owner_(owner)
{
    // Without a control, names_ stays empty and every event is traced by its DISPID number.
    if (!control)
        return;
    ComPtr<ITypeInfo> info;
    ComPtr<ITypeLib> library;
    UINT index = 0;
    ComPtr<ITypeInfo> events;
    TYPEATTR* attributes = nullptr;
    // The chain runs from the control's type info to its type library, then to the event interface
    // iid, then to its attributes. Any failure leaves names_ empty, and the sink still works.
    if (FAILED(control->GetTypeInfo(0, LOCALE_USER_DEFAULT, info.put())) || !info ||
        FAILED(info->GetContainingTypeLib(library.put(), &index)) || !library ||
        FAILED(library->GetTypeInfoOfGuid(iid, events.put())) || !events ||
        FAILED(events->GetTypeAttr(&attributes)) || !attributes)
        return;
    // cFuncs counts the event methods, and each has one FUNCDESC.
    for (UINT i = 0; i < attributes->cFuncs; ++i) {
        FUNCDESC* function = nullptr;
        if (FAILED(events->GetFuncDesc(i, &function)) || !function)
            continue;
        BSTR name = nullptr;
        UINT count = 0;
        // With a buffer of one, GetNames returns only the method name and no parameter names.
        if (SUCCEEDED(events->GetNames(function->memid, &name, 1, &count)) && count == 1 && name) {
            // The name is copied into the map's wstring, so the BSTR can be freed at once.
            names_[function->memid] = name;
            ::SysFreeString(name);
        }
        events->ReleaseFuncDesc(function);
    }
    // This is reached only when GetTypeAttr succeeded, so attributes is never null here.
    events->ReleaseTypeAttr(attributes);
}

HRESULT duFlashEventSink::QueryInterface(REFIID riid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    // Queries for the event interface iid_ are also answered, with the IDispatch base, since every
    // event arrives through Invoke.
    if (riid != IID_IUnknown && riid != IID_IDispatch && riid != iid_)
        return E_NOINTERFACE;
    *object = static_cast<IDispatch*>(this);
    AddRef();
    return S_OK;
}

ULONG duFlashEventSink::AddRef()
{
    return static_cast<ULONG>(::InterlockedIncrement(&refs_));
}

ULONG duFlashEventSink::Release()
{
    const LONG refs = ::InterlockedDecrement(&refs_);
    if (refs == 0)
        delete this;
    return static_cast<ULONG>(refs);
}

// The sink exposes no type information, so callers can dispatch by DISPID only.
HRESULT duFlashEventSink::GetTypeInfoCount(UINT* count)
{
    if (count)
        *count = 0;
    return E_NOTIMPL;
}

HRESULT duFlashEventSink::GetTypeInfo(UINT, LCID, ITypeInfo** info)
{
    if (info)
        *info = nullptr;
    return E_NOTIMPL;
}

HRESULT duFlashEventSink::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*)
{
    return E_NOTIMPL;
}

// Arguments are concatenated with no separator. For example, ("a", 5) gives "a" in quotes followed
// by 5.
std::wstring duFlashArgumentsText(const DISPPARAMS* params)
{
    std::wstring text;
    if (!params || !params->rgvarg)
        return text;
    // rgvarg holds arguments last to first, so walking down from cArgs-1 restores call order. The
    // i-- > 0 form stops at 0 without unsigned wrap, and cArgs 0 runs no iteration.
    for (UINT i = params->cArgs; i-- > 0;) {
        const VARIANT& argument = params->rgvarg[i];
        if (argument.vt == VT_BSTR) {
            text += L"\"";
            // A null BSTR is shown as an empty quoted string.
            text += argument.bstrVal ? argument.bstrVal : L"";
            text += L"\"";
        } else if (argument.vt == VT_EMPTY) {
            text += L"<EMPTY>";
        } else if (argument.vt == VT_NULL) {
            text += L"<NULL>";
        } else {
            // VariantInit makes VariantClear valid even when the conversion fails.
            VARIANT converted;
            ::VariantInit(&converted);
            // The const_cast is needed only because VariantChangeType's source parameter is not
            // const.
            if (SUCCEEDED(::VariantChangeType(&converted, const_cast<VARIANT*>(&argument), 0, VT_BSTR)) &&
                converted.bstrVal) {
                text += converted.bstrVal;
            } else {
                wchar_t unknown[32];
                // For example, a vt of 13 that cannot convert gives <Unknown:13>. Thirty-two
                // characters are enough for any 16-bit vt.
                std::swprintf(unknown, 32, L"<Unknown:%d>", static_cast<int>(argument.vt));
                text += unknown;
            }
            ::VariantClear(&converted);
        }
    }
    return text;
}

// The name comes from names_ when present, otherwise from the DISPID. For example, an unmapped id
// 150 traces as 150(...).
HRESULT duFlashEventSink::Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*)
{
    const auto named = names_.find(id);
    const std::wstring name = named != names_.end() ? named->second : std::to_wstring(id);
    const std::wstring arguments = duFlashArgumentsText(params);
    DuTrace(L"flash event %ls(%ls)\n", name.c_str(), arguments.c_str());
    // This is a substring search over the whole argument text, so name="playerReady" inside any
    // string argument triggers it. After Disconnect, owner_ is null and nothing is called.
    if (owner_ && arguments.find(L"name=\"playerReady\"") != std::wstring::npos)
        owner_->OnPlayerReady();
    // Every event gets E_NOTIMPL, and the result VARIANT is left untouched.
    return E_NOTIMPL;
}
