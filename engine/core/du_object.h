// duObject: the root of every scriptable engine object, an IDispatch whose members are found in
// the module's own type library and called through their vtable offsets.
//
// Design:
// - Slot order is part of the contract: 0-6 are IDispatch, 7 is Destroy, 8 is GetClass, and each
//   derived class appends its own operations in the documented order. Member calls from scripts
//   go through the vtable offsets recorded in a type library, so a class's virtual functions must
//   be declared exactly in that order and every method is STDMETHODCALLTYPE (__stdcall).
// - There is no virtual destructor: compilers disagree on how many vtable slots one takes.
//   Destroy (slot 7) destroys the object instead; DU_OBJECT_CLASS gives each concrete class its
//   Destroy and GetClass, so every class that can be instantiated must use it. Destructors are
//   protected: owners call Destroy (or hold the object in a duObjectPtr).
// - The reference count is informative only: AddRef/Release never destroy, QueryInterface does
//   not add a reference. Every object has exactly one owner that destroys it. Scripts get objects
//   only through their shells (du_script_shell.h), which Destroy cuts off first, so that what a
//   script still holds stays harmless.
// - Type information is not owned by the object; the type-information cache holds it until
//   UninitDirectUI.
#pragma once

#include "core/du_script_shell.h"

#include <windows.h>
#include <oaidl.h>

#include <memory>

// The engine's own interface identifier {6F76069F-2BD3-4653-BF40-451A2461D0B0}.
extern const IID IID_IduObject;

class duObject : public IDispatch {
public:
    duObject() = default;
    duObject(const duObject&) = delete;
    duObject& operator=(const duObject&) = delete;

    // Slots 0-6.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) override;
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID lcid,
                                            DISPID* ids) override;
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params,
                                     VARIANT* result, EXCEPINFO* excepInfo, UINT* argErr) override;
    // Slot 7: runs the class's cleanup and frees the object, whatever the reference count says.
    virtual void STDMETHODCALLTYPE Destroy();
    // Slot 8: the class name, e.g. "duObject", "duFont".
    virtual LPCWSTR STDMETHODCALLTYPE GetClass();

    // Not virtual, not scriptable.
    ITypeInfo* GetTypeInfoPtr() const { return typeInfo_; }
    void SetTypeInfoPtr(ITypeInfo* info) { typeInfo_ = info; }
    LONG GetRefCount() const { return refCount_; }

protected:
    ~duObject() = default;

private:
    ITypeInfo* typeInfo_ = nullptr;
    LONG refCount_ = 1;
};

// Gives a concrete class its Destroy (destroys it as exactly this class) and its GetClass.
#define DU_OBJECT_CLASS(cls)                                   \
public:                                                        \
    void STDMETHODCALLTYPE Destroy() override                  \
    {                                                          \
        duDetachScriptShell(this);                             \
        this->~cls();                                          \
        ::operator delete(this);                               \
    }                                                          \
    LPCWSTR STDMETHODCALLTYPE GetClass() override { return L"" #cls; }

// Sets the object's type information to the cached lookup of its class name (null when the
// module has no type library or no entry for the class). Every creator of engine objects calls it
// right after construction.
void duAssignTypeInfo(duObject* object);

// Owning holder for objects outside the engine's own tables (tests, temporary objects).
struct duObjectDestroyer {
    void operator()(duObject* object) const
    {
        if (object)
            object->Destroy();
    }
};
template <typename T>
using duObjectPtr = std::unique_ptr<T, duObjectDestroyer>;
