// Script shells over engine objects; see du_script_shell.h.
#include "core/du_script_shell.h"

#include "core/du_object.h"
#include "core/du_type_info_cache.h"

#include <exception>
#include <map>
#include <set>
#include <vector>

namespace {

class duScriptShell;

// Live objects and their shells; every shell that exists, live or cut off.
std::map<duObject*, duScriptShell*> g_shellOf;
std::set<IUnknown*> g_shells;

// The engine object behind a pointer a member handed back, or null for anything else.
duObject* EngineObjectOf(IUnknown* pointer)
{
    void* answer = nullptr;
    // An engine object answers its own interface with itself and adds no reference.
    if (!pointer || duIsScriptShell(pointer) || FAILED(pointer->QueryInterface(IID_IduObject, &answer)) ||
        answer != static_cast<void*>(pointer))
        return nullptr;
    return static_cast<duObject*>(static_cast<IDispatch*>(pointer));
}

class duScriptShell final : public IDispatch {
public:
    explicit duScriptShell(duObject* target) : target_(target) { g_shells.insert(this); }
    duScriptShell(const duScriptShell&) = delete;
    duScriptShell& operator=(const duScriptShell&) = delete;

    void Detach() { target_ = nullptr; }
    duObject* Target() const { return target_; }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override
    {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, IID_IDispatch))
            return E_NOINTERFACE;
        *object = static_cast<IDispatch*>(this);
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(++refs_); }
    ULONG STDMETHODCALLTYPE Release() override
    {
        const LONG refs = --refs_;
        if (refs == 0) {
            if (target_)
                g_shellOf.erase(target_);
            g_shells.erase(this);
            delete this;
        }
        return static_cast<ULONG>(refs);
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override
    {
        if (target_)
            return target_->GetTypeInfoCount(count);
        if (!count)
            return E_INVALIDARG;
        *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) override
    {
        if (target_)
            return target_->GetTypeInfo(index, lcid, info);
        if (info)
            *info = nullptr;
        return RPC_E_DISCONNECTED;
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID lcid,
                                            DISPID* ids) override
    {
        return target_ ? target_->GetIDsOfNames(riid, names, count, lcid, ids) : RPC_E_DISCONNECTED;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params,
                                     VARIANT* result, EXCEPINFO* excepInfo, UINT* argErr) override;

private:
    ~duScriptShell() = default;
    HRESULT Forward(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                    EXCEPINFO* excepInfo, UINT* argErr);

    LONG refs_ = 0;
    duObject* target_;
};

// The arguments as the engine takes them: shells replaced by their objects (no references move;
// the caller keeps owning its arguments).
std::vector<VARIANT> EngineArguments(const DISPPARAMS& params)
{
    std::vector<VARIANT> arguments(params.rgvarg, params.rgvarg + params.cArgs);
    for (VARIANT& argument : arguments) {
        if ((argument.vt == VT_DISPATCH || argument.vt == VT_UNKNOWN) && duIsScriptShell(argument.punkVal)) {
            duObject* target = static_cast<duScriptShell*>(static_cast<IDispatch*>(argument.pdispVal))->Target();
            argument.pdispVal = target;
        }
    }
    return arguments;
}

HRESULT duScriptShell::Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                              EXCEPINFO* excepInfo, UINT* argErr)
{
    if (!target_)
        return RPC_E_DISCONNECTED;
    try {
        return Forward(id, riid, lcid, flags, params, result, excepInfo, argErr);
    } catch (const std::exception&) {
        return E_OUTOFMEMORY;
    }
}

HRESULT duScriptShell::Forward(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                               EXCEPINFO* excepInfo, UINT* argErr)
{
    DISPPARAMS forwarded = params ? *params : DISPPARAMS{nullptr, nullptr, 0, 0};
    std::vector<VARIANT> arguments;
    if (forwarded.cArgs > 0 && forwarded.rgvarg) {
        arguments = EngineArguments(forwarded);
        forwarded.rgvarg = arguments.data();
    }
    // Whether a result is a bare engine pointer depends on the member's declared type, which only
    // the type information knows; look it up before the call, the member may destroy the target.
    const duMemberInfo* member = nullptr;
    if (duTypeInfoCache* cache = duTypeInfoCache::Instance())
        member = target_->GetTypeInfoPtr() ? cache->FindMember(target_->GetTypeInfoPtr(), id) : nullptr;
    const bool pointerResult = member && member->resultType == VT_PTR;

    HRESULT hr = target_->Invoke(id, riid, lcid, flags, params ? &forwarded : nullptr, result, excepInfo, argErr);
    if (FAILED(hr) || !result || !pointerResult || result->vt != VT_DISPATCH || !result->pdispVal)
        return hr;
    // A member's pointer result comes without a reference, while the caller will release what it
    // gets: engine objects go out as their shells, anything else with a reference of its own.
    if (duObject* object = EngineObjectOf(result->pdispVal))
        result->pdispVal = duScriptShellOf(object).detach();
    else
        result->pdispVal->AddRef();
    return hr;
}

}  // namespace

ComPtr<IDispatch> duScriptShellOf(duObject* object)
{
    if (!object)
        return ComPtr<IDispatch>();
    auto found = g_shellOf.find(object);
    if (found != g_shellOf.end())
        return ComPtr<IDispatch>::Copy(found->second);
    auto* shell = new duScriptShell(object);
    g_shellOf[object] = shell;
    return ComPtr<IDispatch>::Copy(shell);
}

void duDetachScriptShell(duObject* object)
{
    if (g_shellOf.empty())
        return;
    auto found = g_shellOf.find(object);
    if (found == g_shellOf.end())
        return;
    found->second->Detach();
    g_shellOf.erase(found);
}

duObject* duScriptShellTarget(IUnknown* pointer)
{
    if (!duIsScriptShell(pointer))
        return nullptr;
    return static_cast<duScriptShell*>(static_cast<IDispatch*>(pointer))->Target();
}

bool duIsScriptShell(IUnknown* pointer)
{
    return pointer && g_shells.count(pointer) != 0;
}

size_t duScriptShellCount()
{
    return g_shells.size();
}
