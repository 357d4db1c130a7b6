// The minimal OLE control container a duFlash hosts its ActiveX control in (client site and
// in-place site over the host window), and the event sink advised on each of the control's
// connection points.
#pragma once

#include <ocidl.h>
#include <oleidl.h>
#include <windows.h>

#include <map>
#include <string>

class duFlash;

class CControlContainer final : public IOleClientSite, public IOleInPlaceSite {
public:
    explicit CControlContainer(HWND host) : host_(host) {}
    CControlContainer(const CControlContainer&) = delete;
    CControlContainer& operator=(const CControlContainer&) = delete;

    HWND GetHostHwnd() const { return host_; }

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    // IOleClientSite
    HRESULT STDMETHODCALLTYPE SaveObject() override;
    HRESULT STDMETHODCALLTYPE GetMoniker(DWORD assign, DWORD which, IMoniker** moniker) override;
    HRESULT STDMETHODCALLTYPE GetContainer(IOleContainer** container) override;
    HRESULT STDMETHODCALLTYPE ShowObject() override;
    HRESULT STDMETHODCALLTYPE OnShowWindow(BOOL show) override;
    HRESULT STDMETHODCALLTYPE RequestNewObjectLayout() override;
    // IOleWindow
    HRESULT STDMETHODCALLTYPE GetWindow(HWND* hwnd) override;
    HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL enter) override;
    // IOleInPlaceSite
    HRESULT STDMETHODCALLTYPE CanInPlaceActivate() override;
    HRESULT STDMETHODCALLTYPE OnInPlaceActivate() override;
    HRESULT STDMETHODCALLTYPE OnUIActivate() override;
    HRESULT STDMETHODCALLTYPE GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** doc, LPRECT position,
                                               LPRECT clip, LPOLEINPLACEFRAMEINFO info) override;
    HRESULT STDMETHODCALLTYPE Scroll(SIZE extent) override;
    HRESULT STDMETHODCALLTYPE OnUIDeactivate(BOOL undoable) override;
    HRESULT STDMETHODCALLTYPE OnInPlaceDeactivate() override;
    HRESULT STDMETHODCALLTYPE DiscardUndoState() override;
    HRESULT STDMETHODCALLTYPE DeactivateAndUndo() override;
    HRESULT STDMETHODCALLTYPE OnPosRectChange(LPCRECT position) override;

private:
    ~CControlContainer() = default;

    HWND host_;
    LONG refs_ = 1;
};

// Answers every event of one connection with E_NOTIMPL after turning its arguments into text; a
// text containing name="playerReady" tells the owning duFlash that the movie is ready.
class duFlashEventSink final : public IDispatch {
public:
    // The names of the connection's events come from the control's type information, when any.
    duFlashEventSink(duFlash* owner, REFIID iid, IDispatch* control);
    duFlashEventSink(const duFlashEventSink&) = delete;
    duFlashEventSink& operator=(const duFlashEventSink&) = delete;

    // The owner is gone: later events are only answered.
    void Disconnect() { owner_ = nullptr; }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) override;
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) override;
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                                     EXCEPINFO* excepInfo, UINT* argErr) override;

private:
    ~duFlashEventSink() = default;

    LONG refs_ = 1;
    IID iid_;
    std::map<DISPID, std::wstring> names_;
    duFlash* owner_;
};

// The text of an event's arguments (last to first, as they were passed), concatenated.
std::wstring duFlashArgumentsText(const DISPPARAMS* params);
