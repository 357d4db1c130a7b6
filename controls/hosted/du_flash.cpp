// duFlash: creating the ActiveX control in its container, its events, and the player calls.
#include "hosted/du_flash.h"

#include "du_control_parts.h"
#include "hosted/du_flash_container.h"
#include "core/du_values.h"

#include <ocidl.h>

#include <cwchar>

namespace {

// kLoad is a swprintf format whose %ls takes the media file; the other requests are sent through
// CallFunction as they stand.
const wchar_t kLoad[] = L"<invoke name=\"jwLoad\" returntype=\"xml\"><arguments><string>%ls</string></arguments></invoke>";
const wchar_t kPlay[] =
    L"<invoke name=\"jwPlay\" returntype=\"xml\"><arguments><Boolean>true</Boolean></arguments></invoke>";
const wchar_t kPause[] = L"<invoke name=\"jwPause\" returntype=\"xml\"><arguments></arguments></invoke>";
const wchar_t kStop[] = L"<invoke name=\"jwStop\" returntype=\"xml\"><arguments></arguments></invoke>";
const wchar_t kGetState[] = L"<invoke name=\"jwGetState\" returntype=\"xml\"></invoke>";

// Maps the exact XML answers of jwGetState to the DU_FLASH_* states; GetPlayState matches them in
// any case, and any other answer gives DU_FLASH_UNKNOWN.
const struct {
    LPCWSTR answer;
    int state;
} kStates[] = {
    {L"<string>PAUSED</string>", DU_FLASH_PAUSED},
    {L"<string>PLAYING</string>", DU_FLASH_PLAYING},
    {L"<string>IDLE</string>", DU_FLASH_IDLE},
    {L"<string>BUFFERING</string>", DU_FLASH_BUFFERING},
};

// Owns a BSTR argument or result.
struct Bstr {
    BSTR value = nullptr;
    explicit Bstr(LPCWSTR text) : value(::SysAllocString(text)) {}
    Bstr() = default;
    // SysFreeString accepts null, so a default-constructed Bstr frees nothing; copying is deleted
    // so that each string is freed only once.
    ~Bstr() { ::SysFreeString(value); }
    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;
};

DISPID DispatchId(IDispatch* object, LPCWSTR name)
{
    DISPID id = DISPID_UNKNOWN;
    LPOLESTR names[1] = {const_cast<LPOLESTR>(name)};
    // A lookup failure is folded into DISPID_UNKNOWN, which InvokeText takes to mean that there is
    // no such member.
    if (FAILED(object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id)))
        return DISPID_UNKNOWN;
    return id;
}

// Invokes a member with one string argument (or none); the result converted to text.
bool InvokeText(IDispatch* object, LPCWSTR name, WORD flags, LPCWSTR argument, std::wstring* result)
{
    if (!object)
        return false;
    const DISPID id = DispatchId(object, name);
    if (id == DISPID_UNKNOWN)
        return false;
    // `text` owns the BSTR until the function returns, and `value` only borrows it, so `value` is
    // never cleared; clearing it as well would free the string twice.
    Bstr text(argument ? argument : L"");
    VARIANT value;
    ::VariantInit(&value);
    value.vt = VT_BSTR;
    value.bstrVal = text.value;
    DISPID put = DISPID_PROPERTYPUT;
    // A property put needs the single named argument DISPID_PROPERTYPUT; a get or method call has
    // none, and with no argument a get sends {null, null, 0, 0}.
    DISPPARAMS params = {argument ? &value : nullptr, flags == DISPATCH_PROPERTYPUT ? &put : nullptr,
                         argument ? 1u : 0u, flags == DISPATCH_PROPERTYPUT ? 1u : 0u};
    VARIANT answer;
    ::VariantInit(&answer);
    if (FAILED(object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, &answer, nullptr, nullptr)))
        return false;
    if (result) {
        VARIANT converted;
        ::VariantInit(&converted);
        // When a result is wanted, an empty answer or one that cannot become a BSTR empties
        // *result and returns false; a number answer such as 3 comes back as "3".
        const bool ok = answer.vt != VT_EMPTY && SUCCEEDED(::VariantChangeType(&converted, &answer, 0, VT_BSTR));
        result->assign(ok && converted.bstrVal ? converted.bstrVal : L"");
        ::VariantClear(&converted);
        if (!ok) {
            ::VariantClear(&answer);
            return false;
        }
    }
    ::VariantClear(&answer);
    return true;
}

}  // namespace

duFlash::~duFlash()
{
    // Each sink is told to Disconnect, then unadvised with its cookie, and the reference it
    // received from `new` is released last.
    for (Connection& connection : connections_) {
        connection.sink->Disconnect();
        if (connection.point)
            connection.point->Unadvise(connection.cookie);
        connection.sink->Release();
    }
    // The OLE object is closed before the dispatch and object references are dropped, and the
    // container's reference from `new` is released last.
    if (ole_)
        ole_->Close(OLECLOSE_SAVEIFDIRTY);
    flash_.reset();
    ole_.reset();
    if (container_)
        container_->Release();
}

void duFlash::RegisterControlProperty()
{
    AddProperty(DU_PROP_STRING, L"url", url_, DU_FLASH_TEXT_CAPACITY);
}

bool duFlash::CreateControl()
{
    CLSID clsid = {};
    // Without a ProgID registration, creation ends here and OnCreate leaves the control empty.
    if (FAILED(::CLSIDFromProgID(ProgId(), &clsid)))
        return false;
    ComPtr<IOleObject> ole;
    if (FAILED(::CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IOleObject, ole.put_void())) || !ole)
        return false;
    HWND host = GetHwnd();
    // The container starts with the reference from `new`; it is released on failure, and on
    // success container_ keeps it until the destructor.
    auto* container = new CControlContainer(host);
    RECT rect = duRectOf(this);
    // SetClientSite comes before DoVerb(OLEIVERB_SHOW), which activates the object in the host
    // window at the control's rectangle.
    if (FAILED(ole->SetClientSite(container)) ||
        FAILED(ole->DoVerb(OLEIVERB_SHOW, nullptr, container, 0, host, &rect))) {
        ole->Close(OLECLOSE_NOSAVE);
        container->Release();
        return false;
    }
    // The fields are set only once every step has passed, so a failed creation leaves ole_ and
    // container_ null and every player call returns at once.
    ole_ = std::move(ole);
    container_ = container;
    return true;
}

void duFlash::ConnectSinks()
{
    // One sink is advised on each connection point the object offers, with that point's own
    // interface ID; an object that is not a connection-point container gets no sinks.
    ComPtr<IConnectionPointContainer> points = ole_.try_query<IConnectionPointContainer>();
    ComPtr<IEnumConnectionPoints> enumerator;
    if (!points || FAILED(points->EnumConnectionPoints(enumerator.put())) || !enumerator)
        return;
    ComPtr<IDispatch> control = ole_.try_query<IDispatch>();
    for (;;) {
        ComPtr<IConnectionPoint> point;
        ULONG fetched = 0;
        // The loop stops on S_FALSE, on an error, or when no point is fetched.
        if (enumerator->Next(1, point.put(), &fetched) != S_OK || fetched != 1 || !point)
            break;
        IID iid = {};
        if (FAILED(point->GetConnectionInterface(&iid)))
            continue;
        auto* sink = new duFlashEventSink(this, iid, control.get());
        DWORD cookie = 0;
        // A refused Advise releases the sink made for it; only advised sinks are kept, with the
        // cookie that Unadvise needs later.
        if (FAILED(point->Advise(sink, &cookie))) {
            sink->Release();
            continue;
        }
        connections_.push_back(Connection{std::move(point), cookie, sink});
    }
}

void duFlash::OnCreate()
{
    if (!CreateControl())
        return;
    ConnectSinks();
    // Sinks are advised before Movie is put; without IDispatch the URL and full-screen values are
    // not sent.
    flash_ = ole_.try_query<IDispatch>();
    if (flash_) {
        PutProperty(L"Movie", url_);
        PutProperty(L"AllowFullScreen", L"true");
    }
    ComPtr<IOleWindow> window = ole_.try_query<IOleWindow>();
    HWND hwnd = nullptr;
    // The control's own window, when it reports one, is handed to duHwndObj through AttachHwnd.
    if (window && SUCCEEDED(window->GetWindow(&hwnd)))
        AttachHwnd(hwnd);
}

void duFlash::Resize(const RECT* parent)
{
    duHwndObj::Resize(parent);
    if (!ole_)
        return;
    // duRectOf is read after the base resize, and that one rectangle serves as both the position
    // and the clip rectangle.
    if (ComPtr<IOleInPlaceObject> inPlace = ole_.try_query<IOleInPlaceObject>()) {
        const RECT rect = duRectOf(this);
        inPlace->SetObjectRects(&rect, &rect);
    }
}

bool duFlash::PutProperty(LPCWSTR name, LPCWSTR value)
{
    return InvokeText(flash_.get(), name, DISPATCH_PROPERTYPUT, value, nullptr);
}

bool duFlash::GetProperty(LPCWSTR name, std::wstring* value)
{
    return InvokeText(flash_.get(), name, DISPATCH_PROPERTYGET, nullptr, value);
}

bool duFlash::Call(const std::wstring& request, std::wstring* answer)
{
    std::wstring text;
    // The answer is copied out even on failure, when it is empty.
    const bool answered = InvokeText(flash_.get(), L"CallFunction", DISPATCH_METHOD, request.c_str(), &text);
    if (answer)
        *answer = text;
    return answered;
}

void duFlash::OnPlayerReady()
{
    ready_ = true;
    // A media file set before the player was ready was only stored; it is loaded now.
    if (*media_)
        SetMediaFile(media_);
}

LPCWSTR duFlash::GetUrl() { return url_; }

void duFlash::SetUrl(LPCWSTR url)
{
    // The URL is stored even before the control exists; OnCreate later puts the stored value as
    // Movie.
    duCopyString(url_, DU_FLASH_TEXT_CAPACITY, url);
    if (flash_)
        PutProperty(L"Movie", url_);
}

IDispatch* duFlash::GetFlashObject() { return flash_.get(); }
CControlContainer* duFlash::GetContainerObject() { return container_; }
LPCWSTR duFlash::GetMediaFile() { return media_; }

void duFlash::SetMediaFile(LPCWSTR file)
{
    if (file) {
        // Copied through a buffer: the argument may be this very field.
        wchar_t copy[DU_FLASH_TEXT_CAPACITY];
        duCopyString(copy, file);
        duCopyString(media_, copy);
        if (!flash_ || !ready_)
            return;
        // Sized for the format plus a full media field; for "a.flv" the string is cut to the
        // length swprintf returns, and if formatting fails, nothing is sent.
        std::wstring request(sizeof(kLoad) / sizeof(wchar_t) + DU_FLASH_TEXT_CAPACITY, L'\0');
        const int length = std::swprintf(&request[0], request.size(), kLoad, media_);
        if (length > 0) {
            request.resize(static_cast<size_t>(length));
            Call(request);
        }
        return;
    }
    if (!flash_ || !ready_)
        return;
    std::wstring state;
    // A null file only plays when the player answers with a state other than PLAYING; if the state
    // call fails, nothing is sent.
    if (Call(kGetState, &state) && !duEqualsNoCase(state.c_str(), L"<string>PLAYING</string>"))
        Call(kPlay);
}

int duFlash::GetPlayState()
{
    std::wstring answer;
    if (!flash_ || !Call(kGetState, &answer))
        return DU_FLASH_UNKNOWN;
    for (const auto& row : kStates) {
        if (duEqualsNoCase(answer.c_str(), row.answer))
            return row.state;
    }
    return DU_FLASH_UNKNOWN;
}

void duFlash::PauseMedia()
{
    // The state is asked for first, so nothing is sent while the player is idle, paused, buffering
    // or unknown.
    if (GetPlayState() == DU_FLASH_PLAYING)
        Call(kPause);
}

void duFlash::StopMedia()
{
    if (flash_)
        Call(kStop);
}

BOOL duFlash::IsAllowFullScreen()
{
    std::wstring value;
    // TRUE only when the control answers and the value reads "true" in any case.
    return flash_ && GetProperty(L"AllowFullScreen", &value) && duEqualsNoCase(value.c_str(), L"true") ? TRUE : FALSE;
}

void duFlash::SetAllowFullScreen(BOOL allow)
{
    if (flash_)
        PutProperty(L"AllowFullScreen", allow ? L"true" : L"false");
}
