// Script calls into engine objects through the module's own type library: names to ids, argument
// counts and conversions, the parameter limit and the result conversions, all through real calls
// at the members' vtable offsets.
#include "window/du_engine.h"
#include "core/du_object.h"
#include "core/du_script_shell.h"
#include "du_test_object.h"
#include "core/du_type_info_cache.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace {

// {8C1E5B0A-3F2D-4E61-9A7B-5D4C3B2A1909}, the test class's interface in the type library.
const IID kTestObjectIid = {0x8C1E5B0A, 0x3F2D, 0x4E61, {0x9A, 0x7B, 0x5D, 0x4C, 0x3B, 0x2A, 0x19, 0x09}};

// Zero-initialised first, so every byte of the value field beyond lVal is 0 and members that take
// raw 32-bit values see exactly the given number.
VARIANT Int(LONG value)
{
    VARIANT v = {};
    v.vt = VT_I4;
    v.lVal = value;
    return v;
}

// Each test gets a running engine and one test object whose type information is assigned from the
// engine's cache. TearDown drops the object before UninitDirectUI, because the cache exists only
// while the engine runs (see the lifetime test at the end).
class TypeLibraryTest : public testing::Test {
protected:
    void SetUp() override
    {
        InitDirectUI();
        object_.reset(new duTestObject);
        duAssignTypeInfo(object_.get());
        // A fatal failure here skips the test body, so no test runs against an object without type
        // information.
        ASSERT_NE(nullptr, object_->GetTypeInfoPtr());
    }
    void TearDown() override
    {
        object_.reset();
        UninitDirectUI();
    }

    // The id starts as DISPID_UNKNOWN. A failed lookup is recorded as a failure tagged with the
    // name, and the test goes on with whatever id holds.
    DISPID IdOf(LPCWSTR name)
    {
        DISPID id = DISPID_UNKNOWN;
        // GetIDsOfNames takes a non-const name array, hence the cast; the names are inputs only.
        LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
        EXPECT_EQ(S_OK, object_->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id)) << name;
        return id;
    }

    // Arguments in natural order; the argument array gets them last first, as callers build it.
    HRESULT Call(LPCWSTR name, std::vector<VARIANT> args, VARIANT* result)
    {
        return CallId(IdOf(name), std::move(args), result);
    }
    // DISPPARAMS holds positional arguments last first, so the vector is reversed: Add with {10,
    // 3} is sent as {3, 10}, and the member computes 10 - 3 = 7. No named arguments are passed,
    // and exception and argument-error outputs are not requested.
    HRESULT CallId(DISPID id, std::vector<VARIANT> args, VARIANT* result)
    {
        std::vector<VARIANT> reversed(args.rbegin(), args.rend());
        // An empty call passes a null array with a count of 0 rather than a pointer into an empty
        // vector.
        DISPPARAMS params = {reversed.empty() ? nullptr : reversed.data(), nullptr, static_cast<UINT>(reversed.size()),
                             0};
        // Cleared first so a result left from an earlier call cannot pass for this one; a null
        // result means the caller wants none.
        if (result)
            VariantInit(result);
        return object_->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, result, nullptr, nullptr);
    }

    duObjectPtr<duTestObject> object_;
};

TEST_F(TypeLibraryTest, TypeInformationComesFromTheModule)
{
    duTypeInfoCache* cache = duTypeInfoCache::Instance();
    ASSERT_NE(nullptr, cache);
    // The class and its base are both found by name in the cache.
    EXPECT_NE(nullptr, cache->Find(L"duTestObject"));
    EXPECT_NE(nullptr, cache->Find(L"duObject"));
    EXPECT_EQ(nullptr, cache->Find(L"dutestobject"));  // names are case-sensitive
    EXPECT_EQ(object_->GetTypeInfoPtr(), duGetTypeInfo(L"duTestObject"));

    ITypeInfo* info = nullptr;
    // GetTypeInfo hands out a counted reference to the same object assigned in SetUp, which the
    // Release below gives back.
    ASSERT_EQ(S_OK, object_->GetTypeInfo(0, 0, &info));
    EXPECT_EQ(object_->GetTypeInfoPtr(), info);
    info->Release();

    // The type's own interface id is answered as well; others are not.
    void* answer = nullptr;
    EXPECT_EQ(S_OK, object_->QueryInterface(kTestObjectIid, &answer));
    EXPECT_EQ(static_cast<IDispatch*>(object_.get()), answer);
    // By COM rule a failed query nulls the out pointer, which the next check relies on.
    EXPECT_EQ(E_NOINTERFACE, object_->QueryInterface(IID_IClassFactory, &answer));
    EXPECT_EQ(nullptr, answer);
    EXPECT_EQ(1, object_->GetRefCount());

    // A plain base object with its own type information does not answer the derived class's
    // interface id.
    duObjectPtr<duObject> base(new duObject);
    duAssignTypeInfo(base.get());
    EXPECT_NE(nullptr, base->GetTypeInfoPtr());
    EXPECT_EQ(E_NOINTERFACE, base->QueryInterface(kTestObjectIid, &answer));
}

TEST_F(TypeLibraryTest, NamesMapToIdsAndUnknownNamesFail)
{
    DISPID add = IdOf(L"Add");
    EXPECT_NE(add, IdOf(L"Touch"));
    // The property Value has the fixed id 100, which later tests call directly.
    EXPECT_EQ(100, IdOf(L"Value"));
    DISPID id = 0;
    LPOLESTR unknown[] = {const_cast<LPOLESTR>(L"NoSuchMember")};
    EXPECT_EQ(DISP_E_UNKNOWNNAME, object_->GetIDsOfNames(IID_NULL, unknown, 1, 0, &id));
    // An id that names no member fails at Invoke rather than at lookup.
    EXPECT_EQ(DISP_E_MEMBERNOTFOUND, CallId(12345, {}, nullptr));
}

TEST_F(TypeLibraryTest, ArgumentCountMustMatch)
{
    VARIANT result;
    // TakeRaw takes exactly one parameter; two or none are rejected before the member runs.
    EXPECT_EQ(DISP_E_BADPARAMCOUNT, Call(L"TakeRaw", {Int(1), Int(2)}, &result));
    EXPECT_EQ(DISP_E_BADPARAMCOUNT, Call(L"TakeRaw", {}, &result));
    // -12345 is what lastRaw holds until TakeRaw is called.
    EXPECT_EQ(-12345, object_->lastRaw);  // not called
    // A call with no arguments and no result pointer still succeeds; touched counts the calls.
    EXPECT_EQ(S_OK, Call(L"Touch", {}, nullptr));
    EXPECT_EQ(1, object_->touched);

    // A property's get and put share an id: the get, first in the type, is the member.
    EXPECT_EQ(S_OK, CallId(100, {}, &result));
    EXPECT_EQ(VT_INT, result.vt);
    EXPECT_EQ(42, result.intVal);
    // Because the id resolves to the get, one argument is a count mismatch rather than a put, and
    // value keeps 42.
    EXPECT_EQ(DISP_E_BADPARAMCOUNT, CallId(100, {Int(7)}, &result));
    EXPECT_EQ(42, object_->value);
}

TEST_F(TypeLibraryTest, ArgumentsArriveAsRaw32BitValues)
{
    VARIANT result;
    // Call reverses the arguments, so 7 (10 - 3) rather than -7 shows the member got them in
    // declared order.
    ASSERT_EQ(S_OK, Call(L"Add", {Int(10), Int(3)}, &result));
    EXPECT_EQ(7, result.intVal);  // natural order restored

    struct Case {
        const char* what;
        VARTYPE vt;
        LONGLONG bits;  // written into the zeroed value field
        double real;
        int expected;
    };
    const Case cases[] = {
        {"VT_I4", VT_I4, -5, 0, -5},
        {"VT_BOOL true", VT_BOOL, static_cast<SHORT>(VARIANT_TRUE), 0, 1},
        {"VT_BOOL false", VT_BOOL, VARIANT_FALSE, 0, 0},
        {"VT_I2 passes its low 32 bits, not its value", VT_I2, 0xFFFF, 0, 0xFFFF},
        {"VT_UI1", VT_UI1, 200, 0, 200},
        {"VT_ERROR", VT_ERROR, static_cast<LONG>(DISP_E_PARAMNOTFOUND), 0, static_cast<int>(DISP_E_PARAMNOTFOUND)},
        {"VT_NULL is 0 whatever its value field holds", VT_NULL, 0x0E43480E, 0, 0},
        {"VT_EMPTY is 0 whatever its value field holds", VT_EMPTY, 0x1234, 0, 0},
    };
    for (const Case& c : cases) {
        VARIANT arg = {};
        arg.vt = c.vt;
        // llVal covers the whole 8-byte value field, so each case fixes every bit the member could
        // read. VARIANT_TRUE widens to all ones yet arrives as 1, while VT_I2 0xFFFF arrives as
        // 65535, not -1.
        arg.llVal = c.bits;
        ASSERT_EQ(S_OK, Call(L"TakeRaw", {arg}, &result)) << c.what;
        EXPECT_EQ(c.expected, object_->lastRaw) << c.what;
    }

    // For a float parameter a VT_R8 is narrowed, so 1e300, beyond the float range, arrives as
    // infinity; a VT_R4 passes as it is. TakeFloat answers 7 each time.
    const struct {
        VARTYPE vt;
        double value;
        float expected;
    } reals[] = {{VT_R8, 0.5, 0.5f}, {VT_R8, -1234.25, -1234.25f}, {VT_R8, 1e300, std::numeric_limits<float>::infinity()}, {VT_R4, 0.25, 0.25f}};
    for (const auto& r : reals) {
        VARIANT arg = {};
        arg.vt = r.vt;
        if (r.vt == VT_R8)
            arg.dblVal = r.value;
        else
            arg.fltVal = static_cast<float>(r.value);
        ASSERT_EQ(S_OK, Call(L"TakeFloat", {arg}, &result));
        EXPECT_EQ(r.expected, object_->lastFloat) << r.value;
        EXPECT_EQ(7, result.intVal);
    }

    VARIANT text = {};
    text.vt = VT_BSTR;
    // Non-ASCII text checks that the string reaches the member as wide characters, unchanged.
    text.bstrVal = SysAllocString(L"文字 text");
    EXPECT_EQ(S_OK, Call(L"TakeString", {text}, &result));
    EXPECT_EQ(L"文字 text", object_->lastString);
    // The caller keeps ownership of an in-argument's BSTR and frees it after Invoke.
    VariantClear(&text);

    VARIANT pointer = {};
    pointer.vt = VT_DISPATCH;
    pointer.pdispVal = object_.get();
    EXPECT_EQ(S_OK, Call(L"TakeRaw", {pointer}, &result));
    // An object passed to an integer parameter arrives as the IDispatch pointer value itself.
    EXPECT_EQ(reinterpret_cast<INT_PTR>(static_cast<IDispatch*>(object_.get())), object_->lastRaw);
}

TEST_F(TypeLibraryTest, StringParametersTakeOnlyStringsOrNull)
{
    const DISPID id = IdOf(L"TakeString");
    const struct {
        const char* what;
        VARTYPE vt;
        LONGLONG bits;
        HRESULT hr;
        const wchar_t* received;  // null: the member is not called
    } cases[] = {
        {"string", VT_BSTR, 0, S_OK, L"abc"},
        {"undefined", VT_EMPTY, 0x1234, S_OK, L"(null)"},
        {"null", VT_NULL, 0x1234, S_OK, L"(null)"},
        {"integer", VT_I4, 12345, DISP_E_TYPEMISMATCH, nullptr},
        {"real", VT_R8, 0x40C81C8000000000LL, DISP_E_TYPEMISMATCH, nullptr},
        {"boolean", VT_BOOL, static_cast<SHORT>(VARIANT_TRUE), DISP_E_TYPEMISMATCH, nullptr},
        {"object", VT_DISPATCH, 0, DISP_E_TYPEMISMATCH, nullptr},
    };
    for (const auto& c : cases) {
        // Reset for every case so a rejected argument leaves this mark rather than the previous
        // case's string.
        object_->lastString = L"untouched";
        VARIANT arg = {};
        arg.vt = c.vt;
        arg.llVal = c.bits;
        if (c.vt == VT_BSTR)
            arg.bstrVal = SysAllocString(L"abc");
        if (c.vt == VT_DISPATCH)
            arg.pdispVal = object_.get();
        VARIANT result;
        VariantInit(&result);
        DISPPARAMS params = {&arg, nullptr, 1, 0};
        // 99 is no valid argument index here. On a type mismatch Invoke writes 0, the position of
        // the single argument in rgvarg; on success it leaves 99.
        UINT argErr = 99;
        EXPECT_EQ(c.hr, object_->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, &result, nullptr,
                                        &argErr))
            << c.what;
        // Undefined and null both reach the member as a null string, which the test object records
        // as "(null)".
        EXPECT_EQ(c.received ? c.received : L"untouched", object_->lastString) << c.what;
        EXPECT_EQ(c.received ? 99u : 0u, argErr) << c.what;
        // Only the BSTR case allocated anything; the object case borrows object_ and is not
        // released.
        if (c.vt == VT_BSTR)
            VariantClear(&arg);
    }
}

TEST_F(TypeLibraryTest, ResultsFollowTheDeclaredType)
{
    VARIANT result;
    ASSERT_EQ(S_OK, Call(L"GetLabel", {}, &result));
    ASSERT_EQ(VT_BSTR, result.vt);
    EXPECT_STREQ(L"标签 label", result.bstrVal);
    // The BSTR is a fresh allocation, distinct from the object's label, and VariantClear below
    // frees it.
    EXPECT_NE(object_->label, result.bstrVal);  // a copy the caller frees
    VariantClear(&result);

    ASSERT_EQ(S_OK, Call(L"GetNoLabel", {}, &result));
    // A null string result keeps the declared type VT_LPWSTR with a zero value.
    EXPECT_EQ(VT_LPWSTR, result.vt);
    EXPECT_EQ(0, result.lVal);

    ASSERT_EQ(S_OK, Call(L"GetSelf", {}, &result));
    ASSERT_EQ(VT_DISPATCH, result.vt);
    EXPECT_EQ(static_cast<IDispatch*>(object_.get()), result.pdispVal);
    // The result is left uncleared, because VariantClear would release a reference that was never
    // added.
    EXPECT_EQ(1, object_->GetRefCount());  // no reference added

    const struct {
        LONG argument;
        VARIANT_BOOL expected;
    } booleans[] = {{3, VARIANT_TRUE}, {-1, VARIANT_FALSE}};
    for (const auto& b : booleans) {
        // 3 gives VARIANT_TRUE and -1 gives VARIANT_FALSE, the script boolean values, not 1 and 0.
        ASSERT_EQ(S_OK, Call(L"IsPositive", {Int(b.argument)}, &result));
        EXPECT_EQ(VT_BOOL, result.vt);
        EXPECT_EQ(b.expected, result.boolVal);
    }

    // A void member gives an empty result rather than a VARIANT of the invalid type VT_VOID.
    result.vt = VT_I4;
    ASSERT_EQ(S_OK, Call(L"Touch", {}, &result));
    EXPECT_EQ(VT_EMPTY, result.vt);

}

TEST_F(TypeLibraryTest, MembersAreThoseOfTheClassOwnType)
{
    // GetClass is declared by the base type: the name resolves through inheritance, but the
    // member table holds only the functions of the object's own type.
    VARIANT result;
    // The id comes from name lookup on the test object, which sees inherited names.
    DISPID getClass = IdOf(L"GetClass");
    EXPECT_EQ(DISP_E_MEMBERNOTFOUND, CallId(getClass, {}, &result));

    duObjectPtr<duObject> base(new duObject);
    duAssignTypeInfo(base.get());
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    VariantInit(&result);
    // The same id is in the base type's own member table, so the plain object answers with its
    // class name.
    ASSERT_EQ(S_OK, base->Invoke(getClass, IID_NULL, 0, DISPATCH_METHOD, &none, &result, nullptr, nullptr));
    ASSERT_EQ(VT_BSTR, result.vt);
    EXPECT_STREQ(L"duObject", result.bstrVal);
    VariantClear(&result);
}

TEST_F(TypeLibraryTest, FifteenParametersAreCalledSixteenAreNot)
{
    std::vector<VARIANT> args;
    for (int i = 1; i <= 15; ++i)
        args.push_back(Int(i));
    VARIANT result;
    ASSERT_EQ(S_OK, Call(L"Sum15", args, &result));
    // Each argument i is weighted by i, so the expected sum is 15*16*31/6 = 1240.
    int expected = 0;
    for (int i = 1; i <= 15; ++i)
        expected += i * i;  // each parameter weighted by its position
    EXPECT_EQ(expected, result.intVal);

    // Sixteen: not called; a number answers -1, a string its empty form (it was read from
    // address -1 before).
    args.push_back(Int(16));
    // Invoke still reports S_OK for sixteen arguments; only the result and sum16Calls show that
    // the member was skipped.
    ASSERT_EQ(S_OK, Call(L"Sum16", args, &result));
    EXPECT_EQ(-1, result.intVal);
    ASSERT_EQ(S_OK, Call(L"Label16", args, &result));
    // Either type is accepted as long as the value is 0.
    EXPECT_TRUE(result.vt == VT_LPWSTR || result.vt == VT_EMPTY);
    EXPECT_EQ(0, result.lVal);
    EXPECT_EQ(0, object_->sum16Calls);
}

TEST_F(TypeLibraryTest, ScriptShellsForwardWhileTheObjectLivesAndFailAfter)
{
    // The shell is an IDispatch forwarding to the object, and asking twice gives the same shell.
    ComPtr<IDispatch> shell = duScriptShellOf(object_.get());
    ASSERT_TRUE(shell);
    EXPECT_EQ(shell.get(), duScriptShellOf(object_.get()).get());  // one identity per object
    EXPECT_TRUE(duIsScriptShell(shell.get()));
    // Unlike Call, this passes the vector unchanged as rgvarg, so arguments are listed last first:
    // {3, 10} means Add(10, 3). A failed name lookup returns its error without calling Invoke.
    auto call = [&shell](LPCWSTR name, std::vector<VARIANT> args, VARIANT* result) {
        DISPID id = DISPID_UNKNOWN;
        LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
        HRESULT hr = shell->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
        if (FAILED(hr))
            return hr;
        DISPPARAMS params = {args.empty() ? nullptr : args.data(), nullptr, static_cast<UINT>(args.size()), 0};
        VariantInit(result);
        return shell->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, result, nullptr, nullptr);
    };

    VARIANT result;
    ASSERT_EQ(S_OK, call(L"Add", {Int(3), Int(10)}, &result));
    EXPECT_EQ(7, result.intVal);
    // A shell handed back reaches the member as its object; the object comes back as its shell,
    // with a reference the caller releases.
    VARIANT self = {};
    self.vt = VT_DISPATCH;
    self.pdispVal = shell.get();
    // The member sees the object's IDispatch pointer, not the shell's.
    ASSERT_EQ(S_OK, call(L"TakeRaw", {self}, &result));
    EXPECT_EQ(reinterpret_cast<INT_PTR>(static_cast<IDispatch*>(object_.get())), object_->lastRaw);
    ASSERT_EQ(S_OK, call(L"GetSelf", {}, &result));
    ASSERT_EQ(VT_DISPATCH, result.vt);
    EXPECT_EQ(shell.get(), result.pdispVal);
    // This releases the shell reference GetSelf added; the object's own count stays at 1.
    VariantClear(&result);
    EXPECT_EQ(1, object_->GetRefCount());

    object_.reset();  // the owner destroys it while the shell is still held
    // The error may already come from the name lookup, which the lambda returns before Invoke.
    EXPECT_EQ(RPC_E_DISCONNECTED, call(L"Add", {Int(3), Int(10)}, &result));
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    // Invoke by a bare id is refused as well.
    EXPECT_EQ(RPC_E_DISCONNECTED, shell->Invoke(1, IID_NULL, 0, DISPATCH_METHOD, &none, &result, nullptr, nullptr));
    UINT count = 5;
    // The count starts at 5, so the 0 shows the shell wrote it.
    EXPECT_EQ(S_OK, shell->GetTypeInfoCount(&count));
    EXPECT_EQ(0u, count);
    shell.reset();
    // Releasing the last reference removes the shell, and none remain.
    EXPECT_EQ(0u, duScriptShellCount());
}

TEST(TypeLibraryLifetimeTest, CacheExistsOnlyWhileTheEngineRuns)
{
    // No engine runs here, so lookup answers null.
    EXPECT_EQ(nullptr, duGetTypeInfo(L"duTestObject"));
    InitDirectUI();
    EXPECT_NE(nullptr, duGetTypeInfo(L"duTestObject"));
    UninitDirectUI();
    EXPECT_EQ(nullptr, duGetTypeInfo(L"duTestObject"));
}

}  // namespace
