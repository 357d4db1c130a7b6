// The control base: slot order, placement, loading attributes, effective state, names, setters,
// and the routines Redraw, ResizePlugin and NotifyHost on controls that are not live.
#include "window/du_notify.h"
#include "window/du_plugin_registry.h"
#include "window/du_window.h"
#include "engine_test_support.h"
#include "skin_window_fixture.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

// Calls the stdcall method in a vtable slot directly, as a caller that knows only the slot would.
template <typename R, typename... Args>
R CallSlot(void* object, int slot, Args... args)
{
    using Method = R(STDMETHODCALLTYPE*)(void*, Args...);
    // Reads the object's first pointer as its vtable, takes the entry at slot and calls it with
    // the object as first argument. The result means something only when R and Args match that
    // slot's real signature.
    Method method = (*reinterpret_cast<Method**>(object))[slot];
    return method(object, args...);
}

// In the 300 by 200 window, center gives 100 to 200 across and 95 to 105 down, and top "Center"
// shows the word is matched in any case. With horzanchor 1, widths are percentages: 50% is 150
// centred (75 to 225), and 100 fills 0 to 300. stretch takes left -20 from the right (280) and
// bottom -30 from the top (30). deep's child uses left -5 from deep's right edge 110, giving 105
// to 115.
const char kLayoutTemplate[] =
    "<duwindow name=\"win\" width=\"300\" height=\"200\" x=\"0\" y=\"0\">"
    "<testctl name=\"center\" left=\"center\" top=\"Center\" width=\"100\" height=\"10\"/>"
    "<testctl name=\"percent\" left=\"center\" width=\"50%\" horzanchor=\"1\" height=\"10\"/>"
    "<testctl name=\"hundred\" left=\"0\" width=\"100\" horzanchor=\"1\" height=\"10\"/>"
    "<testctl name=\"stretch\" left=\"-20\" right=\"0\" horzanchor=\"2\" top=\"5\" bottom=\"-30\" vertanchor=\"2\"/>"
    "<testctl name=\"fromleft\" left=\"-5\" width=\"10\" horzanchor=\"3\" height=\"10\"/>"
    "<testctl name=\"deep\" zorder=\"3\" left=\"10\" top=\"10\" width=\"100\" height=\"100\">"
    "  <testctl name=\"child\" left=\"-5\" top=\"-5\" width=\"10\" height=\"10\"/>"
    "</testctl>"
    "<testctl name=\"flags\" visible=\"FALSE\" cached=\"True\" opaque=\"yes\" alpha=\"\" text=\"hi\" taborder=\"7\"/>"
    "<testctl name=\"alpha\" alpha=\"128\" style=\"s\" cursor=\"c\" color=\"RGB(1,2,3)\" fill=\"true\"/>"
    "</duwindow>";

using PluginTest = SkinWindowTest;

// Anchor 0 offsets from parentFirst (50 + 10 = 60), and a negative value counts back from
// parentSecond (300 - 30 = 270). Anchor 1 reads size as a percentage of the parent (10 of 300 is
// 30). Anchor 2 uses first and second as the two edges. Anchor 3 counts even negatives from
// parentFirst (40 - 5 = 35) and leaves DU_POS_CENTER unresolved.
TEST(PlaceAxisTest, AnchorTable)
{
    const struct {
        int anchor, first, second, size, parentFirst, parentSecond;
        LONG left, right;
    } cases[] = {
        {0, DU_POS_CENTER, 0, 100, 0, 300, 100, 200},
        {0, 10, 0, 100, 50, 300, 60, 160},
        {0, -30, 0, 20, 0, 300, 270, 290},      // negative left counts from the right edge
        {1, DU_POS_CENTER, 0, 50, 0, 300, 75, 225},
        {1, 10, 0, 50, 0, 300, 10, 160},
        {1, -100, 0, 10, 0, 300, 200, 230},
        {1, 0, 0, 33, 0, 100, 0, 33},           // 100 * 33 / 100
        {2, -20, 0, 1, 0, 198, 178, 198},       // the update window's close button
        {2, 10, -30, 0, 0, 198, 10, 30},        // negative right counts from the left edge
        {2, 10, 5, 0, 100, 200, 110, 195},
        {2, DU_POS_CENTER, 7, 0, 100, 200, 107, 193},
        {3, -5, 0, 10, 40, 100, 35, 45},        // no right-edge reference
        {3, DU_POS_CENTER, 0, 10, 0, 100, DU_POS_CENTER, DU_POS_CENTER + 10},
        // Limits saturate so that right - left still fits in 32 bits.
        {0, INT_MAX, 0, INT_MAX, 0, 100, DU_COORD_LIMIT, DU_COORD_LIMIT},
        {2, INT_MIN, INT_MIN, 0, 0, 100, -DU_COORD_LIMIT, DU_COORD_LIMIT},
        {1, 0, 0, INT_MAX, INT_MIN, INT_MAX, -DU_COORD_LIMIT, DU_COORD_LIMIT},
    };
    // For anchor 2 with DU_POS_CENTER, the second value becomes an equal margin on both sides: 100
    // + 7 and 200 - 7.
    for (const auto& c : cases) {
        LONG left = -1, right = -1;
        duPlaceAxis(c.anchor, c.first, c.second, c.size, c.parentFirst, c.parentSecond, &left, &right);
        EXPECT_EQ(c.left, left) << c.anchor << " " << c.first;
        EXPECT_EQ(c.right, right) << c.anchor << " " << c.first;
    }
    // The outputs are preset so the check proves that anchor 4, an unknown value, writes neither.
    LONG left = 11, right = 22;
    duPlaceAxis(4, 10, 10, 10, 0, 100, &left, &right);
    EXPECT_EQ(11, left);
    EXPECT_EQ(22, right);
}

TEST_F(PluginTest, LoadingReadsCommonAttributesAndPlacesAgainstTheParent)
{
    LoadSkin("", kLayoutTemplate);
    HWND hwnd = Attach(L"win");
    ASSERT_NE(nullptr, hwnd);
    const struct {
        const wchar_t* name;
        RECT rect;
    } rects[] = {
        {L"center", {100, 95, 200, 105}},  {L"percent", {75, 0, 225, 10}},   {L"hundred", {0, 0, 300, 10}},
        {L"stretch", {280, 5, 300, 30}},   {L"fromleft", {-5, 0, 5, 10}},    {L"child", {105, 105, 115, 115}},
    };
    for (const auto& r : rects) {
        duPlugin* plugin = Find(hwnd, r.name);
        ASSERT_NE(nullptr, plugin) << r.name;
        RECT rect;
        plugin->GetRect(&rect);
        EXPECT_TRUE(::EqualRect(&r.rect, &rect))
            << r.name << ": " << rect.left << "," << rect.top << "," << rect.right << "," << rect.bottom;
    }
    EXPECT_EQ(4, Find(hwnd, L"child")->GetZorder());  // 0 under a parent of zorder 3
    // center sets no zorder yet reports 1, and GetPosLeft keeps DU_POS_CENTER rather than the
    // resolved 100.
    EXPECT_EQ(1, Find(hwnd, L"center")->GetZorder());
    EXPECT_EQ(DU_POS_CENTER, Find(hwnd, L"center")->GetPosLeft());

    duPlugin* flags = Find(hwnd, L"flags");
    // visible and cached accept "FALSE" and "True" in any case. An empty alpha leaves 255.
    EXPECT_FALSE(flags->IsVisible());
    EXPECT_TRUE(flags->IsCached());
    EXPECT_FALSE(flags->IsOpaque());  // unknown word keeps the default
    EXPECT_EQ(255, flags->GetAlpha());
    EXPECT_STREQ(L"hi", flags->GetText());
    EXPECT_EQ(2, flags->GetTextLength());
    EXPECT_STREQ(L"testctl", flags->GetType());
    EXPECT_EQ(hwnd, flags->GetHwnd());

    auto* alpha = static_cast<TestControl*>(Find(hwnd, L"alpha"));
    EXPECT_EQ(128, alpha->GetAlpha());
    EXPECT_STREQ(L"s", alpha->GetStyle());
    EXPECT_STREQ(L"c", alpha->GetCursor());
    EXPECT_EQ(RGB(1, 2, 3), alpha->color);  // the class's own attributes through the property group
    EXPECT_TRUE(alpha->fill);

    // The visible rectangle is cut by every ancestor.
    RECT visible = Find(hwnd, L"child")->GetVisibleRect();
    const RECT inside = {105, 105, 110, 110};
    EXPECT_TRUE(::EqualRect(&inside, &visible));
    // Every control's OnCreate ran once, after the whole window was loaded.
    EXPECT_EQ(9u, EventsWith(L"create").size());
}

TEST_F(PluginTest, SlotsKeepTheirOrder)
{
    LoadSkin("", kLayoutTemplate);
    HWND hwnd = Attach(L"win");
    duPlugin* plugin = Find(hwnd, L"alpha");
    // These indices are fixed vtable positions. Adding or reordering virtual methods in the base
    // classes moves them and fails these checks.
    EXPECT_EQ(plugin->GetClass(), CallSlot<LPCWSTR>(plugin, 8));
    EXPECT_EQ(plugin->GetType(), CallSlot<LPCWSTR>(plugin, 9));
    EXPECT_EQ(plugin->GetName(), CallSlot<LPCWSTR>(plugin, 10));
    EXPECT_EQ(plugin->GetHwnd(), CallSlot<HWND>(plugin, 20));
    EXPECT_EQ(plugin->GetState(), CallSlot<UINT>(plugin, 21));
    EXPECT_EQ(plugin->GetPosTop(), CallSlot<int>(plugin, 24));
    EXPECT_EQ(plugin->GetAlpha(), CallSlot<int>(plugin, 32));
    EXPECT_EQ(plugin->GetParent(), CallSlot<duPlugin*>(plugin, 33));
    EXPECT_EQ(plugin->GetGdiHandle(), CallSlot<HGDIOBJ>(plugin, 39));
    // Slot 40 renames the control, so every event below carries "renamed".
    CallSlot<void>(plugin, 40, L"renamed");
    EXPECT_STREQ(L"renamed", plugin->GetName());
    CallSlot<void>(plugin, 67, 42);
    EXPECT_EQ(42, plugin->GetParam());
    EXPECT_EQ(nullptr, CallSlot<duPlugin*>(plugin, 70, L"missing"));
    g_events.clear();
    CallSlot<void>(plugin, 71, 3, 4);  // OnMouseIn(POINT) takes the point as two 32-bit values
    CallSlot<void>(plugin, 86, 77u);   // OnTimer
    CallSlot<void>(plugin, 96);        // OnCreate
    const std::vector<std::wstring> expected = {L"in renamed 3,4", L"timer renamed 77", L"create renamed"};
    EXPECT_EQ(expected, g_events);

    auto* root = static_cast<duWindow*>(Find(hwnd, L"win"));
    ASSERT_NE(nullptr, root);
    // The window root and the manager have their own slot tables, checked the same way. GetColorB
    // returns the blue byte, 0x12.
    CallSlot<void>(root, 99, 25);  // SetCaptionHeight
    EXPECT_EQ(25, root->GetCaptionHeight());
    EXPECT_EQ(root->GetBorderSize(), CallSlot<int>(root, 112));
    EXPECT_EQ(1, CallSlot<int>(manager_, 14));  // GetWindowCount
    EXPECT_EQ(0x12, CallSlot<int>(manager_, 25, RGB(0, 0, 0x12)));  // GetColorB
}

TEST(PluginStateTest, EffectiveState)
{
    const struct {
        UINT stored;
        BOOL disable, focus;
        UINT effective;
    } cases[] = {
        {DU_STATE_NORMAL, FALSE, FALSE, DU_STATE_NORMAL},   {DU_STATE_PRESS, FALSE, FALSE, DU_STATE_PRESS},
        {DU_STATE_NORMAL, TRUE, FALSE, DU_STATE_DISABLE},   {DU_STATE_OVER, TRUE, TRUE, DU_STATE_DISABLE},
        {DU_STATE_CHECKED, TRUE, FALSE, DU_STATE_CHECKEDDISABLE},
        {DU_STATE_CHECKEDOVER, TRUE, FALSE, DU_STATE_CHECKEDDISABLE},
        {DU_STATE_NORMAL, FALSE, TRUE, DU_STATE_FOCUS},     {DU_STATE_OVER, FALSE, TRUE, DU_STATE_OVER},
        {DU_STATE_CHECKED, FALSE, TRUE, DU_STATE_CHECKEDFOCUS},
        {DU_STATE_CHECKEDPRESS, FALSE, TRUE, DU_STATE_CHECKEDPRESS},
    };
    InitDirectUI();
    duObjectPtr<TestControl> plugin(new TestControl);
    for (const auto& c : cases) {
        plugin->SetState(c.stored);
        plugin->SetDisable(c.disable);
        plugin->SetFocus(c.focus);
        EXPECT_EQ(c.effective, plugin->GetState()) << c.stored << " " << c.disable << " " << c.focus;
    }
    UninitDirectUI();
}

TEST(PluginSetterTest, FixedFieldsAndOwnedHandle)
{
    InitDirectUI();
    duObjectPtr<TestControl> plugin(new TestControl);
    const std::wstring longName(200, L'n');
    plugin->SetName(longName.c_str());
    // Name and style are cut to 127 characters, while text keeps all 200. Null gives an empty
    // string.
    EXPECT_EQ(std::wstring(127, L'n'), plugin->GetName());
    plugin->SetStyle(longName.c_str());
    EXPECT_EQ(127u, std::wstring(plugin->GetStyle()).size());
    plugin->SetName(nullptr);
    EXPECT_STREQ(L"", plugin->GetName());
    plugin->SetText(longName.c_str());
    EXPECT_EQ(200, plugin->GetTextLength());
    plugin->SetText(nullptr);
    EXPECT_STREQ(L"", plugin->GetText());

    HBRUSH first = ::CreateSolidBrush(RGB(1, 2, 3));
    HBRUSH second = ::CreateSolidBrush(RGB(4, 5, 6));
    plugin->SetGdiHandle(first);
    plugin->SetGdiHandle(first);  // the same handle is kept, not deleted
    EXPECT_EQ(static_cast<DWORD>(OBJ_BRUSH), ::GetObjectType(first));
    // Replacing the handle deletes the old one, so GetObjectType then reports 0 for it. Releasing
    // the control deletes the handle it still holds.
    plugin->SetGdiHandle(second);
    EXPECT_EQ(0u, ::GetObjectType(first));
    plugin.reset();
    EXPECT_EQ(0u, ::GetObjectType(second));

    // Not live (never loaded): the routines ignore it.
    duObjectPtr<TestControl> loose(new TestControl);
    // With IsValidPlugin false, Redraw and NotifyHost report 0 and ResizePlugin raises no event.
    EXPECT_FALSE(IsValidPlugin(loose.get()));
    EXPECT_EQ(0, Redraw(loose.get(), TRUE));
    EXPECT_EQ(0, NotifyHost(loose.get(), DUM_BTNCLICK, 0, 0));
    g_events.clear();
    ResizePlugin(loose.get());
    EXPECT_TRUE(g_events.empty());
    UninitDirectUI();
}

TEST(PluginTimerIdTest, CounterStartsAt3840AndAdvances)
{
    // The counter is shared across the process and earlier calls may have advanced it. So only the
    // lower bound 3840 and the step of one are checked.
    UINT first = duTakeTimerId();
    EXPECT_GE(first, 3840u);
    EXPECT_EQ(first + 1, duTakeTimerId());
}

TEST_F(PluginTest, DuplicateNamesKeepTheFirstRegistrationAndAreTraced)
{
    LoadSkin("", "<duwindow name=\"win\" width=\"100\" height=\"100\">"
                 "<testctl name=\"twin\" zorder=\"1\" text=\"low\"/>"
                 "<testctl name=\"twin\" zorder=\"5\" text=\"high first\"/>"
                 "<testctl name=\"twin\" zorder=\"5\" text=\"high last\"/>"
                 "<testctl text=\"unnamed first\"/><testctl text=\"unnamed last\"/>"
                 "</duwindow>");
    // The capture starts before Attach because the repeat traces appear during Attach.
    TraceCapture trace;
    HWND hwnd = Attach(L"win");
    ASSERT_NE(nullptr, hwnd);
    // Registered from the highest layer, last inserted first.
    EXPECT_STREQ(L"high last", Find(hwnd, L"twin")->GetText());
    // Of the three twins, the zorder 5 one inserted last is kept. The other two trace once each,
    // giving 2.
    EXPECT_EQ(2, trace.Count(L"error: [twin] is repeated\n"));
    // The empty name is a name like any other.
    EXPECT_EQ(1, trace.Count(L"error: [] is repeated\n"));
    // Two unnamed controls give one repeat trace, and the later one is found.
    EXPECT_STREQ(L"unnamed last", Find(hwnd, L"")->GetText());
    // Lookup is case sensitive, and a null window finds nothing.
    EXPECT_EQ(nullptr, Find(hwnd, L"Twin"));
    EXPECT_EQ(nullptr, GetPluginByName(nullptr, L"twin"));
}

// ResizePlugin with an unchanged rectangle raises no childresize. After the width becomes 30, it
// tells parent p once, naming child c.
TEST_F(PluginTest, ResizePluginTellsTheParentOnlyWhenTheRectangleChanged)
{
    LoadSkin("", "<duwindow name=\"win\" width=\"100\" height=\"100\">"
                 "<testctl name=\"p\" width=\"80\" height=\"80\"><testctl name=\"c\" width=\"10\" height=\"10\"/></testctl>"
                 "</duwindow>");
    HWND hwnd = Attach(L"win");
    duPlugin* child = Find(hwnd, L"c");
    g_events.clear();
    ResizePlugin(child);
    EXPECT_TRUE(EventsWith(L"childresize").empty());
    child->SetPosWidth(30);
    ResizePlugin(child);
    EXPECT_EQ(std::vector<std::wstring>{L"childresize p c"}, EventsWith(L"childresize"));
    RECT rect;
    child->GetRect(&rect);
    EXPECT_EQ(30, rect.right - rect.left);
}

}  // namespace
