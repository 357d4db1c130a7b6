// Target "controls": seeded random input sequences against the control gallery's windows and a
// window holding every tag of the control library at extreme attribute values. A case is one line,
// "window=NAME seed=N steps=N": the window is opened afresh and driven through that many steps of
// mouse moves, presses, drags, wheel, keys with modifiers, characters, resizes, show and hide,
// focus, timer ticks and calls of the controls' public methods, all sent to the host window in
// process, whose notification handler now and then calls a method of the notifying control; after
// every step the controls' invariants are checked (a broken one ends the run as a finding, like a
// crash).
#include "fuzz_controls.h"
#include "fuzz_engine.h"
#include "fuzz_guard.h"
#include "fuzz_targets.h"

#include "text_entry/du_combo_box.h"
#include "du_control_catalogue.h"
#include "du_control_library.h"
#include "window/du_notify.h"
#include "window/du_plugin.h"
#include "window/du_plugin_registry.h"
#include "window/du_property_group.h"
#include "window/du_services.h"
#include "window/du_window_host.h"
#include "window/du_window_manager.h"
#include "keyboard_input.h"
#include "poisoning_heap.h"
#include "scoped_handle.h"
#include "skin/skin_xml.h"
#include "zip_builder.h"

#include <windowsx.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

// Drives the control library's windows with seeded random input, looking for crashes, broken
// control invariants and writes to freed memory. Setup loads one skin manager from an archive
// holding the gallery's config.xml, with a generated "extremes" window inserted, and its pictures;
// it also registers the host window class and a creation hook. Each case line names a window and a
// seed: a fresh host window is attached to that template, its controls are filled, and weighted
// steps run through a Driver whose FuzzRandom comes from the seed, so the same line repeats the
// same run. g_driver and g_host tie the running case to the hook, the window procedure and the
// notification reactions; they are set during the case and cleared before its window is destroyed.
const wchar_t kHostClass[] = L"QuarrowFuzzControls";
// The gallery's windows, then the generated one.
const char* const kWindows[] = {"scroll_lists", "indicators", "menus_navigation", "rich_text", "data_views",
                                "data_lists",   "text_entry", "text_entry_drop",  "ml_edit",   "extremes"};

// LoadSkinFromMemory gets a pointer into these bytes, so they are kept for as long as g_manager
// exists.
std::vector<unsigned char> g_archive;  // the skin's bytes outlive its manager
duWindowManager* g_manager = nullptr;
// Empty means GenerateControlCase cycles through kWindows; otherwise every generated case uses
// this name.
std::string g_windowFilter;
// Step count written into generated cases; SetControlCaseSteps keeps it at least 1.
long g_stepsPerCase = 1000;
// Handed to GuardSetNote at setup and rewritten around each step, so a failure report names the
// window, the step and its kind or method.
char g_note[512];
// Posted when a combo box's drop-down opens: its modal loop runs until the list closes, so the
// steps go on inside it (lParam: the pop-up).
const UINT WM_FUZZ_DROPPED = WM_APP + 71;
// Declared ahead so the hook and the window procedure, defined before Driver, can reach the
// running case.
struct Driver;
Driver* g_driver = nullptr;
HWND g_host = nullptr;  // the window of the running case

// ---- The skin: the gallery with one more window ----

std::wstring FromUtf16File(const std::string& bytes)
{
    // A little-endian byte-order mark is skipped when present. Each pair of bytes is read low
    // first, so FF FE 41 00 gives L"A". An odd trailing byte is dropped by the division.
    size_t start = bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE' ? 2 : 0;
    std::wstring text((bytes.size() - start) / 2, L'\0');
    for (size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<wchar_t>(static_cast<unsigned char>(bytes[start + 2 * i]) |
                                       (static_cast<unsigned char>(bytes[start + 2 * i + 1]) << 8));
    return text;
}

std::string ToUtf16File(const std::wstring& text)
{
    // Writes the byte-order mark, then each character low byte first, which is the form
    // FromUtf16File reads back.
    std::string bytes("\xFF\xFE", 2);
    for (wchar_t c : text) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>((c >> 8) & 0xFF);
    }
    return bytes;
}

// The value is inserted as it stands, so Attribute(L"width", L"94") gives ` width="94"`.
std::wstring Attribute(const wchar_t* name, const std::wstring& value)
{
    return std::wstring(L" ") + name + L"=\"" + value + L"\"";
}

// A control or template the window names for a name attribute in the "lo" variant.
std::wstring NamedTarget(const std::wstring& attribute, const std::wstring& tag)
{
    struct Target {
        const wchar_t* attribute;
        const wchar_t* value;
    };
    // Attributes that name another element map to names that exist in the skin: the extra elements
    // added by ExtremesWindow, gallery names such as "drop_list", or styles and images. Any other
    // attribute gets the lowest variant of its own tag, so "foo" on "button" yields "x_button_lo".
    static const Target kTargets[] = {
        {L"vertscrollbar", L"x_vbar"}, {L"horzscrollbar", L"x_hbar"}, {L"listctrl", L"x_listctrl_lo"},
        {L"headerctrl", L"x_headerctrl_lo"}, {L"listbox", L"drop_list"}, {L"window", L"text_entry_drop"},
        {L"childmenu", L"x_menu_lo"}, {L"firstpluginname", L"x_pane_a"}, {L"secondpluginname", L"x_pane_b"},
        {L"view", L"x_pane_a"}, {L"hwndobj", L"x_hwndobj_lo"}, {L"headerstyle", L"row_style"},
        {L"linestyle", L"row_style"}, {L"cellstyle", L"row_style"}, {L"image", L"landscape"}, {L"url", L""},
    };
    for (const Target& target : kTargets)
        if (attribute == target.attribute)
            return target.value;
    return L"x_" + tag + L"_lo";
}

// Picture for an image attribute in the lowest variant; tags not listed get "checkbox".
std::wstring ImageFor(const std::wstring& tag)
{
    if (tag == L"gifctrl")
        return L"pulse";
    if (tag == L"ledtimer")
        return L"led_digits";
    if (tag == L"animation")
        return L"spinner";
    return L"checkbox";
}

// One attribute's value in a variant: 0 the highest, 1 the lowest or a real target, 2 odd values
// (self references, percentages past 100, zero sizes).
std::wstring ExtremeValue(const duCatalogueAttribute& attribute, const std::wstring& tag, const std::wstring& self,
                          int variant, size_t index)
{
    // Cycled by attribute position, so the element's fourth catalogue attribute (index 3) gets
    // "-32768".
    static const wchar_t* const kOddNumbers[] = {L"-1", L"0", L"65536", L"-32768", L"1"};
    // For a capacity of 200 or less the value has 300 'n's, which is past the capacity. Larger
    // capacities get 1100 'z's.
    const std::wstring overlong(attribute.capacity > 200 ? 1100 : 300, attribute.capacity > 200 ? L'z' : L'n');
    // Numeric types get their type's extremes. The default branch covers name-like attributes:
    // overlong at the top, a real target at the bottom, and the element's own name as a self
    // reference for the odd variant.
    switch (attribute.type) {
    case DU_PROP_INT:
        return variant == 0 ? L"2147483647" : variant == 1 ? L"-2147483648" : kOddNumbers[index % 5];
    case DU_PROP_FLOAT:
        return variant == 0 ? L"3.4e38" : variant == 1 ? L"-3.4e38" : L"-0.5";
    case DU_PROP_COLOR:
        return variant == 0 ? L"RGB(255,255,255)" : variant == 1 ? L"RGB(0,0,0)" : L"RGB(999,-1,256)";
    case DU_PROP_BOOL:
        // Only the lowest variant is false; the highest and odd variants both give "true".
        return variant == 1 ? L"false" : L"true";
    case DU_PROP_STYLE:
        return variant == 0 ? overlong : variant == 1 ? L"row_style" : L"thumb_style";
    case DU_PROP_IMAGE:
        return variant == 0 ? overlong : variant == 1 ? ImageFor(tag) : L"landscape";
    case DU_PROP_FONT:
        return variant == 0 ? overlong : variant == 1 ? L"content" : L"title";
    default:
        return variant == 0 ? overlong : variant == 1 ? NamedTarget(attribute.name, tag) : self;
    }
}

// Every tag of the catalogue three times (highest, lowest, odd values), placed in a grid, with
// the scroll bars, panes and row templates their names refer to.
std::wstring ExtremesWindow()
{
    static const wchar_t* const kVariants[] = {L"hi", L"lo", L"odd"};
    std::wstring window = L"<duwindow name=\"extremes\" style=\"window_style\" width=\"800\" height=\"600\">";
    // Filled in by duGetControlCatalogue with the number of entries.
    size_t count = 0;
    const duCatalogueEntry* catalogue = duGetControlCatalogue(&count);
    // Counts every placed element over all tags, laying them in rows of 8 cells 99 px wide and 40
    // px tall: cell 9 lands at left 103, top 44.
    int cell = 0;
    for (size_t i = 0; i < count; ++i) {
        const std::wstring tag = catalogue[i].tag;
        for (int variant = 0; variant < 3; ++variant, ++cell) {
            const std::wstring name = L"x_" + tag + L"_" + kVariants[variant];
            // The fixed attributes come first, with the odd variant at width 150% and height 0.
            // The catalogue attributes are appended after them.
            window += L"<" + tag + Attribute(L"name", name) + Attribute(L"style", L"panel_style") +
                      Attribute(L"text", variant == 0 ? std::wstring(300, L'T') : L"text") +
                      Attribute(L"left", std::to_wstring(4 + (cell % 8) * 99)) +
                      Attribute(L"top", std::to_wstring(4 + (cell / 8) * 40)) +
                      Attribute(L"width", variant == 2 ? L"150%" : L"94") +
                      Attribute(L"height", variant == 2 ? L"0" : L"36") +
                      Attribute(L"zorder", variant == 0 ? L"2147483647" : variant == 1 ? L"-2147483648" : L"1");
            // Restarts for each element so kOddNumbers cycles within it.
            size_t index = 0;
            for (const duCatalogueAttribute& attribute : duCatalogueAttributes(catalogue[i]))
                window += Attribute(attribute.name, ExtremeValue(attribute, tag, name, variant, index++));
            window += L"/>";
        }
    }
    // The elements NamedTarget refers to: the two scroll bars, the panes and two hidden row
    // layouts. The tree row's item carries a negative indent and the largest int as its expand
    // space.
    window +=
        L"<scrollbar name=\"x_vbar\" style=\"track_style\" thumbstyle=\"thumb_style\" arrowheight=\"16\" left=\"-16\""
        L" width=\"16\" top=\"0\" bottom=\"0\" vertanchor=\"2\"/>"
        L"<scrollbar name=\"x_hbar\" style=\"track_style\" thumbstyle=\"thumb_style\" vert=\"false\" arrowheight=\"16\""
        L" top=\"-16\" height=\"16\" left=\"0\" right=\"0\" horzanchor=\"2\"/>"
        L"<static name=\"x_pane_a\" style=\"panel_style\" left=\"200\" top=\"540\" width=\"100\" height=\"40\"/>"
        L"<static name=\"x_pane_b\" style=\"panel_style\" left=\"300\" top=\"540\" width=\"100\" height=\"40\"/>"
        L"<layout name=\"x_row\" type=\"1\" visible=\"false\" left=\"0\" top=\"0\" width=\"300\" height=\"22\">"
        L"<static name=\"x_cell_a\" height=\"22\"/><static name=\"x_cell_b\" height=\"22\"/></layout>"
        L"<layout name=\"x_tree_row\" type=\"1\" visible=\"false\" left=\"0\" top=\"0\" width=\"300\" height=\"22\">"
        L"<treelistitem name=\"x_tree_item\" indentwidth=\"-5\" expandspace=\"2147483647\" height=\"22\"/>"
        L"<static name=\"x_tree_cell\" height=\"22\"/></layout>";
    return window + L"</duwindow>";
}

// The gallery's description with the extremes window and its pictures, as an archive.
bool BuildGallerySkin(const std::wstring& sourceRoot)
{
    // The gallery folder under the repository, with Windows separators.
    const std::wstring folder = sourceRoot + L"\\examples\\controls_gallery\\";
    std::string configBytes;
    // config.xml is read as UTF-16 bytes; setup fails when it cannot be read.
    if (!ReadWholeFile(folder + L"config.xml", configBytes))
        return false;
    std::wstring config = FromUtf16File(configBytes);
    // The extremes window goes just before the last closing root tag, making it a child of the
    // root. Setup fails when that tag is missing.
    const size_t end = config.rfind(L"</ducontrol>");
    if (end == std::wstring::npos)
        return false;
    config.insert(end, ExtremesWindow());
    std::vector<ZipMember> members = {ZipMember{"config.xml", ToUtf16File(config), true}};
    WIN32_FIND_DATAW data;
    // Lists the folder so every picture the gallery names can be put into the archive.
    ScopedFindFile find(::FindFirstFileW((folder + L"*").c_str(), &data));
    if (!find)
        return false;
    do {
        const std::wstring name = data.cFileName;
        // Only names with a lowercase ".png" or ".gif" ending are taken; files that cannot be read
        // are skipped without failing setup.
        if (name.size() > 4 && (name.substr(name.size() - 4) == L".png" || name.substr(name.size() - 4) == L".gif")) {
            std::string bytes;
            if (ReadWholeFile(folder + name, bytes))
                members.push_back(ZipMember{WideToUtf8(name), bytes, true});
        }
    } while (::FindNextFileW(find.get(), &data));
    g_archive = BuildZip(members);
    // The manager reads from g_archive; a null manager makes setup fail.
    g_manager = LoadSkinFromMemory(g_archive.data(), static_cast<int>(g_archive.size()));
    return g_manager != nullptr;
}

// ---- The host window ----

void DriveDropDown(HWND hwnd, HWND popup);
// Declared here because the hook and HostProc use them before Driver exists.
bool DropDownAllowed();
void ReactToNotification(HWND hwnd, duPlugin* sender);

// Notices the creation of a combo box's drop-down (a hook of this thread only). Opening one sleeps
// through its animation (a fifth of a second), so most are refused at creation, which the combo box
// must take as well; the others are driven inside their loop.
LRESULT CALLBACK WatchCreation(int code, WPARAM wParam, LPARAM lParam)
{
    // Acts only while a case runs. The class may be an atom rather than a string, so
    // IS_INTRESOURCE is checked before comparing.
    if (code == HCBT_CREATEWND && g_host && g_driver) {
        const wchar_t* cls = reinterpret_cast<const CBT_CREATEWNDW*>(lParam)->lpcs->lpszClass;
        if (!IS_INTRESOURCE(cls) && std::wcscmp(cls, DU_COMBO_POPUP_CLASS) == 0) {
            // A nonzero return from HCBT_CREATEWND refuses the creation. An allowed pop-up gets a
            // posted message carrying its handle (this hook's wParam). Because it is posted, it is
            // handled from inside the drop-down's own modal loop.
            if (!DropDownAllowed())
                return 1;
            ::PostMessageW(g_host, WM_FUZZ_DROPPED, 0, static_cast<LPARAM>(wParam));
        }
    }
    // Every other creation, and every other hook code, is passed on unchanged.
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

LRESULT CALLBACK HostProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    // Ending the menu returns control to the steps; otherwise the system's loop would wait for
    // real input.
    case WM_ENTERIDLE:
        // A menu bar's pop-up menu runs the system's modal loop: close it at once.
        if (wParam == MSGF_MENU)
            ::EndMenu();
        return 0;
    case WM_FUZZ_DROPPED:
        DriveDropDown(hwnd, reinterpret_cast<HWND>(lParam));
        return 0;
    case WM_DIRECTUI_NOTIFY:
        // The record and a text it carries must be readable during the call.
        if (const auto* notify = reinterpret_cast<const DuNotify*>(lParam)) {
            // Reading the whole text into a volatile length forces every character to be read
            // during the call. A text that is no longer readable then faults inside the handler.
            if (notify->code == DUM_XMLSTATICHREFCLICK && notify->param1) {
                volatile size_t length = std::wcslen(reinterpret_cast<const wchar_t*>(notify->param1));
                (void)length;
            }
        }
        // wParam carries the notifying control.
        ReactToNotification(hwnd, reinterpret_cast<duPlugin*>(wParam));
        return 0;
    default:
        return ::DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

// ---- Steps ----

// The modifiers held in the thread's keyboard state for a step; nothing is touched without any.
struct HeldIfAny {
    // Filled only for a nonzero mask; the held modifiers last until this object leaves scope at
    // the end of the step.
    std::optional<HeldModifiers> held;
    explicit HeldIfAny(unsigned modifiers)
    {
        if (modifiers)
            held.emplace(modifiers);
    }
};

// The key-down lParam holds a repeat count of 1 and the scan code in bits 16 to 23. The key-up
// also sets bit 30 (the key was down) and bit 31 (it is being released). The key-up is skipped
// when the key-down destroyed the window.
void KeyTo(HWND hwnd, UINT key, unsigned modifiers)
{
    HeldIfAny held(modifiers);
    const LPARAM scan = static_cast<LPARAM>(::MapVirtualKeyW(key, MAPVK_VK_TO_VSC)) << 16;
    ::SendMessageW(hwnd, WM_KEYDOWN, key, 1 | scan);
    if (::IsWindow(hwnd))
        ::SendMessageW(hwnd, WM_KEYUP, key, 1 | scan | (1u << 30) | (1u << 31));
}

// Holds the case's window and a reference to the case's FuzzRandom, which must outlive it. The
// note is filled by CallRandomMethod with the method it called.
struct Driver {
    HWND hwnd;
    FuzzRandom& random;
    std::string note;

    // Looked up afresh on each call, because steps delete controls and methods may rebuild them;
    // no control pointer is kept from one step to the next.
    duWindowHost* Host() { return duGetWindowHost(hwnd); }
    std::vector<duPlugin*> Controls() { return ListControls(Host()); }

    duPlugin* SomeControl()
    {
        std::vector<duPlugin*> controls = Controls();
        // Null when the window holds no controls.
        return controls.empty() ? nullptr : controls[random.Below(controls.size())];
    }
    // Mostly inside a control, sometimes anywhere in or just outside the window.
    POINT SomePoint()
    {
        RECT client = {};
        ::GetClientRect(hwnd, &client);
        // One time in four the whole client area is the target instead of a control.
        duPlugin* control = random.OneIn(4) ? nullptr : SomeControl();
        RECT rect = client;
        if (control)
            control->GetRect(&rect);
        const LONG width = rect.right - rect.left, height = rect.bottom - rect.top;
        auto along = [this](LONG size) {
            // For sizes 1 to 19999 this gives an offset from -3 to size+2, so a width of 94 yields
            // -3 to 96, up to two pixels past the edge. Other sizes give 0.
            return size > 0 && size < 20000 ? static_cast<LONG>(random.Below(static_cast<size_t>(size) + 6)) - 3 : 0;
        };
        POINT pt = {rect.left + along(width), rect.top + along(height)};
        // One time in fifty the point is any pair of 16-bit values, negatives included.
        if (random.OneIn(50))
            pt = POINT{static_cast<LONG>(static_cast<short>(random.Next())), static_cast<LONG>(static_cast<short>(random.Next()))};
        return pt;
    }
    // One time in three a random mask from 0 to 7, which can itself be 0; otherwise kNoModifier.
    unsigned Modifiers() { return random.OneIn(3) ? static_cast<unsigned>(random.Below(8)) : kNoModifier; }
    static WPARAM MouseKeys(unsigned modifiers, WPARAM buttons)
    {
        // Only the shift and control bits have mouse-key flags; other modifier bits are held but
        // not reported.
        return buttons | ((modifiers & kShift) ? MK_SHIFT : 0) | ((modifiers & kCtrl) ? MK_CONTROL : 0);
    }
    void Mouse(UINT message, POINT pt, WPARAM keys)
    {
        // Skipped once the window is gone; MAKELPARAM keeps 16 bits of each coordinate.
        if (::IsWindow(hwnd))
            ::SendMessageW(hwnd, message, keys, MAKELPARAM(pt.x, pt.y));
    }

    void Move()
    {
        const unsigned modifiers = Modifiers();
        HeldIfAny held(modifiers);
        // One move in eight claims the left button is down although no press was sent.
        Mouse(WM_MOUSEMOVE, SomePoint(), MouseKeys(modifiers, random.OneIn(8) ? MK_LBUTTON : 0));
    }
    void Click(UINT down, UINT up, WPARAM button)
    {
        const unsigned modifiers = Modifiers();
        HeldIfAny held(modifiers);
        const POINT pt = SomePoint();
        // The move comes first so that hover state matches the press point.
        Mouse(WM_MOUSEMOVE, pt, MouseKeys(modifiers, 0));
        Mouse(down, pt, MouseKeys(modifiers, button));
        Mouse(up, pt, MouseKeys(modifiers, 0));
    }
    void LeftClick() { Click(WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON); }
    void RightClick() { Click(WM_RBUTTONDOWN, WM_RBUTTONUP, MK_RBUTTON); }
    void DoubleClick()
    {
        const unsigned modifiers = Modifiers();
        HeldIfAny held(modifiers);
        const POINT pt = SomePoint();
        Mouse(WM_MOUSEMOVE, pt, MouseKeys(modifiers, 0));
        Mouse(WM_LBUTTONDOWN, pt, MouseKeys(modifiers, MK_LBUTTON));
        Mouse(WM_LBUTTONUP, pt, MouseKeys(modifiers, 0));
        // The usual down, up, double-click, up order. One time in four the double click is a right
        // one after a left press, so the two no longer match.
        Mouse(random.OneIn(4) ? WM_RBUTTONDBLCLK : WM_LBUTTONDBLCLK, pt, MouseKeys(modifiers, MK_LBUTTON));
        Mouse(WM_LBUTTONUP, pt, MouseKeys(modifiers, 0));
    }
    void Drag()
    {
        const unsigned modifiers = Modifiers();
        HeldIfAny held(modifiers);
        POINT from = SomePoint();
        const POINT to = SomePoint();
        Mouse(WM_MOUSEMOVE, from, MouseKeys(modifiers, 0));
        Mouse(WM_LBUTTONDOWN, from, MouseKeys(modifiers, MK_LBUTTON));
        // From 1 to 6 moves along the line, with the last one on `to`. From (0,0) to (60,30) in 3
        // moves this gives (20,10), (40,20) and (60,30).
        const int moves = 1 + static_cast<int>(random.Below(6));
        for (int i = 1; i <= moves; ++i) {
            const POINT pt = {from.x + (to.x - from.x) * i / moves, from.y + (to.y - from.y) * i / moves};
            Mouse(WM_MOUSEMOVE, pt, MouseKeys(modifiers, MK_LBUTTON));
            if (random.OneIn(8)) {
                // A timer tick in the middle of a drag (auto-scroll and repeat timers).
                Tick();
            }
        }
        // One drag in six is never released, leaving capture and drag state open for later steps.
        if (!random.OneIn(6))
            Mouse(WM_LBUTTONUP, to, MouseKeys(modifiers, 0));
    }
    // A press or a release alone: an unbalanced sequence, as when the other half went elsewhere.
    void HalfClick()
    {
        // A middle press has no release in this list.
        static const UINT kMessages[] = {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_RBUTTONDOWN, WM_RBUTTONUP, WM_MBUTTONDOWN};
        Mouse(random.Pick(kMessages), SomePoint(), random.OneIn(2) ? MK_LBUTTON : 0);
    }
    void Wheel()
    {
        // Includes deltas that are not multiples of 120 and the limits of a short.
        static const short kDeltas[] = {120, -120, 240, -360, 1, -1, 32767, -32768, 1200};
        const unsigned modifiers = Modifiers();
        HeldIfAny held(modifiers);
        POINT pt = SomePoint();
        Mouse(WM_MOUSEMOVE, pt, 0);
        ::ClientToScreen(hwnd, &pt);
        ::SendMessageW(hwnd, WM_MOUSEWHEEL, MAKEWPARAM(MouseKeys(modifiers, 0), static_cast<WORD>(random.Pick(kDeltas))),
                       MAKELPARAM(pt.x, pt.y));
    }
    void Key()
    {
        static const UINT kKeys[] = {VK_LEFT, VK_RIGHT, VK_UP,   VK_DOWN,  VK_HOME,  VK_END,   VK_PRIOR, VK_NEXT,
                                     VK_DELETE, VK_BACK, VK_TAB, VK_RETURN, VK_ESCAPE, VK_SPACE, VK_INSERT, 'A',
                                     'C',     'V',      'X',    'Z',      'Y',      VK_F4,    VK_APPS,  VK_F10};
        // One key in twenty is any virtual-key code from 0 to 255.
        const UINT key = random.OneIn(20) ? static_cast<UINT>(random.Below(256)) : random.Pick(kKeys);
        const unsigned modifiers = Modifiers();
        // From 1 to 20 repeats with the same modifiers; the loop stops if a key destroyed the
        // window.
        const int repeat = random.OneIn(8) ? 1 + static_cast<int>(random.Below(20)) : 1;
        for (int i = 0; i < repeat && ::IsWindow(hwnd); ++i)
            KeyTo(hwnd, key, modifiers);
    }
    void Char()
    {
        static const wchar_t kChars[] = {L'a', L'Z', L'0', L'9', L'-', L'+', L' ', L'.', L'\r', L'\n', L'\t', L'\b',
                                         0x1,  0x16, 0x18, 0x1A, 0x7F, 0x5fae, 0xd800, 0xdc00, 0xFFFF, 0};
        // One character in ten is any 16-bit value. The table also holds control characters, lone
        // surrogate halves, 0xFFFF and NUL.
        const wchar_t ch = random.OneIn(10) ? static_cast<wchar_t>(random.Next()) : random.Pick(kChars);
        HeldIfAny held(Modifiers());
        ::SendMessageW(hwnd, WM_CHAR, ch, 1);
    }
    void Resize()
    {
        // Includes an empty size and strips one pixel high or wide.
        static const SIZE kSizes[] = {{0, 0}, {1, 1}, {50, 30}, {300, 200}, {580, 300}, {800, 600}, {1024, 768},
                                      {13, 480}, {640, 12}};
        const SIZE size = random.Pick(kSizes);
        ::SetWindowPos(hwnd, nullptr, 0, 0, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
    }
    void ShowHide()
    {
        if (duPlugin* control = SomeControl()) {
            // Hides the control one time in three and shows it otherwise.
            ShowPlugin(control, random.OneIn(3) ? FALSE : TRUE);
            Redraw(control, TRUE);
        }
    }
    void Focus()
    {
        switch (random.Below(4)) {
        case 0:
            ::SendMessageW(hwnd, WM_KILLFOCUS, 0, 0);
            break;
        case 1:
            ::SendMessageW(hwnd, WM_SETFOCUS, 0, 0);
            break;
        default:
            // Cases 2 and 3 move the control focus; one time in six they clear it instead.
            SetFocusPlugin(Host(), random.OneIn(6) ? nullptr : SomeControl());
        }
    }
    // A tick of a registered control timer, or of an id no control owns.
    void Tick()
    {
        duWindowHost* host = Host();
        if (!host)
            return;
        // Ids 3840 to 3903 are the fallback. When timers are registered, one of them is chosen
        // seven times in eight.
        UINT id = static_cast<UINT>(random.Below(64)) + 3840;
        if (!host->Registries().Timers().empty() && !random.OneIn(8)) {
            auto it = host->Registries().Timers().begin();
            std::advance(it, static_cast<long>(random.Below(host->Registries().Timers().size())));
            id = it->first;
        }
        ::SendMessageW(hwnd, WM_TIMER, id, 0);
    }
    void Method()
    {
        if (duPlugin* control = SomeControl())
            CallRandomMethod(control, random, note);
    }
    void Paint()
    {
        if (duWindowHost* host = Host()) {
            // Paints through the presenter set in RunControlsTarget, using a screen device
            // context.
            ScopedWindowDC screen(nullptr);
            host->FullPaint(screen.get());
        }
    }
    void Leave() { ::SendMessageW(hwnd, WM_MOUSELEAVE, 0, 0); }
    void LoseCapture()
    {
        ::SendMessageW(hwnd, random.OneIn(2) ? WM_CANCELMODE : WM_CAPTURECHANGED, 0, 0);
    }
    // Now and then a control goes, from program code (not the root: a window keeps it).
    void Delete()
    {
        // Three calls in four do nothing, so with its weight of 1 this step rarely deletes.
        if (!random.OneIn(4))
            return;
        duPlugin* control = SomeControl();
        // A control without a parent is the root, which the window keeps.
        if (control && control->GetParent())
            DeletePlugin(control);
    }
    // Runs queued and posted messages between steps.
    void Pump() { DrainMessages(); }
};

// Weights are relative; over the table below they add up to 109, so "move" is picked 20 times in
// 109.
struct StepKind {
    const char* name;
    int weight;
    void (Driver::*run)();
};
const StepKind kSteps[] = {
    {"move", 20, &Driver::Move},         {"click", 10, &Driver::LeftClick},  {"right click", 3, &Driver::RightClick},
    {"double click", 4, &Driver::DoubleClick}, {"drag", 6, &Driver::Drag}, {"half click", 3, &Driver::HalfClick},
    {"wheel", 5, &Driver::Wheel},        {"key", 12, &Driver::Key},          {"char", 8, &Driver::Char},
    {"resize", 2, &Driver::Resize},      {"show/hide", 2, &Driver::ShowHide}, {"focus", 4, &Driver::Focus},
    {"tick", 6, &Driver::Tick},          {"pump", 2, &Driver::Pump},         {"method", 16, &Driver::Method},
    {"paint", 2, &Driver::Paint},        {"leave", 2, &Driver::Leave},       {"lose capture", 1, &Driver::LoseCapture},
    {"delete", 1, &Driver::Delete},
};

// One drop-down in sixteen is let open, and none without a running case.
bool DropDownAllowed() { return g_driver && g_driver->random.OneIn(16); }

// Now and then a handler calls a method of the sender, as a script's handler does while the
// sender is still inside its notifying method (nested at most two deep).
void ReactToNotification(HWND hwnd, duPlugin* sender)
{
    // A method called here may notify again and re-enter; the counter stops the nesting at two
    // levels.
    static int depth = 0;
    // Only for the running case's window, one notification in eight, and only while the sender is
    // still a live control.
    if (!g_driver || g_driver->hwnd != hwnd || depth >= 2 || !g_driver->random.OneIn(8) || !IsValidPlugin(sender))
        return;
    ++depth;
    // A local note, so the step's own note in the Driver is left as it was.
    std::string note;
    CallRandomMethod(sender, g_driver->random, note);
    --depth;
}

// Inside a drop-down's loop: a few moves, clicks and keys on the pop-up, then every open
// drop-down of the window is closed so that the loop returns.
void DriveDropDown(HWND hwnd, HWND popup)
{
    // A message left over from an earlier case's window is ignored.
    if (!g_driver || g_driver->hwnd != hwnd)
        return;
    FuzzRandom& random = g_driver->random;
    static const UINT kKeys[] = {VK_UP, VK_DOWN, VK_RETURN, VK_ESCAPE, VK_HOME, VK_END, VK_PRIOR, VK_NEXT};
    // From 0 to 3 actions, stopping if the pop-up is destroyed.
    for (size_t i = random.Below(4); i > 0 && ::IsWindow(popup); --i) {
        RECT client = {};
        ::GetClientRect(popup, &client);
        // Coordinates range from -3 to two pixels past the pop-up's width and height.
        const LPARAM at = MAKELPARAM(static_cast<int>(random.Below(static_cast<size_t>(client.right) + 6)) - 3,
                                     static_cast<int>(random.Below(static_cast<size_t>(client.bottom) + 6)) - 3);
        switch (random.Below(3)) {
        case 0:
            ::SendMessageW(popup, WM_MOUSEMOVE, 0, at);
            break;
        case 1:
            ::SendMessageW(popup, WM_MOUSEMOVE, 0, at);
            ::SendMessageW(popup, WM_LBUTTONDOWN, MK_LBUTTON, at);
            ::SendMessageW(popup, WM_LBUTTONUP, 0, at);
            break;
        default:
            KeyTo(popup, random.Pick(kKeys), kNoModifier);
        }
    }
    // Every open drop-down is closed so that the modal loop returns and the step that opened it
    // can finish. Nothing is closed when the host window is gone.
    if (!::IsWindow(hwnd))
        return;
    for (duPlugin* control : g_driver->Controls())
        if (std::wcscmp(control->GetClass(), L"duComboBox") == 0 && static_cast<duComboBox*>(control)->GetDropWindow())
            static_cast<duComboBox*>(control)->SetDropClosed(TRUE);
}

const StepKind& PickStep(FuzzRandom& random)
{
    // Computed once from kSteps, giving 109.
    static const int total = [] {
        int sum = 0;
        for (const StepKind& step : kSteps)
            sum += step.weight;
        return sum;
    }();
    // Walks the table subtracting weights: a pick of 25 passes "move" (20), leaving 5, which is
    // below 10 and selects "click".
    int pick = static_cast<int>(random.Below(static_cast<size_t>(total)));
    for (const StepKind& step : kSteps) {
        if (pick < step.weight)
            return step;
        pick -= step.weight;
    }
    // Reached only if the weights and total disagreed.
    return kSteps[0];
}

[[noreturn]] void InvariantBroken(const ControlCase& c, long step, const std::string& what)
{
    // The window, step and seed are printed so that the failing case line can be rebuilt.
    std::fprintf(stderr, "fuzz: invariant broken in window %s at step %ld of seed %llu: %s\n", c.window.c_str(), step,
                 static_cast<unsigned long long>(c.seed), what.c_str());
    GuardFail("invariant", kFuzzInvariant);
}

// A hidden host window carrying the template, or an empty one when it does not attach.
ScopedWindow OpenWindow(const std::string& name)
{
    // A pop-up window without WS_VISIBLE, so it is never shown.
    ScopedWindow window(::CreateWindowExW(0, kHostClass, L"", WS_POPUP, 0, 0, 300, 200, nullptr, nullptr,
                                          ::GetModuleHandleW(nullptr), nullptr));
    // Each byte of the name becomes one wide character, enough for the ASCII names in kWindows.
    const std::wstring wide(name.begin(), name.end());
    // On a failed attach, reset destroys the window and an empty handle is returned.
    if (window && !AttachSkinWindow(g_manager, window.get(), wide.c_str()))
        window.reset();
    return window;
}

}  // namespace

bool ParseControlCase(const std::string& text, ControlCase& out)
{
    // The width limit keeps the name within the buffer. Trailing text after the steps field is
    // ignored, and 0 steps is accepted.
    char window[64] = {};
    unsigned long long seed = 0;
    long steps = 0;
    if (std::sscanf(text.c_str(), "window=%63s seed=%llu steps=%ld", window, &seed, &steps) != 3 || steps < 0)
        return false;
    out.window = window;
    out.seed = seed;
    out.steps = steps;
    return true;
}

std::string FormatControlCase(const ControlCase& c)
{
    // Produces exactly the line ParseControlCase reads.
    return "window=" + c.window + " seed=" + std::to_string(c.seed) + " steps=" + std::to_string(c.steps) + "\n";
}

void SetControlWindowFilter(const std::string& window) { g_windowFilter = window; }

void SetControlCaseSteps(long steps) { g_stepsPerCase = steps > 0 ? steps : 1; }

bool SetUpControlsTarget(const std::wstring& sourceRoot)
{
    // 0 means not tried, -1 failed, 1 ready. Setup runs once per process, and a failure is not
    // retried.
    static int ready = 0;
    if (ready)
        return ready > 0;
    ready = -1;
    if (!StartEngine(sourceRoot))
        return false;
    // Registered before the host class and the skin, so the control tags of the skin are known
    // when it loads.
    duRegisterControlLibrary();
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = HostProc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = kHostClass;
    wc.style = CS_DBLCLKS;
    if (!::RegisterClassExW(&wc) || !BuildGallerySkin(sourceRoot))
        return false;
    // Hooks creation on this thread only, which is the thread that runs the steps.
    if (!::SetWindowsHookExW(WH_CBT, WatchCreation, nullptr, ::GetCurrentThreadId()))
        return false;
    GuardSetNote(g_note);
    ready = 1;
    return true;
}

std::string GenerateControlCase(FuzzRandom& random)
{
    // Rotates through kWindows across calls, so successive generated cases cover every window in
    // turn.
    static size_t next = 0;
    ControlCase c;
    c.window = g_windowFilter.empty() ? kWindows[next++ % (sizeof(kWindows) / sizeof(kWindows[0]))] : g_windowFilter;
    c.seed = random.Next();
    c.steps = g_stepsPerCase;
    return FormatControlCase(c);
}

void RunControlsTarget(const std::string& input)
{
    ControlCase c;
    // Lines that do not parse are not a case and are skipped.
    if (!ParseControlCase(input, c))
        return;
    ScopedWindow window(OpenWindow(c.window));
    const HWND hwnd = window.get();
    // An unknown window name is reported and the case ends without a finding.
    if (!hwnd) {
        std::fprintf(stderr, "fuzz: no window %s in the gallery\n", c.window.c_str());
        return;
    }
    FuzzRandom random(c.seed);
    Driver driver{hwnd, random, {}};
    // Set before FillControl, so notifications raised while filling already reach this case.
    g_driver = &driver;
    g_host = hwnd;
    // Painting ends at the back buffer: the steps need no transfer to the display.
    static duOffScreenPresenter offScreen;  // outlives every window
    if (duWindowHost* host = driver.Host())
        host->SetPresenter(&offScreen);
    // Uses the case's generator, so the filled contents are repeated along with the steps.
    for (duPlugin* control : driver.Controls())
        FillControl(control, random);
    // Ends early when a step destroyed the window.
    for (long step = 0; step < c.steps && ::IsWindow(hwnd); ++step) {
        const StepKind& kind = PickStep(random);
        driver.note.clear();
        // The step's kind is written before it runs, so a crash inside the step names it. A method
        // note, if any, replaces it afterwards.
        std::snprintf(g_note, sizeof(g_note), "window %s, step %ld: %s", c.window.c_str(), step, kind.name);
        (driver.*kind.run)();
        if (!driver.note.empty())
            std::snprintf(g_note, sizeof(g_note), "window %s, step %ld: %s", c.window.c_str(), step,
                          driver.note.c_str());
        if (duWindowHost* host = driver.Host()) {
            // Checked after every step; the first broken invariant ends the run.
            const std::string broken = CheckInvariants(host);
            if (!broken.empty())
                InvariantBroken(c, step, broken);
        }
    }
    // Cleared before the window goes, so the hook and the handlers ignore anything raised during
    // destruction.
    g_driver = nullptr;
    g_host = nullptr;
    window.reset();
    // Runs the messages queued by the teardown before the heap is checked.
    DrainMessages();
    std::snprintf(g_note, sizeof(g_note), "window %s, after its %ld steps", c.window.c_str(), c.steps);
    // A positive count means a freed block was written to, which is reported as a crash.
    if (poisoning_heap::Verify() > 0) {
        std::fprintf(stderr, "fuzz: a freed block was written in window %s, seed %llu\n", c.window.c_str(),
                     static_cast<unsigned long long>(c.seed));
        GuardFail("write-after-free", kFuzzCrash);
    }
    // Cleared so a later failure is not charged to this case.
    g_note[0] = 0;
}
