// A stand-in for the ActiveX movie player that the flash control hosts: an in-place OLE object
// with one connection point and the three dispatch members the control calls, recording every call.
// A test registers StandInFactory's class object in its process under the player's ProgID.
#pragma once

#include <windows.h>
#include <ocidl.h>
#include <oleidl.h>

#include <string>
#include <vector>

// kStandInEvents is the interface GetConnectionInterface reports and the one Advise asks the sink
// for.
inline const CLSID kStandInClsid = {0x5a1e7c01, 0x1d2b, 0x4c3d, {0x9e, 0x4f, 0x50, 0x61, 0x72, 0x83, 0x94, 0xa5}};
inline const IID kStandInEvents = {0x5a1e7c02, 0x1d2b, 0x4c3d, {0x9e, 0x4f, 0x50, 0x61, 0x72, 0x83, 0x94, 0xa5}};

// What the player was asked, in order: "site", "verb N site", "rects l,t,r,b", "advise",
// "Movie=...", "AllowFullScreen=...", each CallFunction request, "unadvise N", "close N".
inline std::vector<std::wstring> g_playerCalls;
// The answer to a CallFunction request that asks for jwGetState.
inline std::wstring g_playerStateAnswer;

// One object carries every interface, so all pointers handed out by QueryInterface,
// EnumConnectionPoints and Next share refs_ and keep the same object alive.
class StandInPlayer final : public IOleObject,
                            public IOleInPlaceObject,
                            public IConnectionPointContainer,
                            public IConnectionPoint,
                            public IEnumConnectionPoints,
                            public IDispatch {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override
    {
        *object = nullptr;
        // IUnknown maps to the IOleObject pointer, so every request for IUnknown yields the same
        // identity. IConnectionPoint and IEnumConnectionPoints are reached only through
        // EnumConnectionPoints and Next.
        if (riid == IID_IUnknown || riid == IID_IOleObject)
            *object = static_cast<IOleObject*>(this);
        else if (riid == IID_IOleWindow || riid == IID_IOleInPlaceObject)
            *object = static_cast<IOleInPlaceObject*>(this);
        else if (riid == IID_IConnectionPointContainer)
            *object = static_cast<IConnectionPointContainer*>(this);
        else if (riid == IID_IDispatch)
            *object = static_cast<IDispatch*>(this);
        else
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
    // The count is copied before delete so the return value never reads freed memory. The last
    // release also destroys the window DoVerb made.
    ULONG STDMETHODCALLTYPE Release() override
    {
        const ULONG refs = --refs_;
        if (refs == 0) {
            if (window_)
                ::DestroyWindow(window_);
            delete this;
        }
        return refs;
    }

    // IOleObject
    HRESULT STDMETHODCALLTYPE SetClientSite(IOleClientSite* site) override
    {
        // A null site is recorded as "site null", so a test can tell a detach from an attach.
        g_playerCalls.push_back(site ? L"site" : L"site null");
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetClientSite(IOleClientSite**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetHostNames(LPCOLESTR, LPCOLESTR) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Close(DWORD option) override
    {
        g_playerCalls.push_back(L"close " + std::to_wstring(option));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetMoniker(DWORD, IMoniker*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetMoniker(DWORD, DWORD, IMoniker**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE InitFromData(IDataObject*, BOOL, DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetClipboardData(DWORD, IDataObject**) override { return E_NOTIMPL; }
    // Each call records, for example, "verb 0 site". It then makes a new 10 by 10 STATIC child of
    // the given parent, without WS_VISIBLE, and that window is what GetWindow and window() report.
    // Creation failing returns E_FAIL.
    HRESULT STDMETHODCALLTYPE DoVerb(LONG verb, LPMSG, IOleClientSite* site, LONG, HWND parent, LPCRECT) override
    {
        g_playerCalls.push_back(L"verb " + std::to_wstring(verb) + (site ? L" site" : L""));
        window_ = ::CreateWindowExW(0, L"STATIC", L"", WS_CHILD, 0, 0, 10, 10, parent, nullptr,
                                    ::GetModuleHandleW(nullptr), nullptr);
        return window_ ? S_OK : E_FAIL;
    }
    HRESULT STDMETHODCALLTYPE EnumVerbs(IEnumOLEVERB**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Update() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE IsUpToDate() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE GetUserClassID(CLSID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetUserType(DWORD, LPOLESTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetExtent(DWORD, SIZEL*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetExtent(DWORD, SIZEL*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Advise(IAdviseSink*, DWORD*) override { return E_NOTIMPL; }
    // The cookie is only recorded, not checked, so any value drops the single sink and releases
    // the reference Advise took.
    HRESULT STDMETHODCALLTYPE Unadvise(DWORD cookie) override
    {
        g_playerCalls.push_back(L"unadvise " + std::to_wstring(cookie));
        if (sink_)
            sink_->Release();
        sink_ = nullptr;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE EnumAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetMiscStatus(DWORD, DWORD*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetColorScheme(LOGPALETTE*) override { return E_NOTIMPL; }

    // IOleInPlaceObject
    HRESULT STDMETHODCALLTYPE GetWindow(HWND* hwnd) override
    {
        *hwnd = window_;
        // GetWindow fails until DoVerb has made the window.
        return window_ ? S_OK : E_FAIL;
    }
    HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE InPlaceDeactivate() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE UIDeactivate() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetObjectRects(LPCRECT position, LPCRECT clip) override
    {
        // The entry mixes both rectangles: position's left and top, then clip's right and bottom.
        // A position of 0,0,200,100 clipped to itself reads "rects 0,0,200,100".
        g_playerCalls.push_back(L"rects " + std::to_wstring(position->left) + L"," + std::to_wstring(position->top) + L"," +
                          std::to_wstring(clip->right) + L"," + std::to_wstring(clip->bottom));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE ReactivateAndUndo() override { return E_NOTIMPL; }

    // IConnectionPointContainer, with one point enumerated by the object itself
    HRESULT STDMETHODCALLTYPE EnumConnectionPoints(IEnumConnectionPoints** points) override
    {
        // Clearing enumerated_ makes each enumeration yield the point once. The object is its own
        // enumerator, so overlapping enumerations share this flag.
        enumerated_ = false;
        AddRef();
        *points = this;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE FindConnectionPoint(REFIID, IConnectionPoint**) override { return E_NOTIMPL; }
    // The requested count is ignored. The first call after EnumConnectionPoints gives this object
    // with S_OK and fetched 1; every later call gives S_FALSE with fetched 0.
    HRESULT STDMETHODCALLTYPE Next(ULONG, IConnectionPoint** point, ULONG* fetched) override
    {
        if (enumerated_) {
            *fetched = 0;
            return S_FALSE;
        }
        enumerated_ = true;
        AddRef();
        *point = this;
        *fetched = 1;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Skip(ULONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Reset() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Clone(IEnumConnectionPoints**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetConnectionInterface(IID* iid) override
    {
        *iid = kStandInEvents;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetConnectionPointContainer(IConnectionPointContainer**) override { return E_NOTIMPL; }
    // sink_ holds the reference the sink's QueryInterface returned, until Unadvise. The cookie
    // handed back is always the same.
    HRESULT STDMETHODCALLTYPE Advise(IUnknown* sink, DWORD* cookie) override
    {
        // The sink must answer for the connection's own interface.
        if (FAILED(sink->QueryInterface(kStandInEvents, reinterpret_cast<void**>(&sink_))))
            return E_FAIL;
        *cookie = 7;
        g_playerCalls.push_back(L"advise");
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE EnumConnections(IEnumConnections**) override { return E_NOTIMPL; }

    // IDispatch: Movie, AllowFullScreen and CallFunction
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override
    {
        *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    // Only the first name is looked at, compared case-sensitively. Movie, AllowFullScreen and
    // CallFunction map to DISPIDs 1, 2 and 3; anything else gives DISP_E_UNKNOWNNAME.
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT, LCID, DISPID* id) override
    {
        const wchar_t* members[] = {L"Movie", L"AllowFullScreen", L"CallFunction"};
        for (DISPID i = 0; i < 3; ++i) {
            if (std::wstring(names[0]) == members[i]) {
                *id = i + 1;
                return S_OK;
            }
        }
        return DISP_E_UNKNOWNNAME;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                                     EXCEPINFO*, UINT*) override
    {
        // Only a call with exactly one BSTR argument carries text; any other shape counts as an
        // empty string.
        const std::wstring argument =
            params->cArgs == 1 && params->rgvarg[0].vt == VT_BSTR ? params->rgvarg[0].bstrVal : L"";
        // Movie is recorded on any call, whatever the flags. AllowFullScreen is recorded and
        // stored only on a property put.
        if (id == 1 || (id == 2 && (flags & DISPATCH_PROPERTYPUT))) {
            if (id == 2)
                allowFullScreen_ = argument;
            g_playerCalls.push_back((id == 1 ? L"Movie=" : L"AllowFullScreen=") + argument);
            return S_OK;
        }
        // Other calls answer with the stored AllowFullScreen text, which covers a get of DISPID 2.
        // CallFunction records its request and instead answers g_playerStateAnswer when the
        // request contains jwGetState, otherwise nothing.
        std::wstring answer = allowFullScreen_;
        if (id == 3) {
            g_playerCalls.push_back(argument);
            answer = argument.find(L"jwGetState") != std::wstring::npos ? g_playerStateAnswer : L"";
        }
        // An empty answer leaves result as the caller set it. A non-empty one is a newly allocated
        // BSTR that the caller must free.
        if (result && !answer.empty()) {
            result->vt = VT_BSTR;
            result->bstrVal = ::SysAllocString(answer.c_str());
        }
        return S_OK;
    }

    // The movie calling its host.
    void Fire(const wchar_t* request)
    {
        // The request goes to the advised sink as a single BSTR method argument. It is freed once
        // Invoke returns, so a sink that keeps it must copy it. Without a sink nothing is called.
        VARIANT argument;
        argument.vt = VT_BSTR;
        argument.bstrVal = ::SysAllocString(request);
        DISPPARAMS params = {&argument, nullptr, 1, 0};
        if (sink_)
            sink_->Invoke(197, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr);
        ::SysFreeString(argument.bstrVal);
    }
    HWND window() const { return window_; }

private:
    ~StandInPlayer() = default;

    // Starts at 1 for the creating reference, which CreateInstance drops after its QueryInterface.
    ULONG refs_ = 1;
    HWND window_ = nullptr;
    bool enumerated_ = false;
    // Set only by Advise and cleared only by Unadvise.
    IDispatch* sink_ = nullptr;
    std::wstring allowFullScreen_;
};

// The player the factory made last.
inline StandInPlayer* g_player = nullptr;

// AddRef and Release return constants and never delete, so the factory is not counted and its
// storage must outlive every use by COM.
class StandInFactory final : public IClassFactory {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override
    {
        *object = nullptr;
        if (riid != IID_IUnknown && riid != IID_IClassFactory)
            return E_NOINTERFACE;
        *object = this;
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID riid, void** object) override
    {
        if (outer)
            return CLASS_E_NOAGGREGATION;
        // Each creation overwrites g_player. It holds no reference of its own, so it stays valid
        // only while the caller keeps the interface QueryInterface gave it.
        g_player = new StandInPlayer;
        const HRESULT hr = g_player->QueryInterface(riid, object);
        g_player->Release();
        return hr;
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }
};
