// The control gallery against its golden pictures: each window of examples/controls_gallery with
// the content that comes from code filled in (list rows, hovered parts, a scrolled view, a
// collapsed group, a moved splitter, hot links, edited text), painted and compared through skinview's
// picture code; and the same windows as a screen reader reads them, the password edit read from
// another process, and the events of value and selection changes.
#include "accessible_reader.h"
#include "com_ptr.h"
#include "parked_pointer.h"
#include "window/du_accessible.h"
#include "text_entry/du_combo_box.h"
#include "du_control_library.h"
#include "paint/du_dpi.h"
#include "text_entry/du_edit.h"
#include "window/du_engine.h"
#include "indicators/du_gif_ctrl.h"
#include "views/du_header_ctrl.h"
#include "lists/du_im_panel_node.h"
#include "rich_text/du_link.h"
#include "lists/du_list_box.h"
#include "lists/du_list_box_ex.h"
#include "views/du_list_ctrl.h"
#include "menus/du_menu.h"
#include "text_entry/du_ml_edit.h"
#include "pages/du_outlook_bar.h"
#include "pages/du_page.h"
#include "indicators/du_progress.h"
#include "views/du_report_view.h"
#include "scrolling/du_scroll.h"
#include "scrolling/du_scroll_view.h"
#include "window/du_services.h"
#include "indicators/du_slider.h"
#include "indicators/du_splitter.h"
#include "views/du_tree_ctrl.h"
#include "views/du_tree_list_ctrl.h"
#include "window/du_window_host.h"
#include "rich_text/du_xml_static.h"
#include "golden_picture.h"
#include "keyboard_input.h"
#include "own_folder.h"
#include "png_file.h"
#include "preview_skin.h"
#include "preview_window.h"
#include "scoped_handle.h"
#include "skin/skin_xml.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <objbase.h>
#include <oleacc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace {

// Joins a path relative to the source tree onto QUARROW_SOURCE_DIR with a forward slash.
std::wstring SourcePath(const std::wstring& relative)
{
    return std::wstring(QUARROW_SOURCE_DIR) + L"/" + relative;
}

// The point at the middle of a part of a bar, in its window's client coordinates.
POINT PartCentre(duScroll* bar, int part)
{
    // GetPartRect gives the part relative to the bar, so the bar's own left and top are added: a
    // bar at left 100 whose thumb spans 0 to 16 gives x = 100 + 8.
    RECT rect;
    bar->GetRect(&rect);
    const RECT partRect = bar->GetPartRect(part);
    return POINT{rect.left + (partRect.left + partRect.right) / 2, rect.top + (partRect.top + partRect.bottom) / 2};
}

// Each test loads the gallery skin and has at most one window open at a time; window_ owns it, and
// TearDown destroys it before the engine shuts down.
class ControlsGalleryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::CoInitialize(nullptr);
        // The engine starts and the control library is registered before the skin opens and before
        // any of its windows are created.
        InitDirectUI();
        duRegisterControlLibrary();
        // A skin that fails to open stops the test, with its error message converted to UTF-8 for
        // the failure text.
        ASSERT_TRUE(skin_.Open(SourcePath(L"examples/controls_gallery"))) << WideToUtf8(skin_.error());
    }
    void TearDown() override
    {
        // The window goes first, while the engine is still running; UninitDirectUI and then
        // CoUninitialize undo SetUp in reverse order.
        window_.reset();
        UninitDirectUI();
        ::CoUninitialize();
    }
    // Creates the named window, puts it topmost and shows it without activating it, moves the
    // pointer to the screen's bottom-right corner away from the window, and waits for it to
    // settle; returns null when the window is not created.
    HWND Open(const std::wstring& name)
    {
        // Before the window exists: one created under a pointer an earlier test left there gets
        // its move, and a slow leave can keep a part lit into the picture.
        EXPECT_TRUE(ParkPointer());
        window_.reset(CreatePreviewWindow(skin_.manager(), name, false));
        HWND hwnd = window_.get();
        if (hwnd) {
            ::SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
            // The pointer is moved again after the window exists, so no control is left lit by a
            // pointer over it.
            MoveCursorTo(POINT{::GetSystemMetrics(SM_CXSCREEN) - 1, ::GetSystemMetrics(SM_CYSCREEN) - 1});
            SettlePreviewWindow(hwnd, 200, 3000);
        }
        return hwnd;
    }
    template <typename T>
    T* Control(HWND hwnd, const wchar_t* name)
    {
        // The cast is not checked: the caller has to name the type the skin gives that control.
        return static_cast<T*>(GetPluginByName(hwnd, name));
    }
    // Paints the window once more and compares its back buffer with the golden picture.
    void ExpectGolden(HWND hwnd, const std::wstring& name)
    {
        // Settles first, then sends WM_PAINT with a window DC as wParam so the host paints its
        // back buffer now; the DC is released at the end of the block, before the buffer is read.
        SettlePreviewWindow(hwnd, 200, 3000);
        {
            ScopedWindowDC dc(hwnd);
            ::SendMessageW(hwnd, WM_PAINT, reinterpret_cast<WPARAM>(dc.get()), 0);
        }
        duWindowHost* host = duGetWindowHost(hwnd);
        // A host with no bits has painted nothing, and the test stops here.
        ASSERT_TRUE(host && host->GetBackBuffer().bits());
        const duBackBuffer& buffer = host->GetBackBuffer();
        // The back buffer's pixels go through UnpremultipliedPicture before they are compared with
        // the PNG.
        ExpectGoldenPicture(UnpremultipliedPicture(buffer.bits(), buffer.width(), buffer.height()), name);
    }
    void ExpectGoldenPicture(const Picture& actual, const std::wstring& name)
    {
        // The golden file is tests/tools/golden/<name>.png under the source tree; the comparison
        // is also given an output folder under OwnFolder().
        ExpectMatchesGolden(actual, SourcePath(L"tests/tools/golden/" + name + L".png"), name,
                            OwnFolder() + L"\\controls_gallery_output");
    }

public:
    // The scroll and list window as its picture shows it.
    void FillScrollLists(HWND hwnd)
    {
        // Bars: one with its thumb hovered, one with its down arrow hovered.
        auto* thumbBar = Control<duScroll>(hwnd, L"bar_thumb_over");
        // Moving the pointer to a part's centre leaves that part hovered.
        thumbBar->OnMouseMove(PartCentre(thumbBar, DU_SCROLL_PART_THUMB));
        auto* arrowBar = Control<duScroll>(hwnd, L"bar_arrow_over");
        arrowBar->OnMouseMove(PartCentre(arrowBar, DU_SCROLL_PART_DOWN));

        // The view scrolled into its picture.
        auto* view = Control<duScrollView>(hwnd, L"view");
        auto* vbar = Control<duScroll>(hwnd, L"view_vbar");
        auto* hbar = Control<duScroll>(hwnd, L"view_hbar");
        // Each bar gets its position and the view is told the same value, so bar and content
        // agree: 40 down and 90 across, which the reader table expects too.
        vbar->SetPos(40);
        view->OnVScroll(DU_SCROLL_THUMB, 40);
        hbar->SetPos(90);
        view->OnHScroll(DU_SCROLL_THUMB, 90);

        // Rows from code: a selected row, a hovered row and a disabled one.
        auto* list = Control<duListBox>(hwnd, L"list");
        const wchar_t* names[] = {L"Reports", L"Budget", L"Letters", L"Archive", L"Photos", L"Music",
                                  L"Recipes", L"Travel", L"Taxes",   L"Drafts",  L"Backups"};
        // Every third row, indexes 0, 3, 6 and 9, gets the folder image and the rest get note.
        for (int i = 0; i < static_cast<int>(std::size(names)); ++i)
            list->InsertItem(-1, names[i], i % 3 == 0 ? L"folder" : L"note");
        // Row 1 (Budget) is selected and row 3 (Archive) disabled, which the reader table shows as
        // selected and unavailable.
        list->SetCurSel(1);
        list->SetItemDisable(3, TRUE);
        RECT listRect;
        list->GetRect(&listRect);
        // With the list unscrolled, top + 4 item heights + 5 falls inside row 4, Photos, so that
        // row is hovered.
        list->OnMouseMove(POINT{listRect.left + 30, listRect.top + 4 * list->GetItemHeight() + 5});

        // Groups: the second one collapsed, a row of the first selected.
        auto* groups = Control<duListBoxEx>(hwnd, L"groups");
        // Collapsing pics_node closes the second group; docs_1 is selected and misc_1 made hot
        // through the container.
        Control<duIMPanelNode>(hwnd, L"pics_node")->Expand(FALSE);
        groups->SetSelectedChild(GetPluginByName(hwnd, L"docs_1"));
        groups->SetHotChild(GetPluginByName(hwnd, L"misc_1"));
    }
    // The indicators window as its picture shows it.
    void FillIndicators(HWND hwnd)
    {
        // The animated image held on its first frame; the strip is not played.
        Control<duGifCtrl>(hwnd, L"gif")->Stop();

        // A slider with its thumb hovered.
        auto* slider = Control<duSlider>(hwnd, L"slider_over");
        RECT rect;
        slider->GetRect(&rect);
        const RECT thumb = slider->GetThumbRect();
        // Same sum as PartCentre: the thumb rect is relative to the slider, so the slider's left
        // and top are added.
        slider->OnMouseMove(POINT{rect.left + (thumb.left + thumb.right) / 2, rect.top + (thumb.top + thumb.bottom) / 2});

        // The splitter moved 20 pixels to the right, as a drag's release does.
        Control<duSplitter>(hwnd, L"splitter")->MoveHorz(-20);
    }
    // The menus and navigation window as its picture shows it.
    void FillMenusNavigation(HWND hwnd)
    {
        // A disabled item, and the child menu open from "Recent" with its second item under the pointer.
        Control<duMenuItem>(hwnd, L"print_item")->SetDisable(TRUE);
        // Giving recent_item recent_menu as its open child shows the child menu without a click.
        Control<duMenuItem>(hwnd, L"recent_item")->SetOpenChildMenu(Control<duMenu>(hwnd, L"recent_menu"));
        Control<duMenuItem>(hwnd, L"recent_2")->SetState(DU_STATE_OVER);

        // Three bands with the second open, the third's header under the pointer.
        auto* bands = Control<duOutlookBar>(hwnd, L"bands");
        // Bands go in at positions 0, 1 and 2, each with its pane; OpenBand(1) opens Calendar, as
        // the reader table shows.
        bands->InsertBand(0, L"Mail", GetPluginByName(hwnd, L"mail_pane"));
        bands->InsertBand(1, L"Calendar", GetPluginByName(hwnd, L"calendar_pane"));
        bands->InsertBand(2, L"Contacts", GetPluginByName(hwnd, L"contacts_pane"));
        bands->OpenBand(1);
        RECT barRect;
        bands->GetRect(&barRect);
        const RECT third = bands->GetHeaderRect(2);
        // The header rect is relative to the bar: 20 in from its left and 5 below the third
        // header's top.
        bands->OnMouseMove(POINT{barRect.left + 20, barRect.top + third.top + 5});

        // Page 3 current, page 6 under the pointer.
        auto* pager = Control<duPage>(hwnd, L"pager");
        // Page indexes start at 0: 2 is page 3, and ButtonRect(5) is page 6's button.
        pager->SetCurPage(2);
        RECT pagerRect;
        pager->GetRect(&pagerRect);
        const RECT sixth = pager->ButtonRect(5);
        pager->OnMouseMove(POINT{pagerRect.left + sixth.left + 5, pagerRect.top + sixth.top + 5});
    }
    // The rich text window as its picture shows it.
    void FillRichText(HWND hwnd)
    {
        // The second link under the pointer.
        Control<duLink>(hwnd, L"link_hot")->OnMouseIn(POINT{0, 0});

        // The markup's href (its first line's second segment) under the pointer: it is underlined.
        auto* markup = Control<duXmlStatic>(hwnd, L"markup");
        RECT rect;
        markup->GetRect(&rect);
        const RECT href = markup->SegmentBox(0, 1);
        markup->OnMouseMove(POINT{rect.left + href.left + 3, rect.top + href.top + 3});
        ASSERT_EQ(std::make_pair(0, 1), markup->GetHotSegment());
    }
    // The data views window as its picture shows it.
    void FillDataViews(HWND hwnd)
    {
        // A tree with open and closed branches, a selected leaf and a hovered closed branch.
        auto* tree = Control<duTreeCtrl>(hwnd, L"tree");
        // Appends text as the last child of parent, or at the top level when parent is null, with
        // no image yet.
        auto add = [tree](const wchar_t* text, duTreeItem* parent) {
            return tree->InsertItem(text, nullptr, parent, DU_TVI_LAST);
        };
        duTreeItem* documents = add(L"Documents", nullptr);
        duTreeItem* reports = add(L"Reports", documents);
        add(L"Summary 2025.txt", reports);
        duTreeItem* selected = add(L"Summary 2026.txt", reports);
        duTreeItem* letters = add(L"Letters", documents);
        add(L"To the bank.txt", letters);
        add(L"Budget.xls", documents);
        duTreeItem* pictures = add(L"Pictures", nullptr);
        add(L"Alps", pictures);
        duTreeItem* music = add(L"Music", nullptr);
        add(L"Live.mp3", music);
        add(L"Studio.mp3", music);
        add(L"Notes.txt", nullptr);
        // Visits every item in order, giving branches the folder image and leaves the note image.
        for (duTreeItem* item = tree->GetNextItem(DU_TVI_ROOT); item; item = tree->GetNextItem(item))
            tree->SetItemImage(item, tree->ItemHasChildren(item) ? L"folder" : L"note");
        // With Letters closed, its child is hidden, so visible rows run Documents 0, Reports 1,
        // Summary 2025 2, Summary 2026 3, Letters 4.
        tree->SetItemExpand(letters, FALSE);
        tree->SetItemExpand(pictures, FALSE);
        RECT treeRect;
        tree->GetRect(&treeRect);
        // The centre of visible row n, 120 in from the left: with items 20 high, row 3 is at top +
        // 60 + 10.
        auto rowPoint = [&treeRect, tree](int row) {
            return POINT{treeRect.left + 120, treeRect.top + row * tree->GetItemHeight() + tree->GetItemHeight() / 2};
        };
        tree->OnMouseMove(rowPoint(3));  // Summary 2026.txt
        // A move and then a press make a click, which selects the row; the assert requires it.
        tree->OnMouseLDown(rowPoint(3));
        ASSERT_EQ(selected, tree->GetSelectedItem());
        tree->OnMouseMove(rowPoint(4));  // Letters, closed

        // A report view with three columns, a range and a single row selected and a row hovered.
        auto* report = Control<duReportView>(hwnd, L"report");
        report->InsertColumn(-1, 120, L"Name");
        report->InsertColumn(-1, 70, L"Size");
        report->InsertColumn(-1, 96, L"Modified");
        const wchar_t* files[][3] = {
            {L"Budget.xls", L"48 KB", L"2026-11-02"},   {L"Letters.zip", L"1.2 MB", L"2026-10-28"},
            {L"Notes.txt", L"3 KB", L"2026-12-01"},     {L"Photos.zip", L"56 MB", L"2026-09-14"},
            {L"Plans.doc", L"210 KB", L"2026-11-20"},   {L"Recipes.txt", L"9 KB", L"2026-08-30"},
            {L"Reports.zip", L"4.8 MB", L"2026-12-10"}, {L"Taxes.pdf", L"640 KB", L"2026-04-15"},
            {L"Travel.doc", L"88 KB", L"2026-07-03"},   {L"Update.exe", L"12 MB", L"2026-12-11"},
        };
        for (const auto& file : files) {
            // InsertRow appends a 22-pixel row and returns its index, which the cells are written
            // to.
            const int row = report->InsertRow(-1, 22);
            for (int column = 0; column < 3; ++column)
                report->SetCellText(row, column, file[column]);
        }
        RECT reportRect;
        report->GetRect(&reportRect);
        auto reportRow = [&reportRect, report](int row) {
            const RECT rect = report->RowRect(row);
            return POINT{reportRect.left + 40, reportRect.top + (rect.top + rect.bottom) / 2};
        };
        // A plain click on row 1, a shift-click on row 3 that extends the selection over rows 1 to
        // 3, and a ctrl-click that adds row 6: rows 1, 2, 3 and 6 end up selected, as the reader
        // table lists.
        const std::pair<int, unsigned> clicks[] = {{1, kNoModifier}, {3, kShift}, {6, kCtrl}};
        for (const auto& click : clicks) {
            // HeldModifiers holds the given keys down for this click only.
            HeldModifiers held(click.second);
            report->OnMouseMove(reportRow(click.first));
            report->OnMouseLDown(reportRow(click.first));
        }
        // Row 5 is hovered last, after the clicks.
        report->OnMouseMove(reportRow(5));
    }
    // The headers and list controls window as its picture shows it.
    void FillDataLists(HWND hwnd)
    {
        // Files: three columns, sorted by size descending (two clicks), twelve rows scrolled by half
        // a row, one selected by a click and one under the pointer, both through the list's hook.
        auto* header = Control<duHeaderCtrl>(hwnd, L"files_header");
        header->InsertColumn(-1, L"Name", FALSE, 130, nullptr);
        header->InsertColumn(-1, L"Size", FALSE, 60, nullptr);
        header->InsertColumn(-1, L"Type", FALSE, 80, nullptr);
        auto* files = Control<duListCtrl>(hwnd, L"files");
        const struct {
            const wchar_t* name;
            const wchar_t* size;
            const wchar_t* type;
        } rows[] = {
            {L"budget.xls", L"48 KB", L"Sheet"}, {L"notes.txt", L"2 KB", L"Text"},   {L"photo.png", L"812 KB", L"Image"},
            {L"plan.doc", L"96 KB", L"Document"}, {L"setup.exe", L"4 MB", L"Program"}, {L"song.mp3", L"5 MB", L"Audio"},
            {L"todo.txt", L"1 KB", L"Text"},      {L"trip.jpg", L"1 MB", L"Image"},    {L"report.pdf", L"230 KB", L"Document"},
            {L"old.zip", L"12 MB", L"Archive"},   {L"draft.doc", L"40 KB", L"Document"}, {L"logo.png", L"20 KB", L"Image"},
        };
        for (const auto& row : rows) {
            // Each row comes from the file_row template; its first child is the name cell and the
            // next siblings follow in column order, so the template needs at least three cells.
            duPlugin* line = files->InsertItem(-1, L"file_row");
            ASSERT_NE(nullptr, line);
            duPlugin* cell = line->GetFirstChild();
            for (const wchar_t* text : {row.name, row.size, row.type}) {
                cell->SetText(text);
                cell = cell->GetNextSibling();
            }
        }
        RECT headerRect;
        header->GetRect(&headerRect);
        // 20 pixels into the Size column and 10 down lands on its header.
        const POINT size = {headerRect.left + header->ColumnLeft(1) + 20, headerRect.top + 10};
        // Each pass moves, presses and releases, making a full click; OnMouseLeave afterwards
        // clears the hover so the header is not left lit.
        for (int click = 0; click < 2; ++click) {
            header->OnMouseMove(size);
            header->OnMouseLDown(size);
            header->OnMouseLUp(size);
        }
        header->OnMouseLeave(size);
        auto* vbar = Control<duScroll>(hwnd, L"files_vbar");
        // Rows are 22 high, so 11 is half a row.
        vbar->SetPos(11);
        files->OnVScroll(DU_SCROLL_THUMB, 11);
        RECT listRect;
        files->GetRect(&listRect);
        // Goes through OnWndMessage, the list's hook, with client coordinates: top + 2*22 + 5 plus
        // the 11 scrolled is 60, in row 2 (photo.png), which is selected; the move at 4*22 + 5 +
        // 11 = 104 lands in row 4.
        files->OnWndMessage(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(listRect.left + 40, listRect.top + 2 * 22 + 5));
        files->OnWndMessage(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(listRect.left + 40, listRect.top + 4 * 22 + 5));

        // Tree list: a partly checked branch, a fully checked one, a collapsed one.
        auto* treeHeader = Control<duHeaderCtrl>(hwnd, L"tree_header");
        treeHeader->InsertColumn(-1, L"Folder", FALSE, 150, nullptr);
        treeHeader->InsertColumn(-1, L"Items", FALSE, 60, nullptr);
        auto* tree = Control<duTreeListCtrl>(hwnd, L"tree");
        // Appends a node from the tree_row template; the row's first child holds the name in its
        // own first child, and the next sibling holds the count.
        auto add = [&](duTreeListNode* parent, const wchar_t* name, const wchar_t* count) {
            duTreeListNode* node = tree->InsertTreeItem(parent, DU_TREELIST_LAST, L"tree_row");
            duPlugin* row = tree->GetItemRow(node);
            row->GetFirstChild()->GetFirstChild()->SetText(name);
            row->GetFirstChild()->GetNextSibling()->SetText(count);
            return node;
        };
        duTreeListNode* documents = add(nullptr, L"Documents", L"3");
        duTreeListNode* reports = add(documents, L"Reports", L"12");
        add(documents, L"Letters", L"4");
        duTreeListNode* drafts = add(documents, L"Drafts", L"2");
        add(drafts, L"Old", L"7");
        duTreeListNode* pictures = add(nullptr, L"Pictures", L"2");
        add(pictures, L"Alps", L"40");
        add(pictures, L"Coast", L"18");
        duTreeListNode* music = add(nullptr, L"Music", L"1");
        add(music, L"Jazz", L"9");
        // Music is collapsed, so Jazz is hidden, as the reader table shows.
        tree->ExpandItem(music, FALSE);
        // Reports is checked among Documents' three children, and Pictures as a whole; the assert
        // below then requires the header's check box to read mixed.
        tree->SetItemCheck(reports, TRUE, FALSE);
        tree->SetItemCheck(pictures, TRUE, FALSE);
        tree->SelectTreeItem(drafts);
        ASSERT_EQ(DU_CHECK_MIXED, treeHeader->GetCheckState());
    }
    // The text entry window as its picture shows it.
    void FillTextEntry(HWND hwnd)
    {
        const wchar_t* names[] = {L"Daily", L"Weekly", L"Monthly", L"Never", L"On start", L"On exit"};
        auto* closed = Control<duComboBox>(hwnd, L"combo_closed");
        auto* open = Control<duComboBox>(hwnd, L"combo_open");
        for (const wchar_t* name : names) {
            closed->AddItem(name, nullptr);
            open->AddItem(name, nullptr);
        }
        // Row 1 (Weekly) in the closed combo box and row 0 (Daily) in the other; the reader table
        // shows those values.
        closed->SetCurSel(1);
        open->SetCurSel(0);

        // The first edit focused with a word selected.
        auto* edit = Control<duEdit>(hwnd, L"edit_selected");
        // The edit takes focus before the selection is set, so the selection is drawn in the
        // picture.
        SetFocusPlugin(duGetWindowHost(hwnd), edit);
        // Selects characters 7 to 12 of the edit's text.
        edit->SetSel(7, 12);
    }
    // The multi-line edit window as its picture shows it.
    void FillMLEdit(HWND hwnd)
    {
        // Paragraphs wrapped at the width, shown from the top, a word selected in the focused edit.
        auto* wrapped = Control<duMLEdit>(hwnd, L"ml_wrapped");
        // Wrapping comes from the skin; the assert stops the test if it is not set.
        ASSERT_TRUE(wrapped->IsWordWrap());
        wrapped->SetText(L"Updates are downloaded in the background and installed when you close the program, "
                         L"so that your work is never interrupted.\r\n\r\n"
                         L"A checksum is verified before anything is installed; a damaged download is fetched "
                         L"again from the start.\r\n"
                         L"Release notes for every version are kept on the update server and shown here before "
                         L"you decide to install.\r\n\r\n"
                         L"Nothing is sent to the server beyond the version of this program and its channel.");
        // Bar and edit are both set to 0 so the text is shown from its first line.
        Control<duScroll>(hwnd, L"ml_wrapped_vbar")->SetPos(0);
        wrapped->OnVScroll(DU_SCROLL_THUMB, 0);
        SetFocusPlugin(duGetWindowHost(hwnd), wrapped);
        wrapped->SetSel(30, 40, FALSE);  // "background"

        // Long lines kept whole, scrolled sideways to the bar's position.
        auto* longLines = Control<duMLEdit>(hwnd, L"ml_long");
        // This edit must not wrap, or there would be nothing to scroll sideways.
        ASSERT_FALSE(longLines->IsWordWrap());
        longLines->SetText(L"[update]\r\nserver\t= http://updates.example.invalid/api/check_update.php\r\n"
                           L"channel\t= 6000\r\nfolder\t= %APPDATA%\\Quarrow\\Update\\installers\\downloaded\r\n"
                           L"silent\t= false\r\nretries\t= 3\r\ntimeout\t= 30 seconds for each request to the server\r\n"
                           L"proxy\t= none\r\nlog\t= off\r\nnotes\t= shown before installing\r\nlast\t= 2.0.51.2510");
        Control<duScroll>(hwnd, L"ml_long_vbar")->SetPos(0);
        longLines->OnVScroll(DU_SCROLL_THUMB, 0);
        // The bar and the edit both get 40, the sideways position the reader table expects.
        Control<duScroll>(hwnd, L"ml_long_hbar")->SetPos(40);
        longLines->OnHScroll(DU_SCROLL_THUMB, 40);
    }

protected:
    // The opened gallery skin; tests require its warnings to be empty after a window opens.
    PreviewSkin skin_;
    // Owns the open window; Open replaces it and TearDown destroys it.
    ScopedWindow window_;
};

TEST_F(ControlsGalleryTest, ScrollAndListWindowMatchesItsGoldenPicture)
{
    // Every picture test opens its window, requires a skin with no warnings, fills in the content
    // from code and compares the painted result.
    HWND hwnd = Open(L"scroll_lists");
    ASSERT_NE(nullptr, hwnd);
    EXPECT_TRUE(skin_.warnings().empty());

    FillScrollLists(hwnd);

    ExpectGolden(hwnd, L"controls_gallery_scroll_lists");
}

TEST_F(ControlsGalleryTest, IndicatorsWindowMatchesItsGoldenPicture)
{
    HWND hwnd = Open(L"indicators");
    ASSERT_NE(nullptr, hwnd);
    EXPECT_TRUE(skin_.warnings().empty());

    FillIndicators(hwnd);

    ExpectGolden(hwnd, L"controls_gallery_indicators");
}

TEST_F(ControlsGalleryTest, IndicatorsWindowAt150PercentMatchesItsGoldenPicture)
{
    // As on a display at 150 %: the window attached here takes 144 DPI whatever the prefix's.
    struct Scale {
        // Sets the override for the whole test and clears it on any exit, a failed ASSERT
        // included.
        Scale() { duSetDpiOverride(144); }
        ~Scale() { duSetDpiOverride(0); }
    } scale;
    HWND hwnd = Open(L"indicators");
    ASSERT_NE(nullptr, hwnd);
    EXPECT_EQ(144, GetSkinWindowDpi(hwnd));
    // Only the animated image is stopped, and nothing else is filled in, so this picture differs
    // from the unscaled one.
    Control<duGifCtrl>(hwnd, L"gif")->Stop();
    ExpectGolden(hwnd, L"controls_gallery_indicators_150");
}

TEST_F(ControlsGalleryTest, MenusAndNavigationWindowMatchesItsGoldenPicture)
{
    HWND hwnd = Open(L"menus_navigation");
    ASSERT_NE(nullptr, hwnd);
    EXPECT_TRUE(skin_.warnings().empty());

    FillMenusNavigation(hwnd);

    ExpectGolden(hwnd, L"controls_gallery_menus_navigation");
}

TEST_F(ControlsGalleryTest, RichTextWindowMatchesItsGoldenPicture)
{
    HWND hwnd = Open(L"rich_text");
    ASSERT_NE(nullptr, hwnd);
    EXPECT_TRUE(skin_.warnings().empty());

    FillRichText(hwnd);

    ExpectGolden(hwnd, L"controls_gallery_rich_text");
}

TEST_F(ControlsGalleryTest, DataViewsWindowMatchesItsGoldenPicture)
{
    HWND hwnd = Open(L"data_views");
    ASSERT_NE(nullptr, hwnd);
    EXPECT_TRUE(skin_.warnings().empty());

    FillDataViews(hwnd);

    ExpectGolden(hwnd, L"controls_gallery_data_views");
}

TEST_F(ControlsGalleryTest, HeadersAndListControlsWindowMatchesItsGoldenPicture)
{
    HWND hwnd = Open(L"data_lists");
    ASSERT_NE(nullptr, hwnd);
    EXPECT_TRUE(skin_.warnings().empty());

    FillDataLists(hwnd);

    ExpectGolden(hwnd, L"controls_gallery_data_lists");
}

// The drop-down of the text entry window's combo box: the picture of its pop-up, taken by a
// thread timer while the combo box's loop runs, which it then ends.
Picture g_dropPicture;
// The timer callback reaches the combo box through globals, since a thread timer's callback takes
// no user data.
duComboBox* g_dropCombo = nullptr;
// Counts callbacks at 50 ms each, so 100 is 5 s.
int g_dropTicks = 0;

void CALLBACK CaptureDropDown(HWND, UINT, UINT_PTR, DWORD)
{
    // The count is checked first, so the quit is posted at 5 s whether or not a pop-up ever
    // appears.
    if (++g_dropTicks == 100)
        ::PostQuitMessage(0);  // 5 s without a pop-up: the loop passes the quit on and ends
    HWND popup = g_dropCombo->GetDropWindow();
    duWindowHost* host = popup ? duGetWindowHost(popup) : nullptr;
    // Until a pop-up exists, has a host and is open, the callback returns and waits for the next
    // tick.
    if (!host || g_dropCombo->IsDropClosed())
        return;
    // The second row hot, as under the pointer.
    if (auto* list = static_cast<duListBox*>(GetPluginByName(popup, L"drop_list"))) {
        RECT rect;
        list->GetRect(&rect);
        // Moving into the second row (item height + 5 from the top) lights it before the paint.
        list->OnMouseMove(POINT{rect.left + 20, rect.top + list->GetItemHeight() + 5});
    }
    {
        ScopedWindowDC dc(popup);
        ::SendMessageW(popup, WM_PAINT, reinterpret_cast<WPARAM>(dc.get()), 0);
    }
    // The picture is kept only when the pop-up's host has painted bits.
    if (const duBackBuffer& buffer = host->GetBackBuffer(); buffer.bits())
        g_dropPicture = UnpremultipliedPicture(buffer.bits(), buffer.width(), buffer.height());
    // Closing the drop-down ends the combo box's loop, so OnMouseLDown in the test returns.
    g_dropCombo->SetDropClosed(TRUE);
}

TEST_F(ControlsGalleryTest, TextEntryWindowAndDropDownMatchTheirGoldenPictures)
{
    HWND hwnd = Open(L"text_entry");
    ASSERT_NE(nullptr, hwnd);
    EXPECT_TRUE(skin_.warnings().empty());

    FillTextEntry(hwnd);
    ExpectGolden(hwnd, L"controls_gallery_text_entry");
    auto* open = Control<duComboBox>(hwnd, L"combo_open");

    // The second combo box dropped down.
    ::SetForegroundWindow(hwnd);
    SettlePreviewWindow(hwnd, 100, 2000);
    ASSERT_EQ(hwnd, ::GetActiveWindow());
    g_dropCombo = open;
    g_dropTicks = 0;
    g_dropPicture = Picture{};
    // A thread timer with no window: its WM_TIMER is dispatched by whatever loop runs on this
    // thread, the combo box's included.
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 50, CaptureDropDown);
    RECT rect;
    open->GetRect(&rect);
    // A press near the right edge drops the list down, and the call stays in its loop until the
    // timer closes it.
    open->OnMouseLDown(POINT{rect.right - 10, rect.top + 10});  // returns when the list has closed
    ::KillTimer(nullptr, timer);
    MSG quit;
    // A WM_QUIT left in the queue means the 5 s limit fired before any pop-up was captured;
    // PM_REMOVE takes it out so it cannot end a later loop.
    EXPECT_FALSE(::PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "the drop-down did not open";
    ASSERT_FALSE(g_dropPicture.pixels.empty());
    EXPECT_EQ(112, g_dropPicture.height);  // six rows would take 134: "windowheight" caps them
    ExpectGoldenPicture(g_dropPicture, L"controls_gallery_text_entry_drop");
}

TEST_F(ControlsGalleryTest, MultiLineEditWindowMatchesItsGoldenPicture)
{
    HWND hwnd = Open(L"ml_edit");
    ASSERT_NE(nullptr, hwnd);
    EXPECT_TRUE(skin_.warnings().empty());

    FillMLEdit(hwnd);

    ExpectGolden(hwnd, L"controls_gallery_ml_edit");
}

// ---- What a screen reader hears ----

std::vector<std::wstring> ReaderTree(HWND hwnd)
{
    ComPtr<IAccessible> client;
    if (FAILED(::AccessibleObjectFromWindow(hwnd, static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                                            reinterpret_cast<void**>(client.put()))) ||
        !client)
        return {};
    return ReadAccessibleTree(client.get());
}

// Every gallery window filled as its picture shows it, read as a reader walks it: no skin names,
// no password, values where readers look for them, items of lists and trees with their selection.
TEST_F(ControlsGalleryTest, EveryWindowReadsWithItsNamesValuesAndItems)
{
    using Fill = void (ControlsGalleryTest::*)(HWND);
    // The Fill methods are public so the test body, a derived class, can name them as
    // &ControlsGalleryTest::Fill...; text_entry_drop has no fill and is read as it opens.
    const struct {
        const wchar_t* window;
        Fill fill;
        std::vector<std::wstring> tree;
    } windows[] = {
        {L"scroll_lists", &ControlsGalleryTest::FillScrollLists, {
            L"window \"Scroll bars, scroll views and lists\"",
            L"  static text \"Scroll bars\" [readonly]",
            L"  scroll bar = \"0\"",
            L"  scroll bar = \"35\"",
            L"  scroll bar = \"70\"",
            L"  scroll bar = \"0\"",
            L"  scroll bar = \"100\"",
            L"  static text \"Scroll view\" [readonly]",
            L"  pane \"Scroll view\"",
            L"    scroll bar = \"40\"",
            L"    scroll bar = \"90\"",
            L"  static text \"List box\" [readonly]",
            L"  list \"List box\" [focusable]",
            L"    list item \"Reports\" [selectable]",
            L"    list item \"Budget\" [selectable selected]",
            L"    list item \"Letters\" [selectable]",
            L"    list item \"Archive\" [unavailable selectable]",
            L"    list item \"Photos\" [selectable]",
            L"    list item \"Music\" [selectable]",
            L"    list item \"Recipes\" [selectable]",
            L"    list item \"Travel\" [selectable]",
            L"    list item \"Taxes\" [selectable]",
            L"    list item \"Drafts\" [selectable]",
            L"    list item \"Backups\" [offscreen selectable]",
            L"    scroll bar = \"0\"",
            L"  static text \"Groups\" [readonly]",
            L"  list \"Groups\" [focusable]",
            L"    list item \"Work\" [expanded]",
            L"    list item \"Plans\" [selected]",
            L"    list item \"Notes\"",
            L"    list item \"Trips\" [collapsed]",
            L"    list item \"Other\" [expanded]",
            L"    list item \"Inbox\"",
        }},
        {L"indicators", &ControlsGalleryTest::FillIndicators, {
            L"window \"Indicators\"",
            L"  static text \"Progress\" [readonly]",
            L"  progress bar \"Progress, empty\" = \"0%\" [readonly]",
            L"  progress bar \"Progress, a third\" = \"33%\" [readonly]",
            L"  progress bar \"Progress, past the end\" = \"100%\" [readonly]",
            L"  static text \"Sliders\" [readonly]",
            L"  slider \"Sliders\" = \"3\" [focusable]",
            L"  slider \"Sliders, hovered\" = \"8\" [focusable]",
            L"  slider \"Sliders, vertical\" = \"60\" [focusable]",
            L"  static text \"Pies\" [readonly]",
            L"  chart \"Pie, a quarter\" = \"25%\"",
            L"  chart \"Pie, most\" = \"70%\"",
            L"  static text \"LED, image, strip\" [readonly]",
            L"  static text \"12:34:56\" [readonly]",
            L"  animation \"Pulse\"",
            L"  animation \"Spinner\"",
            L"  static text \"Splitter\" [readonly]",
            L"  grouping \"One\"",
            L"  separator",
            L"  grouping \"Two\"",
        }},
        {L"menus_navigation", &ControlsGalleryTest::FillMenusNavigation, {
            L"window \"Menus, outlook bar and pager\"",
            L"  static text \"Menu\" [readonly]",
            L"  popup menu \"File\"",
            L"    menu item \"Open\" [focusable]",
            L"    menu item \"Save\" [focusable]",
            L"    menu item \"Print\" [unavailable]",
            L"    menu item \"Recent\" [focusable haspopup]",
            L"  popup menu \"Recent files\"",
            L"    menu item \"Alps.txt\" [focusable]",
            L"    menu item \"Coast.txt\" [focusable]",
            L"    menu item \"Inbox.txt\" [focusable]",
            L"  static text \"Outlook bar\" [readonly]",
            L"  page tab list \"Outlook bar\"",
            L"    page tab \"Mail\" [selectable]",
            L"    page tab \"Calendar\" [selectable selected]",
            L"    page tab \"Contacts\" [selectable]",
            L"    static text \"09:00  Planning\" [readonly]",
            L"    static text \"14:30  Review\" [readonly]",
            L"  static text \"Pager\" [readonly]",
            L"  page tab list \"Pager\"",
            L"    page tab \"1\" [selectable]",
            L"    page tab \"2\" [selectable]",
            L"    page tab \"3\" [selectable selected]",
            L"    page tab \"4\" [selectable]",
            L"    page tab \"5\" [selectable]",
            L"    page tab \"6\" [selectable]",
            L"    page tab \"7\" [selectable]",
            L"    page tab \"8\" [selectable]",
            L"    page tab \"9\" [selectable]",
            L"    page tab \"10\" [selectable]",
        }},
        {L"rich_text", &ControlsGalleryTest::FillRichText, {
            L"window \"Links and rich text\"",
            L"  static text \"Links\" [readonly]",
            L"  link \"Check for updates\" [focusable linked]",
            L"  link \"Open the download page\" [focusable linked]",
            L"  static text \"Markup\" [readonly]",
            L"  static text \"Read the release notes or restart now A long run wraps at the width of the contr"
            L"ol, piece by piece, onto the lines below it.\" [readonly]",
            L"  static text \"Multi-line text\" [readonly]",
            L"  static text \"First line of plain text\\nSecond line after a line feed\\nA third line long eno"
            L"ugh to wrap at the width of the control\" [readonly]",
        }},
        {L"data_views", &ControlsGalleryTest::FillDataViews, {
            L"window \"Tree and report view\"",
            L"  static text \"Tree\" [readonly]",
            L"  outline \"Tree\"",
            L"    outline item \"Documents\" = \"0\" [expanded]",
            L"    outline item \"Reports\" = \"1\" [expanded]",
            L"    outline item \"Summary 2025.txt\" = \"2\"",
            L"    outline item \"Summary 2026.txt\" = \"2\" [selected]",
            L"    outline item \"Letters\" = \"1\" [collapsed]",
            L"    outline item \"Budget.xls\" = \"1\"",
            L"    outline item \"Pictures\" = \"0\" [collapsed]",
            L"    outline item \"Music\" = \"0\" [expanded]",
            L"    outline item \"Live.mp3\" = \"1\"",
            L"    outline item \"Studio.mp3\" = \"1\"",
            L"    outline item \"Notes.txt\" = \"0\" [offscreen]",
            L"    scroll bar = \"0\"",
            L"  static text \"Report view\" [readonly]",
            L"  list \"Report view\"",
            L"    list item \"Budget.xls, 48 KB, 2026-11-02\"",
            L"    list item \"Letters.zip, 1.2 MB, 2026-10-28\" [selected]",
            L"    list item \"Notes.txt, 3 KB, 2026-12-01\" [selected]",
            L"    list item \"Photos.zip, 56 MB, 2026-09-14\" [selected]",
            L"    list item \"Plans.doc, 210 KB, 2026-11-20\"",
            L"    list item \"Recipes.txt, 9 KB, 2026-08-30\"",
            L"    list item \"Reports.zip, 4.8 MB, 2026-12-10\" [selected]",
            L"    list item \"Taxes.pdf, 640 KB, 2026-04-15\"",
            L"    list item \"Travel.doc, 88 KB, 2026-07-03\"",
            L"    list item \"Update.exe, 12 MB, 2026-12-11\" [offscreen]",
            L"    scroll bar = \"0\"",
        }},
        {L"data_lists", &ControlsGalleryTest::FillDataLists, {
            L"window \"Headers, list controls and tree lists\"",
            L"  static text \"List control\" [readonly]",
            L"  column header \"Columns\"",
            L"  list \"List control\"",
            L"    list item \"budget.xls, 48 KB, Sheet\" [selectable]",
            L"    list item \"notes.txt, 2 KB, Text\" [selectable]",
            L"    list item \"photo.png, 812 KB, Image\" [selectable selected]",
            L"    list item \"plan.doc, 96 KB, Document\" [selectable]",
            L"    list item \"setup.exe, 4 MB, Program\" [selectable]",
            L"    list item \"song.mp3, 5 MB, Audio\" [selectable]",
            L"    list item \"todo.txt, 1 KB, Text\" [selectable]",
            L"    list item \"trip.jpg, 1 MB, Image\" [selectable]",
            L"    list item \"report.pdf, 230 KB, Document\" [selectable]",
            L"    list item \"old.zip, 12 MB, Archive\" [offscreen selectable]",
            L"    list item \"draft.doc, 40 KB, Document\" [offscreen selectable]",
            L"    list item \"logo.png, 20 KB, Image\" [offscreen selectable]",
            L"    scroll bar = \"11\"",
            L"  static text \"Tree list\" [readonly]",
            L"  column header \"Columns\"",
            L"  outline \"Tree list\"",
            L"    outline item \"Documents, 3\" = \"0\" [selectable expanded]",
            L"    outline item \"Reports, 12\" = \"1\" [selectable]",
            L"    outline item \"Letters, 4\" = \"1\" [selectable]",
            L"    outline item \"Drafts, 2\" = \"1\" [selectable selected expanded]",
            L"    outline item \"Old, 7\" = \"2\" [selectable]",
            L"    outline item \"Pictures, 2\" = \"0\" [selectable expanded]",
            L"    outline item \"Alps, 40\" = \"1\" [selectable]",
            L"    outline item \"Coast, 18\" = \"1\" [selectable]",
            L"    outline item \"Music, 1\" = \"0\" [selectable collapsed]",
            L"    scroll bar = \"0\"",
        }},
        {L"text_entry", &ControlsGalleryTest::FillTextEntry, {
            L"window \"Text entry\"",
            L"  static text \"Edit with a selection\" [readonly]",
            L"  text \"Edit with a selection\" = \"Select part of this text\" [focusable]",
            L"  static text \"Password\" [readonly]",
            L"  text \"Password\" value refused [focusable protected]",
            L"  static text \"Number\" [readonly]",
            L"  text \"Number\" = \"-1250\" [focusable]",
            L"  static text \"Spin\" [readonly]",
            L"  spin box \"Spin\" = \"42\" [focusable]",
            L"  static text \"Combo box\" [readonly]",
            L"  combo box \"Combo box\" = \"Weekly\" [focusable collapsed haspopup readonly]",
            L"  static text \"Combo box, dropped down\" [readonly]",
            L"  combo box \"Combo box, dropped down\" = \"Daily\" [focusable collapsed haspopup readonly]",
        }},
        {L"text_entry_drop", nullptr, {
            L"window",
            L"  list \"Choices\" [focusable]",
        }},
        {L"ml_edit", &ControlsGalleryTest::FillMLEdit, {
            L"window \"Multi-line edit\"",
            L"  static text \"Wrapped at the width\" [readonly]",
            L"  text \"Wrapped at the width\" = \"Updates are downloaded in the background and installed when "
            L"you close the program, so that your work is never interrupted.\\r\\n\\r\\nA checksum is verified"
            L" before anything is installed; a damaged download is fetched again from the start.\\r\\nRelease "
            L"notes for every version are kept on the update server and shown here before you decide to instal"
            L"l.\\r\\n\\r\\nNothing is sent to the server beyond the version of this program and its channel."
            L"\" [focusable]",
            L"    scroll bar = \"0\"",
            L"  static text \"Horizontal bar, no wrapping\" [readonly]",
            L"  text \"Horizontal bar, no wrapping\" = \"[update]\\r\\nserver\\t= http://updates.example.inval"
            L"id/api/check_update.php\\r\\nchannel\\t= 6000\\r\\nfolder\\t= %APPDATA%\\Quarrow\\Update\\instal"
            L"lers\\downloaded\\r\\nsilent\\t= false\\r\\nretries\\t= 3\\r\\ntimeout\\t= 30 seconds for each r"
            L"equest to the server\\r\\nproxy\\t= none\\r\\nlog\\t= off\\r\\nnotes\\t= shown before installing"
            L"\\r\\nlast\\t= 2.0.51.2510\" [focusable]",
            L"    scroll bar = \"0\"",
            L"    scroll bar = \"40\"",
        }},
    };
    for (const auto& w : windows) {
        SCOPED_TRACE(WideToUtf8(w.window));
        HWND hwnd = Open(w.window);
        ASSERT_NE(nullptr, hwnd);
        // A null fill reads the window as it opens.
        if (w.fill)
            (this->*w.fill)(hwnd);
        const std::vector<std::wstring> tree = ReaderTree(hwnd);
        EXPECT_EQ(w.tree, tree);
        // With QUARROW_PRINT_READER set, the lines read are also printed for updating the table.
        if (std::getenv("QUARROW_PRINT_READER")) {
            // The table's lines as C++ literals, to review and paste when the gallery changes.
            for (const std::wstring& line : tree) {
                std::wstring literal;
                for (wchar_t c : line)
                    literal += c == L'"' || c == L'\\' ? std::wstring(L"\\") + c : std::wstring(1, c);
                std::printf("%s\n", WideToUtf8(L"            L\"" + literal + L"\",").c_str());
            }
        }
    }
}

// The reader of another process, started with the window's handle; this thread answers its
// WM_GETOBJECT while it runs. Its lines, or empty when it failed or did not end in time.
std::vector<std::string> ReadFromAnotherProcess(HWND hwnd)
{
    // The child's output goes to a file in a temporary folder, read once the child ends.
    TempFolder folder;
    const std::wstring outputPath = folder.File(L"reader.txt");
    // The handle is inheritable so the child can write its standard output and error into the
    // file.
    SECURITY_ATTRIBUTES inherit = {sizeof(inherit), nullptr, TRUE};
    ScopedHandle output(::CreateFileW(outputPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
    if (output.get() == INVALID_HANDLE_VALUE)
        return {};
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = startup.hStdError = output.get();
    // The window handle goes on the command line as a decimal number.
    std::wstring command = L"\"" + OwnFolder() + L"\\accessible-reader.exe\" " +
                           std::to_wstring(reinterpret_cast<INT_PTR>(hwnd));
    PROCESS_INFORMATION process = {};
    if (!::CreateProcessW(nullptr, &command[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process))
        return {};
    ScopedHandle thread(process.hThread), child(process.hProcess);
    // This process's copy of the output handle is closed once the child has its own, leaving the
    // child's copy the only open one.
    output.reset();
    const DWORD start = ::GetTickCount();
    DWORD exitCode = 1;
    for (;;) {
        // Waits up to 50 ms at a time for the child to end or for input to arrive, pumping
        // messages between waits; without the pumping this thread could not answer the child's
        // WM_GETOBJECT.
        const DWORD wait = ::MsgWaitForMultipleObjects(1, &process.hProcess, FALSE, 50, QS_ALLINPUT);
        if (wait == WAIT_OBJECT_0)
            break;
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
        // DWORD subtraction still gives the elapsed time when the tick count wraps; past 30 s the
        // child is ended and the test fails.
        if (::GetTickCount() - start > 30000) {
            ::TerminateProcess(child.get(), 1);
            ADD_FAILURE() << "the reader did not end within 30 s";
            return {};
        }
    }
    ::GetExitCodeProcess(child.get(), &exitCode);
    // exitCode starts at 1, so a failed GetExitCodeProcess also counts as a failure.
    EXPECT_EQ(0u, exitCode);
    std::vector<char> bytes;
    ReadFileBytes(outputPath, bytes);
    std::vector<std::string> lines;
    std::string line;
    // Splits the bytes at each LF and drops CRs; only lines ended by an LF are returned.
    for (char c : bytes) {
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else if (c != '\r') {
            line += c;
        }
    }
    return lines;
}

TEST_F(ControlsGalleryTest, PasswordNeverLeavesTheProcessThroughTheReader)
{
    HWND hwnd = Open(L"text_entry");
    ASSERT_NE(nullptr, hwnd);
    FillTextEntry(hwnd);
    auto* password = Control<duEdit>(hwnd, L"edit_password");
    // The edit must be a password field holding the known text before the reader runs.
    ASSERT_TRUE(password->IsPassword());
    ASSERT_EQ(std::wstring(L"hunter22"), password->GetText());

    const std::vector<std::string> lines = ReadFromAnotherProcess(hwnd);
    ASSERT_FALSE(lines.empty());
    // The reader must see the field as protected with its value refused, and no line may contain
    // the text.
    EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(),
                                     "  text \"Password\" value refused [focusable protected]"));
    for (const std::string& line : lines)
        EXPECT_EQ(std::string::npos, line.find("hunter22")) << line;

    // Typed text is reported as a value change, whose value is refused all the same.
    SetFocusPlugin(duGetWindowHost(hwnd), password);
    // Typing a character raises a value change; the second read must still not contain the text.
    password->ReplaceSel(L"!", TRUE);
    const std::vector<std::string> after = ReadFromAnotherProcess(hwnd);
    for (const std::string& line : after)
        EXPECT_EQ(std::string::npos, line.find("hunter22")) << line;
}

// ---- Events ----

struct WinEvent {
    // The event id, the window and the child id of one recorded WinEvent.
    DWORD event;
    HWND hwnd;
    LONG child;
};
// Events are kept in a global because a WinEvent callback takes no user data.
std::vector<WinEvent> g_winEvents;

// An out-of-context hook delivers its callbacks on the thread that set it, through its message
// queue, so events are recorded only while this thread pumps messages.
void CALLBACK RecordWinEvent(HWINEVENTHOOK, DWORD event, HWND hwnd, LONG, LONG child, DWORD, DWORD)
{
    g_winEvents.push_back({event, hwnd, child});
}

// The line of the object an event names, read through AccessibleObjectFromEvent.
std::wstring LineOfEvent(const WinEvent& e)
{
    ComPtr<IAccessible> object;
    VARIANT child;
    ::VariantInit(&child);
    // The object and child are resolved from the event's window, OBJID_CLIENT and child id.
    if (FAILED(::AccessibleObjectFromEvent(e.hwnd, static_cast<DWORD>(OBJID_CLIENT), static_cast<DWORD>(e.child),
                                           object.put(), &child)) ||
        !object)
        return L"<none>";
    // A VT_I4 child names a simple child element; otherwise the object itself is read.
    const std::wstring line = AccessibleLine(object.get(), child.vt == VT_I4 ? child.lVal : CHILDID_SELF, 0);
    ::VariantClear(&child);
    return line;
}

TEST_F(ControlsGalleryTest, ValueAndSelectionChangesAreReportedOnceWithTheirNewValue)
{
    // The range from EVENT_OBJECT_SELECTION to EVENT_OBJECT_VALUECHANGE takes in both events
    // checked, for every thread of this process only.
    HWINEVENTHOOK hook = ::SetWinEventHook(EVENT_OBJECT_SELECTION, EVENT_OBJECT_VALUECHANGE, nullptr,
                                           &RecordWinEvent, ::GetCurrentProcessId(), 0, WINEVENT_OUTOFCONTEXT);
    ASSERT_NE(nullptr, hook);
    const struct {
        const char* change;
        const wchar_t* window;
        std::function<void(HWND)> apply;
        DWORD event;
        std::wstring line;  // the object the event names, as read after the change
    } cases[] = {
        {"edit text", L"text_entry",
         [](HWND h) { static_cast<duEdit*>(GetPluginByName(h, L"edit_number"))->SetText(L"77"); },
         EVENT_OBJECT_VALUECHANGE, L"text \"Number\" = \"77\" [focusable]"},
        {"progress position", L"indicators",
         [](HWND h) { static_cast<duProgress*>(GetPluginByName(h, L"progress_empty"))->SetPos(40); },
         EVENT_OBJECT_VALUECHANGE, L"progress bar \"Progress, empty\" = \"40%\" [readonly]"},
        {"slider position", L"indicators",
         [](HWND h) { static_cast<duSlider*>(GetPluginByName(h, L"slider"))->SetPos(7); },
         EVENT_OBJECT_VALUECHANGE, L"slider \"Sliders\" = \"7\" [focusable]"},
        {"list row clicked", L"scroll_lists",
         [](HWND h) {
             // Two rows are added and a move then a press on the second one selects it.
             auto* list = static_cast<duListBox*>(GetPluginByName(h, L"list"));
             list->InsertItem(-1, L"Reports", nullptr);
             list->InsertItem(-1, L"Budget", nullptr);
             RECT rect;
             list->GetRect(&rect);
             const POINT second = {rect.left + 20, rect.top + list->GetItemHeight() + 5};
             list->OnMouseMove(second);
             list->OnMouseLDown(second);
         },
         EVENT_OBJECT_SELECTION, L"list item \"Budget\" [selectable selected]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        HWND hwnd = Open(c.window);
        ASSERT_NE(nullptr, hwnd);
        // Settling before the clear keeps events from opening the window out of the count.
        SettlePreviewWindow(hwnd, 50, 1000);
        g_winEvents.clear();
        c.apply(hwnd);
        SettlePreviewWindow(hwnd, 100, 2000);
        std::vector<std::wstring> seen;
        for (const WinEvent& e : g_winEvents) {
            // Only events of the expected kind from this window are kept, each read back as a
            // line.
            if (e.hwnd == hwnd && e.event == c.event)
                seen.push_back(LineOfEvent(e));
        }
        // Exactly one event whose object reads as expected: a missing, repeated or stale event
        // fails.
        EXPECT_EQ(std::vector<std::wstring>{c.line}, seen);
    }
    ::UnhookWinEvent(hook);
}

}  // namespace
