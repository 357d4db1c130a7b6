// Script host and script site on the system's JScript engine; see du_script.h.
#include "script/du_script.h"

#include "scoped_handle.h"
#include "skin/skin_file.h"

#include <cwchar>

namespace {

// Named items are visible to the script, their members become global names
// (SCRIPTITEM_GLOBALMEMBERS), and they are marked persistent.
constexpr DWORD kNamedItemFlags = SCRIPTITEM_ISVISIBLE | SCRIPTITEM_GLOBALMEMBERS | SCRIPTITEM_ISPERSISTENT;
constexpr DWORD kScriptTextFlags = SCRIPTTEXT_ISVISIBLE | SCRIPTTEXT_ISPERSISTENT;

// Accepts a name of 1 to kScriptNameMax - 1 characters. wcsnlen stops at the bound, so a long name
// is never read to its end: 1023 characters pass, while 1024, 0 and null fail.
bool IsScriptName(const wchar_t* name)
{
    if (!name)
        return false;
    size_t length = wcsnlen(name, kScriptNameMax);
    return length > 0 && length < kScriptNameMax;
}

// Invoke hands back the script's exception text; nobody shows it.
void ClearException(EXCEPINFO& exception)
{
    ::SysFreeString(exception.bstrSource);
    ::SysFreeString(exception.bstrDescription);
    ::SysFreeString(exception.bstrHelpFile);
    // Zeroing after the frees lets CallFunction reuse one EXCEPINFO for both of its calls without
    // freeing the same strings twice.
    exception = EXCEPINFO{};
}

// The one receiver shared by every site; OnScriptError reads it at each error, so a change reaches
// sites that already exist.
duScriptErrorHandler g_errorHandler = nullptr;

duScriptError ErrorOf(IActiveScriptError* error)
{
    duScriptError report;
    DWORD context = 0;
    ULONG line = 0;
    LONG column = 0;
    // Both positions are counted from zero.
    if (SUCCEEDED(error->GetSourcePosition(&context, &line, &column))) {
        report.line = line + 1;
        report.column = column + 1;
    }
    EXCEPINFO exception = {};
    if (SUCCEEDED(error->GetExceptionInfo(&exception))) {
        // The deferred fill-in must run before bstrDescription is read, because until then the
        // description may not be filled.
        if (exception.pfnDeferredFillIn)
            exception.pfnDeferredFillIn(&exception);
        if (exception.bstrDescription)
            report.description = exception.bstrDescription;
        ClearException(exception);
    }
    return report;
}

}  // namespace

void duSetScriptErrorHandler(duScriptErrorHandler handler)
{
    // Passing null goes back to dropping errors.
    g_errorHandler = handler;
}

std::wstring MakeSkinScriptText(const BYTE* bytes, size_t size)
{
    // The appended call is the last line of the text, so it runs after all of the skin script's
    // top-level code.
    return SkinTextFromBytes(bytes, size) + L"\r\nCollectGarbage();\r\n";
}

// ---- duJScriptSite ----

HRESULT STDMETHODCALLTYPE duJScriptSite::QueryInterface(REFIID riid, void** object)
{
    if (!object)
        return E_POINTER;
    // IUnknown and IActiveScriptSite hand out the same pointer. The interrupt-poll interface is a
    // separate base, so its pointer differs.
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, __uuidof(IActiveScriptSite))) {
        // The site lives as long as its host; the count is not what keeps it alive.
        *object = static_cast<IActiveScriptSite*>(this);
        return S_OK;
    }
    if (IsEqualIID(riid, __uuidof(IActiveScriptSiteInterruptPoll))) {
        *object = static_cast<IActiveScriptSiteInterruptPoll*>(this);
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

// The count is kept only as a number; no value of it, including zero, frees the site.
ULONG STDMETHODCALLTYPE duJScriptSite::AddRef() { return static_cast<ULONG>(::InterlockedIncrement(&refs_)); }

ULONG STDMETHODCALLTYPE duJScriptSite::Release() { return static_cast<ULONG>(::InterlockedDecrement(&refs_)); }

// E_NOTIMPL leaves the engine on its default locale.
HRESULT STDMETHODCALLTYPE duJScriptSite::GetLCID(LCID*) { return E_NOTIMPL; }

HRESULT STDMETHODCALLTYPE duJScriptSite::GetItemInfo(LPCOLESTR name, DWORD mask, IUnknown** item, ITypeInfo**)
{
    // Only the object itself is offered; an engine that asks for type information alone is refused.
    if (!(mask & SCRIPTINFO_IUNKNOWN) || !name || wcsnlen(name, kScriptNameMax) >= kScriptNameMax)
        return TYPE_E_ELEMENTNOTFOUND;
    if (!item)
        return E_POINTER;
    // The lookup is exact and case-sensitive (std::map of wstring).
    auto found = items_.find(name);
    *item = found != items_.end() ? found->second : nullptr;
    // A name recorded with a null object is refused just like an unknown name.
    if (!*item)
        return TYPE_E_ELEMENTNOTFOUND;
    // The engine releases what it receives; without this reference it would take one of the owner's.
    (*item)->AddRef();
    return S_OK;
}

HRESULT STDMETHODCALLTYPE duJScriptSite::GetDocVersionString(BSTR* version)
{
    if (!version)
        return E_POINTER;
    *version = nullptr;
    // A null BSTR with S_OK tells the engine there is no document version.
    return S_OK;
}

HRESULT STDMETHODCALLTYPE duJScriptSite::OnScriptTerminate(const VARIANT*, const EXCEPINFO*) { return S_OK; }
HRESULT STDMETHODCALLTYPE duJScriptSite::OnStateChange(SCRIPTSTATE) { return S_OK; }
// The program drops script errors (a skin script is an optional extra); a tool may receive them.
HRESULT STDMETHODCALLTYPE duJScriptSite::OnScriptError(IActiveScriptError* error)
{
    if (g_errorHandler && error)
        g_errorHandler(ErrorOf(error));
    return S_OK;
}

HRESULT STDMETHODCALLTYPE duJScriptSite::OnEnterScript()
{
    // Only the outermost entry records the time. For example, with an outer entry at tick 1000 and
    // a nested one at 5000, enteredAt_ stays 1000, so the limit covers the whole outer call.
    if (entered_++ == 0)
        enteredAt_ = ::GetTickCount();
    return S_OK;
}

HRESULT STDMETHODCALLTYPE duJScriptSite::OnLeaveScript()
{
    // A leave without a matching enter is ignored, which keeps the depth from going below zero.
    if (entered_ > 0)
        --entered_;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE duJScriptSite::QueryContinue()
{
    // The unsigned subtraction survives tick wrap-around: 0x100 - 0xFFFFFF00 gives 0x200, which is
    // 512 ms. Outside any entry the answer is always S_OK; S_FALSE asks the engine to stop.
    return entered_ > 0 && ::GetTickCount() - enteredAt_ >= runLimitMs_ ? S_FALSE : S_OK;
}

// ---- duScriptHost ----

duScriptHost::duScriptHost()
{
    // S_FALSE (already initialized on this thread) also counts as success, so the destructor
    // balances it; a failure such as a different apartment mode skips the matching CoUninitialize.
    comInitialized_ = SUCCEEDED(::CoInitialize(nullptr));
}

duScriptHost::~duScriptHost()
{
    // The engine goes first, then the site's raw pointers, then the references that back them; COM
    // is uninitialized only after every COM pointer is gone.
    Close();
    site_.ClearItems();
    namedObjects_.clear();
    if (comInitialized_)
        ::CoUninitialize();
}

void duScriptHost::Close()
{
    // The dispatch and parse pointers come from the engine and are dropped before it is
    // disconnected and closed. A collectGarbageId_ of 0 marks the host as empty.
    globalEx_.reset();
    global_.reset();
    parser_.reset();
    if (engine_) {
        engine_->SetScriptState(SCRIPTSTATE_DISCONNECTED);
        engine_->SetScriptState(SCRIPTSTATE_CLOSED);
        engine_.reset();
    }
    collectGarbageId_ = 0;
}

int duScriptHost::RunScript(const wchar_t* text)
{
    if (!text)
        return 0;
    // A second script replaces the first instead of leaking its engine.
    Close();

    // Each failure records its HRESULT and tears down whatever was built so far, so the host ends
    // empty and RunScript returns 0.
    auto fail = [this](HRESULT result) {
        lastResult_ = result;
        Close();
        return 0;
    };
    // Looking one character past the limit tells an exactly 32768-character text (accepted) from a
    // longer one (refused) without scanning the whole text.
    if (wcsnlen(text, kMaxScriptLength + 1) > kMaxScriptLength)
        return fail(HRESULT_FROM_WIN32(ERROR_FILE_TOO_LARGE));

    CLSID jscript;
    HRESULT result = ::CLSIDFromProgID(L"JScript", &jscript);
    if (FAILED(result))
        return fail(result);
    result = ::CoCreateInstance(jscript, nullptr, CLSCTX_ALL, __uuidof(IActiveScript), engine_.put_void());
    if (FAILED(result))
        return fail(result);
    // AddScriptObject needs the engine made here, so named items reach functions called later, not
    // the top-level code run below.
    result = engine_->SetScriptSite(&site_);
    if (FAILED(result))
        return fail(result);
    result = engine_->QueryInterface(__uuidof(IActiveScriptParse), parser_.put_void());
    if (FAILED(result))
        return fail(result);
    result = parser_->InitNew();
    if (FAILED(result))
        return fail(result);
    // Empty text is refused only after the engine is built; fail then closes that engine again.
    if (!*text)
        return fail(E_INVALIDARG);
    result = parser_->ParseScriptText(text, nullptr, nullptr, nullptr, 0, 0, kScriptTextFlags, nullptr, nullptr);
    if (FAILED(result))
        return fail(result);
    // The script's top-level code runs now.
    result = engine_->SetScriptState(SCRIPTSTATE_CONNECTED);
    if (FAILED(result))
        return fail(result);
    result = engine_->GetScriptDispatch(nullptr, global_.put());
    // A null global object with a success code is treated as E_NOINTERFACE.
    if (FAILED(result) || !global_)
        return fail(FAILED(result) ? result : E_NOINTERFACE);
    result = global_->QueryInterface(__uuidof(IDispatchEx), globalEx_.put_void());
    if (FAILED(result))
        return fail(result);

    DISPID id = DISPID_STARTENUM;
    // Enumeration starts at DISPID_STARTENUM, each call yields the next id, and S_FALSE ends the
    // loop.
    while (globalEx_->GetNextDispID(fdexEnumAll, id, &id) == S_OK) {
        ScopedBstr name;
        if (SUCCEEDED(globalEx_->GetMemberName(id, name.put())) && name &&
            std::wcscmp(name.get(), L"CollectGarbage") == 0) {
            collectGarbageId_ = id;
            break;
        }
    }
    if (collectGarbageId_ == 0) {
        // Some engines (Wine's) leave built-in functions out of the enumeration; ask by name.
        ScopedBstr name(::SysAllocString(L"CollectGarbage"));
        DISPID byName = DISPID_UNKNOWN;
        result = name ? globalEx_->GetDispID(name.get(), fdexNameCaseSensitive, &byName) : E_OUTOFMEMORY;
        if (FAILED(result))
            return fail(result);
        collectGarbageId_ = byName;
    }
    // Both 0 and DISPID_UNKNOWN mean that no usable id was found.
    if (collectGarbageId_ == 0 || collectGarbageId_ == DISPID_UNKNOWN)
        return fail(DISP_E_UNKNOWNNAME);
    lastResult_ = S_OK;
    return 1;
}

int duScriptHost::AddScriptObject(IUnknown* object, const wchar_t* name)
{
    if (!IsScriptName(name) || !object || !engine_)
        return 0;
    // The reference is kept even if AddNamedItem then fails. A repeated name replaces the site's
    // entry, but both references stay until the host is destroyed.
    namedObjects_.push_back(ComPtr<IUnknown>::Copy(object));
    site_.SetItem(name, object);
    lastResult_ = engine_->AddNamedItem(name, kNamedItemFlags);
    return SUCCEEDED(lastResult_) ? 1 : 0;
}

bool duScriptHost::HasFunction(const wchar_t* name) const
{
    if (!global_ || !IsScriptName(name))
        return false;
    // GetIDsOfNames takes non-const name pointers, so the name is copied into a writable buffer
    // first.
    std::wstring copy(name);
    LPOLESTR names[] = {&copy[0]};
    DISPID id = DISPID_UNKNOWN;
    return SUCCEEDED(global_->GetIDsOfNames(IID_NULL, names, 1, LOCALE_SYSTEM_DEFAULT, &id));
}

int duScriptHost::CallFunction(const wchar_t* name, int count, VARIANT* arguments)
{
    // A count of 0 may come with null arguments; a positive count may not.
    if (!global_ || !IsScriptName(name) || count < 0 || (count > 0 && !arguments))
        return 0;
    std::wstring copy(name);
    LPOLESTR names[] = {&copy[0]};
    DISPID id = DISPID_UNKNOWN;
    lastResult_ = global_->GetIDsOfNames(IID_NULL, names, 1, LOCALE_SYSTEM_DEFAULT, &id);
    if (FAILED(lastResult_))
        return 0;

    // No named arguments are passed; the arguments go through in the caller's array order.
    DISPPARAMS parameters = {arguments, nullptr, static_cast<UINT>(count), 0};
    EXCEPINFO exception = {};
    UINT badArgument = 0;
    try {
        ScopedVariant result;
        // Invoke's result lands in lastResult_, while its return value and exception text are
        // discarded; the return of this method depends only on the collection below.
        lastResult_ = global_->Invoke(id, IID_NULL, LOCALE_SYSTEM_DEFAULT, DISPATCH_METHOD, &parameters,
                                      result.put(), &exception, &badArgument);
        ClearException(exception);
    } catch (...) {
        ClearException(exception);
        return 0;
    }

    // Handlers create garbage on every notification; collect it right away.
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    HRESULT collected = E_FAIL;
    try {
        ScopedVariant result;
        // collectGarbageId_ and globalEx_ come from the successful RunScript that also set
        // global_; Close resets all three together.
        collected = globalEx_->InvokeEx(collectGarbageId_, LOCALE_SYSTEM_DEFAULT, DISPATCH_METHOD, &none,
                                        result.put(), &exception, nullptr);
        ClearException(exception);
    } catch (...) {
        ClearException(exception);
        return 0;
    }
    // Only S_OK counts as success, so S_FALSE from the collection also returns 0.
    return collected == S_OK ? 1 : 0;
}
