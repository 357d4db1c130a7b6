// The skin's script host: a JScript engine through Active Scripting, the script site that hands it
// the named items ("winManager", "resManager"), and the calls of event handlers by name.
// Everything here lives on the user-interface thread inside its single-threaded apartment.
#pragma once

#include <windows.h>
#include <activscp.h>
#include <dispex.h>

#include "com_ptr.h"

#include <cstddef>
#include <map>
#include <string>
#include <vector>

// Longer script text is not run: Wine's JScript overflows the stack compiling a member chain of
// 30,000 links, and every construct tried stays within it at this length.
constexpr size_t kMaxScriptLength = 32768;

// Names of named items and of called functions must be shorter than this.
constexpr size_t kScriptNameMax = 1024;

// The text RunScript gets for a skin's DirectUI.js (UTF-16LE after its mark, skin_file.h): the
// script followed by a call of CollectGarbage, so that the engine's global object has met it.
std::wstring MakeSkinScriptText(const BYTE* bytes, size_t size);

// A script that has run this long without returning is stopped where the engine asks.
constexpr DWORD kScriptRunLimitMs = 10000;

// A script error as the engine hands it to the site: where (1-based line and column of the skin's
// script) and the engine's description.
struct duScriptError {
    unsigned long line = 0;
    long column = 0;
    std::wstring description;
};
using duScriptErrorHandler = void (*)(const duScriptError& error);
// The receiver of every script site's errors on this process; null (the program's default) drops
// them. Tools set it to show skin authors their mistakes.
void duSetScriptErrorHandler(duScriptErrorHandler handler);

// The Active Scripting site. It lives inside its host, so its reference count only counts. The
// objects of its table belong to whoever added them. Engines that poll the site are told to stop
// a script that runs past its limit (Wine's engine never polls, and cannot be interrupted).
class duJScriptSite : public IActiveScriptSite, public IActiveScriptSiteInterruptPoll {
public:
    duJScriptSite() = default;
    duJScriptSite(const duJScriptSite&) = delete;
    duJScriptSite& operator=(const duJScriptSite&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE GetLCID(LCID* lcid) override;
    HRESULT STDMETHODCALLTYPE GetItemInfo(LPCOLESTR name, DWORD mask, IUnknown** item,
                                          ITypeInfo** typeInfo) override;
    HRESULT STDMETHODCALLTYPE GetDocVersionString(BSTR* version) override;
    HRESULT STDMETHODCALLTYPE OnScriptTerminate(const VARIANT* result, const EXCEPINFO* exception) override;
    HRESULT STDMETHODCALLTYPE OnStateChange(SCRIPTSTATE state) override;
    HRESULT STDMETHODCALLTYPE OnScriptError(IActiveScriptError* error) override;
    HRESULT STDMETHODCALLTYPE OnEnterScript() override;
    HRESULT STDMETHODCALLTYPE OnLeaveScript() override;
    HRESULT STDMETHODCALLTYPE QueryContinue() override;

    // The time one entry into the script may run before QueryContinue asks the engine to stop.
    void SetRunLimit(DWORD milliseconds) { runLimitMs_ = milliseconds; }

    // Records name -> object, replacing an earlier object of that name.
    void SetItem(const std::wstring& name, IUnknown* object) { items_[name] = object; }
    void ClearItems() { items_.clear(); }

private:
    LONG refs_ = 0;
    std::map<std::wstring, IUnknown*> items_;
    int entered_ = 0;  // nested entries: a handler can call back into the script
    DWORD enteredAt_ = 0;
    DWORD runLimitMs_ = kScriptRunLimitMs;
};

// One script per skin. Empty until RunScript succeeds; every call into an empty host does nothing.
class duScriptHost {
public:
    duScriptHost();
    ~duScriptHost();
    duScriptHost(const duScriptHost&) = delete;
    duScriptHost& operator=(const duScriptHost&) = delete;

    // Starts the engine on text (at most kMaxScriptLength characters) and finds the global
    // "CollectGarbage" (in the enumeration of the global object, else by name); 1, or 0 with no
    // engine left.
    int RunScript(const wchar_t* text);
    // Makes object visible to the script's functions under name, holding a reference to it for
    // as long as the host exists; 1 / 0.
    int AddScriptObject(IUnknown* object, const wchar_t* name);
    // Calls the global function name with count arguments (DISPPARAMS order, last argument first),
    // then collects garbage; 1 when the collection succeeded, 0 when nothing could be called.
    int CallFunction(const wchar_t* name, int count, VARIANT* arguments);

    // Whether the script defines a global of that name (a handler it would call).
    bool HasFunction(const wchar_t* name) const;
    bool HasEngine() const { return static_cast<bool>(engine_); }
    HRESULT GetLastResult() const { return lastResult_; }
    DISPID GetCollectGarbageId() const { return collectGarbageId_; }
    duJScriptSite& GetSite() { return site_; }

private:
    void Close();

    HRESULT lastResult_ = S_OK;
    DISPID collectGarbageId_ = 0;
    ComPtr<IActiveScript> engine_;
    ComPtr<IActiveScriptParse> parser_;
    ComPtr<IDispatch> global_;
    ComPtr<IDispatchEx> globalEx_;
    duJScriptSite site_;
    std::vector<ComPtr<IUnknown>> namedObjects_;
    bool comInitialized_ = false;
};
