// duObject's IDispatch: interface answers, type information and member calls by vtable offset.
#include "core/du_object.h"

#include "core/du_type_info_cache.h"

#include <cfloat>
#include <cstring>
#include <limits>

// {6F76069F-2BD3-4653-BF40-451A2461D0B0}
const IID IID_IduObject = {0x6F76069F, 0x2BD3, 0x4653, {0xBF, 0x40, 0x45, 0x1A, 0x24, 0x61, 0xD0, 0xB0}};

namespace {

// Members with more parameters are not called: Invoke answers E_NOTIMPL.
const UINT kMaxMemberParams = 15;

// One 32-bit value per argument: VT_R8 narrowed to float bits, VT_BOOL as 1/0, a script's null
// or undefined as 0 (their value field holds whatever the script engine left there), anything
// else the low 32 bits of the value field (integers, BSTR and interface pointers alike).
LONG ToRawArgument(const VARIANT& arg)
{
    switch (arg.vt) {
    case VT_EMPTY:
    case VT_NULL:
        return 0;
    case VT_R8: {
        // Out-of-range values become infinities (a plain cast would be undefined there).
        double value = arg.dblVal;
        float narrowed = value > FLT_MAX    ? std::numeric_limits<float>::infinity()
                         : value < -FLT_MAX ? -std::numeric_limits<float>::infinity()
                                            : static_cast<float>(value);
        LONG bits = 0;
        std::memcpy(&bits, &narrowed, sizeof(bits));
        return bits;
    }
    case VT_BOOL:
        return arg.boolVal ? 1 : 0;
    default:
        return arg.lVal;
    }
}

// A string parameter takes only a string, or a script's null or undefined as a null pointer:
// any other value would reach the member as a wild pointer.
bool FitsParameter(VARTYPE declared, const VARIANT& arg)
{
    const bool stringParam = declared == VT_LPWSTR || declared == VT_BSTR;
    return !stringParam || arg.vt == VT_BSTR || arg.vt == VT_EMPTY || arg.vt == VT_NULL;
}

// Calls the stdcall method at that vtable offset with the object first, as the system's own
// dispatch helper does.
HRESULT CallAtVtableOffset(duObject* object, SHORT offset, UINT count, const LONG* raw, LONG* result)
{
    VARIANTARG values[kMaxMemberParams];
    VARIANTARG* pointers[kMaxMemberParams];
    VARTYPE types[kMaxMemberParams];
    for (UINT i = 0; i < count; ++i) {
        ::VariantInit(&values[i]);
        values[i].vt = VT_I4;
        values[i].lVal = raw[i];
        pointers[i] = &values[i];
        types[i] = VT_I4;
    }
    VARIANT returned;
    ::VariantInit(&returned);
    HRESULT hr = ::DispCallFunc(static_cast<IDispatch*>(object), static_cast<ULONG_PTR>(offset), CC_STDCALL,
                                VT_I4, count, types, pointers, &returned);
    *result = returned.lVal;
    return hr;
}

// The raw 32-bit result as a VARIANT of the member's declared result type.
bool IsPointerResult(VARTYPE declared)
{
    return declared == VT_PTR || declared == VT_LPWSTR;
}

void ToResult(VARTYPE declared, LONG raw, VARIANT* result)
{
    ::VariantInit(result);
    switch (declared) {
    case VT_EMPTY:
    case VT_VOID:  // a void member gives an empty result, not a VARIANT of an invalid type
        break;
    case VT_BOOL:
        result->vt = VT_BOOL;
        result->boolVal = raw ? VARIANT_TRUE : VARIANT_FALSE;
        break;
    case VT_PTR:
        result->vt = VT_DISPATCH;
        result->pdispVal = reinterpret_cast<IDispatch*>(static_cast<ULONG_PTR>(raw));
        break;
    case VT_LPWSTR:
        if (raw) {
            result->vt = VT_BSTR;
            result->bstrVal = ::SysAllocString(reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(raw)));
            break;
        }
        result->vt = VT_LPWSTR;
        result->lVal = 0;
        break;
    default:
        result->vt = declared;
        result->lVal = raw;
        break;
    }
}

}  // namespace

HRESULT duObject::QueryInterface(REFIID riid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch) || IsEqualIID(riid, IID_IduObject)) {
        *object = static_cast<IDispatch*>(this);
        return S_OK;
    }
    if (!typeInfo_)
        return E_NOINTERFACE;
    TYPEATTR* attributes = nullptr;
    if (FAILED(typeInfo_->GetTypeAttr(&attributes)) || !attributes)
        return E_NOINTERFACE;
    bool same = IsEqualGUID(attributes->guid, riid) != 0;
    typeInfo_->ReleaseTypeAttr(attributes);
    if (!same)
        return E_NOINTERFACE;
    *object = static_cast<IDispatch*>(this);
    return S_OK;
}

ULONG duObject::AddRef()
{
    return static_cast<ULONG>(++refCount_);
}

ULONG duObject::Release()
{
    return static_cast<ULONG>(--refCount_);
}

HRESULT duObject::GetTypeInfoCount(UINT* count)
{
    if (!count)
        return E_INVALIDARG;
    *count = 1;
    return S_OK;
}

HRESULT duObject::GetTypeInfo(UINT index, LCID, ITypeInfo** info)
{
    if (!info)
        return E_INVALIDARG;
    *info = nullptr;
    if (index != 0)
        return DISP_E_BADINDEX;
    if (!typeInfo_)
        return E_NOTIMPL;
    typeInfo_->AddRef();
    *info = typeInfo_;
    return S_OK;
}

HRESULT duObject::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids)
{
    if (!typeInfo_)
        return DISP_E_UNKNOWNNAME;
    return ::DispGetIDsOfNames(typeInfo_, names, count, ids);
}

HRESULT duObject::Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                         UINT* argErr)
{
    duTypeInfoCache* cache = duTypeInfoCache::Instance();
    if (!typeInfo_ || !cache)
        return DISP_E_MEMBERNOTFOUND;
    const duMemberInfo* member = cache->FindMember(typeInfo_, id);
    if (!member)
        return DISP_E_MEMBERNOTFOUND;
    UINT count = params ? params->cArgs : 0;
    if (count != static_cast<UINT>(member->paramCount))
        return DISP_E_BADPARAMCOUNT;
    if (count > 0 && !params->rgvarg)
        return E_INVALIDARG;
    for (UINT i = 0; i < count && i < member->paramTypes.size(); ++i) {
        if (!FitsParameter(member->paramTypes[i], params->rgvarg[count - 1 - i])) {
            if (argErr)
                *argErr = count - 1 - i;
            return DISP_E_TYPEMISMATCH;
        }
    }

    // Such a member is not called and its raw result is -1; only value types may carry it, a
    // pointer type gets its empty form instead of being read from address -1.
    if (count > kMaxMemberParams) {
        if (result)
            ToResult(member->resultType, IsPointerResult(member->resultType) ? 0 : -1, result);
        return S_OK;
    }

    // The argument array holds the last parameter first.
    LONG arguments[kMaxMemberParams];
    for (UINT i = 0; i < count; ++i)
        arguments[i] = ToRawArgument(params->rgvarg[count - 1 - i]);
    LONG raw = 0;
    HRESULT hr = CallAtVtableOffset(this, member->vtableOffset, count, arguments, &raw);
    if (FAILED(hr))
        return hr;
    if (result)
        ToResult(member->resultType, raw, result);
    return S_OK;
}

void duObject::Destroy()
{
    duDetachScriptShell(this);
    this->~duObject();
    ::operator delete(this);
}

LPCWSTR duObject::GetClass()
{
    return L"duObject";
}

void duAssignTypeInfo(duObject* object)
{
    if (object)
        object->SetTypeInfoPtr(duGetTypeInfo(object->GetClass()));
}
