// The window manager and the flat entry points: loading in memory and folder mode, member lookup,
// attaching templates, the window slots, ChangeSkin, script handlers, and release order.
#include "window/du_engine.h"
#include "window/du_notify.h"
#include "window/du_plugin_registry.h"
#include "resources/du_res_manager.h"
#include "script/du_script.h"
#include "core/du_script_shell.h"
#include "window/du_services.h"
#include "resources/du_style_group.h"
#include "window/du_window_host.h"
#include "window/du_window_manager.h"
#include "engine_test_support.h"
#include "skin_archive.h"
#include "skin_window_support.h"
#include "test_files.h"
#include "zip_builder.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

const char kTestTemplate[] =
    "<duwindow name=\"win\" width=\"200\" height=\"100\" x=\"0\" y=\"0\">"
    "<testctl name=\"ctl\" left=\"10\" top=\"10\" width=\"50\" height=\"20\"/>"
    "</duwindow>";

// Fixture for each test: SetUp starts the library, registers the test controls and empties the
// shared event log, and TearDown undoes that in reverse. Managers from Load or pushed onto
// managers_ by hand are released in TearDown, so a test that releases its own manager must remove
// it from managers_ first.
class WindowManagerTest : public testing::Test {
protected:
    void SetUp() override
    {
        InitDirectUI();
        RegisterTestControls();
        // The event log and the notify hook are global, so they are reset here so that nothing
        // recorded or installed by an earlier test leaks into this one.
        g_events.clear();
        g_onNotify = nullptr;
    }
    void TearDown() override
    {
        // The record hook is cleared first because a test may have installed a lambda that
        // captures locals of its own body, which no longer exist by the time windows and skins are
        // torn down.
        g_onRecord = nullptr;
        // Windows go before their skins here, the usual order; the last test in this file covers
        // releasing a skin while its window is still alive.
        for (HWND hwnd : windows_)
            ::DestroyWindow(hwnd);
        for (duWindowManager* manager : managers_)
            ReleaseSkin(manager);
        g_onNotify = nullptr;
        // Uninitialised only after every recorded manager has been released.
        UninitDirectUI();
    }

    // The bytes are copied into a heap vector owned by archives_, so the buffer handed to
    // LoadSkinFromMemory lives until TearDown whether or not the manager keeps pointing into it.
    // Holding unique_ptrs keeps each data() pointer stable when archives_ grows. A null result is
    // not recorded, so TearDown only releases real managers.
    duWindowManager* Load(const std::vector<unsigned char>& bytes)
    {
        archives_.push_back(std::make_unique<std::vector<unsigned char>>(bytes));
        duWindowManager* manager =
            LoadSkinFromMemory(archives_.back()->data(), static_cast<int>(archives_.back()->size()));
        if (manager)
            managers_.push_back(manager);
        return manager;
    }
    // Every host window is kept so TearDown can destroy it even when the test fails early.
    HWND Window()
    {
        windows_.push_back(CreateHostWindow());
        return windows_.back();
    }

    std::vector<std::unique_ptr<std::vector<unsigned char>>> archives_;
    std::vector<duWindowManager*> managers_;
    std::vector<HWND> windows_;
};

// Each flat entry point must refuse a null or out-of-range argument by returning null or 0. The
// final attach of a valid skin returning 1 shows the earlier zeros came from the bad argument, not
// from a broken skin.
TEST_F(WindowManagerTest, EntryPointsRefuseBadArguments)
{
    const unsigned char bytes[4] = {1, 2, 3, 4};
    EXPECT_EQ(nullptr, LoadSkinFromMemory(nullptr, 10));
    EXPECT_EQ(nullptr, LoadSkinFromMemory(bytes, 0));
    EXPECT_EQ(nullptr, LoadSkinFromMemory(bytes, -1));
    EXPECT_EQ(nullptr, LoadSkinFromFolder(nullptr));
    EXPECT_EQ(0, ReleaseSkin(nullptr));

    duWindowManager* manager = Load(BuildSkin(SkinXml("", kTestTemplate)));
    ASSERT_NE(nullptr, manager);
    HWND hwnd = Window();
    EXPECT_EQ(0, AttachSkinWindow(nullptr, hwnd, L"win"));
    // A handle value that names no created window must be rejected like a null one.
    EXPECT_EQ(0, AttachSkinWindow(manager, reinterpret_cast<HWND>(0x1234), L"win"));
    EXPECT_EQ(0, AttachSkinWindow(manager, hwnd, nullptr));
    EXPECT_EQ(1, AttachSkinWindow(manager, hwnd, L"win"));
}

// Bytes that are not an archive still yield a manager: it reports the in-memory pseudo-path, has
// no resource manager, finds no member, leaves both out-parameters null and attaches no window.
TEST_F(WindowManagerTest, BytesThatAreNotAnArchiveGiveAManagerThatAttachesNothing)
{
    const std::vector<unsigned char> junk(64, 'x');
    duWindowManager* manager = Load(junk);
    ASSERT_NE(nullptr, manager);
    EXPECT_STREQ(L"Memory\\", manager->GetSkinPath());
    EXPECT_EQ(nullptr, manager->GetResManager());
    HGLOBAL block = nullptr;
    IStream* stream = nullptr;
    EXPECT_EQ(nullptr, manager->GetSkinFile(L"config.xml", &block, &stream));
    EXPECT_EQ(nullptr, block);
    EXPECT_EQ(nullptr, stream);
    EXPECT_EQ(0, AttachSkinWindow(manager, Window(), L"win"));
}

// Member names match regardless of case, and a backslash matches a forward slash. A size of 0
// skips the size check because the length of config.xml depends on what SkinXml produces, and 12
// is the length of "twelve bytes". The first byte read through the stream must equal the first
// byte at the returned pointer, so both views show the same data. Each member is handed back
// through ReleaseSkinFile.
TEST_F(WindowManagerTest, MembersAreFoundIgnoringCaseAndBackslashes)
{
    duWindowManager* manager = Load(BuildSkin(SkinXml("", ""), {{"images/logo.png", "twelve bytes"}}));
    const struct {
        LPCWSTR name;
        size_t size;
    } cases[] = {{L"CONFIG.XML", 0}, {L"images\\logo.png", 12}, {L"IMAGES/Logo.PNG", 12}};
    for (const auto& c : cases) {
        HGLOBAL block = nullptr;
        IStream* stream = nullptr;
        const BYTE* bytes = manager->GetSkinFile(c.name, &block, &stream);
        ASSERT_NE(nullptr, bytes) << c.name;
        ASSERT_NE(nullptr, stream);
        if (c.size) {
            EXPECT_EQ(c.size, ::GlobalSize(block)) << c.name;
        }
        char first = 0;
        ULONG read = 0;
        stream->Read(&first, 1, &read);
        EXPECT_EQ(static_cast<char>(bytes[0]), first);
        manager->ReleaseSkinFile(block, stream);
    }
    HGLOBAL block = nullptr;
    IStream* stream = nullptr;
    // An unknown name and a null name both return null instead of failing the lookup.
    EXPECT_EQ(nullptr, manager->GetSkinFile(L"missing.png", &block, &stream));
    EXPECT_EQ(nullptr, manager->GetSkinFile(nullptr, &block, &stream));
}

// A config.xml stored in UTF-8, not through Utf16File as the folder tests do, loads no theme and
// no template. The resource manager may be absent or empty, and the if accepts either case as long
// as it holds no font.
TEST_F(WindowManagerTest, Utf8DescriptionLoadsNoThemeAndAttachesNoWindow)
{
    const std::string xml = SkinXml("<dsfont><font name=\"f\" height=\"12\"/></dsfont>", kTestTemplate);
    duWindowManager* manager = Load(BuildZip({{"config.xml", xml, true}}));
    ASSERT_NE(nullptr, manager);
    if (duResManager* resources = manager->GetResManager()) {
        EXPECT_EQ(0, resources->GetResObjCount(DU_RES_FONT));
    }
    EXPECT_EQ(0, AttachSkinWindow(manager, Window(), L"win"));
}

// The bundled product archive is loaded directly because it is static data that outlives the
// fixture, so it needs no copy; the manager is pushed onto managers_ by hand so TearDown releases
// it. Exactly one resource named corner must fail to be added, the per-type counts must match, and
// with no script in the archive the host exists but has no engine, so CallScript returns 0.
TEST_F(WindowManagerTest, ProductSkinLoadsEveryResourceWithoutScript)
{
    TraceCapture trace;
    duWindowManager* manager = LoadSkinFromMemory(kSkinArchive, static_cast<int>(kSkinArchiveSize));
    ASSERT_NE(nullptr, manager);
    managers_.push_back(manager);
    EXPECT_EQ(1, trace.Count(L"AddResObj [corner] failed\n"));
    duResManager* resources = manager->GetResManager();
    ASSERT_NE(nullptr, resources);
    const struct {
        int type, count;
    } counts[] = {{DU_RES_IMAGE, 4}, {DU_RES_FONT, 2}, {DU_RES_CURSOR, 0}, {DU_RES_RGN, 1}, {DU_RES_STYLEGROUP, 9}};
    for (const auto& c : counts)
        EXPECT_EQ(c.count, resources->GetResObjCount(c.type)) << c.type;
    ASSERT_NE(nullptr, manager->GetScriptHost());
    EXPECT_FALSE(manager->GetScriptHost()->HasEngine());
    EXPECT_EQ(0, manager->CallScript(L"update_window_close_btn_BtnClick", 0, nullptr));
}

// Template names match case-sensitively, unlike member names. Each attached window gets its own
// control tree, and a window cannot be attached twice.
TEST_F(WindowManagerTest, TemplatesAttachByExactNameWithOneTreePerWindow)
{
    duWindowManager* manager = LoadSkinFromMemory(kSkinArchive, static_cast<int>(kSkinArchiveSize));
    managers_.push_back(manager);
    HWND first = Window();
    HWND second = Window();
    EXPECT_EQ(0, AttachSkinWindow(manager, first, L"Update_Window"));
    EXPECT_EQ(0, AttachSkinWindow(manager, first, L"download_layout"));  // not a template
    EXPECT_EQ(0, manager->GetWindowCount());
    ASSERT_EQ(1, AttachSkinWindow(manager, first, L"update_window"));
    ASSERT_EQ(1, AttachSkinWindow(manager, second, L"update_window"));
    EXPECT_EQ(0, AttachSkinWindow(manager, second, L"update_window"));  // a window is attached once
    EXPECT_EQ(2, manager->GetWindowCount());
    // Window slots are ordered by handle value rather than by attach order, which is why the test
    // compares against min and max; indices outside 0..count-1 give null.
    EXPECT_EQ(std::min(first, second), manager->GetWindowHandle(0));
    EXPECT_EQ(std::max(first, second), manager->GetWindowHandle(1));
    EXPECT_EQ(nullptr, manager->GetWindowHandle(2));
    EXPECT_EQ(nullptr, manager->GetWindowHandle(-1));

    duPlugin* close1 = GetPluginByName(first, L"close_btn");
    duPlugin* close2 = GetPluginByName(second, L"close_btn");
    ASSERT_NE(nullptr, close1);
    ASSERT_NE(nullptr, close2);
    EXPECT_NE(close1, close2);
    EXPECT_EQ(first, close1->GetHwnd());

    ::DestroyWindow(second);
    // Destroying a window frees its slot, so the survivor moves to index 0, and the destroyed
    // window's controls stop being valid plugins while the other window's stay valid.
    EXPECT_EQ(1, manager->GetWindowCount());
    EXPECT_EQ(first, manager->GetWindowHandle(0));
    EXPECT_FALSE(IsValidPlugin(close2));
    EXPECT_TRUE(IsValidPlugin(close1));
}

// An element with an unregistered tag creates nothing, and neither do its children. Parsing
// resumes at the next sibling, and that sibling links straight to the control before the unknown
// element, leaving no gap in the sibling chain.
TEST_F(WindowManagerTest, UnknownTagSkipsItsSubtreeButNotItsSiblings)
{
    duWindowManager* manager = Load(BuildSkin(SkinXml(
        "", "<duwindow name=\"win\" width=\"200\" height=\"100\">"
            "<testctl name=\"before\"/>"
            "<mystery name=\"unknown\"><testctl name=\"inner\"/></mystery>"
            "<testctl name=\"after\"/>"
            "</duwindow>")));
    HWND hwnd = Window();
    ASSERT_EQ(1, AttachSkinWindow(manager, hwnd, L"win"));
    EXPECT_NE(nullptr, GetPluginByName(hwnd, L"before"));
    EXPECT_EQ(nullptr, GetPluginByName(hwnd, L"unknown"));
    EXPECT_EQ(nullptr, GetPluginByName(hwnd, L"inner"));
    duPlugin* after = GetPluginByName(hwnd, L"after");
    ASSERT_NE(nullptr, after);
    EXPECT_EQ(GetPluginByName(hwnd, L"before"), after->GetPreSibling());
}

// Minimise and maximise commands are posted as WM_SYSCOMMAND rather than carried out, so the
// window stays visible. PeekMessage removes each posted message so that the next case sees only
// its own. SW_HIDE acts at once, and CloseSkinWindow posts WM_CLOSE.
TEST_F(WindowManagerTest, ShowSkinWindowPostsMinimiseAndMaximise)
{
    duWindowManager* manager = Load(BuildSkin(SkinXml("", kTestTemplate)));
    HWND hwnd = Window();
    const struct {
        int command;
        WPARAM posted;
    } cases[] = {{SW_SHOWMINIMIZED, SC_MINIMIZE}, {SW_MINIMIZE, SC_MINIMIZE}, {SW_SHOWMAXIMIZED, SC_MAXIMIZE}};
    for (const auto& c : cases) {
        EXPECT_EQ(1, manager->ShowSkinWindow(hwnd, c.command)) << c.command;
        MSG msg = {};
        ASSERT_TRUE(::PeekMessageW(&msg, hwnd, WM_SYSCOMMAND, WM_SYSCOMMAND, PM_REMOVE)) << c.command;
        EXPECT_EQ(c.posted, msg.wParam);
        EXPECT_TRUE(::IsWindowVisible(hwnd));  // nothing happened yet: the command is only posted
    }
    EXPECT_NE(0, manager->ShowSkinWindow(hwnd, SW_HIDE));  // was visible
    EXPECT_FALSE(::IsWindowVisible(hwnd));
    EXPECT_EQ(1, manager->CloseSkinWindow(hwnd));
    MSG msg = {};
    EXPECT_TRUE(::PeekMessageW(&msg, hwnd, WM_CLOSE, WM_CLOSE, PM_REMOVE));
    // RGB packs red into the low byte, so RGB(0x56, 0x34, 0x12) is 0x123456 and the red getter
    // must return 0x56 from that low byte.
    EXPECT_EQ(0x56, manager->GetColorR(RGB(0x56, 0x34, 0x12)));
    EXPECT_EQ(0x34, manager->GetColorG(RGB(0x56, 0x34, 0x12)));
    EXPECT_EQ(0x12, manager->GetColorB(RGB(0x56, 0x34, 0x12)));
    EXPECT_EQ(0, manager->Reserved(1, 2, 3));
}

// A theme whose one style group tells the skins apart.
std::string ThemeWithStyle(const char* style)
{
    // For example, "old_style" gives <dsstyle><style name="old_style"/></dsstyle>, one style group
    // whose name tells the skins apart.
    return std::string("<dsstyle><style name=\"") + style + "\"/></dsstyle>";
}

// Folder skins are written as UTF-16 files. The current skin is loaded from a folder, whose path
// is reported with a trailing backslash. Both replacement folders have a valid description, but
// only one has DirectUI.js.
TEST_F(WindowManagerTest, ChangeSkinNeedsAScriptAndKeepsTheSkinOnFailure)
{
    TempFolder current, withScript, withoutScript;
    // The lambda is called immediately to turn the UTF-16 bytes held in a std::string into the
    // vector<char> that WriteFileBytes takes.
    WriteFileBytes(current.File(L"config.xml"), [] {
        std::string f = Utf16File(SkinXml(ThemeWithStyle("old_style"), kTestTemplate));
        return std::vector<char>(f.begin(), f.end());
    }());
    for (TempFolder* folder : {&withScript, &withoutScript}) {
        std::string f = Utf16File(SkinXml(ThemeWithStyle("new_style"), kTestTemplate));
        WriteFileBytes(folder->File(L"config.xml"), std::vector<char>(f.begin(), f.end()));
    }
    std::string script = Utf16File("var loaded = 1;");
    WriteFileBytes(withScript.File(L"DirectUI.js"), std::vector<char>(script.begin(), script.end()));

    duWindowManager* manager = LoadSkinFromFolder(current.path().c_str());
    ASSERT_NE(nullptr, manager);
    managers_.push_back(manager);
    EXPECT_EQ(current.path() + L"\\", manager->GetSkinPath());
    duResManager* before = manager->GetResManager();
    ASSERT_NE(nullptr, before->GetResObj(L"old_style", DU_RES_STYLEGROUP));
    HWND hwnd = Window();
    ASSERT_EQ(1, AttachSkinWindow(manager, hwnd, L"win"));

    const std::wstring missing = withoutScript.path() + L"\\nothing\\config.xml";
    const std::wstring noBackslash = L"config.xml";
    for (LPCWSTR bad : {static_cast<LPCWSTR>(nullptr), L"", noBackslash.c_str(), missing.c_str(),
                        withoutScript.File(L"config.xml").c_str()}) {
        // Each bad path, including a valid description whose folder lacks a script, must return 0
        // and leave both the resource manager pointer and the skin path exactly as before.
        EXPECT_EQ(0, manager->ChangeSkin(bad));
        EXPECT_EQ(before, manager->GetResManager());
        EXPECT_EQ(current.path() + L"\\", manager->GetSkinPath());
    }

    // A successful change switches the skin path, replaces the style groups so the old name is
    // gone, and gives the script host an engine.
    ASSERT_EQ(1, manager->ChangeSkin(withScript.File(L"config.xml").c_str()));
    EXPECT_EQ(withScript.path() + L"\\", manager->GetSkinPath());
    ASSERT_NE(nullptr, manager->GetResManager());
    EXPECT_NE(nullptr, manager->GetResManager()->GetResObj(L"new_style", DU_RES_STYLEGROUP));
    EXPECT_EQ(nullptr, manager->GetResManager()->GetResObj(L"old_style", DU_RES_STYLEGROUP));
    EXPECT_TRUE(manager->GetScriptHost()->HasEngine());
    // The attached window keeps working on the new skin; its template can still be cloned.
    duPlugin* ctl = GetPluginByName(hwnd, L"ctl");
    ASSERT_NE(nullptr, ctl);
    // The window attached before the change still finds its control, and cloning it with 2 yields
    // a control named ctl2, so the template is looked up in the new description.
    duPlugin* copy = ClonePlugin(ctl, GetPluginByName(hwnd, L"ctl")->GetParent(), duGetWindowHost(hwnd), 2);
    ASSERT_NE(nullptr, copy);
    EXPECT_STREQ(L"ctl2", copy->GetName());
    ::UpdateWindow(hwnd);
}

// A handler named window_control_event runs before the host notification for the same event. The
// mouse-down handler receives 7 and 9, while the click handler receives neither argument and logs
// undefined. A handler that throws or returns a value still lets the notification through, and the
// mouse-in handler records nothing of its own.
TEST_F(WindowManagerTest, ScriptHandlerRunsBeforeTheNotificationAndMayThrow)
{
    const std::string script =
        "function win_ctl_MouseLDown(control, x, y) { control.Record(x, y); }\n"
        "function win_ctl_BtnClick(control, a, b) { control.Record(a, b); throw 'broken'; }\n"
        "function win_ctl_MouseIn(control, x, y) { return winManager; }\n";
    duWindowManager* manager = Load(BuildSkin(SkinXml("", kTestTemplate), {{"DirectUI.js", Utf16File(script)}}));
    ASSERT_TRUE(manager->GetScriptHost()->HasEngine());
    HWND hwnd = Window();
    ASSERT_EQ(1, AttachSkinWindow(manager, hwnd, L"win"));
    duPlugin* ctl = GetPluginByName(hwnd, L"ctl");
    g_events.clear();
    NotifyHost(ctl, DUM_MOUSELDOWN, 7, 9);
    NotifyHost(ctl, DUM_BTNCLICK, 0, 0);
    NotifyHost(ctl, DUM_MOUSEIN, 1, 2);
    const std::vector<std::wstring> expected = {L"script ctl 7,9", L"N5 ctl 7,9", L"script ctl undefined,undefined",
                                                L"N13 ctl 0,0", L"N3 ctl 1,2"};
    EXPECT_EQ(expected, g_events);
}

// The script array holds controls in notification order: index 0 belongs to the closed window, 1
// is deleted at run time, and 2 survives. On the click, calls on entries 0 and 1 throw and are
// caught, logging gone,0 and gone,1 through the live control, while entry 2 records 2,0.
TEST_F(WindowManagerTest, ScriptReferencesOutliveTheirControlsHarmlessly)
{
    const std::string script =
        "var kept = [];\n"
        "function win_ctl_MouseIn(control, x, y) { kept.push(control); }\n"
        "function win_ctl_BtnClick(control, a, b) {\n"
        "  for (var i = 0; i < kept.length; i++) {\n"
        "    try { kept[i].Record(i, 0); } catch (e) { control.Record('gone', i); }\n"
        "  }\n"
        "}\n";
    duWindowManager* manager = Load(BuildSkin(SkinXml("", kTestTemplate), {{"DirectUI.js", Utf16File(script)}}));
    HWND closed = Window(), kept = Window(), other = Window();
    for (HWND hwnd : {closed, kept, other})
        ASSERT_EQ(1, AttachSkinWindow(manager, hwnd, L"win"));
    duPlugin* survivor = GetPluginByName(kept, L"ctl");
    duPlugin* deleted = GetPluginByName(other, L"ctl");
    NotifyHost(GetPluginByName(closed, L"ctl"), DUM_MOUSEIN, 0, 0);
    NotifyHost(deleted, DUM_MOUSEIN, 0, 0);
    NotifyHost(survivor, DUM_MOUSEIN, 0, 0);

    // One control goes with its window, one is deleted at run time; the script keeps all three.
    ::DestroyWindow(closed);
    DeletePlugin(deleted);
    g_events.clear();
    NotifyHost(survivor, DUM_BTNCLICK, 0, 0);
    const std::vector<std::wstring> expected = {L"script ctl gone,0", L"script ctl gone,1", L"script ctl 2,0",
                                                L"N13 ctl 0,0"};
    EXPECT_EQ(expected, g_events);

    // The script lets go of everything when the skin is released.
    ::DestroyWindow(kept);
    ::DestroyWindow(other);
    EXPECT_EQ(1, ReleaseSkin(manager));
    // ReleaseSkin already ran, so the list is emptied to keep TearDown from releasing it again;
    // afterwards no script shell may remain.
    managers_.clear();
    EXPECT_EQ(0u, duScriptShellCount());
}

// The first Record call from the handler triggers the hook, and done guards it so the change or
// release happens only once. The handler must keep running afterwards: joining 0 through 49 gives
// ten one-digit and forty two-digit numbers, a length of 90.
TEST_F(WindowManagerTest, AHandlerMayChangeOrReleaseTheSkinThatRunsIt)
{
    TempFolder next;
    const std::string config = Utf16File(SkinXml(ThemeWithStyle("new_style"), kTestTemplate));
    WriteFileBytes(next.File(L"config.xml"), std::vector<char>(config.begin(), config.end()));
    const std::string nextScript = Utf16File("function win_ctl_BtnClick(control, a, b) { control.Record('new', 0); }");
    WriteFileBytes(next.File(L"DirectUI.js"), std::vector<char>(nextScript.begin(), nextScript.end()));
    const std::wstring path = next.File(L"config.xml");
    // The handler goes on running after the member that changed or released its skin.
    const std::string script =
        "function win_ctl_BtnClick(control, a, b) {\n"
        "  control.Record(1, 2);\n"
        "  var text = ''; for (var i = 0; i < 50; i++) text += i;\n"
        "  control.Record(3, text.length);\n"
        "}\n";
    const std::vector<std::wstring> handled = {L"script ctl 1,2", L"script ctl 3,90", L"N13 ctl 0,0"};

    TempFolder current;
    const std::string currentConfig = Utf16File(SkinXml("", kTestTemplate));
    WriteFileBytes(current.File(L"config.xml"), std::vector<char>(currentConfig.begin(), currentConfig.end()));
    const std::string currentScript = Utf16File(script);
    WriteFileBytes(current.File(L"DirectUI.js"), std::vector<char>(currentScript.begin(), currentScript.end()));

    for (bool release : {false, true}) {
        duWindowManager* manager = LoadSkinFromFolder(current.path().c_str());
        ASSERT_NE(nullptr, manager);
        managers_.push_back(manager);
        HWND hwnd = Window();
        ASSERT_EQ(1, AttachSkinWindow(manager, hwnd, L"win"));
        duPlugin* ctl = GetPluginByName(hwnd, L"ctl");
        int done = -1;
        g_onRecord = [&] {
            if (done < 0)
                done = release ? ReleaseSkin(manager) : manager->ChangeSkin(path.c_str());
        };
        g_events.clear();
        NotifyHost(ctl, DUM_BTNCLICK, 0, 0);
        g_onRecord = nullptr;
        // ChangeSkin and ReleaseSkin both returned 1 from inside the handler, and the handler and
        // its notification still completed in order.
        EXPECT_EQ(1, done) << release;
        EXPECT_EQ(handled, g_events) << release;
        g_events.clear();
        NotifyHost(ctl, DUM_BTNCLICK, 0, 0);
        if (release) {
            // The manager was released during the handler, so it is dropped from managers_. The
            // next click reaches only the host notification, with no script to run.
            managers_.pop_back();
            EXPECT_EQ(nullptr, duGetWindowHost(hwnd)->GetWindowManager());  // released once the handler returned
            EXPECT_EQ(std::vector<std::wstring>{L"N13 ctl 0,0"}, g_events);
        } else {
            // After a change the new folder's script is active, so the next click runs its handler
            // and logs new,0.
            EXPECT_NE(nullptr, manager->GetResManager()->GetResObj(L"new_style", DU_RES_STYLEGROUP));
            EXPECT_EQ((std::vector<std::wstring>{L"script ctl new,0", L"N13 ctl 0,0"}), g_events);
        }
    }
}

// This manager is never recorded in managers_ because the test releases it while its window is
// still alive. The host outlives the skin with no manager: redraw still reports success, a
// notification returns 0, and cloning fails because the template went with the description.
TEST_F(WindowManagerTest, ReleasingTheSkinBeforeItsWindowLeavesTheWindowWithoutSkin)
{
    duWindowManager* manager = LoadSkinFromMemory(kSkinArchive, static_cast<int>(kSkinArchiveSize));
    HWND hwnd = Window();
    ASSERT_EQ(1, AttachSkinWindow(manager, hwnd, L"update_window"));
    EXPECT_EQ(1, ReleaseSkin(manager));
    duWindowHost* host = duGetWindowHost(hwnd);
    ASSERT_NE(nullptr, host);
    EXPECT_EQ(nullptr, host->GetWindowManager());
    duPlugin* close = GetPluginByName(hwnd, L"close_btn");
    EXPECT_EQ(1, Redraw(close, TRUE));  // paints nothing, touches no freed skin
    EXPECT_EQ(0, NotifyHost(close, DUM_BTNCLICK, 0, 0));
    // Its template element went with the skin's description.
    EXPECT_EQ(nullptr, ClonePlugin(close, close->GetParent(), host, 2));
    ::DestroyWindow(hwnd);
    // Destroying the window afterwards still invalidates its controls even though the skin is
    // already gone.
    EXPECT_FALSE(IsValidPlugin(close));
}

}  // namespace
