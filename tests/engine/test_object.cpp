// The object model in a module without a type library (like the product): interface answers,
// the informative reference count, class names, the trace and the engine's process-wide tables.
#include "window/du_engine.h"
#include "core/du_object.h"
#include "window/du_plugin_registry.h"
#include "resources/du_res_manager.h"
#include "resources/du_style.h"
#include "core/du_trace.h"
#include "core/du_type_info_cache.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Runs every test between InitDirectUI and UninitDirectUI.
class EngineTest : public testing::Test {
protected:
    void SetUp() override { InitDirectUI(); }
    void TearDown() override { UninitDirectUI(); }
};

TEST_F(EngineTest, WithoutTypeLibraryNoMemberCanBeCalled)
{
    duObjectPtr<duObject> object(new duObject);
    // The test module has no type library, so assigning type info leaves the pointer null and adds
    // nothing to the shared cache.
    duAssignTypeInfo(object.get());
    EXPECT_EQ(nullptr, object->GetTypeInfoPtr());
    EXPECT_EQ(0u, duTypeInfoCache::Instance()->size());

    UINT count = 0;
    EXPECT_EQ(S_OK, object->GetTypeInfoCount(&count));
    EXPECT_EQ(1u, count);
    EXPECT_EQ(E_INVALIDARG, object->GetTypeInfoCount(nullptr));

    // The count still claims one type info, yet index 0 gives E_NOTIMPL. The pointer is preset to
    // 1 so that each check proves the failure clears the out parameter.
    ITypeInfo* info = reinterpret_cast<ITypeInfo*>(1);
    EXPECT_EQ(E_NOTIMPL, object->GetTypeInfo(0, 0, &info));
    EXPECT_EQ(nullptr, info);
    info = reinterpret_cast<ITypeInfo*>(1);
    EXPECT_EQ(DISP_E_BADINDEX, object->GetTypeInfo(1, 0, &info));
    EXPECT_EQ(nullptr, info);
    EXPECT_EQ(E_INVALIDARG, object->GetTypeInfo(0, 0, nullptr));

    DISPID id = 0;
    LPOLESTR names[] = {const_cast<LPOLESTR>(L"GetClass")};
    // Name lookup and Invoke fail as well, so no member can be reached through IDispatch.
    EXPECT_EQ(DISP_E_UNKNOWNNAME, object->GetIDsOfNames(IID_NULL, names, 1, 0, &id));
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    VARIANT result;
    VariantInit(&result);
    EXPECT_EQ(DISP_E_MEMBERNOTFOUND, object->Invoke(0, IID_NULL, 0, DISPATCH_METHOD, &none, &result, nullptr, nullptr));
}

TEST_F(EngineTest, QueryInterfaceAnswersTheEngineInterfacesWithoutAddingReferences)
{
    duObjectPtr<duObject> object(new duObject);
    // {6F76069F-2BD3-4653-BF40-451A2461D0B0}
    const IID engine = {0x6F76069F, 0x2BD3, 0x4653, {0xBF, 0x40, 0x45, 0x1A, 0x24, 0x61, 0xD0, 0xB0}};
    for (const IID* iid : {&IID_IUnknown, &IID_IDispatch, &engine}) {
        void* answer = nullptr;
        // All three IIDs yield the same IDispatch pointer. The count is still 1 afterwards, so no
        // reference was added. An unknown IID gives E_NOINTERFACE and nulls the preset pointer.
        EXPECT_EQ(S_OK, object->QueryInterface(*iid, &answer));
        EXPECT_EQ(static_cast<IDispatch*>(object.get()), answer);
    }
    EXPECT_EQ(1, object->GetRefCount());
    void* answer = object.get();
    EXPECT_EQ(E_NOINTERFACE, object->QueryInterface(IID_IClassFactory, &answer));
    EXPECT_EQ(nullptr, answer);
}

TEST_F(EngineTest, ReferenceCountIsInformativeOnly)
{
    duObjectPtr<duObject> object(new duObject);
    // The count goes 2, 1, 0, then wraps to ULONG(-1).
    EXPECT_EQ(2u, object->AddRef());
    EXPECT_EQ(1u, object->Release());
    EXPECT_EQ(0u, object->Release());
    EXPECT_EQ(static_cast<ULONG>(-1), object->Release());
    EXPECT_STREQ(L"duObject", object->GetClass());  // still alive; its owner destroys it
}

TEST_F(EngineTest, EveryClassAnswersItsOwnName)
{
    duObjectPtr<duResManager> manager(new duResManager);
    EXPECT_STREQ(L"duResManager", manager->GetClass());
    const struct {
        int type;
        LPCWSTR name;
    } resources[] = {{1, L"duImage"}, {2, L"duFont"}, {3, L"duCursor"}, {4, L"duRgn"}, {5, L"duStyleGroup"}};
    for (const auto& r : resources) {
        duObjectPtr<duResBase> resource(manager->CreateResObj(L"x", r.type));
        ASSERT_TRUE(resource);
        EXPECT_STREQ(r.name, resource->GetClass());
        EXPECT_EQ(r.type, resource->GetType());
    }
    const LPCWSTR items[] = {L"duImageStyle", L"duTextStyle", L"duRectStyle", L"duLineStyle"};
    for (int type = 1; type <= 4; ++type) {
        duObjectPtr<duStyleBase> item(manager->CreateStyle(type));
        ASSERT_TRUE(item);
        EXPECT_STREQ(items[type - 1], item->GetClass());
        EXPECT_EQ(type, item->GetType());
    }
}

std::vector<std::wstring> g_lines;

// Each line gets the prefix "[n]", and n rises by one per call. The first n depends on earlier
// traces in the process, so it is read from the first line. A 600-character message is cut to 511
// characters. After the sink is reset to null, nothing more reaches it.
TEST(DuTraceTest, NumbersEveryLineAndCutsLongMessages)
{
    g_lines.clear();
    DuTraceSetTestSink([](LPCWSTR line) { g_lines.push_back(line); });
    DuTrace(L"AddResObj [%ls] failed\n", L"corner");
    DuTrace(L"%d-%ls", 7, L"微软雅黑");
    DuTrace(L"%ls", std::wstring(600, L'x').c_str());
    DuTraceSetTestSink(nullptr);
    DuTrace(L"not seen by the sink");

    ASSERT_EQ(3u, g_lines.size());
    size_t close = g_lines[0].find(L']');
    ASSERT_NE(std::wstring::npos, close);
    // substr(1, close - 1) takes the digits between the leading "[" and the "]".
    int first = std::stoi(g_lines[0].substr(1, close - 1));
    EXPECT_EQ(L"[" + std::to_wstring(first) + L"]AddResObj [corner] failed\n", g_lines[0]);
    EXPECT_EQ(L"[" + std::to_wstring(first + 1) + L"]7-微软雅黑", g_lines[1]);
    EXPECT_EQ(L"[" + std::to_wstring(first + 2) + L"]" + std::wstring(511, L'x'), g_lines[2]);
}

TEST(PluginRegistryTest, TracksLiveControlsBetweenInitAndUninit)
{
    // The fake address serves only as a key for the registry and IsValidPlugin, and this test
    // never dereferences it.
    auto* control = reinterpret_cast<duPlugin*>(0x1000);
    EXPECT_FALSE(IsValidPlugin(control));  // no registry before InitDirectUI
    InitDirectUI();
    duPluginRegistry* registry = duPluginRegistry::Instance();
    ASSERT_NE(nullptr, registry);
    EXPECT_FALSE(IsValidPlugin(nullptr));
    registry->Add(control);
    registry->Add(nullptr);
    EXPECT_TRUE(IsValidPlugin(control));
    // The null entry was ignored, so the size stays 1.
    EXPECT_EQ(1u, registry->size());
    registry->Remove(control);
    EXPECT_FALSE(IsValidPlugin(control));
    registry->Add(control);
    // Uninit drops every entry and the registry itself.
    UninitDirectUI();
    EXPECT_FALSE(IsValidPlugin(control));
    EXPECT_EQ(nullptr, duPluginRegistry::Instance());
    UninitDirectUI();  // a second stop finds nothing to do
}

}  // namespace
