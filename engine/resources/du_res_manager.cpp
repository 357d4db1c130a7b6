// The resource manager: tables, creation, cloning, theme loading and the font fallback.
#include "resources/du_res_manager.h"

#include "resources/du_cursor.h"
#include "resources/du_font.h"
#include "resources/du_image.h"
#include "resources/du_image_style.h"
#include "resources/du_line_style.h"
#include "resources/du_rect_style.h"
#include "resources/du_rgn.h"
#include "resources/du_style_group.h"
#include "resources/du_text_style.h"
#include "core/du_trace.h"
#include "skin/du_xml.h"
#include "scoped_handle.h"

#include <cwchar>
#include <iterator>

duStyleBase* duCreateStyleItem(int type, duResManager* owner)
{
    duStyleBase* item = nullptr;
    // An unknown type returns before anything is allocated.
    switch (type) {
    case DU_STYLE_IMAGE:
        item = new duImageStyle;
        break;
    case DU_STYLE_TEXT:
        item = new duTextStyle;
        break;
    case DU_STYLE_RECT:
        item = new duRectStyle;
        break;
    case DU_STYLE_LINE:
        item = new duLineStyle;
        break;
    default:
        return nullptr;
    }
    // The new item gets its type information and owner, but no table holds it; the caller must
    // destroy it.
    duAssignTypeInfo(item);
    item->SetOwner(owner);
    return item;
}

namespace {

int CALLBACK FindPreferredFace(const LOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM found)
{
    // Returning 0 stops the enumeration at the first matching face; 1 asks for the next one. The
    // flag is written through the bool pointer passed as the LPARAM.
    if (std::wcsstr(font->lfFaceName, L"微软雅黑")) {
        *reinterpret_cast<bool*>(found) = true;
        return 0;
    }
    return 1;
}

}  // namespace

bool duIsPreferredFaceInstalled()
{
    // A screen DC is held for the enumeration and released when ScopedWindowDC goes out of scope.
    ScopedWindowDC screen(nullptr);
    bool found = false;
    ::EnumFontsW(screen.get(), nullptr, FindPreferredFace, reinterpret_cast<LPARAM>(&found));
    return found;
}

duResManager::~duResManager()
{
    // Every registered resource is destroyed through Destroy, and each table is then cleared so
    // that no pointer to a destroyed object stays behind.
    for (Table& table : tables_) {
        for (auto& entry : table)
            entry.second->Destroy();
        table.clear();
    }
}

duResManager::Table* duResManager::TableOf(int type)
{
    // Types 1 to 5 map to tables 0 to 4; DU_RES_RGN (4) uses tables_[3]. Any other code gives
    // null, which every caller checks.
    return type >= DU_RES_IMAGE && type <= DU_RES_STYLEGROUP ? &tables_[type - 1] : nullptr;
}

int duResManager::AddResObj(duResBase* resource)
{
    if (!resource)
        return 0;
    Table* table = TableOf(resource->GetType());
    if (!table)
        return 0;
    // A resource renamed through SetName is still held under its old name: a second entry would
    // destroy it twice.
    for (const auto& entry : *table)
        if (entry.second == resource) {
            DuTrace(L"AddResObj [%ls] failed\n", resource->GetName());
            return 0;
        }
    // emplace does not replace an existing key; second is false when the name is already taken in
    // that table.
    if (!table->emplace(resource->GetName(), resource).second) {
        DuTrace(L"AddResObj [%ls] failed\n", resource->GetName());
        return 0;
    }
    return 1;
}

int duResManager::DeleteResObj(LPCWSTR name, int type)
{
    duResBase* resource = GetResObj(name, type);
    if (!resource)
        return 0;
    // The table exists because GetResObj found the name. The entry is erased before Destroy, so
    // the map never holds a destroyed object.
    TableOf(type)->erase(name);
    resource->Destroy();
    return 1;
}

duResBase* duResManager::GetResObj(LPCWSTR name, int type)
{
    Table* table = TableOf(type);
    if (!table || !name)
        return nullptr;
    // The lookup is an exact, case-sensitive match on the stored name.
    auto it = table->find(name);
    return it == table->end() ? nullptr : it->second;
}

duResBase* duResManager::CreateResObj(LPCWSTR name, int type)
{
    if (!name)
        return nullptr;
    duResBase* resource = nullptr;
    switch (type) {
    case DU_RES_IMAGE:
        resource = new duImage;
        break;
    case DU_RES_FONT:
        resource = new duFont;
        break;
    case DU_RES_CURSOR:
        resource = new duCursor;
        break;
    case DU_RES_RGN:
        resource = new duRgn;
        break;
    case DU_RES_STYLEGROUP:
        resource = new duStyleGroup;
        break;
    default:
        return nullptr;
    }
    duAssignTypeInfo(resource);
    resource->SetOwner(this);
    resource->SetName(name);
    return resource;
}

duStyleBase* duResManager::CreateStyle(int type)
{
    return duCreateStyleItem(type, this);
}

int duResManager::GetResObjCount(int type)
{
    Table* table = TableOf(type);
    return table ? static_cast<int>(table->size()) : 0;
}

duResBase* duResManager::GetResObjByIndex(int index, int type)
{
    Table* table = TableOf(type);
    if (!table || index < 0 || index >= static_cast<int>(table->size()))
        return nullptr;
    // std::next walks the map one step at a time, so the cost grows with the index; the order is
    // the map's name order.
    return std::next(table->begin(), index)->second;
}

int duResManager::RenameResObj(LPCWSTR oldName, int type, LPCWSTR newName)
{
    if (!oldName || !newName)
        return 0;
    duResBase* resource = GetResObj(oldName, type);
    // The name the object will really carry: names are cut to 127 characters.
    wchar_t stored[DU_NAME_CAPACITY];
    // The new name is cut first, so the collision check uses the name the object will really
    // carry. Renaming to the current name returns 0, since that name is found as taken.
    duCopyString(stored, newName);
    if (!resource || GetResObj(stored, type))
        return 0;
    // The old key is erased before SetName changes the name. The new key is built from the name
    // the object now holds.
    TableOf(type)->erase(oldName);
    resource->SetName(stored);
    TableOf(type)->emplace(resource->GetName(), resource);
    return 1;
}

int duResManager::RemoveResObj(LPCWSTR name, int type)
{
    if (!GetResObj(name, type))
        return 0;
    TableOf(type)->erase(name);
    return 1;
}

duStyleBase* duResManager::CloneStyle(duStyleBase* item)
{
    if (!item)
        return nullptr;
    // CreateStyle returns null for any type other than the four handled below, so the switch sees
    // only those.
    duStyleBase* copy = CreateStyle(item->GetType());
    if (!copy)
        return nullptr;
    // The type code chooses the class. Each cast matches the object CreateStyle made for the same
    // code.
    switch (item->GetType()) {
    case DU_STYLE_IMAGE:
        static_cast<duImageStyle*>(copy)->CopyFrom(*static_cast<duImageStyle*>(item));
        break;
    case DU_STYLE_TEXT:
        static_cast<duTextStyle*>(copy)->CopyFrom(*static_cast<duTextStyle*>(item));
        break;
    case DU_STYLE_RECT:
        static_cast<duRectStyle*>(copy)->CopyFrom(*static_cast<duRectStyle*>(item));
        break;
    case DU_STYLE_LINE:
        static_cast<duLineStyle*>(copy)->CopyFrom(*static_cast<duLineStyle*>(item));
        break;
    }
    return copy;
}

duStyleGroup* duResManager::CloneStyleGroup(duStyleGroup* group, LPCWSTR name)
{
    if (!group || !name || !*name)
        return nullptr;
    // The copy is created under the new name but not registered; each style item of the group is
    // cloned in index order.
    auto* copy = static_cast<duStyleGroup*>(CreateResObj(name, DU_RES_STYLEGROUP));
    for (int i = 0; i < group->GetCount(); ++i)
        copy->AddStyle(CloneStyle(group->GetStyle(i)));
    return copy;
}

int duResManager::LoadTheme(const TiXmlElement* theme)
{
    if (!theme)
        return 0;
    // Images load before styles and styles before regions, so that nothing needs a later section.
    static const struct {
        const char* section;
        int type;
    } kSections[] = {{"dsfont", DU_RES_FONT},
                     {"dscursor", DU_RES_CURSOR},
                     {"dsimage", DU_RES_IMAGE},
                     {"dsstyle", DU_RES_STYLEGROUP},
                     {"dsrgn", DU_RES_RGN}};
    // Sections are walked in kSections order, and each child becomes a resource named by its name
    // attribute. A missing attribute gives an empty name, not null, so the child is still created.
    for (const auto& section : kSections) {
        const TiXmlElement* element = duXmlFirstChild(theme, section.section);
        for (const TiXmlElement* child = duXmlFirstChild(element); child; child = duXmlNextSibling(child)) {
            duResBase* resource = CreateResObj(duXmlAttribute(child, "name").c_str(), section.type);
            if (!resource)
                continue;
            // The element is read before registration. When AddResObj refuses a duplicate name,
            // the loaded object is destroyed.
            resource->LoadFromXml(child);
            if (!AddResObj(resource))
                resource->Destroy();  // the first definition of the name stays
        }
    }
    return 1;
}

void duResManager::ApplyFontFallback()
{
    // The answer comes from enumerating the installed fonts.
    ApplyFontFallback(duIsPreferredFaceInstalled());
}

void duResManager::ApplyFontFallback(bool preferredFaceInstalled)
{
    if (preferredFaceInstalled)
        return;
    // Only the font table is touched. Each font whose weight is not 400 (normal) is set to 400,
    // and CreateFont then builds it again with the new weight.
    for (auto& entry : tables_[DU_RES_FONT - 1]) {
        auto* font = static_cast<duFont*>(entry.second);
        if (font->GetWeight() != 400) {
            font->SetWeight(400);
            font->CreateFont();
        }
    }
}
