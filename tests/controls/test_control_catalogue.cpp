// The catalogue against the factory: every tag's class (any case), the families not built yet,
// and for every built tag each attribute's binding type, field width and default as loaded from
// an element that gives none, and whether it joins its window's message hooks.
#include "controls_fixture.h"
#include "du_control_catalogue.h"
#include "indicators/du_animation.h"
#include "window/du_control_factory.h"
#include "lists/du_im_panel_node.h"
#include "lists/du_list_box.h"
#include "lists/du_list_box_ex.h"
#include "window/du_notify.h"
#include "indicators/du_pie.h"
#include "indicators/du_progress.h"
#include "window/du_property_group.h"
#include "scrolling/du_scroll.h"
#include "scrolling/du_scroll_container.h"
#include "scrolling/du_scroll_view.h"
#include "indicators/du_slider.h"
#include "rich_text/du_static_ex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::wstring>;

// Fixture for the catalogue tests; it adds nothing to ControlsTest, whose AttachBody, Find,
// Control, hwnd_ and host_ the attribute tests below rely on.
class CatalogueTest : public ControlsTest {};

// Calls the virtual method at index slot of object's vtable: the object's first pointer-sized word
// is read as the vtable pointer, the entry at slot is cast to a STDMETHODCALLTYPE function that
// takes the object first and then Args, and its result is returned as R. Args are deduced from the
// call, so 500 goes as int and 12.5f as float; nothing checks them against what the slot's method
// takes, so a caller must pass exactly those types.
template <typename R, typename... Args>
R CallSlot(void* object, int slot, Args... args)
{
    using Method = R(STDMETHODCALLTYPE*)(void*, Args...);
    Method method = (*reinterpret_cast<Method**>(object))[slot];
    return method(object, args...);
}

// Scripts reach the added operations by their vtable slot: each class appends them after slot 97
// in its documented order.
TEST_F(CatalogueTest, AddedOperationsKeepTheirSlots)
{
    // Each control is made from its tag alone, with no window or skin, and duObjectPtr holds it
    // until the end of the test.
    auto make = [](const wchar_t* tag) { return duObjectPtr<duPlugin>(duCreateControl(tag)); };
    auto scroll = make(L"scrollbar");
    // Writes go through slots 100, 102, 110 and 116 and reads come back through named getters and
    // through slots 101 and 115, so both the slot numbers and the named methods are pinned by one
    // round trip.
    CallSlot<void>(scroll.get(), 100, 500);  // SetMaxPos
    CallSlot<void>(scroll.get(), 102, 40);   // SetPos
    CallSlot<void>(scroll.get(), 110, 7);    // SetStep
    CallSlot<void>(scroll.get(), 116, L"t"); // SetThumbStyle
    // The factory builds duScroll for this tag, as the next test checks, so the static_cast is to
    // the right class.
    auto* bar = static_cast<duScroll*>(scroll.get());
    EXPECT_EQ(500, bar->GetMaxPos());
    // Slot 101 reads back the position written through slot 102.
    EXPECT_EQ(40, CallSlot<int>(bar, 101));
    EXPECT_EQ(7, bar->GetStep());
    EXPECT_STREQ(L"t", CallSlot<LPCWSTR>(bar, 115));

    auto view = make(L"scrollview");
    CallSlot<void>(view.get(), 111, L"h");  // SetHorzScrollBar
    CallSlot<void>(view.get(), 112, L"v");  // SetVertScrollBar
    EXPECT_STREQ(L"h", CallSlot<LPCWSTR>(view.get(), 98));
    EXPECT_STREQ(L"v", static_cast<duScrollView*>(view.get())->GetVertScrollBar());
    // Two int arguments: Args deduces (int, int), so the slot receives two 32-bit values after the
    // object.
    EXPECT_EQ(0, CallSlot<int>(view.get(), 110, 1, 1));  // OnViewSetCursor

    auto container = make(L"scrollcontainer");
    CallSlot<void>(container.get(), 105, L"content");  // SetView
    EXPECT_STREQ(L"content", CallSlot<LPCWSTR>(container.get(), 100));

    auto list = make(L"listbox");
    // Position -1 with a null style; the null is cast to LPCWSTR so Args deduces a pointer type
    // rather than std::nullptr_t. The call returns 1, and afterwards the list holds a single item
    // at index 0.
    EXPECT_EQ(1, CallSlot<int>(list.get(), 102, -1, L"a", static_cast<LPCWSTR>(nullptr)));  // InsertItem
    EXPECT_EQ(1, CallSlot<int>(list.get(), 100, 0));                                       // SetCurSel
    EXPECT_EQ(1, CallSlot<int>(list.get(), 118, 0, TRUE));                                 // SetItemDisable
    auto* box = static_cast<duListBox*>(list.get());
    EXPECT_EQ(1, box->GetItemCount());
    // Slot 99 returns the selection that slot 100 set to row 0.
    EXPECT_EQ(0, CallSlot<int>(box, 99));
    EXPECT_STREQ(L"a", CallSlot<LPCWSTR>(box, 105, 0));  // GetItemText
    EXPECT_EQ(TRUE, box->IsItemDisable(0));

    auto listEx = make(L"listboxex");
    CallSlot<void>(listEx.get(), 99, L"rows");                 // SetItemStyle
    // The list is passed as its own selected child only to have a known pointer that slot 102 must
    // hand back.
    CallSlot<void>(listEx.get(), 105, listEx.get());           // SetSelectedChild
    EXPECT_STREQ(L"rows", static_cast<duListBoxEx*>(listEx.get())->GetItemStyle());
    EXPECT_EQ(listEx.get(), CallSlot<duPlugin*>(listEx.get(), 102));

    auto node = make(L"impanelnode");
    EXPECT_EQ(0, CallSlot<int>(node.get(), 100));  // GetLevel
    // A freshly made node, outside any panel, reports level 0 and FALSE from slot 99.
    EXPECT_EQ(FALSE, CallSlot<BOOL>(node.get(), 99));

    auto progress = make(L"progress");
    // 12.5f travels as float because Args is deduced; the int getter at slot 98 then reads 12,
    // while slot 110 gives back 12.5 exactly.
    CallSlot<void>(progress.get(), 111, 12.5f);  // SetPosF
    CallSlot<void>(progress.get(), 107, 3);      // SetBottomBorder
    EXPECT_EQ(12, CallSlot<int>(progress.get(), 98));
    EXPECT_EQ(3, static_cast<duProgress*>(progress.get())->GetBottomBorder());
    EXPECT_EQ(12.5f, CallSlot<float>(progress.get(), 110));

    auto slider = make(L"slider");
    CallSlot<void>(slider.get(), 101, 20);      // SetMaxPos
    CallSlot<void>(slider.get(), 109, L"fore");  // SetForeStyle
    EXPECT_EQ(20, CallSlot<int>(slider.get(), 100));
    EXPECT_STREQ(L"fore", static_cast<duSlider*>(slider.get())->GetForeStyle());
    // A slider made without attributes is not vertical.
    EXPECT_EQ(FALSE, CallSlot<BOOL>(slider.get(), 106));  // IsVert

    auto pie = make(L"pie");
    CallSlot<void>(pie.get(), 99, 40.0f);  // SetPercent
    // The colour goes in through slot 103 and comes back through slot 102 as the same COLORREF.
    CallSlot<void>(pie.get(), 103, RGB(1, 2, 3));
    EXPECT_EQ(40.0f, static_cast<duPie*>(pie.get())->GetPercent());
    EXPECT_EQ(RGB(1, 2, 3), CallSlot<COLORREF>(pie.get(), 102));

    auto led = make(L"ledtimer");
    CallSlot<void>(led.get(), 99, L"digits");  // SetImageFont
    EXPECT_STREQ(L"digits", CallSlot<LPCWSTR>(led.get(), 98));
    EXPECT_EQ(0, CallSlot<int>(led.get(), 100));  // StartClock without a window

    auto gif = make(L"gifctrl");
    CallSlot<void>(gif.get(), 101, L"spinner");  // SetGif
    EXPECT_STREQ(L"spinner", CallSlot<LPCWSTR>(gif.get(), 100));

    auto animation = make(L"animation");
    CallSlot<void>(animation.get(), 103, 77);  // SetUserValue
    CallSlot<void>(animation.get(), 107, 600);  // SetTime
    // Play takes no arguments; with no window it starts nothing, so IsPlaying stays false while
    // the user value and time set before it are kept.
    CallSlot<void>(animation.get(), 98);        // Play: no window, nothing to play
    EXPECT_EQ(77, static_cast<duAnimation*>(animation.get())->GetUserValue());
    EXPECT_EQ(600, CallSlot<int>(animation.get(), 106));
    EXPECT_FALSE(static_cast<duAnimation*>(animation.get())->IsPlaying());

    auto link = make(L"link");
    // The URL is stored as given, and slot 98 returns the same text.
    CallSlot<void>(link.get(), 99, L"http://example.invalid/");  // SetUrl
    EXPECT_STREQ(L"http://example.invalid/", CallSlot<LPCWSTR>(link.get(), 98));

    auto staticEx = make(L"staticex");
    CallSlot<void>(staticEx.get(), 103, 5);  // SetLineSpace
    EXPECT_EQ(5, static_cast<duStaticEx*>(staticEx.get())->GetLineSpace());
    EXPECT_EQ(0, CallSlot<int>(staticEx.get(), 104));  // CalcLines: no text
    EXPECT_EQ(nullptr, CallSlot<LPCWSTR>(staticEx.get(), 106, 1));  // GetLine
}

// Walks the whole catalogue: tags must be unique, each tag the factory builds must report the
// class its entry names, and the tags it cannot build must be exactly those duUnbuiltCatalogueTags
// reports.
TEST_F(CatalogueTest, EveryTagCreatesItsClassOrNothingUntilItsFamilyIsBuilt)
{
    size_t count = 0;
    const duCatalogueEntry* catalogue = duGetControlCatalogue(&count);
    // builtTags below lists 34 tags as well, so all 34 entries count as built.
    ASSERT_EQ(34u, count);
    std::set<std::wstring> tags;
    for (size_t i = 0; i < count; ++i) {
        const duCatalogueEntry& entry = catalogue[i];
        SCOPED_TRACE(entry.tag);
        // insert's second is false for a tag already in the set, so a duplicate tag fails here.
        EXPECT_TRUE(tags.insert(entry.tag).second);
        duObjectPtr<duPlugin> plugin(duCreateControl(entry.tag));
        // A null plugin is a tag whose family is not built; only built tags have their class
        // compared.
        if (plugin) {
            EXPECT_STREQ(entry.cls, plugin->GetClass());
        }
    }
    const Strings unbuilt = duUnbuiltCatalogueTags();
    const wchar_t* builtTags[] = {L"scrollbar",  L"scrollview", L"scrollcontainer", L"listbox",  L"listboxex",
                                  L"impanelnode", L"gifctrl",   L"ledtimer",        L"progress", L"slider",
                                  L"splitter",    L"animation", L"pie",             L"link",     L"xmlstatic",
                                  L"staticex",    L"menubar",   L"menuitem",        L"menu",     L"outlookbar",
                                  L"page",        L"hwndobj",   L"flash",           L"remotectrl", L"treectrl",
                                  L"reportview",  L"headerctrl", L"listctrl",       L"treelistctrl", L"treelistitem",
                                  L"edit",        L"spin",      L"combobox",        L"mledit"};
    // No tag counted as built may appear in the unbuilt list.
    for (const wchar_t* built : builtTags)
        EXPECT_EQ(unbuilt.end(), std::find(unbuilt.begin(), unbuilt.end(), built)) << built;
    // 34 entries minus 34 built tags leaves 0, so the unbuilt list has to be empty.
    EXPECT_EQ(count - std::size(builtTags), unbuilt.size());

    // Tag lookup ignores case, so ListBox builds duListBox; a tag with one extra character builds
    // nothing.
    duObjectPtr<duPlugin> mixedCase(duCreateControl(L"ListBox"));
    ASSERT_NE(nullptr, mixedCase);
    EXPECT_STREQ(L"duListBox", mixedCase->GetClass());
    EXPECT_EQ(nullptr, duCreateControl(L"listbox2"));
}

// The field's value as the skin would write it.
std::wstring FieldText(WORD type, void* field)
{
    // Turns a bound field into text in the form the catalogue gives its defaults, for example 5 as
    // "5", TRUE as "true" and RGB(1,2,3) as "RGB(1,2,3)".
    switch (type) {
    case DU_PROP_INT:
        return std::to_wstring(*static_cast<LONG*>(field));
    case DU_PROP_FLOAT:
        // Only the integer part of a float is compared, so 2.75 gives "2".
        return std::to_wstring(static_cast<int>(*static_cast<float*>(field)));
    case DU_PROP_BOOL:
        return *static_cast<BOOL*>(field) ? L"true" : L"false";
    case DU_PROP_COLOR: {
        const COLORREF color = *static_cast<COLORREF*>(field);
        return L"RGB(" + std::to_wstring(GetRValue(color)) + L"," + std::to_wstring(GetGValue(color)) + L"," +
               std::to_wstring(GetBValue(color)) + L")";
    }
    default:
        // Every other type is read in place as a null-terminated wide string.
        return static_cast<const wchar_t*>(field);
    }
}

// One skin body holds an element for every built tag, each with nothing but a name and a box, so
// every binding keeps the value it loads with; each control is then checked against its catalogue
// entry.
TEST_F(CatalogueTest, BuiltTagsBindEveryAttributeWithItsTypeAndDefaultAndHookAsListed)
{
    std::string body;
    int index = 0;
    size_t count = 0;
    const duCatalogueEntry* catalogue = duGetControlCatalogue(&count);
    std::vector<const duCatalogueEntry*> built;
    for (size_t i = 0; i < count; ++i) {
        // Tags that build nothing are skipped; built keeps the entries in body order, so built[i]
        // is the control named c<i>.
        duObjectPtr<duPlugin> plugin(duCreateControl(catalogue[i].tag));
        if (!plugin)
            continue;
        built.push_back(&catalogue[i]);
        std::string tag;
        // Narrows each wchar_t to char, which keeps the tag intact only while every character fits
        // in one byte.
        for (const wchar_t* c = catalogue[i].tag; *c; ++c)
            tag += static_cast<char>(*c);
        // The first built tag, for example, becomes an element named c0 at 0,0 sized 10 by 10.
        body += "<" + tag + " name=\"c" + std::to_string(index++) + "\" left=\"0\" top=\"0\" width=\"10\" height=\"10\"/>";
    }
    AttachBody(body);
    for (size_t i = 0; i < built.size(); ++i) {
        duPlugin* plugin = Find(hwnd_, (L"c" + std::to_wstring(i)).c_str());
        ASSERT_NE(nullptr, plugin);
        // The entry's messageHook flag must match whether the host registered the control among
        // the window's message hooks.
        EXPECT_EQ(built[i]->messageHook, host_->Registries().IsHook(plugin)) << built[i]->tag;
        duPropertyGroup* group = plugin->GetPropertyGroup();
        ASSERT_NE(nullptr, group);
        const std::vector<duCatalogueAttribute> attributes = duCatalogueAttributes(*built[i]);
        // One binding for each catalogue attribute: an extra or a missing binding fails on the
        // count.
        EXPECT_EQ(attributes.size(), group->size()) << built[i]->tag;
        for (const duCatalogueAttribute& attribute : attributes) {
            SCOPED_TRACE(std::wstring(built[i]->tag) + L"." + attribute.name);
            WORD type = 0;
            void* field = nullptr;
            size_t capacity = 0;
            // FindBinding fills in the binding's type, the address of its field and the field's
            // capacity.
            ASSERT_TRUE(group->FindBinding(attribute.name, &type, &field, &capacity));
            EXPECT_EQ(attribute.type, type);
            // A catalogue capacity of 0 leaves the field width unchecked.
            if (attribute.capacity) {
                EXPECT_EQ(attribute.capacity, capacity);
            }
            // minthumbsize is left out of the default comparison; the next test checks how it
            // loads.
            if (std::wcscmp(attribute.name, L"minthumbsize") != 0) {
                EXPECT_EQ(attribute.defaultValue, FieldText(type, field));
            }
        }
    }
}

// Values at the edges of what the skin format accepts: a minimum thumb size of 0 and booleans
// written with a capital letter.
TEST_F(CatalogueTest, AttributeEdgesOfTheSkinFormat)
{
    AttachBody("<scrollbar name=\"bar\" minthumbsize=\"0\" vert=\"False\"/>"
               "<listbox name=\"list\" fade=\"True\" itemheight=\"12\"/>");
    auto* bar = Control<duScroll>(L"bar");
    // minthumbsize="0" loads as 10.
    EXPECT_EQ(10, bar->GetMinThumbSize());
    EXPECT_TRUE(bar->IsVert());  // only "true" and "false" count
    auto* list = Control<duListBox>(L"list");
    void* fade = nullptr;
    // Null for the type and the capacity is accepted when only the field is wanted.
    ASSERT_TRUE(list->GetPropertyGroup()->FindBinding(L"fade", nullptr, &fade, nullptr));
    // "True" is neither "true" nor "false", so fade keeps FALSE, while itemheight="12" loads as
    // written.
    EXPECT_FALSE(*static_cast<BOOL*>(fade));
    EXPECT_EQ(12, list->GetItemHeight());
}

// The library's notification codes name the script handlers "%s_%s_%s" (window, control, event):
// a wrong letter and the skin's handler is never called.
TEST(LibraryEvents, CodesSixteenToFiftyTwoNameTheirScriptEvents)
{
    const VARTYPE I = VT_I4, O = VT_DISPATCH, N = VT_EMPTY;
    // Codes 27 and 30 are not in the table and are not checked; codes 31 and 52 must have an empty
    // name and no parameters.
    const struct {
        UINT code;
        const wchar_t* name;
        VARTYPE param1, param2;
    } rows[] = {
        {16, L"ComboSelChange", I, N}, {17, L"ImpExpand", I, N}, {18, L"LbSelChanged", I, I},
        {19, L"LbHover", I, I}, {20, L"LbRButtonDown", I, I}, {21, L"LbLButtonDbClick", I, I},
        {22, L"LbExSelChanged", O, O}, {23, L"LbExDbClick", O, N}, {24, L"LbExHover", O, N},
        {25, L"LbExContentMenu", O, N}, {26, L"MenuPopup", O, N}, {28, L"VScroll", I, I}, {29, L"HScroll", I, I},
        {31, L"", N, N}, {32, L"SliderChanged", I, I}, {33, L"LkClick", N, N}, {34, L"GifClick", N, N},
        {35, L"SpinChange", I, N}, {36, L"SplitterMoved", N, N}, {37, L"ScrollContainerSize", I, I},
        {38, L"EditChange", N, N}, {39, L"XmlStaticHrefClick", N, N}, {40, L"TreeItemClick", I, I},
        {41, L"TreeItemDBClick", I, N}, {42, L"TreeItemRBtnClick", I, I}, {43, L"TreeItemHover", I, I},
        {44, L"PageChanged", I, I}, {45, L"HeaderSort", I, I}, {46, L"HeaderCkClick", I, N},
        {47, L"TreeListItemChecked", I, I}, {48, L"MenuItemInit", N, N}, {49, L"MenuClick", N, N},
        {50, L"MenuSize", N, N}, {51, L"MenuInit", N, N}, {52, L"", N, N},
    };
    // Each code in the table must have event info with exactly this name and both parameter types.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.code);
        const duEventInfo* info = duGetEventInfo(row.code);
        ASSERT_NE(nullptr, info);
        EXPECT_STREQ(row.name, info->name);
        EXPECT_EQ(row.param1, info->param1Type);
        EXPECT_EQ(row.param2, info->param2Type);
    }
    // 52 is the last code, so 53 has no event info.
    EXPECT_EQ(nullptr, duGetEventInfo(53));
    // The animation message's value is pinned at 1417.
    EXPECT_EQ(1417u, WM_DIRECTUI_ANIMATE);
}

}  // namespace
