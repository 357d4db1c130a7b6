// Binding of control attributes to typed fields.
#include "window/du_property_group.h"

#include "skin/du_xml.h"

namespace {

bool IsStringType(WORD type)
{
    // Codes that Apply writes as text in its default branch; AddProperty also demands a nonzero
    // capacity for each.
    switch (type) {
    case DU_PROP_STRING:
    case 8:
    case 9:
    case DU_PROP_STYLE:
    case 17:
    case DU_PROP_IMAGE:
    case DU_PROP_FONT:
    case DU_PROP_RGN:
    case 21:
        return true;
    default:
        return false;
    }
}

bool IsAccepted(WORD type)
{
    // Codes 1 to 6 (int, float, double, color, string, bool) or one of the text codes; 7 fails
    // both tests.
    return (type >= DU_PROP_INT && type <= DU_PROP_BOOL) || IsStringType(type);
}

}  // namespace

int duPropertyGroup::AddProperty(WORD type, LPCWSTR name, void* field, size_t capacity)
{
    if (!name || !field || !IsAccepted(type))
        return 0;
    // A text binding of capacity 0 would have no room even for the terminator.
    if (IsStringType(type) && capacity == 0)
        return 0;
    // Duplicate names are kept; FindBinding returns the first.
    bindings_.push_back(Binding{name, type, field, capacity});
    return 1;
}

int duPropertyGroup::LoadProperties()
{
    if (!element_)
        return 0;
    // Bindings that share a name read the same attribute, each writing its own field.
    for (const Binding& binding : bindings_) {
        std::wstring text = duXmlAttribute(element_, binding.name.c_str());
        if (!text.empty())
            Apply(binding, text);
    }
    return 1;
}

void duPropertyGroup::Apply(const Binding& binding, const std::wstring& text)
{
    switch (binding.type) {
    case DU_PROP_INT:
        *static_cast<LONG*>(binding.field) = duParseInt(text.c_str());
        break;
    case DU_PROP_FLOAT:
        *static_cast<float*>(binding.field) = static_cast<float>(duParseDouble(text.c_str()));
        break;
    case DU_PROP_DOUBLE:
        *static_cast<double*>(binding.field) = duParseDouble(text.c_str());
        break;
    case DU_PROP_COLOR:
        *static_cast<COLORREF*>(binding.field) = duParseColor(text.c_str(), 0);
        break;
    case DU_PROP_BOOL:
        // Passed by address so the parser decides whether to write it.
        duParseBool(text.c_str(), false, static_cast<BOOL*>(binding.field));
        break;
    default:  // every string type
        // For example, 200 characters into the default 128 keep 127 and the terminator.
        duCopyString(static_cast<wchar_t*>(binding.field), binding.capacity, text.c_str());
        break;
    }
}

bool duPropertyGroup::FindBinding(LPCWSTR name, WORD* type, void** field, size_t* capacity) const
{
    for (const Binding& binding : bindings_) {
        // A null name matches nothing, so the search ends false.
        if (!name || binding.name != name)
            continue;
        if (type)
            *type = binding.type;
        if (field)
            *field = binding.field;
        if (capacity)
            *capacity = binding.capacity;
        return true;
    }
    return false;
}

LPCWSTR duPropertyGroup::GetBindingName(size_t index, WORD* type) const
{
    if (index >= bindings_.size())
        return nullptr;
    if (type)
        *type = bindings_[index].type;
    // The pointer lives in the vector's element and stops being valid once a later AddProperty
    // reallocates the vector.
    return bindings_[index].name.c_str();
}
