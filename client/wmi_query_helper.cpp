// WmiQueryHelper; see wmi_query_helper.h.
#include "wmi_query_helper.h"

#include "scoped_handle.h"

namespace {

// The administrative locator rather than the plain one.
const CLSID kWbemAdministrativeLocator = {0xcb8555cc, 0x9128, 0x11d1, {0xad, 0x9b, 0x00, 0xc0, 0x4f, 0xd8, 0xfd, 0xff}};

// Strings keep their exact length; null and empty values become empty text.
std::wstring VariantText(const VARIANT& value)
{
    switch (value.vt) {
    case VT_BSTR:
        return value.bstrVal ? std::wstring(value.bstrVal, SysStringLen(value.bstrVal)) : std::wstring();
    case VT_BOOL:
        return value.boolVal ? L"TRUE" : L"FALSE";
    case VT_NULL:
    case VT_EMPTY:
        return std::wstring();
    // Other types are converted into a separate variant, leaving the caller's value untouched: a
    // VT_I4 of 42 gives "42", a failed conversion empty text.
    default: {
        ScopedVariant text;
        if (FAILED(VariantChangeType(text.get(), const_cast<VARIANT*>(&value), 0, VT_BSTR)) || !text.get()->bstrVal)
            return std::wstring();
        return std::wstring(text.get()->bstrVal, SysStringLen(text.get()->bstrVal));
    }
    }
}

}  // namespace

WmiQueryHelper::WmiQueryHelper()
{
    HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    comInitialized_ = SUCCEEDED(hr);  // a thread already in another apartment stays as it is
    // RPC_E_TOO_LATE means the process's security was already set, which still lets the connection
    // go ahead.
    hr = CoInitializeSecurity(nullptr, -1, nullptr, nullptr, RPC_C_AUTHN_LEVEL_PKT, RPC_C_IMP_LEVEL_IMPERSONATE,
                              nullptr, EOAC_NONE, nullptr);
    if (FAILED(hr) && hr != RPC_E_TOO_LATE)
        return;
    // Each failure returns early with connected_ false, so Query refuses instead of using a
    // missing interface.
    if (FAILED(CoCreateInstance(kWbemAdministrativeLocator, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER,
                                __uuidof(IWbemLocator), locator_.put_void())))
        return;
    ScopedBstr space(SysAllocString(L"root\\cimv2"));
    connected_ = SUCCEEDED(locator_->ConnectServer(space.get(), nullptr, nullptr, nullptr, 0, nullptr, nullptr,
                                                   services_.put()));
}

WmiQueryHelper::~WmiQueryHelper()
{
    // The interfaces are released before CoUninitialize, while COM is still initialised on this
    // thread.
    services_.reset();
    locator_.reset();
    if (comInitialized_)
        CoUninitialize();
}

bool WmiQueryHelper::Query(const wchar_t* wql, const wchar_t* property, std::vector<std::wstring>& values)
{
    if (!connected_)
        return false;
    ScopedBstr language(SysAllocString(L"WQL"));
    ScopedBstr query(SysAllocString(wql));
    ComPtr<IEnumWbemClassObject> rows;
    if (FAILED(services_->ExecQuery(language.get(), query.get(), WBEM_FLAG_RETURN_IMMEDIATELY, nullptr, rows.put())))
        return false;
    for (;;) {
        ComPtr<IWbemClassObject> row;
        ULONG returned = 0;
        // Any status other than one full row ends the loop, including the end of the rows; values
        // gathered so far stay and the call reports true.
        if (rows->Next(WBEM_INFINITE, 1, row.put(), &returned) != WBEM_S_NO_ERROR || returned == 0)
            break;
        ScopedVariant value;
        // A row whose property cannot be read adds nothing; earlier contents of values are kept,
        // not cleared.
        if (SUCCEEDED(row->Get(property, 0, value.put(), nullptr, nullptr)))
            values.push_back(VariantText(*value.get()));
    }
    return true;
}
