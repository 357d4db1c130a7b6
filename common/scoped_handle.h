// Move-only owners for Win32 handles: one template, one traits struct per kind of handle.
// Each traits struct says what "no value" is and how the handle is released. Copying is deleted
// so that no handle is ever closed twice.
#pragma once

#include <windows.h>
#include <bcrypt.h>
#include <oleauto.h>
#include <wincrypt.h>

#include <utility>

// Holds one T and closes it through Traits::Close when it is replaced or destroyed. Traits
// supplies Empty, the value held when nothing is owned, and IsValid, which may refuse more than
// one "no value" form. For that reason bool tests IsValid rather than comparing with Empty.
template <typename T, typename Traits>
class UniqueAny {
public:
    UniqueAny() = default;
    explicit UniqueAny(T value) : value_(value) {}
    ~UniqueAny() { reset(); }
    // Moving leaves the source holding Traits::Empty(), so its destructor closes nothing.
    UniqueAny(UniqueAny&& other) noexcept : value_(other.release()) {}
    UniqueAny& operator=(UniqueAny&& other) noexcept
    {
        // reset closes the value held here before taking the one released from other.
        if (this != &other)
            reset(other.release());
        return *this;
    }
    UniqueAny(const UniqueAny&) = delete;
    UniqueAny& operator=(const UniqueAny&) = delete;

    T get() const { return value_; }
    explicit operator bool() const { return Traits::IsValid(value_); }

    // Hands ownership to the caller without closing; the caller must then close the returned value
    // itself.
    T release()
    {
        T value = value_;
        value_ = Traits::Empty();
        return value;
    }
    // Closes the old value only when IsValid accepts it. The new value is then stored without a
    // check, so storing a value IsValid refuses leaves the owner empty in effect.
    void reset(T value = Traits::Empty())
    {
        if (Traits::IsValid(value_))
            Traits::Close(value_);
        value_ = value;
    }
    // Frees the current value, then gives its address for an out-parameter.
    T* put()
    {
        reset();
        return &value_;
    }

private:
    T value_ = Traits::Empty();
};

// Traits for handles whose only empty value is null. close is bound as a template argument, so
// each alias names its release function at compile time and stores no pointer.
template <typename T, typename Fn, Fn close>
struct NullTraits {
    static T Empty() { return nullptr; }
    static bool IsValid(T value) { return value != nullptr; }
    static void Close(T value) { close(value); }
};

// Kernel handles: both null and INVALID_HANDLE_VALUE mean "no value".
struct KernelHandleTraits {
    static HANDLE Empty() { return nullptr; }
    // CreateFile fails with INVALID_HANDLE_VALUE and other kernel calls fail with null, so IsValid
    // refuses both while Empty stays null.
    static bool IsValid(HANDLE value) { return value != nullptr && value != INVALID_HANDLE_VALUE; }
    static void Close(HANDLE value) { ::CloseHandle(value); }
};

// Find-change and find-file handles fail as INVALID_HANDLE_VALUE, so that is their empty value;
// IsValid still refuses null too.
struct FindChangeTraits {
    static HANDLE Empty() { return INVALID_HANDLE_VALUE; }
    static bool IsValid(HANDLE value) { return value != nullptr && value != INVALID_HANDLE_VALUE; }
    static void Close(HANDLE value) { ::FindCloseChangeNotification(value); }
};

struct FindFileTraits {
    static HANDLE Empty() { return INVALID_HANDLE_VALUE; }
    static bool IsValid(HANDLE value) { return value != nullptr && value != INVALID_HANDLE_VALUE; }
    static void Close(HANDLE value) { ::FindClose(value); }
};

// These wrappers give RegCloseKey and DeleteObject a void signature that fits the function-pointer
// types in the aliases below.
inline void CloseRegKey(HKEY key) { ::RegCloseKey(key); }
inline void DeleteGdiObject(HGDIOBJ object) { ::DeleteObject(object); }

// One alias serves any GDI handle type T, each passed to DeleteGdiObject as an HGDIOBJ.
template <typename T>
using ScopedGdiObject = UniqueAny<T, NullTraits<T, void (*)(HGDIOBJ), &DeleteGdiObject>>;

using ScopedHandle = UniqueAny<HANDLE, KernelHandleTraits>;
using ScopedFindChange = UniqueAny<HANDLE, FindChangeTraits>;
using ScopedFindFile = UniqueAny<HANDLE, FindFileTraits>;
using ScopedRegKey = UniqueAny<HKEY, NullTraits<HKEY, void (*)(HKEY), &CloseRegKey>>;
using ScopedBitmap = ScopedGdiObject<HBITMAP>;
using ScopedFont = ScopedGdiObject<HFONT>;
using ScopedRegion = ScopedGdiObject<HRGN>;
using ScopedBrush = ScopedGdiObject<HBRUSH>;
using ScopedPen = ScopedGdiObject<HPEN>;
using ScopedMemoryDC = UniqueAny<HDC, NullTraits<HDC, decltype(&::DeleteDC), &::DeleteDC>>;
using ScopedIcon = UniqueAny<HICON, NullTraits<HICON, decltype(&::DestroyIcon), &::DestroyIcon>>;
using ScopedCursor = UniqueAny<HCURSOR, NullTraits<HCURSOR, decltype(&::DestroyCursor), &::DestroyCursor>>;
using ScopedModule = UniqueAny<HMODULE, NullTraits<HMODULE, decltype(&::FreeLibrary), &::FreeLibrary>>;
using ScopedWindow = UniqueAny<HWND, NullTraits<HWND, decltype(&::DestroyWindow), &::DestroyWindow>>;
using ScopedGlobal = UniqueAny<HGLOBAL, NullTraits<HGLOBAL, decltype(&::GlobalFree), &::GlobalFree>>;
using ScopedBstr = UniqueAny<BSTR, NullTraits<BSTR, decltype(&::SysFreeString), &::SysFreeString>>;

// A DC from GetDC remembers its window for ReleaseDC.
class ScopedWindowDC {
public:
    // GetDC may return null; then the destructor skips ReleaseDC and bool reports false.
    explicit ScopedWindowDC(HWND window) : window_(window), dc_(::GetDC(window)) {}
    ~ScopedWindowDC()
    {
        if (dc_)
            ::ReleaseDC(window_, dc_);
    }
    ScopedWindowDC(const ScopedWindowDC&) = delete;
    ScopedWindowDC& operator=(const ScopedWindowDC&) = delete;
    HDC get() const { return dc_; }
    explicit operator bool() const { return dc_ != nullptr; }

private:
    HWND window_;
    HDC dc_;
};

// A paint DC keeps its PAINTSTRUCT for EndPaint.
class ScopedPaintDC {
public:
    // BeginPaint fills paint_ while dc_ is being set up. Members initialize in declaration order
    // and paint_ is declared before dc_, so paint_ is already zeroed when BeginPaint writes it.
    explicit ScopedPaintDC(HWND window) : window_(window), dc_(::BeginPaint(window, &paint_)) {}
    // EndPaint runs unconditionally, pairing the one BeginPaint made by the constructor.
    ~ScopedPaintDC() { ::EndPaint(window_, &paint_); }
    ScopedPaintDC(const ScopedPaintDC&) = delete;
    ScopedPaintDC& operator=(const ScopedPaintDC&) = delete;
    HDC get() const { return dc_; }
    const PAINTSTRUCT& paint() const { return paint_; }

private:
    HWND window_;
    PAINTSTRUCT paint_ = {};
    HDC dc_;
};

// Selects an object into a DC and puts the previous one back when it goes out of scope.
class ScopedSelectObject {
public:
    // A null object selects nothing and leaves previous_ null, so the destructor restores nothing.
    // previous_ is also null when SelectObject fails.
    ScopedSelectObject(HDC dc, HGDIOBJ object) : dc_(dc), previous_(object ? ::SelectObject(dc, object) : nullptr) {}
    ~ScopedSelectObject()
    {
        if (previous_)
            ::SelectObject(dc_, previous_);
    }
    ScopedSelectObject(const ScopedSelectObject&) = delete;
    ScopedSelectObject& operator=(const ScopedSelectObject&) = delete;

private:
    HDC dc_;
    HGDIOBJ previous_;
};

// A VARIANT that is cleared when it goes out of scope.
class ScopedVariant {
public:
    ScopedVariant() { ::VariantInit(&value_); }
    ~ScopedVariant() { ::VariantClear(&value_); }
    ScopedVariant(const ScopedVariant&) = delete;
    ScopedVariant& operator=(const ScopedVariant&) = delete;
    VARIANT* get() { return &value_; }
    const VARIANT* get() const { return &value_; }
    // Clears the held value first so that a writer through this out-parameter does not leak it.
    VARIANT* put()
    {
        ::VariantClear(&value_);
        return &value_;
    }

private:
    VARIANT value_;
};

// CryptoAPI provider and hash handles; 0 is "no value".
template <typename T, BOOL(WINAPI* close)(T)>
struct ZeroTraits {
    // Zero rather than null marks empty because HCRYPTPROV and HCRYPTHASH are integer handles.
    static T Empty() { return 0; }
    static bool IsValid(T value) { return value != 0; }
    static void Close(T value) { close(value); }
};

// CryptReleaseContext takes a flags argument. This wrapper fixes it at 0 so it fits the
// one-argument close signature that ZeroTraits expects.
inline BOOL WINAPI ReleaseCryptContext(HCRYPTPROV provider) { return ::CryptReleaseContext(provider, 0); }

using ScopedCryptProvider = UniqueAny<HCRYPTPROV, ZeroTraits<HCRYPTPROV, &ReleaseCryptContext>>;
using ScopedCryptHash = UniqueAny<HCRYPTHASH, ZeroTraits<HCRYPTHASH, &::CryptDestroyHash>>;

// CNG algorithm providers and hash objects; null is "no value".
inline void CloseAlgorithm(BCRYPT_ALG_HANDLE algorithm) { ::BCryptCloseAlgorithmProvider(algorithm, 0); }
// Both CNG wrappers drop the NTSTATUS result so they fit the void close pointer of NullTraits.
inline void DestroyHashObject(BCRYPT_HASH_HANDLE hash) { ::BCryptDestroyHash(hash); }

using ScopedAlgorithm = UniqueAny<BCRYPT_ALG_HANDLE, NullTraits<BCRYPT_ALG_HANDLE, void (*)(BCRYPT_ALG_HANDLE), &CloseAlgorithm>>;
using ScopedHashObject = UniqueAny<BCRYPT_HASH_HANDLE, NullTraits<BCRYPT_HASH_HANDLE, void (*)(BCRYPT_HASH_HANDLE), &DestroyHashObject>>;
