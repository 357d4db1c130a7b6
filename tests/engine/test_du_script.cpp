// The script host on the system's JScript engine: engine creation, named items, handler calls with
// their arguments, swallowed exceptions, the site's answers and the name limits.
#include "script/du_script.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {


// A scriptable object whose one method, Record, keeps copies of the arguments it was called with.
// Its count never destroys it, so the test can check that references stay balanced.
class Probe : public IDispatch {
public:
    // Clears every VARIANT that Invoke copied, which releases any interface or string the copies
    // hold. HandlerRunsWithItsThreeArguments clears its copies earlier so that its reference
    // checks see zero.
    ~Probe()
    {
        for (auto& call : calls)
            for (auto& value : call)
                VariantClear(&value);
    }
    // Hands out itself for IUnknown and IDispatch and counts the reference. Any other interface
    // gets a null pointer and E_NOINTERFACE.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override
    {
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch)) {
            *object = static_cast<IDispatch*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // AddRef and Release only move the counter, and Release never deletes. A Probe on the stack
    // therefore survives the engine's releases, and a test can assert that refs returns to zero,
    // which proves each AddRef was matched.
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(++refs); }
    ULONG STDMETHODCALLTYPE Release() override { return static_cast<ULONG>(--refs); }
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override
    {
        *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    // Every requested name first gets DISPID_UNKNOWN. Only a single-name lookup of exactly
    // "Record" succeeds, with DISPID 1. The match is case-sensitive because it is a wstring
    // comparison, so a script calling any other member fails at name lookup.
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override
    {
        for (UINT i = 0; i < count; ++i)
            ids[i] = DISPID_UNKNOWN;
        if (count == 1 && std::wstring(names[0]) == L"Record") {
            ids[0] = 1;
            return S_OK;
        }
        return DISP_E_UNKNOWNNAME;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* parameters, VARIANT* result,
                                     EXCEPINFO*, UINT*) override
    {
        // Only DISPID 1 is invokable; anything else is reported as a missing member.
        if (id != 1)
            return DISP_E_MEMBERNOTFOUND;
        // DISPPARAMS holds arguments last-first, so call[i] copies rgvarg[cArgs - 1 - i]. With
        // three arguments, call[0] comes from rgvarg[2], the first one the script passed.
        std::vector<VARIANT> call(parameters->cArgs);
        for (UINT i = 0; i < parameters->cArgs; ++i) {
            // VariantInit comes before VariantCopy because VariantCopy clears its destination
            // first, and an uninitialised destination would be cleared as garbage.
            VariantInit(&call[i]);
            VariantCopy(&call[i], &parameters->rgvarg[parameters->cArgs - 1 - i]);
        }
        // Each invocation appends one entry, so calls.size() counts the calls made.
        calls.push_back(std::move(call));
        // The caller may pass no result slot; when one is given it is returned empty.
        if (result)
            VariantInit(result);
        return S_OK;
    }

    // refs counts outstanding references; calls holds, in invocation order, the arguments of each
    // Record call in script order.
    LONG refs = 0;
    std::vector<std::vector<VARIANT>> calls;
};

// The text the window manager runs for a DirectUI.js holding `text`.
std::wstring Script(const std::wstring& text)
{
    // Builds a file image: a two-byte UTF-16 little-endian byte-order mark, then the raw 2-byte
    // wchar_t code units with no terminator. A 3-character text gives an 8-byte buffer.
    std::vector<BYTE> file(2 + text.size() * sizeof(wchar_t));
    file[0] = 0xFF;
    file[1] = 0xFE;
    std::memcpy(&file[2], text.data(), text.size() * sizeof(wchar_t));
    // The bytes go through the same conversion the window manager uses, so each test runs exactly
    // the text a skin file would produce.
    return MakeSkinScriptText(file.data(), file.size());
}

TEST(ScriptHostTest, NoEngineWithoutScriptText)
{
    Probe probe;
    duScriptHost host;
    // Null and empty text both go through the same checks on the same host.
    for (const wchar_t* text : {static_cast<const wchar_t*>(nullptr), L""}) {
        EXPECT_EQ(0, host.RunScript(text));
        EXPECT_FALSE(host.HasEngine());
        // With no engine the object is refused and every call reports failure.
        EXPECT_EQ(0, host.AddScriptObject(&probe, L"probe"));
        EXPECT_EQ(0, host.CallFunction(L"anything", 0, nullptr));
    }
    // Zero references left means the refused AddScriptObject kept none.
    EXPECT_EQ(0, probe.refs);
}

// ".a" repeated: a member access chain of that many links.
std::wstring MemberChain(size_t links)
{
    // MemberChain(3) gives ".a.a.a".
    std::wstring chain;
    for (size_t i = 0; i < links; ++i)
        chain += L".a";
    return chain;
}

TEST(ScriptHostTest, ScriptsThatDoNotStartLeaveNoEngine)
{
    // Each case gets a fresh host, so one failure cannot leave an engine for the next case. The
    // second case is not passed through Script, so it reaches RunScript as raw text.
    const struct {
        const char* what;
        std::wstring text;
    } cases[] = {
        {"syntax error", Script(L"function broken( {")},
        {"no CollectGarbage in the global object", L"function onlyThis() {}\r\ndelete CollectGarbage;\r\n"},
        // A member chain this deep overflows Wine's compiler; the length alone keeps it out.
        {"longer than the limit", Script(L"function onlyThis(c) { c" + MemberChain(20000) + L"; }")},
    };
    for (const auto& c : cases) {
        duScriptHost host;
        EXPECT_EQ(0, host.RunScript(c.text.c_str())) << c.what;
        EXPECT_FALSE(host.HasEngine()) << c.what;
        // A call after a failed start finds no function to run.
        EXPECT_EQ(0, host.CallFunction(L"onlyThis", 0, nullptr)) << c.what;
    }
    // At the limit a script still runs.
    std::wstring text = Script(L"function onlyThis(c) { return c" + MemberChain(4000) + L"; }");
    // Pads the front with spaces so the text is exactly kMaxScriptLength characters long. This
    // needs the 4000-link script to be shorter than the limit, because the subtraction is on
    // unsigned sizes.
    text.insert(0, kMaxScriptLength - text.size(), L' ');
    duScriptHost host;
    EXPECT_EQ(1, host.RunScript(text.c_str()));
    // One more leading space puts the text one character past the limit. The same host refuses it
    // and records ERROR_FILE_TOO_LARGE as an HRESULT.
    text.insert(0, 1, L' ');
    EXPECT_EQ(0, host.RunScript(text.c_str()));
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_FILE_TOO_LARGE), host.GetLastResult());
}

TEST(ScriptHostTest, HandlerRunsWithItsThreeArguments)
{
    Probe probe, control;
    {
        duScriptHost host;
        ASSERT_EQ(1, host.RunScript(Script(L"function update_window_close_btn_BtnClick(control, value1, value2) {\r\n"
                                           L"  probe.Record(control, value1, typeof value2, value2);\r\n"
                                           L"}")
                                        .c_str()));
        // A non-zero id shows that the global CollectGarbage was found once the script ran.
        EXPECT_NE(0, host.GetCollectGarbageId());
        ASSERT_EQ(1, host.AddScriptObject(&probe, L"probe"));

        // DISPPARAMS order: the last argument first.
        VARIANT arguments[3];
        // arguments[0] is the last script argument (value2) and arguments[2] the first (control).
        // VT_EMPTY reaches the script as undefined, so typeof shows "undefined", and it comes back
        // to Record as VT_EMPTY.
        arguments[0].vt = VT_EMPTY;
        arguments[1].vt = VT_I4;
        arguments[1].lVal = 42;
        arguments[2].vt = VT_DISPATCH;
        arguments[2].pdispVal = &control;
        EXPECT_EQ(1, host.CallFunction(L"update_window_close_btn_BtnClick", 3, arguments));
        // A second call succeeds too, so one run of the script serves repeated events.
        EXPECT_EQ(1, host.CallFunction(L"update_window_close_btn_BtnClick", 3, arguments));
        // A handler the script does not define returns 0 and calls nothing, which leaves exactly
        // two recorded calls.
        EXPECT_EQ(0, host.CallFunction(L"update_window_close_btn_BtnDbClick", 3, arguments));

        ASSERT_EQ(2u, probe.calls.size());
        const std::vector<VARIANT>& call = probe.calls[0];
        ASSERT_EQ(4u, call.size());
        EXPECT_EQ(VT_DISPATCH, call[0].vt);
        EXPECT_EQ(static_cast<IDispatch*>(&control), call[0].pdispVal);
        EXPECT_EQ(VT_I4, call[1].vt);
        EXPECT_EQ(42, call[1].lVal);
        ASSERT_EQ(VT_BSTR, call[2].vt);
        EXPECT_STREQ(L"undefined", call[2].bstrVal);
        EXPECT_EQ(VT_EMPTY, call[3].vt);
        // VariantCopy in Invoke took references on control. Clearing the copies here, before the
        // block ends, is what lets control.refs come back to zero.
        for (auto& c : probe.calls)
            for (auto& value : c)
                VariantClear(&value);
        probe.calls.clear();
    }
    // Whatever the engine took it gave back.
    EXPECT_EQ(0, probe.refs);
    EXPECT_EQ(0, control.refs);
}

TEST(ScriptHostTest, NamedItemsExistForHandlersButNotForTopLevelCode)
{
    Probe probe;
    duScriptHost host;
    // seenAtTop is evaluated while RunScript runs, before the named item is added. report looks
    // probe up only when it is called.
    ASSERT_EQ(1, host.RunScript(Script(L"var seenAtTop = typeof probe;\r\n"
                                       L"function report() { probe.Record(seenAtTop, typeof probe); }")
                                    .c_str()));
    ASSERT_EQ(1, host.AddScriptObject(&probe, L"probe"));
    EXPECT_EQ(1, host.CallFunction(L"report", 0, nullptr));
    ASSERT_EQ(1u, probe.calls.size());
    ASSERT_EQ(2u, probe.calls[0].size());
    // Top-level code ran before AddScriptObject, so it saw no probe; the handler ran afterwards
    // and sees an object.
    EXPECT_STREQ(L"undefined", probe.calls[0][0].bstrVal);
    EXPECT_STREQ(L"object", probe.calls[0][1].bstrVal);
}

TEST(ScriptHostTest, ThrowingHandlerIsSwallowed)
{
    Probe probe;
    duScriptHost host;
    ASSERT_EQ(1, host.RunScript(Script(L"function boom() { throw new Error('boom'); }\r\n"
                                       L"function fine() { probe.Record(1); }")
                                    .c_str()));
    ASSERT_EQ(1, host.AddScriptObject(&probe, L"probe"));
    // The handler's failure is only recorded; the collection afterwards still decides the result.
    EXPECT_EQ(1, host.CallFunction(L"boom", 0, nullptr));
    EXPECT_TRUE(FAILED(host.GetLastResult()));
    // The engine stays usable after a throw: the next handler runs and records exactly once.
    EXPECT_EQ(1, host.CallFunction(L"fine", 0, nullptr));
    EXPECT_EQ(1u, probe.calls.size());
}

TEST(ScriptHostTest, NamesOf1024CharactersAreRefused)
{
    Probe probe;
    duScriptHost host;
    // 1023 characters is the longest name accepted and 1024 the shortest refused. The same bound
    // holds for object names, function names and site lookups.
    const std::wstring longest(1023, L'n'), tooLong(1024, L'n');
    ASSERT_EQ(1, host.RunScript(Script(L"function " + longest + L"() { return 1; }").c_str()));
    EXPECT_EQ(1, host.AddScriptObject(&probe, longest.c_str()));
    EXPECT_EQ(0, host.AddScriptObject(&probe, tooLong.c_str()));
    // Empty or null names are refused, and so is a null object.
    EXPECT_EQ(0, host.AddScriptObject(&probe, L""));
    EXPECT_EQ(0, host.AddScriptObject(&probe, nullptr));
    EXPECT_EQ(0, host.AddScriptObject(nullptr, L"probe"));
    // The 1023-character function defined by the script runs, while the 1024-character name fails.
    EXPECT_EQ(1, host.CallFunction(longest.c_str(), 0, nullptr));
    EXPECT_EQ(0, host.CallFunction(tooLong.c_str(), 0, nullptr));
    EXPECT_EQ(0, host.CallFunction(L"", 0, nullptr));
    EXPECT_EQ(0, host.CallFunction(nullptr, 0, nullptr));

    IUnknown* item = nullptr;
    // The site rejects the over-long name with TYPE_E_ELEMENTNOTFOUND, the same answer as for an
    // unknown name.
    EXPECT_EQ(TYPE_E_ELEMENTNOTFOUND, host.GetSite().GetItemInfo(tooLong.c_str(), SCRIPTINFO_IUNKNOWN, &item, nullptr));
    // The item comes back with a reference added, which is released at the end so probe's count
    // stays balanced.
    EXPECT_EQ(S_OK, host.GetSite().GetItemInfo(longest.c_str(), SCRIPTINFO_IUNKNOWN, &item, nullptr));
    EXPECT_EQ(&probe, item);
    item->Release();
}

TEST(ScriptSiteTest, ItemInfoNeedsTheObjectMask)
{
    Probe probe, other;
    duJScriptSite site;
    // Setting the same name twice keeps only the last object.
    site.SetItem(L"probe", &other);
    site.SetItem(L"probe", &probe);  // replaces
    // This sentinel is never dereferenced. Each case checks that typeInfo still holds it, so
    // GetItemInfo never writes the type-info out parameter, even when SCRIPTINFO_ITYPEINFO is
    // requested.
    ITypeInfo* const untouched = reinterpret_cast<ITypeInfo*>(0x1234);
    const struct {
        const wchar_t* name;
        DWORD mask;
        HRESULT expected;
        IUnknown* item;
    } cases[] = {
        {L"probe", SCRIPTINFO_IUNKNOWN, S_OK, &probe},
        {L"probe", SCRIPTINFO_IUNKNOWN | SCRIPTINFO_ITYPEINFO, S_OK, &probe},
        {L"probe", SCRIPTINFO_ITYPEINFO, TYPE_E_ELEMENTNOTFOUND, reinterpret_cast<IUnknown*>(0x5678)},
        {L"Probe", SCRIPTINFO_IUNKNOWN, TYPE_E_ELEMENTNOTFOUND, nullptr},
        {L"other", SCRIPTINFO_IUNKNOWN, TYPE_E_ELEMENTNOTFOUND, nullptr},
    };
    // Without SCRIPTINFO_IUNKNOWN in the mask, the call fails and leaves item at its sentinel.
    // Names match case-sensitively, so "Probe" fails. "other" was only ever an object, never a
    // name, so it fails too.
    for (const auto& c : cases) {
        // item starts at a non-null sentinel, so a case that must leave it untouched can be told
        // apart from one that writes null.
        IUnknown* item = reinterpret_cast<IUnknown*>(0x5678);
        ITypeInfo* typeInfo = untouched;
        EXPECT_EQ(c.expected, site.GetItemInfo(c.name, c.mask, &item, &typeInfo)) << c.mask;
        EXPECT_EQ(c.item, item);
        EXPECT_EQ(untouched, typeInfo);
        // Only a returned probe carries a reference that must be given back.
        if (item == &probe)
            item->Release();
    }
    // Both counts are back at zero: every lookup's reference was released, and the replaced object
    // is left with none outstanding.
    EXPECT_EQ(0, probe.refs);
    EXPECT_EQ(0, other.refs);

    // object starts non-null so that the failing query can be seen to write null.
    void* object = reinterpret_cast<void*>(1);
    EXPECT_EQ(S_OK, site.QueryInterface(IID_IUnknown, &object));
    EXPECT_EQ(static_cast<IActiveScriptSite*>(&site), object);
    EXPECT_EQ(S_OK, site.QueryInterface(__uuidof(IActiveScriptSite), &object));
    EXPECT_EQ(static_cast<IActiveScriptSite*>(&site), object);
    // The site does not offer IDispatch, and the failed query clears the out pointer.
    EXPECT_EQ(E_NOINTERFACE, site.QueryInterface(IID_IDispatch, &object));
    EXPECT_EQ(nullptr, object);

    LCID lcid = 0;
    EXPECT_EQ(E_NOTIMPL, site.GetLCID(&lcid));
    // GetDocVersionString answers S_OK with a null string. The original pointer is kept in
    // allocated so the test can free the string the call overwrote.
    BSTR version = SysAllocString(L"x");
    BSTR allocated = version;
    EXPECT_EQ(S_OK, site.GetDocVersionString(&version));
    EXPECT_EQ(nullptr, version);
    SysFreeString(allocated);
}

// An engine that polls the site stops a script stuck in a loop once one entry has run past the
// limit; nested entries count from the outermost one, and a finished script starts afresh.
TEST(ScriptSiteTest, PollingEngineIsToldToStopARunawayScript)
{
    duJScriptSite site;
    IActiveScriptSiteInterruptPoll* poll = nullptr;
    // The poll interface comes from the site's own QueryInterface and is released at the end.
    ASSERT_EQ(S_OK, site.QueryInterface(__uuidof(IActiveScriptSiteInterruptPoll), reinterpret_cast<void**>(&poll)));
    EXPECT_EQ(S_OK, poll->QueryContinue());  // nothing running
    site.OnEnterScript();
    EXPECT_EQ(S_OK, poll->QueryContinue());  // within the default limit
    site.SetRunLimit(0);
    site.OnEnterScript();
    site.OnLeaveScript();
    // The outer entry, made before the limit changed, is still open and now past a zero limit. The
    // engine is therefore told to stop, even after the nested entry has left.
    EXPECT_EQ(S_FALSE, poll->QueryContinue());
    // Leaving the outermost entry ends the run, so polling is answered S_OK again.
    site.OnLeaveScript();
    EXPECT_EQ(S_OK, poll->QueryContinue());
    site.OnLeaveScript();  // unbalanced: ignored
    EXPECT_EQ(S_OK, poll->QueryContinue());
    poll->Release();
}

}  // namespace
