// oleacc.dll loaded on first use: a run that shows no window never needs it, and the engine does
// not import it.
#pragma once

#include <windows.h>

inline HMODULE duOleacc()
{
    static const HMODULE module = ::LoadLibraryW(L"oleacc.dll");
    return module;
}

// The named function of oleacc, typed by the caller (decltype of its declaration); null when
// oleacc or the function is missing.
template <typename Function>
Function duOleaccFunction(const char* name)
{
    HMODULE module = duOleacc();
    return module ? reinterpret_cast<Function>(reinterpret_cast<void (*)()>(::GetProcAddress(module, name))) : nullptr;
}
