// The controls target's tables: per class, the public methods a program or script may call, each
// with arguments at limits, negative, null or around the control's own content; and the content a
// list-like control is filled with before the steps. A class also gets its bases' rows.
#include "fuzz_controls.h"

#include "indicators/du_animation.h"
#include "text_entry/du_combo_box.h"
#include "text_entry/du_edit.h"
#include "indicators/du_gif_ctrl.h"
#include "views/du_header_ctrl.h"
#include "hosted/du_hwnd_obj.h"
#include "lists/du_im_panel_node.h"
#include "indicators/du_led_timer.h"
#include "rich_text/du_link.h"
#include "lists/du_list_box.h"
#include "lists/du_list_box_ex.h"
#include "views/du_list_ctrl.h"
#include "menus/du_menu.h"
#include "menus/du_menu_bar.h"
#include "text_entry/du_ml_edit.h"
#include "pages/du_outlook_bar.h"
#include "pages/du_page.h"
#include "indicators/du_pie.h"
#include "window/du_plugin.h"
#include "window/du_plugin_registry.h"
#include "indicators/du_progress.h"
#include "hosted/du_remote_ctrl.h"
#include "views/du_report_view.h"
#include "scrolling/du_scroll.h"
#include "scrolling/du_scroll_container.h"
#include "scrolling/du_scroll_view.h"
#include "window/du_services.h"
#include "indicators/du_slider.h"
#include "text_entry/du_spin.h"
#include "indicators/du_splitter.h"
#include "rich_text/du_static_ex.h"
#include "views/du_tree_ctrl.h"
#include "views/du_tree_list_ctrl.h"
#include "views/du_tree_list_item.h"
#include "window/du_window_host.h"
#include "rich_text/du_xml_static.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <cwchar>
#include <limits>
#include <map>
#include <string>
#include <vector>

// Both int limits and their neighbours, 16-bit limits and values just past them, and small values
// around zero; the count below is taken from the array.
const int kOddInts[] = {INT_MIN, INT_MIN + 1, -65536, -32768, -1000, -2, -1, 0, 1, 2, 3, 7, 100, 1000,
                        32767, 65535, 65536, 0x0FFFFFFF, INT_MAX - 1, INT_MAX};
const size_t kOddIntCount = sizeof(kOddInts) / sizeof(kOddInts[0]);

namespace {

const std::wstring kLongText(5000, L'W');
const std::wstring kOverlongName(300, L'n');
// 200 numbered lines whose breaks vary with i: "\r\n" when i is not a multiple of 3, a lone "\n"
// for odd multiples such as 3, and "\r\r\n" for even multiples such as 0 and 6.
const std::wstring kManyLines = [] {
    std::wstring text;
    for (int i = 0; i < 200; ++i)
        text += L"line " + std::to_wstring(i) + (i % 3 ? L"\r\n" : (i % 2 ? L"\n" : L"\r\r\n"));
    return text;
}();
// 120 space-separated words whose tails grow and restart every 17: "word", "wordx", and so on up
// to "word" with 16 x, then "word" again.
const std::wstring kLongWords = [] {
    std::wstring text;
    for (int i = 0; i < 120; ++i)
        text += L"word" + std::wstring(static_cast<size_t>(i % 17), L'x') + L' ';
    return text;
}();
// Names the link may be given: none opens nothing, and the long one names no file. It stays below
// MAX_PATH: Wine's ShellExecuteW overruns a stack buffer with a longer file name (a 1023-character
// one ends the process there), which no mend of the link can change.
const std::wstring kNoSuchFile(200, L'z');

// Null, empty, one character, surrounding spaces, a tab, mixed line breaks, non-ASCII code units,
// a negative number, a number one past the int range and format-like text.
const wchar_t* const kTexts[] = {
    nullptr, L"", L"a", L"Hello world", L"  leading and trailing  ", L"tab\there", L"line\r\nbreak\nlone\rcr",
    L"\x5fae\x8f6f\x96c5\x9ed1", L"\xd800", L"\xdc00x\xd83d\xde00", L"-12345", L"2147483648", L"%s%n%x",
};
// Null, empty, an unlikely name and names handed to setters that take style, font, image, menu,
// window or row template names; whether each resolves depends on the window's layout.
const wchar_t* const kNames[] = {
    nullptr, L"", L"no_such_name", L"row_style", L"thumb_style", L"track_style", L"up_style", L"content",
    L"title", L"folder", L"note", L"pulse", L"led_digits", L"thumb", L"checkbox", L"separator",
    L"text_entry_drop", L"drop_list", L"recent_menu", L"x_vbar", L"x_hbar", L"x_row", L"file_row", L"tree_row",
};
// Markup for duXmlStatic: plain text, ParagraphSpace at both int limits, text elements nested four
// deep, line breaks only, an unclosed tag, an empty string, another root element and an unknown
// font.
const wchar_t* const kMarkup[] = {
    L"<text>plain</text>",
    L"<text ParagraphSpace=\"-2147483648\" Font=\"content\" Color=\"RGB(1,2,3)\">a<br/>b<text href=\"h\">link</text></text>",
    L"<text><text><text><text href=\"\">deep</text></text></text></text>",
    L"<text ParagraphSpace=\"2147483647\"><br/><br/><br/></text>",
    L"<text", L"", L"<other>no root</other>", L"<text Font=\"no_such\">\x5fae\x8f6f</text>",
};
// Signed zeros, values around 0 and 100, huge magnitudes of both signs, both infinities, NaN and
// the smallest denormal.
const float kOddFloats[] = {0.0f, -0.0f, 0.5f, 1.0f, 50.0f, 99.9f, 100.0f, 101.0f, -1.0f, -100.0f, 1e30f, -1e30f,
                            std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                            std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::denorm_min()};
// Includes values with bits set above the low 24, beyond a plain RGB triple.
const COLORREF kColors[] = {0, 0xFFFFFF, 0xFFFFFFFF, 0x00FF00, 0x80000000};

float OddFloat(FuzzRandom& r) { return r.Pick(kOddFloats); }
// One time in eight any odd int becomes the BOOL, so values other than 0 and 1 reach the setters;
// otherwise it is 0 or 1.
BOOL OddBool(FuzzRandom& r) { return r.OneIn(8) ? static_cast<BOOL>(OddInt(r)) : static_cast<BOOL>(r.Below(2)); }
POINT OddPoint(duPlugin* control, FuzzRandom& r)
{
    RECT rect = {};
    control->GetRect(&rect);
    // One time in six any pair of odd ints; the rect is read either way.
    if (r.OneIn(6))
        return POINT{OddInt(r), OddInt(r)};
    const LONG width = rect.right - rect.left, height = rect.bottom - rect.top;
    // The offset is Below(width + 8) - 4, so the point lies in the rect widened by 4 on each side:
    // a 100-wide rect gives -4 to 103. A width that is not positive, or is 100000 or more, pins
    // the offset to 0, the left edge.
    const LONG x = width > 0 && width < 100000 ? static_cast<LONG>(r.Below(static_cast<size_t>(width) + 8)) - 4 : 0;
    const LONG y = height > 0 && height < 100000 ? static_cast<LONG>(r.Below(static_cast<size_t>(height) + 8)) - 4 : 0;
    return POINT{rect.left + x, rect.top + y};
}
// Null counts as length 0, which is what ReplaceSel is told for a null text.
int TextLength(const wchar_t* text) { return text ? static_cast<int>(std::wcslen(text)) : 0; }
// Reads a returned string through, as a caller would.
void Touch(LPCWSTR text)
{
    // The volatile store keeps the length from being optimised away, so the string is read up to
    // its terminator.
    volatile size_t length = text ? std::wcslen(text) : 0;
    (void)length;
}

// Another control of the same window, of a class, or null.
duPlugin* SomeControl(duPlugin* control, const wchar_t* cls, FuzzRandom& r)
{
    // A quarter of the calls return null without looking.
    if (r.OneIn(4))
        return nullptr;
    duWindowHost* host = control->GetHost();
    if (!host)
        return nullptr;
    std::vector<duPlugin*> found;
    // Searches the whole window's tree, the control itself included; a null class matches every
    // control.
    for (duPlugin* p : ListControls(host))
        if (!cls || std::wcscmp(p->GetClass(), cls) == 0)
            found.push_back(p);
    return found.empty() ? nullptr : found[r.Below(found.size())];
}
duPlugin* SomeChild(duPlugin* control, FuzzRandom& r)
{
    std::vector<duPlugin*> children;
    // Only direct children count, at most 256 of them.
    for (duPlugin* c = control->GetFirstChild(); c && children.size() < 256; c = c->GetNextSibling())
        children.push_back(c);
    // Null also when there are no children, and one time in five otherwise.
    if (children.empty() || r.OneIn(5))
        return nullptr;
    return children[r.Below(children.size())];
}
// Names of row templates: hidden layouts of the window.
const wchar_t* RowTemplate(FuzzRandom& r)
{
    static const wchar_t* const kTemplates[] = {L"file_row", L"tree_row", L"x_row", L"no_such_row", L""};
    // One time in ten any odd name instead of a template name.
    return r.OneIn(10) ? OddName(r) : r.Pick(kTemplates);
}

duTreeItem* SomeTreeItem(duTreeCtrl* tree, FuzzRandom& r)
{
    // One time in eight the root sentinel or null instead of an item.
    if (r.OneIn(8))
        return r.OneIn(2) ? DU_TVI_ROOT : nullptr;
    duTreeItem* item = tree->GetNextItem(DU_TVI_ROOT);
    // Takes 0 to the item count steps from the first item; the walk stops early when GetNextItem
    // gives null, and null is then returned.
    for (size_t steps = r.Below(static_cast<size_t>(tree->GetItemCount()) + 1); item && steps > 0; --steps)
        item = tree->GetNextItem(item);
    return item;
}
duTreeListNode* SomeTreeNode(duTreeListCtrl* tree, FuzzRandom& r)
{
    if (r.OneIn(8))
        return r.OneIn(2) ? DU_TREELIST_ROOT : nullptr;
    // Same walk as for tree items, over the tree list's nodes.
    duTreeListNode* node = tree->GetNextItem(DU_TREELIST_ROOT);
    for (size_t steps = r.Below(static_cast<size_t>(tree->GetItemCount()) + 1); node && steps > 0; --steps)
        node = tree->GetNextItem(node);
    return node;
}

struct Method {
    // The label copied into CallRandomMethod's note.
    const char* text;
    // Runs the row on a control of the row's class, drawing any arguments from the random source.
    void (*call)(duPlugin*, FuzzRandom&);
};

// The label is the class and the expression as written. The lambda casts the control to cls
// without a check, so a row may only be reached for that class or one derived from it. The macro
// takes exactly two arguments, so any comma in expr must sit inside parentheses.
#define M(cls, expr) \
    { #cls ": " #expr, [](duPlugin* p, FuzzRandom& r) { auto* c = static_cast<cls*>(p); (void)c; (void)r; expr; } }

// Every control's base: the setters with their side-effect-free meaning, then the services.
const Method kPluginMethods[] = {
    M(duPlugin, c->SetText(OddText(r)); Redraw(c, TRUE)),
    M(duPlugin, ShowPlugin(c, OddBool(r)); Redraw(c, TRUE)),
    M(duPlugin, c->SetDisable(OddBool(r)); Redraw(c, TRUE)),
    M(duPlugin, c->SetAlpha(OddInt(r)); Redraw(c, TRUE)),
    M(duPlugin, c->SetState(static_cast<UINT>(OddInt(r))); Redraw(c, TRUE)),
    M(duPlugin, c->SetStyle(OddName(r)); Redraw(c, TRUE)),
    M(duPlugin, c->SetPosWidth(OddInt(r)); ResizePlugin(c); Redraw(c, TRUE)),
    M(duPlugin, c->SetPosHeight(OddInt(r)); ResizePlugin(c); Redraw(c, TRUE)),
    M(duPlugin, c->SetPosLeft(OddInt(r)); c->SetPosTop(OddInt(r)); ResizePlugin(c); Redraw(c, TRUE)),
    M(duPlugin, c->SetPosHorzAnchor(static_cast<int>(r.Below(5))); c->SetPosVertAnchor(static_cast<int>(r.Below(5)));
      ResizePlugin(c)),
    M(duPlugin, SetFocusPlugin(c->GetHost(), c)),
    M(duPlugin, c->Resize(nullptr); Redraw(c, TRUE)),
    M(duPlugin, c->OnVScroll(static_cast<int>(r.Below(9)), OddInt(r)); Redraw(c, TRUE)),
    M(duPlugin, c->OnHScroll(static_cast<int>(r.Below(9)), OddInt(r)); Redraw(c, TRUE)),
};

// The first SetSel row takes any ints and the second keeps both ends near the text length; the
// last row reads the returned text through.
const Method kEditMethods[] = {
    M(duEdit, c->SetSel(OddInt(r), OddInt(r)); Redraw(c, TRUE)),
    M(duEdit, c->SetSel(IndexNear(c->GetTextLength(), r), IndexNear(c->GetTextLength(), r))),
    M(duEdit, c->SetSelection(IndexNear(c->GetTextLength(), r), OddInt(r))),
    M(duEdit, c->ReplaceSel(OddText(r), OddBool(r)); Redraw(c, TRUE)),
    M(duEdit, c->SetLimitText(OddInt(r))),
    M(duEdit, c->Copy(); c->Paste()),
    M(duEdit, c->Cut()),
    M(duEdit, c->Clear()),
    M(duEdit, c->Undo()),
    M(duEdit, c->SetReadOnly(OddBool(r))),
    M(duEdit, c->SetPassword(OddBool(r)); Redraw(c, TRUE)),
    M(duEdit, c->SetNumber(OddBool(r))),
    M(duEdit, c->SetFont(OddName(r)); Redraw(c, TRUE)),
    M(duEdit, c->SetLeftBorder(OddInt(r)); c->SetTopBorder(OddInt(r)); Redraw(c, TRUE)),
    M(duEdit, c->SetRightBorder(OddInt(r)); c->SetBottomBorder(OddInt(r)); Redraw(c, TRUE)),
    M(duEdit, c->CharFromPos(OddInt(r), OddInt(r))),
    M(duEdit, POINT pt; c->PosFromChar(OddInt(r), &pt)),
    M(duEdit, Touch(c->GetText())),
};
// Spin controls get these rows on top of the duEdit rows through the table's base.
const Method kSpinMethods[] = {
    M(duSpin, c->SetValue(OddInt(r)); Redraw(c, TRUE)),
    M(duSpin, c->GetUpRect(); c->GetDownRect()),
};
// Indices come from IndexNear on the current item count, so -2, -1, the count and count+1 come up
// beside valid items. ResetContent runs only one time in four, so most of these steps keep the
// items.
const Method kComboMethods[] = {
    M(duComboBox, c->InsertItem(IndexNear(c->GetItemCount(), r), OddText(r), OddName(r))),
    M(duComboBox, c->AddItem(OddText(r), OddName(r))),
    M(duComboBox, c->DeleteItem(IndexNear(c->GetItemCount(), r))),
    M(duComboBox, if (r.OneIn(4)) c->ResetContent()),
    M(duComboBox, c->SetItemText(IndexNear(c->GetItemCount(), r), OddText(r))),
    M(duComboBox, c->SetItemIcon(IndexNear(c->GetItemCount(), r), OddName(r))),
    M(duComboBox, c->SetItemIconX(IndexNear(c->GetItemCount(), r), OddInt(r));
      c->SetItemIconWidth(IndexNear(c->GetItemCount(), r), OddInt(r))),
    M(duComboBox, c->SetItemIconY(IndexNear(c->GetItemCount(), r), OddInt(r));
      c->SetItemIconHeight(IndexNear(c->GetItemCount(), r), OddInt(r))),
    M(duComboBox, c->SetCurSel(IndexNear(c->GetItemCount(), r))),
    M(duComboBox, c->SetItemParam(IndexNear(c->GetItemCount(), r), OddInt(r));
      c->SetItemData(IndexNear(c->GetItemCount(), r), OddInt(r))),
    M(duComboBox, c->FindString(OddText(r))),
    M(duComboBox, c->SelectString(OddText(r))),
    M(duComboBox, Touch(c->GetItemText(IndexNear(c->GetItemCount(), r)));
      Touch(c->GetItemIcon(IndexNear(c->GetItemCount(), r)))),
    M(duComboBox, c->SetDropClosed(OddBool(r))),
};
// Positions come either from any odd int or from near the current maximum position.
const Method kScrollMethods[] = {
    M(duScroll, c->SetMaxPos(OddInt(r)); Redraw(c, TRUE)),
    M(duScroll, c->SetPos(OddInt(r)); Redraw(c, TRUE)),
    M(duScroll, c->SetPos(IndexNear(c->GetMaxPos(), r)); Redraw(c, TRUE)),
    M(duScroll, c->SetPage(OddInt(r)); Redraw(c, TRUE)),
    M(duScroll, c->SetArrowHeight(OddInt(r)); Redraw(c, TRUE)),
    M(duScroll, c->SetVert(OddBool(r)); Redraw(c, TRUE)),
    M(duScroll, c->SetStep(OddInt(r))),
    M(duScroll, c->SetUpStyle(OddName(r)); c->SetDownStyle(OddName(r)); c->SetThumbStyle(OddName(r)); Redraw(c, TRUE)),
    M(duScroll, c->GetPartRect(OddInt(r)); c->HitTest(POINT{OddInt(r), OddInt(r)})),
    M(duScroll, c->UpdateLayout()),
};
// Each scroll bar name is set, then UpdateScrollBar runs with the new name in place; the last row
// maps odd points to the document.
const Method kScrollViewMethods[] = {
    M(duScrollView, c->SetVertScrollBar(OddName(r)); c->UpdateScrollBar()),
    M(duScrollView, c->SetHorzScrollBar(OddName(r)); c->UpdateScrollBar()),
    M(duScrollView, c->UpdateScrollBar(); Redraw(c, TRUE)),
    M(duScrollView, c->ToDocument(POINT{OddInt(r), OddInt(r)}); c->GetViewArea()),
};
// Rows for scroll containers, with the same name-then-update order.
const Method kScrollContainerMethods[] = {
    M(duScrollContainer, c->SetVertScrollBar(OddName(r)); c->SetHorzScrollBar(OddName(r)); c->UpdateScrollBar()),
    M(duScrollContainer, c->SetView(OddName(r)); c->UpdateScrollBar(); Redraw(c, TRUE)),
};
// Indices again come from IndexNear on the item count; most rows redraw right after the change.
const Method kListBoxMethods[] = {
    M(duListBox, c->InsertItem(IndexNear(c->GetItemCount(), r), OddText(r), OddName(r)); Redraw(c, TRUE)),
    M(duListBox, c->DeleteItem(IndexNear(c->GetItemCount(), r)); Redraw(c, TRUE)),
    M(duListBox, if (r.OneIn(4)) c->ResetContent()),
    M(duListBox, c->SetItemText(IndexNear(c->GetItemCount(), r), OddText(r))),
    M(duListBox, c->SetItemIcon(IndexNear(c->GetItemCount(), r), OddName(r)); Redraw(c, TRUE)),
    M(duListBox, c->SetItemIconX(IndexNear(c->GetItemCount(), r), OddInt(r));
      c->SetItemIconY(IndexNear(c->GetItemCount(), r), OddInt(r)); Redraw(c, TRUE)),
    M(duListBox, c->SetItemIconWidth(IndexNear(c->GetItemCount(), r), OddInt(r));
      c->SetItemIconHeight(IndexNear(c->GetItemCount(), r), OddInt(r)); Redraw(c, TRUE)),
    M(duListBox, c->SetCurSel(IndexNear(c->GetItemCount(), r)); Redraw(c, TRUE)),
    M(duListBox, c->SetItemDisable(IndexNear(c->GetItemCount(), r), OddBool(r))),
    M(duListBox, c->SetVertScrollBar(OddName(r)); c->UpdateScrollBar()),
    M(duListBox, c->ItemAt(OddPoint(c, r)); Touch(c->GetItemText(IndexNear(c->GetItemCount(), r)))),
};
// Hot, selected and pressed children are a random direct child or null, and Relayout runs on its
// own and after a new scroll bar name.
const Method kListBoxExMethods[] = {
    M(duListBoxEx, c->SetItemStyle(OddName(r)); Redraw(c, TRUE)),
    M(duListBoxEx, c->SetHotChild(SomeChild(c, r)); Redraw(c, TRUE)),
    M(duListBoxEx, c->SetSelectedChild(SomeChild(c, r)); Redraw(c, TRUE)),
    M(duListBoxEx, c->SetPressedChild(SomeChild(c, r)); Redraw(c, TRUE)),
    M(duListBoxEx, c->Relayout()),
    M(duListBoxEx, c->SetVertScrollBar(OddName(r)); c->Relayout()),
};
// Expand takes odd BOOL values, not only 0 and 1.
const Method kPanelNodeMethods[] = {
    M(duIMPanelNode, c->Expand(OddBool(r))),
};
// Position, maximum and thumb sizes all take any odd int.
const Method kSliderMethods[] = {
    M(duSlider, c->SetPos(OddInt(r)); Redraw(c, TRUE)),
    M(duSlider, c->SetMaxPos(OddInt(r)); Redraw(c, TRUE)),
    M(duSlider, c->SetThumbWidth(OddInt(r)); c->SetThumbHeight(OddInt(r)); Redraw(c, TRUE)),
    M(duSlider, c->SetVert(OddBool(r)); Redraw(c, TRUE)),
    M(duSlider, c->SetForeStyle(OddName(r)); c->SetThumbStyle(OddName(r)); Redraw(c, TRUE)),
};
// SetPos takes ints and SetPosF the odd floats, NaN and the infinities among them.
const Method kProgressMethods[] = {
    M(duProgress, c->SetPos(OddInt(r)); Redraw(c, TRUE)),
    M(duProgress, c->SetPosF(OddFloat(r)); Redraw(c, TRUE)),
    M(duProgress, c->SetLeftBorder(OddInt(r)); c->SetRightBorder(OddInt(r)); Redraw(c, TRUE)),
    M(duProgress, c->SetTopBorder(OddInt(r)); c->SetBottomBorder(OddInt(r)); Redraw(c, TRUE)),
    M(duProgress, c->SetProgressStyle(OddName(r)); Redraw(c, TRUE)),
};
// The third row moves by Below(81) - 40, that is -40 to 40, so small drags come up beside the
// extreme ones.
const Method kSplitterMethods[] = {
    M(duSplitter, c->MoveHorz(OddInt(r))),
    M(duSplitter, c->MoveVert(OddInt(r))),
    M(duSplitter, c->MoveHorz(static_cast<int>(r.Below(81)) - 40)),
};
// SetPercent gets the odd floats, and both colours come from kColors.
const Method kPieMethods[] = {
    M(duPie, c->SetPercent(OddFloat(r)); Redraw(c, TRUE)),
    M(duPie, c->SetColorAll(r.Pick(kColors)); c->SetColorPercent(r.Pick(kColors)); Redraw(c, TRUE)),
};
// Play and Stop run in any order, also before a GIF is set.
const Method kGifMethods[] = {
    M(duGifCtrl, c->Play()),
    M(duGifCtrl, c->Stop()),
    M(duGifCtrl, c->SetGif(OddName(r)); Redraw(c, TRUE)),
};
// StartClock and StopClock run in any order and any number of times.
const Method kLedMethods[] = {
    M(duLEDTimer, c->SetImageFont(OddName(r)); Redraw(c, TRUE)),
    M(duLEDTimer, c->StartClock()),
    M(duLEDTimer, c->StopClock()),
};
// Frame count and time take any odd int, zero and negatives included.
const Method kAnimationMethods[] = {
    M(duAnimation, c->Play()),
    M(duAnimation, c->Stop()),
    M(duAnimation, c->SetAnimation(OddName(r)); Redraw(c, TRUE)),
    M(duAnimation, c->SetFrameCount(OddInt(r)); Redraw(c, TRUE)),
    M(duAnimation, c->SetTime(OddInt(r))),
    M(duAnimation, c->SetUserValue(OddInt(r))),
};
// Layout and hit testing with points in or near the menu's rect.
const Method kMenuMethods[] = {
    M(duMenu, c->LayoutItems(); Redraw(c, TRUE)),
    M(duMenu, c->HitTestItem(OddPoint(c, r))),
};
// SetOpenChildMenu gets a duMenu of the same window or null.
const Method kMenuItemMethods[] = {
    M(duMenuItem, c->SetChildMenu(OddName(r))),
    M(duMenuItem, c->SetIcon(OddName(r)); Redraw(c, TRUE)),
    M(duMenuItem, c->SetIconX(OddInt(r)); c->SetIconY(OddInt(r)); Redraw(c, TRUE)),
    M(duMenuItem, c->SetIconWidth(OddInt(r)); c->SetIconHeight(OddInt(r)); Redraw(c, TRUE)),
    M(duMenuItem, c->SetWindow(OddName(r))),
    M(duMenuItem, c->SetOpenChildMenu(static_cast<duMenu*>(SomeControl(c, L"duMenu", r))); Redraw(c, TRUE)),
};
// The fixed item width is set, then the items are rebuilt before the redraw.
const Method kMenuBarMethods[] = {
    M(duMenuBar, c->SetItemStyle(OddName(r)); Redraw(c, TRUE)),
    M(duMenuBar, c->SetItemFixWidth(OddInt(r)); c->RebuildItems(); Redraw(c, TRUE)),
    M(duMenuBar, c->GetItemRect(IndexNear(c->GetItemCount(), r)); c->ItemAt(OddPoint(c, r))),
};
// Bands take a direct child as pane or null; GetBandText takes any int rather than an index near
// the band count.
const Method kOutlookMethods[] = {
    M(duOutlookBar, c->InsertBand(IndexNear(c->GetBandCount(), r), OddText(r), SomeChild(c, r)); Redraw(c, TRUE)),
    M(duOutlookBar, c->SetBandText(IndexNear(c->GetBandCount(), r), OddText(r)); Redraw(c, TRUE)),
    M(duOutlookBar, c->SetBandPane(IndexNear(c->GetBandCount(), r), SomeChild(c, r))),
    M(duOutlookBar, c->DeleteBand(IndexNear(c->GetBandCount(), r)); Redraw(c, TRUE)),
    M(duOutlookBar, c->OpenBand(IndexNear(c->GetBandCount(), r)); Redraw(c, TRUE)),
    M(duOutlookBar, c->GetHeaderRect(IndexNear(c->GetBandCount(), r)); Touch(c->GetBandText(OddInt(r)))),
};
// SetCurPage and ButtonRect index near the page count, while SetTotal and SetPage take any odd
// int.
const Method kPageMethods[] = {
    M(duPage, c->SetCurPage(IndexNear(c->GetPageCount(), r)); Redraw(c, TRUE)),
    M(duPage, c->SetTotal(OddInt(r)); Redraw(c, TRUE)),
    M(duPage, c->SetPage(OddInt(r)); Redraw(c, TRUE)),
    M(duPage, c->SetArrowWidth(OddInt(r)); c->SetArrowHeight(OddInt(r)); Redraw(c, TRUE)),
    M(duPage, c->SetButtonWidth(OddInt(r)); c->SetButtonHeight(OddInt(r)); Redraw(c, TRUE)),
    M(duPage, c->SetButtonSpace(OddInt(r)); c->SetArrowButtonSpace(OddInt(r)); Redraw(c, TRUE)),
    M(duPage, c->SetLeftArrowStyle(OddName(r)); c->SetRightArrowStyle(OddName(r)); c->SetButtonStyle(OddName(r))),
    M(duPage, c->PrevPage(OddBool(r))),
    M(duPage, c->NextPage(OddBool(r))),
    M(duPage, c->ButtonRect(IndexNear(c->GetPageCount(), r))),
};
// The second InsertColumn row appends a column 0 to 119 wide with no icon name, so headers keep
// growing during a run.
const Method kHeaderMethods[] = {
    M(duHeaderCtrl, c->InsertColumn(IndexNear(c->GetColumnCount(), r), OddText(r), OddBool(r), OddInt(r), OddName(r));
      Redraw(c, TRUE)),
    M(duHeaderCtrl, c->InsertColumn(-1, L"col", FALSE, static_cast<int>(r.Below(120)), nullptr); Redraw(c, TRUE)),
    M(duHeaderCtrl, c->SetXOffset(OddInt(r)); Redraw(c, TRUE)),
    M(duHeaderCtrl, c->SetCheckState(OddInt(r)); Redraw(c, TRUE)),
    M(duHeaderCtrl, c->SetColumnWidth(IndexNear(c->GetColumnCount(), r), OddInt(r)); Redraw(c, TRUE)),
    M(duHeaderCtrl, c->SetColumnText(IndexNear(c->GetColumnCount(), r), OddText(r));
      c->SetColumnIcon(IndexNear(c->GetColumnCount(), r), OddName(r)); Redraw(c, TRUE)),
    M(duHeaderCtrl, c->SetSepWidth(OddInt(r)); c->SetSepImage(OddName(r)); Redraw(c, TRUE)),
    M(duHeaderCtrl, c->SetListCtrl(OddName(r))),
    M(duHeaderCtrl, c->SetBorderWidth(OddInt(r)); c->SetItemStyle(OddName(r)); Redraw(c, TRUE)),
    M(duHeaderCtrl, c->SetItemIconX(OddInt(r)); c->SetItemIconY(OddInt(r)); c->SetItemIconWidth(OddInt(r));
      c->SetItemIconHeight(OddInt(r)); Redraw(c, TRUE)),
    M(duHeaderCtrl, c->SetSortStyle(OddName(r)); c->SetSortX(OddInt(r)); c->SetSortY(OddInt(r));
      c->SetSortWidth(OddInt(r)); c->SetSortHeight(OddInt(r)); Redraw(c, TRUE)),
    M(duHeaderCtrl, c->SetCheckBoxImage(OddName(r)); c->SetShowCheckBox(OddBool(r)); Redraw(c, TRUE)),
    M(duHeaderCtrl, c->SetCheckBoxX(OddInt(r)); c->SetCheckBoxY(OddInt(r)); c->SetCheckBoxWidth(OddInt(r));
      c->SetCheckBoxHeight(OddInt(r)); Redraw(c, TRUE)),
    M(duHeaderCtrl, c->ColumnLeft(IndexNear(c->GetColumnCount(), r)); c->GetTotalWidth();
      Touch(c->GetColumnText(IndexNear(c->GetColumnCount(), r)))),
};
// SetColumnWidth indexes near 4 whatever the column count; the second ScrollVert row moves by
// Below(200) - 100, that is -100 to 99; ResetView runs one time in four.
const Method kListCtrlMethods[] = {
    M(duListCtrl, c->InsertItem(IndexNear(c->GetItemCount(), r), RowTemplate(r)); Redraw(c, TRUE)),
    M(duListCtrl, c->GetItem(IndexNear(c->GetItemCount(), r))),
    M(duListCtrl, c->SwapItems(IndexNear(c->GetItemCount(), r), IndexNear(c->GetItemCount(), r)); Redraw(c, TRUE)),
    M(duListCtrl, c->DeleteItem(IndexNear(c->GetItemCount(), r)); Redraw(c, TRUE)),
    M(duListCtrl, if (r.OneIn(4)) c->ResetView()),
    M(duListCtrl, c->ScrollVert(OddInt(r)); Redraw(c, TRUE)),
    M(duListCtrl, c->ScrollVert(static_cast<int>(r.Below(200)) - 100); Redraw(c, TRUE)),
    M(duListCtrl, c->ScrollHorz(OddInt(r)); Redraw(c, TRUE)),
    M(duListCtrl, c->UpdateColumns(); Redraw(c, TRUE)),
    M(duListCtrl, c->SetColumnWidth(IndexNear(4, r), OddInt(r)); Redraw(c, TRUE)),
    M(duListCtrl, c->SelectItem(IndexNear(c->GetItemCount(), r)); Redraw(c, TRUE)),
    M(duListCtrl, c->SetHeaderCtrl(OddName(r)); c->UpdateColumns()),
    M(duListCtrl, c->GetTotalHeight(); c->GetFirstVisibleItem(); c->GetSelectedIndex()),
};
// Nodes come from SomeTreeNode. DeleteTreeItem runs two times in three, while the redraw always
// follows, since the if covers only the delete.
const Method kTreeListMethods[] = {
    M(duTreeListCtrl, duTreeListNode* parent = SomeTreeNode(c, r);
      c->InsertTreeItem(parent, r.OneIn(2) ? DU_TREELIST_LAST : DU_TREELIST_FIRST, RowTemplate(r)); Redraw(c, TRUE)),
    M(duTreeListCtrl, if (!r.OneIn(3)) c->DeleteTreeItem(SomeTreeNode(c, r)); Redraw(c, TRUE)),
    M(duTreeListCtrl, c->ExpandItem(SomeTreeNode(c, r), OddBool(r)); Redraw(c, TRUE)),
    M(duTreeListCtrl, c->SelectTreeItem(SomeTreeNode(c, r)); Redraw(c, TRUE)),
    M(duTreeListCtrl, c->SetItemCheck(SomeTreeNode(c, r), OddBool(r), OddBool(r))),
    M(duTreeListCtrl, duTreeListNode* node = SomeTreeNode(c, r); c->GetItemIndex(node); c->GetItemRow(node);
      c->IsItemExpand(node); c->GetParentItem(node); c->GetNextSiblingItem(node); c->GetChildItem(node);
      c->GetNextVisibleItem(node)),
};
// Level and check box changes are followed by UpdateLayout before the redraw.
const Method kTreeListItemMethods[] = {
    M(duTreeListItem, c->SetLevel(OddInt(r)); c->UpdateLayout(); Redraw(c, TRUE)),
    M(duTreeListItem, c->SetExpand(OddBool(r)); Redraw(c, TRUE)),
    M(duTreeListItem, c->SetShowCheckBox(OddBool(r)); c->UpdateLayout(); Redraw(c, TRUE)),
    M(duTreeListItem, c->SetCheckState(OddInt(r)); Redraw(c, TRUE)),
};
// The second insert row puts the new item after the parent's first child when there is one,
// otherwise at the end. Deletion runs two times in three and DeleteAllItems one time in six, each
// if covering only its call.
const Method kTreeMethods[] = {
    M(duTreeCtrl, duTreeItem* parent = SomeTreeItem(c, r);
      c->InsertItem(OddText(r), OddName(r), parent, r.OneIn(2) ? DU_TVI_LAST : DU_TVI_FIRST); Redraw(c, TRUE)),
    M(duTreeCtrl, duTreeItem* parent = SomeTreeItem(c, r); duTreeItem* after = c->GetChildItem(parent);
      c->InsertItem(L"after", nullptr, parent, after ? after : DU_TVI_LAST); Redraw(c, TRUE)),
    M(duTreeCtrl, if (!r.OneIn(3)) c->DeleteItem(SomeTreeItem(c, r)); Redraw(c, TRUE)),
    M(duTreeCtrl, if (r.OneIn(6)) c->DeleteAllItems(); Redraw(c, TRUE)),
    M(duTreeCtrl, c->SetItemStyle(OddName(r)); c->SetIndentStyle(OddName(r)); c->SetFont(OddName(r)); Redraw(c, TRUE)),
    M(duTreeCtrl, c->SetIndentWidth(OddInt(r)); c->SetIndentHeight(OddInt(r)); Redraw(c, TRUE)),
    M(duTreeCtrl, c->SetItemHeight(OddInt(r)); Redraw(c, TRUE)),
    M(duTreeCtrl, c->SetItemHeight(static_cast<int>(r.Below(40))); Redraw(c, TRUE)),
    M(duTreeCtrl, c->SetIconWidth(OddInt(r)); c->SetIconHeight(OddInt(r)); Redraw(c, TRUE)),
    M(duTreeCtrl, c->SetIndentIconSpace(OddInt(r)); c->SetIconTextSpace(OddInt(r)); Redraw(c, TRUE)),
    M(duTreeCtrl, c->SetItemText(SomeTreeItem(c, r), OddText(r)); c->SetItemImage(SomeTreeItem(c, r), OddName(r));
      Redraw(c, TRUE)),
    M(duTreeCtrl, c->SetItemExpand(SomeTreeItem(c, r), OddBool(r)); Redraw(c, TRUE)),
    M(duTreeCtrl, c->SetItemData(SomeTreeItem(c, r), static_cast<UINT>(OddInt(r))); c->SetToolTip(OddBool(r))),
    M(duTreeCtrl, c->HitTestItem(OddPoint(c, r))),
    M(duTreeCtrl, duTreeItem* item = SomeTreeItem(c, r); Touch(c->GetItemText(item)); c->GetItemLevel(item);
      c->GetParentItem(item); c->GetNextSiblingItem(item); c->ItemHasChildren(item)),
};
// InsertColumn takes index, width and text, and InsertRow index and height, as in FillControl; the
// -1 rows append a column up to 149 wide or a row up to 39 high.
const Method kReportMethods[] = {
    M(duReportView, c->InsertColumn(IndexNear(c->GetColumnCount(), r), OddInt(r), OddText(r)); Redraw(c, TRUE)),
    M(duReportView, c->InsertColumn(-1, static_cast<int>(r.Below(150)), L"col"); Redraw(c, TRUE)),
    M(duReportView, c->InsertRow(IndexNear(c->GetRowCount(), r), OddInt(r)); Redraw(c, TRUE)),
    M(duReportView, c->InsertRow(-1, static_cast<int>(r.Below(40))); Redraw(c, TRUE)),
    M(duReportView, c->DeleteColumn(IndexNear(c->GetColumnCount(), r)); Redraw(c, TRUE)),
    M(duReportView, c->DeleteRow(IndexNear(c->GetRowCount(), r)); Redraw(c, TRUE)),
    M(duReportView, c->SetCellText(IndexNear(c->GetRowCount(), r), IndexNear(c->GetColumnCount(), r), OddText(r));
      Redraw(c, TRUE)),
    M(duReportView, c->SetCellStyle(IndexNear(c->GetRowCount(), r), IndexNear(c->GetColumnCount(), r), OddName(r));
      Redraw(c, TRUE)),
    M(duReportView, c->SetLineStyle(OddName(r)); c->SetMultiSelect(OddBool(r))),
    M(duReportView, c->RowAt(OddPoint(c, r)); c->RowRect(IndexNear(c->GetRowCount(), r));
      c->ColumnRight(IndexNear(c->GetColumnCount(), r)); Touch(c->GetCellText(OddInt(r), OddInt(r)))),
};
// Only the empty name or kNoSuchFile, for the reason given at kNoSuchFile.
const Method kLinkMethods[] = {
    M(duLink, c->SetUrl(r.OneIn(2) ? L"" : kNoSuchFile.c_str())),
};
// Only the markup samples, not the odd texts.
const Method kXmlStaticMethods[] = {
    M(duXmlStatic, c->SetText(r.Pick(kMarkup)); Redraw(c, TRUE)),
};
// GetLine indexes near the line count, while GetLineExtent takes any odd int.
const Method kStaticExMethods[] = {
    M(duStaticEx, c->SetFont(OddName(r)); c->CalcLines(); Redraw(c, TRUE)),
    M(duStaticEx, c->SetTextColor(r.Pick(kColors)); c->SetLineSpace(OddInt(r)); Redraw(c, TRUE)),
    M(duStaticEx, Touch(c->GetLine(IndexNear(c->GetLineCount(), r))); SIZE size; c->GetLineExtent(OddInt(r), &size)),
};
// ReplaceSel takes an explicit length: TextLength for an odd text, and the string sizes for the
// two long texts.
const Method kMLEditMethods[] = {
    M(duMLEdit, c->SetSel(OddInt(r), OddInt(r), OddBool(r)); Redraw(c, TRUE)),
    M(duMLEdit, c->SetSel(IndexNear(c->GetTextLength(), r), IndexNear(c->GetTextLength(), r), OddBool(r))),
    M(duMLEdit, const wchar_t* text = OddText(r); c->ReplaceSel(text, TextLength(text), OddBool(r) != 0);
      Redraw(c, TRUE)),
    M(duMLEdit, c->ReplaceSel(kManyLines.c_str(), static_cast<int>(kManyLines.size()), false); Redraw(c, TRUE)),
    M(duMLEdit, c->ReplaceSel(kLongWords.c_str(), static_cast<int>(kLongWords.size()), false); Redraw(c, TRUE)),
    M(duMLEdit, c->LineFromChar(OddInt(r)); c->PosFromChar(OddInt(r), OddBool(r) != 0)),
    M(duMLEdit, bool after = false; c->CharFromPos(POINT{OddInt(r), OddInt(r)}, &after)),
    M(duMLEdit, c->RebuildAllLines(); Redraw(c, TRUE)),
};
// AttachHwnd is only ever given null.
const Method kHwndObjMethods[] = {
    M(duHwndObj, c->AttachHwnd(nullptr)),
    M(duHwndObj, c->DetachHwnd()),
};
// The remote size takes any pair of odd ints.
const Method kRemoteMethods[] = {
    M(duRemoteCtrl, c->SetRemoteSize(OddInt(r), OddInt(r))),
    M(duRemoteCtrl, c->SetVertScrollBar(OddName(r)); c->SetHorzScrollBar(OddName(r)); c->SetHwndObj(OddName(r))),
};

#undef M

struct MethodTable {
    const wchar_t* cls;
    const Method* methods;
    size_t count;
    // A chain of bases must end at a table whose base is null.
    const wchar_t* base;  // whose rows come too, or null (every class gets duPlugin's)
};

// The count comes from sizeof, so the argument must be an array, not a pointer.
#define TABLE(cls, methods, base) {cls, methods, sizeof(methods) / sizeof(methods[0]), base}
// Class names must equal GetClass exactly. duFlash reuses the duHwndObj rows; duListCtrl,
// duTreeCtrl and duReportView chain to duScrollView, duTreeListCtrl to duListCtrl, and duSpin and
// duComboBox to duEdit.
const MethodTable kTables[] = {
    TABLE(L"duPlugin", kPluginMethods, nullptr),
    TABLE(L"duEdit", kEditMethods, nullptr),
    TABLE(L"duSpin", kSpinMethods, L"duEdit"),
    TABLE(L"duComboBox", kComboMethods, L"duEdit"),
    TABLE(L"duScroll", kScrollMethods, nullptr),
    TABLE(L"duScrollView", kScrollViewMethods, nullptr),
    TABLE(L"duScrollContainer", kScrollContainerMethods, nullptr),
    TABLE(L"duListBox", kListBoxMethods, nullptr),
    TABLE(L"duListBoxEx", kListBoxExMethods, nullptr),
    TABLE(L"duIMPanelNode", kPanelNodeMethods, nullptr),
    TABLE(L"duSlider", kSliderMethods, nullptr),
    TABLE(L"duProgress", kProgressMethods, nullptr),
    TABLE(L"duSplitter", kSplitterMethods, nullptr),
    TABLE(L"duPie", kPieMethods, nullptr),
    TABLE(L"duGifCtrl", kGifMethods, nullptr),
    TABLE(L"duLEDTimer", kLedMethods, nullptr),
    TABLE(L"duAnimation", kAnimationMethods, nullptr),
    TABLE(L"duMenu", kMenuMethods, nullptr),
    TABLE(L"duMenuItem", kMenuItemMethods, nullptr),
    TABLE(L"duMenuBar", kMenuBarMethods, nullptr),
    TABLE(L"duOutlookBar", kOutlookMethods, nullptr),
    TABLE(L"duPage", kPageMethods, nullptr),
    TABLE(L"duHeaderCtrl", kHeaderMethods, nullptr),
    TABLE(L"duListCtrl", kListCtrlMethods, L"duScrollView"),
    TABLE(L"duTreeListCtrl", kTreeListMethods, L"duListCtrl"),
    TABLE(L"duTreeListItem", kTreeListItemMethods, nullptr),
    TABLE(L"duTreeCtrl", kTreeMethods, L"duScrollView"),
    TABLE(L"duReportView", kReportMethods, L"duScrollView"),
    TABLE(L"duLink", kLinkMethods, nullptr),
    TABLE(L"duXmlStatic", kXmlStaticMethods, nullptr),
    TABLE(L"duStaticEx", kStaticExMethods, nullptr),
    TABLE(L"duMLEdit", kMLEditMethods, nullptr),
    TABLE(L"duHwndObj", kHwndObjMethods, nullptr),
    TABLE(L"duFlash", kHwndObjMethods, nullptr),
    TABLE(L"duRemoteCtrl", kRemoteMethods, nullptr),
};
#undef TABLE

const MethodTable* FindTable(const wchar_t* cls)
{
    for (const MethodTable& table : kTables)
        if (cls && std::wcscmp(table.cls, cls) == 0)
            return &table;
    return nullptr;
}

// The class's rows, its bases' and duPlugin's, built once per class.
const std::vector<const Method*>& MethodsOf(const wchar_t* cls)
{
    // Keyed by class name; map nodes do not move, so a returned reference stays valid as other
    // classes are added.
    static std::map<std::wstring, std::vector<const Method*>> cache;
    auto found = cache.find(cls);
    if (found != cache.end())
        return found->second;
    std::vector<const Method*>& methods = cache[cls];
    // Own rows first, then each base's in chain order. duTreeListCtrl gets 6 of its own, 13 from
    // duListCtrl and 4 from duScrollView, and then the 14 duPlugin rows below, 37 in all.
    for (const MethodTable* table = FindTable(cls); table; table = table->base ? FindTable(table->base) : nullptr)
        for (size_t i = 0; i < table->count; ++i)
            methods.push_back(&table->methods[i]);
    // duPlugin's rows are added once, at the end, for every other class, a class with no table
    // included, which then gets just those 14 rows.
    if (const MethodTable* base = FindTable(L"duPlugin"); base && std::wcscmp(cls, L"duPlugin") != 0)
        for (size_t i = 0; i < base->count; ++i)
            methods.push_back(&base->methods[i]);
    return methods;
}

}  // namespace

int OddInt(FuzzRandom& random)
{
    // One time in three a small int from -8 to 55, Below(64) - 8; otherwise a kOddInts entry.
    return random.OneIn(3) ? static_cast<int>(random.Below(64)) - 8 : kOddInts[random.Below(kOddIntCount)];
}

int IndexNear(int count, FuzzRandom& random)
{
    // One time in ten any kOddInts entry.
    if (random.OneIn(10))
        return kOddInts[random.Below(kOddIntCount)];
    // The count is clamped to 0..100000, and the result runs from -2 to count + 1: a count of 5
    // gives Below(9) - 2, that is -2 to 6, so -1, the count and count + 1 come up.
    const int bounded = count < 0 ? 0 : (count > 100000 ? 100000 : count);
    return static_cast<int>(random.Below(static_cast<size_t>(bounded) + 4)) - 2;
}

const wchar_t* OddText(FuzzRandom& random)
{
    // Each long text comes up one time in twelve, and the other nine times in twelve a kTexts
    // entry, null among them.
    switch (random.Below(12)) {
    case 0:
        return kLongText.c_str();
    case 1:
        return kManyLines.c_str();
    case 2:
        return kLongWords.c_str();
    default:
        return random.Pick(kTexts);
    }
}

const wchar_t* OddName(FuzzRandom& random)
{
    // One time in ten the 300-character name.
    return random.OneIn(10) ? kOverlongName.c_str() : random.Pick(kNames);
}

bool CallRandomMethod(duPlugin* control, FuzzRandom& random, std::string& note)
{
    // The rows cached for the control's class.
    const std::vector<const Method*>& methods = MethodsOf(control->GetClass());
    if (methods.empty())
        return false;
    // Every row is equally likely, so with 37 rows a duTreeListCtrl runs each one a thirty-seventh
    // of the time.
    const Method* method = methods[random.Below(methods.size())];
    // The note is set before the call, so it already names the row while the call runs.
    note = method->text;
    method->call(control, random);
    return true;
}

void FillControl(duPlugin* control, FuzzRandom& r)
{
    const std::wstring cls = control->GetClass();
    // 0 to 23 entries.
    const int count = static_cast<int>(r.Below(24));
    auto label = [](int i) { return L"item " + std::to_wstring(i); };
    if (cls == L"duListBox") {
        auto* c = static_cast<duListBox*>(control);
        for (int i = 0; i < count; ++i)
            c->InsertItem(-1, label(i).c_str(), i % 3 ? L"note" : L"folder");
    } else if (cls == L"duComboBox") {
        auto* c = static_cast<duComboBox*>(control);
        for (int i = 0; i < count; ++i)
            c->AddItem(label(i).c_str(), nullptr);
    } else if (cls == L"duTreeCtrl") {
        auto* c = static_cast<duTreeCtrl*>(control);
        // The first item has a null parent; one time in three the new item becomes the parent of
        // those that follow, so nesting deepens as the loop goes on.
        duTreeItem* parent = nullptr;
        for (int i = 0; i < count; ++i) {
            duTreeItem* item = c->InsertItem(label(i).c_str(), L"folder", parent, DU_TVI_LAST);
            if (r.OneIn(3))
                parent = item;
        }
    } else if (cls == L"duReportView") {
        auto* c = static_cast<duReportView*>(control);
        for (int column = 0; column < 3; ++column)
            c->InsertColumn(-1, 60 + column * 20, label(column).c_str());
        for (int row = 0; row < count; ++row) {
            // Each row is 22 high, and all three of its cells get the row's label.
            const int index = c->InsertRow(-1, 22);
            for (int column = 0; column < 3; ++column)
                c->SetCellText(index, column, label(row).c_str());
        }
    } else if (cls == L"duHeaderCtrl") {
        auto* c = static_cast<duHeaderCtrl*>(control);
        for (int column = 0; column < 3; ++column)
            c->InsertColumn(-1, label(column).c_str(), FALSE, 50 + column * 10, nullptr);
    } else if (cls == L"duTreeListCtrl") {
        auto* c = static_cast<duTreeListCtrl*>(control);
        duTreeListNode* parent = DU_TREELIST_ROOT;
        for (int i = 0; i < count; ++i) {
            duTreeListNode* node = c->InsertTreeItem(parent, DU_TREELIST_LAST, L"tree_row");
            // Only a node that was created can become the parent.
            if (node && r.OneIn(3))
                parent = node;
        }
    } else if (cls == L"duListCtrl") {
        auto* c = static_cast<duListCtrl*>(control);
        for (int i = 0; i < count; ++i)
            c->InsertItem(-1, r.OneIn(2) ? L"file_row" : L"x_row");
    } else if (cls == L"duOutlookBar") {
        auto* c = static_cast<duOutlookBar*>(control);
        int index = 0;
        // One band per existing child, at most 8, each with that child as its pane; OpenBand(0)
        // runs even when no band was inserted.
        for (duPlugin* pane = c->GetFirstChild(); pane && index < 8; pane = pane->GetNextSibling(), ++index)
            c->InsertBand(index, label(index).c_str(), pane);
        c->OpenBand(0);
    } else if (cls == L"duMLEdit") {
        // Multi-line edits start with one of the two long texts.
        control->SetText(r.OneIn(2) ? kManyLines.c_str() : kLongWords.c_str());
    } else if (cls == L"duLink") {
        // Links start with the empty name, which opens nothing.
        static_cast<duLink*>(control)->SetUrl(L"");
    }
}
