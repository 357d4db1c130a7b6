// The attribute tables of control tags; see du_control_attributes.h.
#include "window/du_control_attributes.h"

#include "window/du_control_factory.h"
#include "window/du_plugin.h"
#include "window/du_property_group.h"

namespace {

// What duPlugin::Load (and the keyboard and accessibility code) read for every control, whatever
// its class.
const struct {
    LPCWSTR name;
    WORD kind;
} kBaseAttributes[] = {
    {L"name", DU_PROP_STRING},   {L"style", DU_PROP_STYLE},          {L"cursor", DU_ATTR_CURSOR},
    {L"text", DU_PROP_STRING},   {L"visible", DU_ATTR_BOOL_ANYCASE}, {L"cached", DU_ATTR_BOOL_ANYCASE},
    {L"opaque", DU_ATTR_BOOL_ANYCASE}, {L"zorder", DU_PROP_INT},     {L"left", DU_ATTR_POSITION},
    {L"top", DU_ATTR_POSITION},  {L"alpha", DU_PROP_INT},            {L"right", DU_PROP_INT},
    {L"bottom", DU_PROP_INT},    {L"horzanchor", DU_PROP_INT},       {L"vertanchor", DU_PROP_INT},
    {L"width", DU_ATTR_SIZE},    {L"height", DU_ATTR_SIZE},          {L"taborder", DU_PROP_INT},
    // Read where they are used: keyboard order and what a screen reader says.
    {L"tabindex", DU_PROP_INT},  {L"accname", DU_PROP_STRING},       {L"acclabel", DU_PROP_STRING},
};

}  // namespace

bool duControlAttributes(LPCWSTR tag, std::vector<duAttributeInfo>* attributes)
{
    duPlugin* plugin = duCreateControl(tag);
    if (!plugin)
        return false;
    for (const auto& base : kBaseAttributes)
        attributes->push_back({base.name, base.kind});
    duPropertyGroup group(nullptr);
    plugin->RegisterPropertiesInto(&group);
    plugin->Destroy();
    WORD type = 0;
    for (size_t i = 0; LPCWSTR name = group.GetBindingName(i, &type); ++i)
        attributes->push_back({name, type});
    return true;
}
