// The bare baseline of the window benchmarks; see bare_scene.h.
#include "bare_scene.h"

#include "bench_support.h"
#include "paint/du_dpi.h"
#include "resources/du_image.h"
#include "resources/du_image_style.h"
#include "resources/du_rect_style.h"
#include "resources/du_res_manager.h"
#include "resources/du_style_group.h"
#include "resources/du_text_style.h"
#include "window/du_plugin.h"
#include "window/du_presenter.h"
#include "window/du_window.h"
#include "window/du_window_host.h"
#include "window/du_zorder_list.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cwchar>

namespace {

// Returns a moved copy, turning a placement in a control's own coordinates into window
// coordinates: {2, 2, 50, 20} in a control whose left and top are 100 and 40 becomes {102, 42,
// 150, 60}.
RECT Offset(RECT rect, int x, int y)
{
    ::OffsetRect(&rect, x, y);
    return rect;
}

// Emits a Fill op before a Frame op, so that at replay the border is drawn over the fill; a rect
// item with neither fill nor border adds nothing.
void AddRectItem(BareScene& scene, duRectStyle* item, const RECT& placed)
{
    if (item->GetFill()) {
        BareOp op;
        op.kind = BareOp::Fill;
        op.rect = placed;
        op.color = item->GetFillColor();
        scene.ops.push_back(op);
    }
    if (item->GetBorder()) {
        BareOp op;
        op.kind = BareOp::Frame;
        op.rect = placed;
        op.color = item->GetBorderColor();
        scene.ops.push_back(op);
    }
}

void AddTextItem(BareScene& scene, duTextStyle* item, const RECT& placed, LPCWSTR text)
{
    // A text item of a control with a null or empty text adds no op, so nothing is drawn for it.
    if (!text || !*text)
        return;
    BareOp op;
    op.kind = BareOp::Text;
    op.rect = placed;
    op.color = item->GetTextColor();
    // Falls back to the stock GUI font when the style has none, so the replay never selects a null
    // font.
    op.font = item->GetHFont() ? item->GetHFont() : static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
    op.flags = item->AlignFlags();
    op.text = text;
    scene.ops.push_back(op);
}

void AddImageItem(BareScene& scene, duImageStyle* item, const RECT& placed, int alpha)
{
    // The decoded picture comes from the item owner's resources; an unknown picture, or one
    // without a bitmap, adds nothing.
    auto* image = static_cast<duImage*>(item->GetOwner()->GetResObj(item->GetPicFile(), DU_RES_IMAGE));
    if (!image || !image->GetHBitmap())
        return;
    RECT source = {item->GetSelectLeft(), item->GetSelectTop(), item->GetSelectLeft() + item->GetSelectWidth(),
                   item->GetSelectTop() + item->GetSelectHeight()};
    // A selected width or height of zero or less means the whole picture is the source.
    if (item->GetSelectWidth() <= 0 || item->GetSelectHeight() <= 0)
        source = RECT{0, 0, image->GetWidth(), image->GetHeight()};
    const duImageParts parts{item->GetLeftPart(), item->GetTopPart(), item->GetRightPart(), item->GetBottomPart()};
    // One Image op per piece that duImagePieces yields for the paint mode and the four part sizes;
    // each piece's origin and size become RECTs, destination and source alike.
    for (const duImagePiece& p : duImagePieces(duParsePaintMode(item->GetPaintMode()), placed, source, parts,
                                               image->GetWidth(), image->GetHeight())) {
        BareOp op;
        op.kind = BareOp::Image;
        op.rect = RECT{p.dx, p.dy, p.dx + p.dw, p.dy + p.dh};
        op.source = RECT{p.sx, p.sy, p.sx + p.sw, p.sy + p.sh};
        op.bitmap = image->GetHBitmap();
        op.alpha = static_cast<BYTE>(alpha);
        scene.ops.push_back(op);
    }
}

// Walks depth first with a parent before its children, so the ops keep painting order. An
// invisible control drops its whole subtree, while a class listed in withoutOwnStyle loses only
// its own style: its `extra` ops and its children are still added.
void AddControl(BareScene& scene, duPlugin* plugin, void (*extra)(BareScene&, duPlugin*))
{
    if (!plugin->IsVisible())
        return;
    RECT rect;
    plugin->GetRect(&rect);
    const auto& skipped = scene.withoutOwnStyle;
    if (std::find(skipped.begin(), skipped.end(), std::wstring(plugin->GetClass())) == skipped.end())
        scene.AddStyle(plugin->GetStyleGroup(), rect, plugin->GetState(), plugin->GetText(), plugin->GetAlpha());
    if (extra)
        extra(scene, plugin);
    for (duPlugin* child = plugin->GetFirstChild(); child; child = child->GetNextSibling())
        AddControl(scene, child, extra);
}

}  // namespace

void BareScene::AddStyle(duStyleGroup* style, const RECT& rect, UINT state, LPCWSTR text, int alpha)
{
    // A null style or an alpha of zero or less adds nothing for the whole group.
    if (!style || alpha <= 0)
        return;
    for (int i = 0; i < style->GetCount(); ++i) {
        duStyleBase* item = style->GetStyle(i);
        // The state test is a bitmask: an item is drawn when it shares any bit with the control's
        // state.
        if (!(item->GetState() & state))
            continue;
        // Placement at 96 DPI, in the rectangle's own coordinates like the engine's.
        const RECT local = {0, 0, rect.right - rect.left, rect.bottom - rect.top};
        // For a control at {100, 40, 200, 70}, the item is placed in {0, 0, 100, 30} and the
        // result is moved back by 100 and 40.
        const RECT placed = Offset(item->Place(local), rect.left, rect.top);
        switch (item->GetType()) {
        case DU_STYLE_RECT:
            AddRectItem(*this, static_cast<duRectStyle*>(item), placed);
            break;
        case DU_STYLE_TEXT:
            AddTextItem(*this, static_cast<duTextStyle*>(item), placed, text);
            break;
        case DU_STYLE_IMAGE:
            AddImageItem(*this, static_cast<duImageStyle*>(item), placed, alpha);
            break;
        default:
            break;
        }
    }
}

void BareScene::AddWindow(duWindowHost* host, void (*extra)(BareScene&, duPlugin*))
{
    RECT client;
    ::GetClientRect(host->GetHwnd(), &client);
    // GetClientRect's left and top are zero, so right and bottom are the client's width and
    // height.
    width = client.right;
    height = client.bottom;
    if (host->GetRoot())
        AddControl(*this, static_cast<duPlugin*>(host->GetRoot()), extra);
}

// ---- BareCanvas ----

BareCanvas::BareCanvas(int width, int height) : width_(width), height_(height)
{
    BITMAPINFO info = {};
    // A negative height makes the DIB top-down, so pixels_ starts at the top row, 32 bits per
    // pixel.
    info.bmiHeader = {sizeof(info.bmiHeader), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    bitmap_ = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    pixels_ = static_cast<uint32_t*>(bits);
    dc_ = ::CreateCompatibleDC(nullptr);
    // The DC's previous bitmap is kept so that the destructor can restore it before deleting the
    // section.
    previous_ = ::SelectObject(dc_, bitmap_);
    ::SetBkMode(dc_, TRANSPARENT);
}

// Cached brushes and the image copies with their DCs are released first; the own bitmap is deleted
// only after it is deselected.
BareCanvas::~BareCanvas()
{
    for (auto& brush : brushes_)
        ::DeleteObject(brush.second);
    for (const Image& image : images_) {
        ::DeleteDC(image.dc);
        ::DeleteObject(image.copy);
    }
    ::SelectObject(dc_, previous_);
    ::DeleteDC(dc_);
    ::DeleteObject(bitmap_);
}

// Linear search of the cache; each distinct colour creates one brush, kept until the canvas is
// destroyed.
HBRUSH BareCanvas::Brush(COLORREF color)
{
    for (auto& brush : brushes_) {
        if (brush.first == color)
            return brush.second;
    }
    brushes_.emplace_back(color, ::CreateSolidBrush(color));
    return brushes_.back().second;
}

// Keyed by the engine's bitmap handle. On first use the pixels are copied into a new top-down
// 32-bit DIB section, selected into a memory DC of its own; later draws of the same bitmap reuse
// that DC.
HDC BareCanvas::ImageDC(HBITMAP bitmap)
{
    for (const Image& image : images_) {
        if (image.source == bitmap)
            return image.dc;
    }
    // A program of its own has its own copy of the decoded picture (a bitmap is selected into one DC
    // at a time, and the engine's stay free for the engine).
    DIBSECTION section = {};
    ::GetObjectW(bitmap, sizeof(section), &section);
    BITMAPINFO info = {};
    info.bmiHeader = {sizeof(info.bmiHeader), section.dsBm.bmWidth, -section.dsBm.bmHeight, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP copy = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    // Only a source with directly reachable bits (a DIB section) is copied; otherwise the copy
    // stays as CreateDIBSection made it.
    if (copy && section.dsBm.bmBits)
        std::memcpy(bits, section.dsBm.bmBits, static_cast<size_t>(section.dsBm.bmWidth) * section.dsBm.bmHeight * 4);
    HDC dc = ::CreateCompatibleDC(nullptr);
    ::SelectObject(dc, copy);
    images_.push_back(Image{bitmap, copy, dc});
    return dc;
}

void BareCanvas::Draw(const BareScene& scene)
{
    // The font and text colour last set on dc_ are tracked so that SelectObject and SetTextColor
    // run only on a change; the null font and CLR_INVALID make the first text op of each Draw set
    // both.
    HFONT font = nullptr;
    COLORREF textColor = CLR_INVALID;
    for (const BareOp& op : scene.ops) {
        switch (op.kind) {
        case BareOp::Fill:
            ::FillRect(dc_, &op.rect, Brush(op.color));
            break;
        case BareOp::Frame:
            ::FrameRect(dc_, &op.rect, Brush(op.color));
            break;
        case BareOp::Text: {
            if (op.font != font)
                ::SelectObject(dc_, font = op.font);
            if (op.color != textColor)
                ::SetTextColor(dc_, textColor = op.color);
            // A copy, since DrawTextW takes a writable rectangle and the op is const.
            RECT box = op.rect;
            ::DrawTextW(dc_, op.text.c_str(), static_cast<int>(op.text.size()), &box, op.flags);
            break;
        }
        case BareOp::Run:
            if (op.font != font)
                ::SelectObject(dc_, font = op.font);
            if (op.color != textColor)
                ::SetTextColor(dc_, textColor = op.color);
            ::ExtTextOutW(dc_, op.origin.x, op.origin.y, ETO_CLIPPED, &op.rect, op.text.c_str(),
                          static_cast<UINT>(op.text.size()), nullptr);
            break;
        case BareOp::Image: {
            // AC_SRC_ALPHA blends with the picture's per-pixel alpha, scaled by the op's constant
            // alpha.
            const BLENDFUNCTION blend = {AC_SRC_OVER, 0, op.alpha, AC_SRC_ALPHA};
            ::AlphaBlend(dc_, op.rect.left, op.rect.top, op.rect.right - op.rect.left, op.rect.bottom - op.rect.top,
                         ImageDC(op.bitmap), op.source.left, op.source.top, op.source.right - op.source.left,
                         op.source.bottom - op.source.top, blend);
            break;
        }
        }
    }
    ::GdiFlush();
}

// ---- The comparison ----

namespace {

// With QUARROW_BENCH_PICTURES set to a folder, both pictures of a comparison are written there
// (bare-N.bmp and engine-N.bmp) to be looked at side by side.
void SavePicture(HDC dc, int width, int height, const char* kind)
{
    // Without the environment variable nothing is written.
    char folder[MAX_PATH];
    if (!::GetEnvironmentVariableA("QUARROW_BENCH_PICTURES", folder, MAX_PATH))
        return;
    // The counter is shared by all calls; halving it gives the bare and engine pictures of one
    // comparison the same N (calls 0 and 1 give 0, calls 2 and 3 give 1), as long as they are
    // saved in pairs.
    static int count = 0;
    char path[MAX_PATH + 32];
    std::snprintf(path, sizeof(path), "%s\\%s-%d.bmp", folder, kind, count++ / 2);
    // A negative height is stored in the file too, so the rows are written top-down just as the
    // copy holds them.
    BITMAPINFOHEADER info = {sizeof(info), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP copy = ::CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC memory = ::CreateCompatibleDC(nullptr);
    HGDIOBJ previous = ::SelectObject(memory, copy);
    ::BitBlt(memory, 0, 0, width, height, dc, 0, 0, SRCCOPY);
    ::GdiFlush();
    // The pixels are copied out before the section is deleted, since bits belongs to it.
    std::vector<BYTE> pixels(static_cast<BYTE*>(bits), static_cast<BYTE*>(bits) + static_cast<size_t>(width) * height * 4);
    ::SelectObject(memory, previous);
    ::DeleteDC(memory);
    ::DeleteObject(copy);
    // The BMP signature; with no palette, the pixels begin right after the two headers.
    BITMAPFILEHEADER header = {0x4D42, static_cast<DWORD>(sizeof(header) + sizeof(info) + pixels.size()), 0, 0,
                               static_cast<DWORD>(sizeof(header) + sizeof(info))};
    if (FILE* file = std::fopen(path, "wb")) {
        std::fwrite(&header, sizeof(header), 1, file);
        std::fwrite(&info, sizeof(info), 1, file);
        std::fwrite(pixels.data(), 1, pixels.size(), file);
        std::fclose(file);
    }
}

}  // namespace

// Each of 20 rounds times the same batch of the four ways, and each round's ratios come from that
// round's own figures before the medians are taken; repaints 1000 gives batches of 50, and
// repaints below 40 give batches of 1.
BareComparison CompareWithBare(duWindowHost* host, const BareScene& scene, int repaints)
{
    HWND hwnd = host->GetHwnd();
    HDC dc = ::GetDC(hwnd);
    BareCanvas canvas(scene.width, scene.height);
    duOffScreenPresenter offScreen;
    // Pushes the bare canvas to the window at its current screen position and the scene's size:
    // the cost of the screen transfer alone.
    auto transfer = [&] {
        RECT window;
        ::GetWindowRect(hwnd, &window);
        POINT position = {window.left, window.top}, origin = {0, 0};
        SIZE size = {scene.width, scene.height};
        BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
        ::UpdateLayeredWindow(hwnd, nullptr, &position, &size, canvas.dc(), &origin, 0, &blend, ULW_ALPHA);
    };
    // Short rounds alternate the four so that all see the same machine load.
    const int rounds = 20;
    const int batch = repaints / rounds > 1 ? repaints / rounds : 1;
    std::vector<double> painted, shown, bare, floor, paintedRatio, shownRatio, withoutRatio;
    for (int round = 0; round < rounds; ++round) {
        // With the off-screen presenter the engine paints and blends but transfers nothing; with
        // no presenter the repaint is shown.
        host->SetPresenter(&offScreen);
        painted.push_back(Microseconds(batch, [&] { host->FullPaint(dc); }));
        host->SetPresenter(nullptr);
        shown.push_back(Microseconds(batch, [&] { host->FullPaint(dc); }));
        bare.push_back(Microseconds(batch, [&] { canvas.Draw(scene); }));
        floor.push_back(Microseconds(batch, transfer));
        paintedRatio.push_back(painted.back() / bare.back());
        shownRatio.push_back(shown.back() / (bare.back() + floor.back()));
        withoutRatio.push_back((shown.back() - floor.back()) / bare.back());
        Pump();
    }
    // The transfers of the last round leave the bare picture on the window; this repaint also
    // refreshes the back buffer that the engine picture is saved from.
    host->FullPaint(dc);  // the window shows the engine's picture again
    SavePicture(canvas.dc(), scene.width, scene.height, "bare");
    SavePicture(host->GetBackBuffer().dc(), scene.width, scene.height, "engine");
    ::ReleaseDC(hwnd, dc);
    return BareComparison{Median(painted),      Median(shown),      Median(bare),        Median(floor),
                          Median(paintedRatio), Median(shownRatio), Median(withoutRatio)};
}

// Prints the figures in the order in which the header comment explains them, each ratio next to
// its target of 2.
void PrintBareComparison(const char* window, const BareComparison& f)
{
    std::printf("  full repaint of %s against the same content drawn with bare GDI (median us)\n", window);
    std::printf("    %-58s %10.1f\n", "bare GDI drawing (fills, DrawTextW, AlphaBlend) into a DIB", f.bare);
    std::printf("    %-58s %10.1f\n", "bare UpdateLayeredWindow of the same size (transfer floor)", f.transfer);
    std::printf("    %-58s %10.1f\n", "full repaint, painted and blended", f.painted);
    std::printf("    %-58s %10.1f\n", "full repaint, shown", f.shown);
    std::printf("    ratios, medians of the rounds' own ratios:\n");
    std::printf("    %-58s %10.2f   (target <= 2)\n", "painted / bare", f.paintedRatio);
    std::printf("    %-58s %10.2f   (target <= 2)\n", "shown / (bare + transfer)  [with the floor]", f.shownRatio);
    std::printf("    %-58s %10.2f   (target <= 2)\n", "(shown - transfer) / bare  [without it]",
                f.shownWithoutTransferRatio);
}

// ---- The profile of a full repaint ----

namespace {

// One profile label and the sums that label got in each repaint.
struct ProfileRow {
    std::wstring what;
    std::vector<double> us;
};

// rows and round are parallel by index; a new label appends a row and a zero slot. A label first
// seen in a later repaint has fewer values, which the printing pads with zeros.
double* Slot(std::vector<ProfileRow>& rows, std::vector<double>& round, const std::wstring& what)
{
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].what == what)
            return &round[i];
    }
    rows.push_back(ProfileRow{what, {}});
    round.push_back(0);
    return &round.back();
}

// The style items a control's own style draws, one by one, with the clip and viewport its painting
// has (duPaintPlugin), into `dc`.
void TimeStyleItems(duPlugin* plugin, HDC dc, const RECT& clip, std::vector<ProfileRow>& rows,
                    std::vector<double>& round)
{
    // Indexed by style item type; index 0 is unused, and the type check below keeps the index
    // within 1 to 4.
    static const wchar_t* const kKinds[] = {L"", L"  style item: image", L"  style item: text", L"  style item: rect",
                                            L"  style item: line"};
    duStyleGroup* style = plugin->GetStyleGroup();
    if (!style)
        return;
    RECT rect;
    plugin->GetRect(&rect);
    const RECT local = {0, 0, rect.right - rect.left, rect.bottom - rect.top};
    // The clip and viewport origin match the control's own painting, so each item draws into its
    // local rectangle; both are restored afterwards so that later painting into the buffer is
    // unaffected.
    HRGN region = ::CreateRectRgn(clip.left, clip.top, clip.right, clip.bottom);
    ::SelectClipRgn(dc, region);
    POINT previous;
    ::SetViewportOrgEx(dc, rect.left, rect.top, &previous);
    for (int i = 0; i < style->GetCount(); ++i) {
        duStyleBase* item = style->GetStyle(i);
        if (!(item->GetState() & plugin->GetState()) || item->GetType() < 1 || item->GetType() > 4)
            continue;
        // Items of one kind add into a single slot per repaint, across all controls.
        double* slot = Slot(rows, round, kKinds[item->GetType()]);
        *slot += Microseconds(1, [&] { item->Draw(dc, &local, plugin->GetText(), plugin->GetAlpha()); });
    }
    ::SetViewportOrgEx(dc, previous.x, previous.y, nullptr);
    ::SelectClipRgn(dc, nullptr);
    ::DeleteObject(region);
}

}  // namespace

// Each repaint first times a full paint, then repeats its parts one at a time into the back
// buffer: preparation, each shown control's painting, and its style items. The part figures are
// therefore extra passes, not slices of the timed full paint.
void PrintPaintProfile(duWindowHost* host, int repaints)
{
    duZorderList* list = host->GetZorderList();
    if (!list)
        return;
    RECT client;
    ::GetClientRect(host->GetHwnd(), &client);
    std::vector<ProfileRow> rows;
    std::vector<double> fulls;
    duOffScreenPresenter offScreen;
    host->SetPresenter(&offScreen);
    HDC dc = ::GetDC(host->GetHwnd());
    for (int repaint = 0; repaint < repaints; ++repaint) {
        std::vector<double> round(rows.size(), 0);
        fulls.push_back(Microseconds(1, [&] { host->FullPaint(dc); }));
        duBackBuffer& buffer = host->BackBuffer();
        *Slot(rows, round, L"back buffer (prepared, cleared)") +=
            Microseconds(1, [&] { buffer.Prepare(client.right, client.bottom); });
        // The controls in painting order: the lowest layer first, each in insertion order.
        for (int layer = list->GetLayerCount() - 1; layer >= 0; --layer) {
            for (duPlugin* plugin : list->GetLayer(layer)) {
                RECT visible = plugin->GetVisibleRect();
                // Hidden controls and controls whose visible rectangle lies outside the client
                // area are skipped; IntersectRect leaves only the part inside the client.
                if (!plugin->IsShown() || !::IntersectRect(&visible, &visible, &client))
                    continue;
                *Slot(rows, round, std::wstring(L"control: ") + plugin->GetClass()) +=
                    Microseconds(1, [&] { duPaintPlugin(visible, buffer.dc(), plugin); });
                // The style items are drawn again after the control's own painting, so their time
                // is part of what the control row already counts.
                TimeStyleItems(plugin, buffer.dc(), visible, rows, round);
            }
        }
        // A row created during this repaint already has its slot in round, since Slot grows round
        // together with rows.
        for (size_t i = 0; i < rows.size(); ++i)
            rows[i].us.push_back(i < round.size() ? round[i] : 0);
    }
    ::ReleaseDC(host->GetHwnd(), dc);
    // The presenter is reset to none, leaving the host showing as in CompareWithBare's last step.
    host->SetPresenter(nullptr);
    std::printf("  profile of a full repaint, painted and blended (median us of %d repaints; the style items\n"
                "  are a control's own style drawn item by item, part of its control's time)\n",
                repaints);
    std::printf("    %-58s %10.1f\n", "full repaint", Median(fulls));
    for (const ProfileRow& row : rows) {
        std::vector<double> values = row.us;
        // Rows first seen after the first repaint are padded with zeros up to the repaint count
        // before their median is taken.
        values.resize(static_cast<size_t>(repaints), 0);
        // %ls prints the wide label.
        std::printf("    %-58ls %10.1f\n", row.what.c_str(), Median(values));
    }
}
