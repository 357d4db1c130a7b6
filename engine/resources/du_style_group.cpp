// Style groups: item lists, state selection and grey drawing.
#include "resources/du_style_group.h"

#include "resources/du_image.h"
#include "resources/du_image_style.h"
#include "resources/du_line_style.h"
#include "resources/du_rect_style.h"
#include "resources/du_res_manager.h"
#include "resources/du_text_style.h"
#include "skin/du_xml.h"

#include <string>
#include <utility>

namespace {

// ---- The kinds of style items: skin tag, type, and how an item is made and copied ----

template <typename Item>
duStyleBase* MakeItem()
{
    return new Item;
}

// Both pointers must be of type Item; duCloneStyleItem guarantees it by matching the kind to the
// item's GetType().
template <typename Item>
void CopyItem(duStyleBase* to, duStyleBase* from)
{
    static_cast<Item*>(to)->CopyFrom(*static_cast<Item*>(from));
}

// One row per item kind: the tag read from the skin, the type code, a factory and a copier.
const struct {
    const char* tag;
    int type;
    duStyleBase* (*make)();
    void (*copy)(duStyleBase* to, duStyleBase* from);
} kItemKinds[] = {
    {"image", DU_STYLE_IMAGE, &MakeItem<duImageStyle>, &CopyItem<duImageStyle>},
    {"text", DU_STYLE_TEXT, &MakeItem<duTextStyle>, &CopyItem<duTextStyle>},
    {"rect", DU_STYLE_RECT, &MakeItem<duRectStyle>, &CopyItem<duRectStyle>},
    {"line", DU_STYLE_LINE, &MakeItem<duLineStyle>, &CopyItem<duLineStyle>},
};

}  // namespace

// The item gets the owner given here; an unknown type yields null.
duStyleBase* duCreateStyleItem(int type, duResManager* owner)
{
    for (const auto& kind : kItemKinds) {
        if (kind.type != type)
            continue;
        duStyleBase* item = kind.make();
        duAssignTypeInfo(item);
        item->SetOwner(owner);
        return item;
    }
    return nullptr;
}

// The copy belongs to the given owner, not to the source item's owner.
duStyleBase* duCloneStyleItem(duStyleBase* item, duResManager* owner)
{
    if (!item)
        return nullptr;
    for (const auto& kind : kItemKinds) {
        if (kind.type != item->GetType())
            continue;
        duStyleBase* copy = duCreateStyleItem(kind.type, owner);
        kind.copy(copy, item);
        return copy;
    }
    return nullptr;
}

duStyleGroup::~duStyleGroup()
{
    // The group owns its items, so each is destroyed with it.
    for (duStyleBase* item : items_)
        item->Destroy();
}

int duStyleGroup::LoadFromXml(const TiXmlElement* element)
{
    for (const TiXmlElement* child = duXmlFirstChild(element); child; child = duXmlNextSibling(child)) {
        // The first kind whose tag matches is used and the search stops; a child with no matching
        // tag is skipped.
        for (const auto& kind : kItemKinds) {
            if (!duXmlTagIsNoCase(child, kind.tag))
                continue;
            duStyleBase* item = duCreateStyleItem(kind.type, GetOwner());
            if (item) {
                // The item is appended before it reads its attributes, so list order is document
                // order.
                items_.push_back(item);
                item->LoadFromXml(child);
            }
            break;
        }
    }
    return 1;
}

void duStyleGroup::DrawPass(Pass pass, HDC dc, const RECT* rect, UINT state, LPCWSTR text, int alpha)
{
    // Index loop: an item's draw may not add or remove items, but stay safe if it does.
    for (size_t i = 0; i < items_.size(); ++i) {
        duStyleBase* item = items_[i];
        // Bitwise test: state DU_STATE_OVER (0x2) draws an item with mask NORMALALL (0x1F) but not
        // one with NORMAL (0x1).
        if (!(item->GetState() & state))
            continue;
        bool isText = item->GetType() == DU_STYLE_TEXT;
        // The Back pass skips text items and the Text pass draws only them; All draws both, in
        // list order.
        if ((pass == Pass::Back && isText) || (pass == Pass::Text && !isText))
            continue;
        item->Draw(dc, rect, text, alpha);
    }
}

void duStyleGroup::Draw(HDC dc, const RECT* rect, UINT state, LPCWSTR text, int alpha)
{
    DrawPass(Pass::All, dc, rect, state, text, alpha);
}

void duStyleGroup::DrawBack(HDC dc, const RECT* rect, UINT state, LPCWSTR text, int alpha)
{
    DrawPass(Pass::Back, dc, rect, state, text, alpha);
}

void duStyleGroup::DrawText(HDC dc, const RECT* rect, UINT state, LPCWSTR text, int alpha)
{
    DrawPass(Pass::Text, dc, rect, state, text, alpha);
}

void duStyleGroup::DrawItemGray(duStyleBase* item, HDC dc, const RECT* rect, LPCWSTR text, int alpha)
{
    switch (item->GetType()) {
    case DU_STYLE_TEXT: {
        auto* textItem = static_cast<duTextStyle*>(item);
        // Each case swaps the item's colour for its grey, draws, then restores it, so the item is
        // unchanged after the call.
        COLORREF saved = textItem->GetTextColor();
        textItem->SetTextColor(duGrayColor(saved));
        textItem->Draw(dc, rect, text, alpha);
        textItem->SetTextColor(saved);
        break;
    }
    case DU_STYLE_RECT: {
        auto* rectItem = static_cast<duRectStyle*>(item);
        COLORREF fill = rectItem->GetFillColor(), border = rectItem->GetBorderColor();
        // Fill and border are greyed only when enabled, but both saved colours are written back
        // either way.
        if (rectItem->GetFill())
            rectItem->SetFillColor(duGrayColor(fill));
        if (rectItem->GetBorder())
            rectItem->SetBorderColor(duGrayColor(border));
        rectItem->Draw(dc, rect, text, alpha);
        rectItem->SetFillColor(fill);
        rectItem->SetBorderColor(border);
        break;
    }
    case DU_STYLE_LINE: {
        auto* lineItem = static_cast<duLineStyle*>(item);
        COLORREF saved = lineItem->GetColor();
        lineItem->SetColor(duGrayColor(saved));
        lineItem->Draw(dc, rect, text, alpha);
        lineItem->SetColor(saved);
        break;
    }
    case DU_STYLE_IMAGE: {
        auto* imageItem = static_cast<duImageStyle*>(item);
        duResManager* manager = GetOwner();
        // Without an owner or with a missing image, null is passed in place of a grey copy.
        auto* image = manager ? static_cast<duImage*>(manager->GetResObj(imageItem->GetPicFile(), DU_RES_IMAGE)) : nullptr;
        // The image's kept grey copy, made once rather than at every draw.
        imageItem->DrawImage(dc, rect, alpha, image ? image->GetGrayCopy() : nullptr);
        break;
    }
    default:
        // Any other item type draws with its own colours.
        item->Draw(dc, rect, text, alpha);
        break;
    }
}

void duStyleGroup::DrawGray(HDC dc, const RECT* rect, UINT state, LPCWSTR text, int alpha)
{
    // Unlike Draw there is no back/text split: every matching item is drawn grey in list order.
    for (size_t i = 0; i < items_.size(); ++i) {
        if (items_[i]->GetState() & state)
            DrawItemGray(items_[i], dc, rect, text, alpha);
    }
}

int duStyleGroup::GetCount()
{
    return static_cast<int>(items_.size());
}

int duStyleGroup::AddStyle(duStyleBase* item)
{
    if (!item)
        return 0;
    items_.push_back(item);
    return 1;
}

int duStyleGroup::DeleteStyle(int index)
{
    if (index < 0 || index >= GetCount())
        return 0;
    // The pointer is taken out of the list before the item is destroyed, so the list never holds a
    // destroyed item.
    duStyleBase* item = items_[index];
    items_.erase(items_.begin() + index);
    item->Destroy();
    return 1;
}

duStyleBase* duStyleGroup::GetStyle(int index)
{
    return index >= 0 && index < GetCount() ? items_[index] : nullptr;
}

void duStyleGroup::GetTextExtent(UINT state, LPCWSTR text, SIZE* size)
{
    if (!text || !size)
        return;
    *size = SIZE{0, 0};
    for (duStyleBase* item : items_) {
        if (item->GetType() == DU_STYLE_TEXT && (item->GetState() & state)) {
            static_cast<duTextStyle*>(item)->GetTextExtent(text, size);
            return;
        }
    }
}

int duStyleGroup::MoveUp(int index)
{
    // With three items MoveUp accepts 1 to 2 and MoveDown 0 to 1.
    if (index < 1 || index >= GetCount())
        return 0;
    std::swap(items_[index], items_[index - 1]);
    return 1;
}

int duStyleGroup::MoveDown(int index)
{
    if (index < 0 || index > GetCount() - 2)
        return 0;
    std::swap(items_[index], items_[index + 1]);
    return 1;
}
