// duTestObject: a small engine class whose methods the test type library (du_test_object.idl)
// describes in the same vtable order; it records what each call received.
#pragma once

#include "core/du_object.h"

#include <string>

// All methods are virtual STDMETHODCALLTYPE members, so a caller going through the test type
// library reaches each one by its vtable slot; inserting, removing or reordering one shifts every
// slot after it.
class duTestObject : public duObject {
    DU_OBJECT_CLASS(duTestObject)

public:
    duTestObject() = default;

    // Subtraction makes swapped arguments visible: Add(5, 3) gives 2 and Add(3, 5) gives -2.
    virtual int STDMETHODCALLTYPE Add(int a, int b) { return a - b; }  // order matters
    virtual int STDMETHODCALLTYPE TakeFloat(float value)
    {
        lastFloat = value;
        return 7;
    }
    virtual int STDMETHODCALLTYPE TakeRaw(int value)
    {
        lastRaw = value;
        return value;
    }
    virtual int STDMETHODCALLTYPE TakeString(LPWSTR text)
    {
        // A null pointer is recorded as the text (null), so a test can tell it apart from an empty
        // string.
        lastString = text ? text : L"(null)";
        return 1;
    }
    // Returns a pointer into this object's own label array, which stays valid only while the
    // object lives.
    virtual LPWSTR STDMETHODCALLTYPE GetLabel() { return label; }
    virtual LPWSTR STDMETHODCALLTYPE GetNoLabel() { return nullptr; }
    virtual duTestObject* STDMETHODCALLTYPE GetSelf() { return this; }
    // True comes back as 5 rather than VARIANT_TRUE, and any value not above zero as 0.
    virtual VARIANT_BOOL STDMETHODCALLTYPE IsPositive(int value) { return value > 0 ? 5 : 0; }
    virtual void STDMETHODCALLTYPE Touch() { ++touched; }
    virtual int STDMETHODCALLTYPE get_Value() { return value; }
    virtual void STDMETHODCALLTYPE put_Value(int newValue) { value = newValue; }
    virtual int STDMETHODCALLTYPE Sum15(int a1, int a2, int a3, int a4, int a5, int a6, int a7, int a8, int a9,
                                        int a10, int a11, int a12, int a13, int a14, int a15)
    {
        // Each argument is weighted by its position, so a dropped or shifted argument changes the
        // sum; fifteen arguments of 1 give 120.
        return a1 + a2 * 2 + a3 * 3 + a4 * 4 + a5 * 5 + a6 * 6 + a7 * 7 + a8 * 8 + a9 * 9 + a10 * 10 + a11 * 11 +
               a12 * 12 + a13 * 13 + a14 * 14 + a15 * 15;
    }
    virtual int STDMETHODCALLTYPE Sum16(int, int, int, int, int, int, int, int, int, int, int, int, int, int, int,
                                        int)
    {
        // Sum16 and Label16 count into the same field, so it only tells that one of them ran.
        ++sum16Calls;
        return 0;
    }
    virtual LPWSTR STDMETHODCALLTYPE Label16(int, int, int, int, int, int, int, int, int, int, int, int, int, int,
                                             int, int)
    {
        ++sum16Calls;
        return label;
    }

    float lastFloat = 0;
    // Stays -12345 until TakeRaw runs.
    int lastRaw = -12345;
    std::wstring lastString;
    wchar_t label[16] = L"标签 label";
    int touched = 0;
    int value = 42;
    int sum16Calls = 0;

protected:
    // Protected, so the object can neither be deleted directly nor live on the stack.
    ~duTestObject() = default;
};
