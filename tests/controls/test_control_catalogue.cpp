// The catalogue against the factory: every tag's class (any case), the families not built yet,
// and for every built tag each attribute's binding type, field width and default as loaded from
// an element that gives none.
#include "controls_fixture.h"
#include "du_control_catalogue.h"
#include "du_control_factory.h"
#include "du_list_box.h"
#include "du_property_group.h"
#include "du_scroll.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>
#include <set>
#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::wstring>;

class CatalogueTest : public ControlsTest {};

TEST_F(CatalogueTest, EveryTagCreatesItsClassOrNothingUntilItsFamilyIsBuilt)
{
    size_t count = 0;
    const duCatalogueEntry* catalogue = duGetControlCatalogue(&count);
    ASSERT_EQ(34u, count);
    std::set<std::wstring> tags;
    for (size_t i = 0; i < count; ++i) {
        const duCatalogueEntry& entry = catalogue[i];
        SCOPED_TRACE(entry.tag);
        EXPECT_TRUE(tags.insert(entry.tag).second);
        duObjectPtr<duPlugin> plugin(duCreateControl(entry.tag));
        if (plugin) {
            EXPECT_STREQ(entry.cls, plugin->GetClass());
        }
    }
    const Strings unbuilt = duUnbuiltCatalogueTags();
    for (const wchar_t* built : {L"scrollbar", L"scrollview", L"scrollcontainer", L"listbox", L"listboxex",
                                 L"impanelnode"})
        EXPECT_EQ(unbuilt.end(), std::find(unbuilt.begin(), unbuilt.end(), built)) << built;
    EXPECT_EQ(count - 6, unbuilt.size());

    duObjectPtr<duPlugin> mixedCase(duCreateControl(L"ListBox"));
    ASSERT_NE(nullptr, mixedCase);
    EXPECT_STREQ(L"duListBox", mixedCase->GetClass());
    EXPECT_EQ(nullptr, duCreateControl(L"listbox2"));
}

// The field's value as the skin would write it.
std::wstring FieldText(WORD type, void* field)
{
    switch (type) {
    case DU_PROP_INT:
        return std::to_wstring(*static_cast<LONG*>(field));
    case DU_PROP_FLOAT:
        return std::to_wstring(static_cast<int>(*static_cast<float*>(field)));
    case DU_PROP_BOOL:
        return *static_cast<BOOL*>(field) ? L"true" : L"false";
    case DU_PROP_COLOR: {
        const COLORREF color = *static_cast<COLORREF*>(field);
        return L"RGB(" + std::to_wstring(GetRValue(color)) + L"," + std::to_wstring(GetGValue(color)) + L"," +
               std::to_wstring(GetBValue(color)) + L")";
    }
    default:
        return static_cast<const wchar_t*>(field);
    }
}

TEST_F(CatalogueTest, BuiltTagsBindEveryAttributeWithItsTypeAndDefault)
{
    std::string body;
    int index = 0;
    size_t count = 0;
    const duCatalogueEntry* catalogue = duGetControlCatalogue(&count);
    std::vector<const duCatalogueEntry*> built;
    for (size_t i = 0; i < count; ++i) {
        duObjectPtr<duPlugin> plugin(duCreateControl(catalogue[i].tag));
        if (!plugin)
            continue;
        built.push_back(&catalogue[i]);
        std::string tag;
        for (const wchar_t* c = catalogue[i].tag; *c; ++c)
            tag += static_cast<char>(*c);
        body += "<" + tag + " name=\"c" + std::to_string(index++) + "\" left=\"0\" top=\"0\" width=\"10\" height=\"10\"/>";
    }
    AttachBody(body);
    for (size_t i = 0; i < built.size(); ++i) {
        duPlugin* plugin = Find(hwnd_, (L"c" + std::to_wstring(i)).c_str());
        ASSERT_NE(nullptr, plugin);
        duPropertyGroup* group = plugin->GetPropertyGroup();
        ASSERT_NE(nullptr, group);
        const std::vector<duCatalogueAttribute> attributes = duCatalogueAttributes(*built[i]);
        EXPECT_EQ(attributes.size(), group->size()) << built[i]->tag;
        for (const duCatalogueAttribute& attribute : attributes) {
            SCOPED_TRACE(std::wstring(built[i]->tag) + L"." + attribute.name);
            WORD type = 0;
            void* field = nullptr;
            size_t capacity = 0;
            ASSERT_TRUE(group->FindBinding(attribute.name, &type, &field, &capacity));
            EXPECT_EQ(attribute.type, type);
            if (attribute.capacity) {
                EXPECT_EQ(attribute.capacity, capacity);
            }
            if (std::wcscmp(attribute.name, L"minthumbsize") != 0) {
                EXPECT_EQ(attribute.defaultValue, FieldText(type, field));
            }
        }
    }
}

TEST_F(CatalogueTest, AttributeEdgesOfTheSkinFormat)
{
    AttachBody("<scrollbar name=\"bar\" minthumbsize=\"0\" vert=\"False\"/>"
               "<listbox name=\"list\" fade=\"True\" itemheight=\"12\"/>");
    auto* bar = Control<duScroll>(L"bar");
    EXPECT_EQ(10, bar->GetMinThumbSize());
    EXPECT_TRUE(bar->IsVert());  // only "true" and "false" count
    auto* list = Control<duListBox>(L"list");
    void* fade = nullptr;
    ASSERT_TRUE(list->GetPropertyGroup()->FindBinding(L"fade", nullptr, &fade, nullptr));
    EXPECT_FALSE(*static_cast<BOOL*>(fade));
    EXPECT_EQ(12, list->GetItemHeight());
}

}  // namespace
