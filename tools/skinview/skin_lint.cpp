// The checks of skinview's lint; see skin_lint.h.
#include "skin_lint.h"

#include "window/du_accessible.h"
#include "window/du_control_attributes.h"
#include "du_control_catalogue.h"
#include "window/du_control_factory.h"
#include "resources/du_image.h"
#include "window/du_plugin.h"
#include "window/du_plugin_registry.h"
#include "window/du_property_group.h"
#include "resources/du_res_manager.h"
#include "window/du_window.h"
#include "window/du_window_host.h"
#include "window/du_window_manager.h"
#include "preview_skin.h"
#include "preview_window.h"
#include "scoped_handle.h"
#include "skin/skin_xml.h"

#include <tinyxml.h>

#include <windows.h>

#include <algorithm>
#include <cwctype>
#include <map>
#include <regex>
#include <set>

namespace {

// ---- What the theme's elements read (the resource classes read them directly) ----

struct AttributeRow {
    const wchar_t* name;
    // A DU_PROP_* or DU_ATTR_* kind: kValueForms picks the value's form by it, and kResources uses
    // it to tell whether the value names a resource.
    WORD kind;
};

// The attribute's name as written in the XML; CheckAttributes compares it exactly, so case
// matters.
const AttributeRow kFontAttributes[] = {
    {L"name", DU_PROP_STRING},          {L"height", DU_PROP_INT},
    {L"weight", DU_PROP_INT},           {L"italic", DU_ATTR_BOOL_ANYCASE},
    {L"underline", DU_ATTR_BOOL_ANYCASE}, {L"strikeout", DU_ATTR_BOOL_ANYCASE},
    {L"fontface", DU_PROP_STRING},
};
// Shared by the cursor and image items. CheckImageFile takes value as the path of the image's file
// within the skin.
const AttributeRow kFileAttributes[] = {{L"name", DU_PROP_STRING}, {L"value", DU_PROP_STRING}};
// A region's style is a style reference, so CheckValue requires that style to be defined and
// counts the region as one of its uses.
const AttributeRow kRgnAttributes[] = {
    {L"name", DU_PROP_STRING}, {L"type", DU_PROP_STRING}, {L"roundx", DU_PROP_INT},
    {L"roundy", DU_PROP_INT},  {L"style", DU_PROP_STYLE},
};
const AttributeRow kStyleAttributes[] = {{L"name", DU_PROP_STRING}};
// Every item of a style places itself and names its state.
const AttributeRow kItemAttributes[] = {
    {L"left", DU_PROP_INT},  {L"top", DU_PROP_INT},    {L"right", DU_PROP_INT}, {L"bottom", DU_PROP_INT},
    {L"width", DU_PROP_INT}, {L"height", DU_PROP_INT}, {L"state", DU_PROP_STRING},
};
// An <image> item's own attributes, added after kItemAttributes. picfile is an image reference.
const AttributeRow kImageItemAttributes[] = {
    {L"picfile", DU_PROP_IMAGE},    {L"paintmode", DU_PROP_STRING}, {L"left_part", DU_PROP_INT},
    {L"top_part", DU_PROP_INT},     {L"right_part", DU_PROP_INT},   {L"bottom_part", DU_PROP_INT},
    {L"selectleft", DU_PROP_INT},   {L"selecttop", DU_PROP_INT},    {L"selectwidth", DU_PROP_INT},
    {L"selectheight", DU_PROP_INT},
};
// A <text> item's own attributes. font must name a font of <dsfont>.
const AttributeRow kTextItemAttributes[] = {
    {L"textcolor", DU_PROP_COLOR}, {L"bsingleline", DU_ATTR_BOOL_ANYCASE}, {L"font", DU_PROP_FONT},
    {L"halign", DU_PROP_STRING},   {L"valign", DU_PROP_STRING},
};
// A <rect> item accepts both the b-prefixed and the plain spelling of each flag.
const AttributeRow kRectItemAttributes[] = {
    {L"fillcolor", DU_PROP_COLOR},      {L"bordercolor", DU_PROP_COLOR},     {L"bfill", DU_ATTR_BOOL_ANYCASE},
    {L"fill", DU_ATTR_BOOL_ANYCASE},    {L"bborder", DU_ATTR_BOOL_ANYCASE},  {L"border", DU_ATTR_BOOL_ANYCASE},
    {L"bordertype", DU_PROP_STRING},    {L"borderwidth", DU_PROP_INT},
};
// A <line> item's own attributes.
const AttributeRow kLineItemAttributes[] = {
    {L"color", DU_PROP_COLOR},     {L"linewidth", DU_PROP_INT},   {L"linetype", DU_PROP_STRING},
    {L"startpoint", DU_PROP_STRING}, {L"endpoint", DU_PROP_STRING},
};

// A pointer and a count, so that rows of one struct type can hold tables of different lengths.
struct AttributeTable {
    const AttributeRow* rows;
    size_t count;
};
// The count comes from the array type, so it always matches the rows given.
template <size_t N>
constexpr AttributeTable Table(const AttributeRow (&rows)[N])
{
    return {rows, N};
}

// The resources a skin names, each kind with the property type that refers to it.
enum ResourceKind { kStyle, kImage, kFont, kCursor, kRgn, kResourceKinds };
// Indexed by ResourceKind, so its order must follow the enum. CheckValue treats a value of
// referenceKind as the name of such a resource, and messages use word.
const struct {
    WORD referenceKind;
    int resourceType;  // DU_RES_*
    const wchar_t* word;
} kResources[kResourceKinds] = {
    {DU_PROP_STYLE, DU_RES_STYLEGROUP, L"style"}, {DU_PROP_IMAGE, DU_RES_IMAGE, L"image"},
    {DU_PROP_FONT, DU_RES_FONT, L"font"},         {DU_ATTR_CURSOR, DU_RES_CURSOR, L"cursor"},
    {DU_PROP_RGN, DU_RES_RGN, L"rgn"},
};

// The sections of a theme: their item tag and what the items are.
const struct {
    // section is the tag under the theme; kind selects the defined_ and used_ entries its items go
    // to.
    const char* section;
    const wchar_t* item;
    ResourceKind kind;
    AttributeTable attributes;
} kSections[] = {
    {"dsfont", L"font", kFont, Table(kFontAttributes)},       {"dscursor", L"cursor", kCursor, Table(kFileAttributes)},
    {"dsimage", L"image", kImage, Table(kFileAttributes)},    {"dsstyle", L"style", kStyle, Table(kStyleAttributes)},
    {"dsrgn", L"rgn", kRgn, Table(kRgnAttributes)},
};

const struct {
    const wchar_t* tag;
    AttributeTable own;
} kStyleItems[] = {
    {L"image", Table(kImageItemAttributes)},
    {L"text", Table(kTextItemAttributes)},
    {L"rect", Table(kRectItemAttributes)},
    {L"line", Table(kLineItemAttributes)},
};

// ---- Values ----

const struct {
    // Kinds with no row here (plain strings, resource names) accept any value. Each pattern must
    // match the whole value: DU_ATTR_SIZE takes "50%" or "-3" but not "50 %".
    WORD kind;
    const wchar_t* pattern;
    const wchar_t* expected;
} kValueForms[] = {
    {DU_PROP_INT, L"[-+]?[0-9]+", L"a whole number"},
    {DU_ATTR_POSITION, L"[-+]?[0-9]+|[Cc][Ee][Nn][Tt][Ee][Rr]", L"a whole number or \"center\""},
    {DU_ATTR_SIZE, L"[-+]?[0-9]+%?", L"a whole number or a percentage"},
    {DU_PROP_FLOAT, L"[-+]?([0-9]+(\\.[0-9]*)?|\\.[0-9]+)", L"a number"},
    {DU_PROP_DOUBLE, L"[-+]?([0-9]+(\\.[0-9]*)?|\\.[0-9]+)", L"a number"},
    {DU_PROP_COLOR, L"RGB\\(\\s*([0-9]{1,3}),\\s*([0-9]{1,3}),\\s*([0-9]{1,3})\\)", L"a colour RGB(r,g,b) of 0 to 255"},
    {DU_PROP_BOOL, L"true|false", L"true or false"},
    {DU_ATTR_BOOL_ANYCASE, L"[Tt][Rr][Uu][Ee]|[Ff][Aa][Ll][Ss][Ee]", L"true or false"},
};

// What the value should be when it does not fit its kind, or null when it fits.
const wchar_t* ValueMismatch(WORD kind, const std::wstring& value)
{
    // Only the first row of the kind is used. The regex is built anew on every call.
    for (const auto& form : kValueForms) {
        if (form.kind != kind)
            continue;
        std::wsmatch match;
        if (!std::regex_match(value, match, std::wregex(form.pattern)))
            return form.expected;
        // The colour pattern lets each component have up to three digits, so "RGB(300,0,0)"
        // matches it; this loop rejects any of groups 1 to 3 above 255.
        for (size_t i = 1; kind == DU_PROP_COLOR && i < match.size(); ++i) {
            if (std::stoi(match[i].str()) > 255)
                return form.expected;
        }
        return nullptr;
    }
    // No row for the kind: any value fits.
    return nullptr;
}

// ---- Names ----

std::wstring Lower(std::wstring text)
{
    // Lowered character by character with towlower, so that names compare without regard to case.
    for (wchar_t& c : text)
        c = static_cast<wchar_t>(std::towlower(c));
    return text;
}

// Edits between two names (insert, delete, replace, swap of neighbours), in any case.
size_t EditDistance(const std::wstring& a, const std::wstring& b)
{
    // Dynamic programming over the lowered names: d[i][j] is the fewest edits turning the first i
    // characters of x into the first j of y.
    const std::wstring x = Lower(a), y = Lower(b);
    std::vector<std::vector<size_t>> d(x.size() + 1, std::vector<size_t>(y.size() + 1));
    // The first column and row: i deletions, or j insertions.
    for (size_t i = 0; i <= x.size(); ++i)
        d[i][0] = i;
    for (size_t j = 0; j <= y.size(); ++j)
        d[0][j] = j;
    for (size_t i = 1; i <= x.size(); ++i) {
        for (size_t j = 1; j <= y.size(); ++j) {
            // The cheapest of a deletion, an insertion or a replacement; replacing a character
            // with an equal one costs nothing.
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (x[i - 1] == y[j - 1] ? 0 : 1)});
            // Swapping two neighbours counts as one edit, so "rigth" is 1 away from "right", not
            // 2.
            if (i > 1 && j > 1 && x[i - 1] == y[j - 2] && x[i - 2] == y[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    }
    // "lft" against "Left": the lowered "left" needs one insertion, so the result is 1.
    return d[x.size()][y.size()];
}

// The closest of the known names when it is close enough to be a misspelling of it, else empty.
std::wstring Nearest(const std::wstring& name, const std::vector<std::wstring>& known)
{
    std::wstring best;
    // Names of four characters or fewer allow one edit and longer names two. "lft" finds "left" at
    // distance 1, but "bxn" is too far from "button" to be suggested.
    size_t bestDistance = name.size() <= 4 ? 1 : 2;
    for (const std::wstring& candidate : known) {
        const size_t distance = EditDistance(name, candidate);
        // The first candidate within reach is taken, and a later one replaces it only when
        // strictly closer, so a tie keeps the earlier name of known. When no candidate is close
        // enough, the result stays empty.
        if (distance <= bestDistance && (best.empty() || distance < bestDistance)) {
            best = candidate;
            bestDistance = distance;
        }
    }
    return best;
}

// Converts TinyXML text through Utf8ToWide so that it can be compared with the wide tables and
// joined to messages.
std::wstring Wide(const char* text)
{
    return Utf8ToWide(text);
}

std::wstring Quoted(const std::wstring& text)
{
    return L"'" + text + L"'";
}

std::wstring Tag(const TiXmlElement* element)
{
    // The element's tag in angle brackets, as messages show it.
    return L"<" + Wide(element->Value()) + L">";
}

// "<button> 'ok'", or "<button>" for a nameless element.
std::wstring Described(const TiXmlElement* element)
{
    // An absent or empty name counts as nameless.
    const char* name = element->Attribute("name");
    return Tag(element) + (name && *name ? L" " + Quoted(Wide(name)) : L"");
}

// ---- The lint ----

class Lint {
public:
    // Keeps only a reference: the skin must outlive the Lint. LintSkin makes one Lint per run.
    explicit Lint(const PreviewSkin& skin) : skin_(skin) {}

    // Collects the definitions, checks the theme and then each template, and reports unused
    // resources last.
    std::vector<LintFinding> Run();

private:
    // A finding with no element gets line and column 0, so LintSkin's sort puts it first.
    void Add(LintFinding::Severity severity, const TiXmlBase* where, const std::wstring& message)
    {
        findings_.push_back({severity, where ? where->Row() : 0, where ? where->Column() : 0, message});
    }
    void CollectDefinitions(const TiXmlElement* theme);
    void CheckTheme(const TiXmlElement* theme);
    void CheckStyleItems(const TiXmlElement* style);
    void CheckImageFile(const TiXmlElement* image);
    // Controls (isControl) may carry what other controls read; theme elements may not.
    void CheckAttributes(const TiXmlElement* element, const std::vector<duAttributeInfo>& known,
                         bool isControl = false);
    void CheckValue(const TiXmlElement* element, const TiXmlAttribute* attribute, WORD kind);
    void CheckTemplate(const TiXmlElement* window);
    void CheckControls(const TiXmlElement* parent, std::map<std::wstring, const TiXmlElement*>* names,
                       const std::wstring& window);
    void CheckPlacement(const std::wstring& window);
    void CheckPlacementOf(duPlugin* plugin);
    // The accessible name: a focusable control without one, an acclabel naming no control.
    void CheckReaderName(duPlugin* plugin);
    void CheckUnused();
    const std::vector<duAttributeInfo>* ControlAttributes(const std::wstring& tag);
    bool AnyControlReads(const std::wstring& attribute);

    // defined_ maps each resource name of a kind to the first element defining it. used_ holds the
    // names referenced anywhere.
    const PreviewSkin& skin_;
    std::vector<LintFinding> findings_;
    std::map<std::wstring, const TiXmlElement*> defined_[kResourceKinds];
    std::set<std::wstring> used_[kResourceKinds];
    // A cache of the engine's attribute list for each lowered control tag. anyControlAttributes_
    // is the union over all registered tags, filled on its first use.
    std::map<std::wstring, std::vector<duAttributeInfo>> controlAttributes_;
    std::set<std::wstring> anyControlAttributes_;
};

// Turns a table row for row into duAttributeInfo, so that theme elements and controls go through
// the same CheckAttributes.
std::vector<duAttributeInfo> FromTable(const AttributeTable& table)
{
    std::vector<duAttributeInfo> attributes;
    for (size_t i = 0; i < table.count; ++i)
        attributes.push_back({table.rows[i].name, table.rows[i].kind});
    return attributes;
}

std::vector<LintFinding> Lint::Run()
{
    // Without a manager, a document or a theme, the result is empty and nothing is checked.
    const TiXmlDocument* document = skin_.manager() ? skin_.manager()->GetDocument() : nullptr;
    const TiXmlElement* theme = document ? FindSkinTheme(*document) : nullptr;
    if (!theme)
        return findings_;
    // All definitions are gathered first, so a reference is resolved even when it comes before the
    // definition it names.
    CollectDefinitions(theme);
    CheckTheme(theme);
    // The templates are the duwindow children of the "ducontrol" sibling of the theme, under the
    // same parent.
    const TiXmlElement* controls = theme->Parent()->FirstChildElement("ducontrol");
    for (const TiXmlElement* window = controls ? controls->FirstChildElement("duwindow") : nullptr; window;
         window = window->NextSiblingElement("duwindow"))
        CheckTemplate(window);
    // Must come last: CheckValue fills used_ while the theme and the templates are checked.
    CheckUnused();
    return findings_;
}

void Lint::CollectDefinitions(const TiXmlElement* theme)
{
    for (const auto& section : kSections) {
        // Only the first section element of each tag is read, and each of its children counts
        // whatever its tag.
        const TiXmlElement* element = theme->FirstChildElement(section.section);
        for (const TiXmlElement* item = element ? element->FirstChildElement() : nullptr; item;
             item = item->NextSiblingElement()) {
            // A repeated name keeps the first definition in the map and warns at each later one
            // with the first one's line, e.g. a second image 'bg' points back to the first.
            const std::wstring name = Wide(item->Attribute("name"));
            auto& defined = defined_[section.kind];
            const auto first = defined.find(name);
            if (first == defined.end()) {
                defined.emplace(name, item);
                continue;
            }
            Add(LintFinding::Warning, item,
                std::wstring(kResources[section.kind].word) + L" " + Quoted(name) + L" is defined again; the first (line " +
                    std::to_wstring(first->second->Row()) + L") is used");
        }
    }
}

void Lint::CheckTheme(const TiXmlElement* theme)
{
    // The known section tags, offered as suggestions for an unknown one.
    std::vector<std::wstring> sectionTags;
    for (const auto& section : kSections)
        sectionTags.push_back(Wide(section.section));
    for (const TiXmlElement* element = theme->FirstChildElement(); element; element = element->NextSiblingElement()) {
        const std::wstring tag = Wide(element->Value());
        // Section tags are compared exactly, so <DSFONT> is unknown; style item tags, by contrast,
        // are lowered first.
        const auto section = std::find_if(std::begin(kSections), std::end(kSections),
                                          [&tag](const auto& row) { return tag == Wide(row.section); });
        if (section == std::end(kSections)) {
            const std::wstring nearest = Nearest(tag, sectionTags);
            Add(LintFinding::Error, element,
                L"unknown tag " + Tag(element) + L" in the theme" +
                    (nearest.empty() ? L"" : L" (did you mean <" + nearest + L">?)") + L"; it is left out");
            continue;
        }
        // Built once per section and reused for each of its items.
        const std::vector<duAttributeInfo> known = FromTable(section->attributes);
        for (const TiXmlElement* item = element->FirstChildElement(); item; item = item->NextSiblingElement()) {
            // The theme reads every item of a section as its kind, whatever its tag.
            if (Wide(item->Value()) != section->item)
                Add(LintFinding::Warning, item,
                    Tag(item) + L" in <" + tag + L"> is read as <" + section->item + L">");
            // isControl is false here, so every attribute the table lacks is an error.
            CheckAttributes(item, known);
            if (section->kind == kStyle)
                CheckStyleItems(item);
            if (section->kind == kImage)
                CheckImageFile(item);
        }
    }
}

void Lint::CheckStyleItems(const TiXmlElement* style)
{
    std::vector<std::wstring> itemTags;
    for (const auto& item : kStyleItems)
        itemTags.push_back(item.tag);
    for (const TiXmlElement* item = style->FirstChildElement(); item; item = item->NextSiblingElement()) {
        // Lowering makes <Image> count as <image>.
        const std::wstring tag = Lower(Wide(item->Value()));
        const auto row = std::find_if(std::begin(kStyleItems), std::end(kStyleItems),
                                      [&tag](const auto& r) { return tag == r.tag; });
        if (row == std::end(kStyleItems)) {
            const std::wstring nearest = Nearest(tag, itemTags);
            Add(LintFinding::Error, item,
                L"unknown style item " + Tag(item) + L" in style " + Quoted(Wide(style->Attribute("name"))) +
                    (nearest.empty() ? L"" : L" (did you mean <" + nearest + L">?)") + L"; it is left out");
            continue;
        }
        // Every style item accepts the shared placement attributes plus those of its own tag.
        std::vector<duAttributeInfo> known = FromTable(Table(kItemAttributes));
        const std::vector<duAttributeInfo> own = FromTable(row->own);
        known.insert(known.end(), own.begin(), own.end());
        CheckAttributes(item, known);
    }
}

void Lint::CheckImageFile(const TiXmlElement* image)
{
    duWindowManager* manager = skin_.manager();
    duResManager* resources = manager->GetResManager();
    const std::wstring name = Wide(image->Attribute("name")), file = Wide(image->Attribute("value"));
    // Only an image the resource manager holds with no frames is reported: a missing resource
    // object, or one with frames, ends the check here.
    auto* loaded = resources ? static_cast<duImage*>(resources->GetResObj(name.c_str(), DU_RES_IMAGE)) : nullptr;
    if (!loaded || loaded->GetFrameCount() > 0)
        return;
    HGLOBAL block = nullptr;
    IStream* stream = nullptr;
    // Looks the file up in the skin only to tell "missing" from "cannot be decoded"; the block and
    // stream are released at once.
    const bool present = manager->GetSkinFile(file.c_str(), &block, &stream) != nullptr;
    manager->ReleaseSkinFile(block, stream);
    Add(LintFinding::Error, image,
        L"image " + Quoted(name) + L": file " + Quoted(file) +
            (present ? L" is not a picture that can be decoded" : L" is missing"));
}

void Lint::CheckAttributes(const TiXmlElement* element, const std::vector<duAttributeInfo>& known, bool isControl)
{
    // Skins written by tools carry every attribute on every control: what another control reads
    // is harmless here (one warning per element), what none reads is a mistake.
    std::wstring ignored;
    // ignored lists the names other controls read; firstIgnored gives the place of the one
    // combined warning.
    const TiXmlAttribute* firstIgnored = nullptr;
    for (const TiXmlAttribute* attribute = element->FirstAttribute(); attribute; attribute = attribute->Next()) {
        const std::wstring name = Wide(attribute->Name());
        // Attribute names are compared exactly, case included.
        const auto found = std::find_if(known.begin(), known.end(),
                                        [&name](const duAttributeInfo& info) { return info.name == name; });
        if (found != known.end()) {
            CheckValue(element, attribute, found->kind);
            continue;
        }
        // On a control, a name that some registered tag reads is gathered for a single warning
        // instead of an error per attribute.
        if (isControl && AnyControlReads(name)) {
            ignored += (ignored.empty() ? L"" : L", ") + Quoted(name);
            firstIgnored = firstIgnored ? firstIgnored : attribute;
            continue;
        }
        // Suggestions come only from what this element reads.
        std::vector<std::wstring> names;
        for (const duAttributeInfo& info : known)
            names.push_back(info.name);
        const std::wstring nearest = Nearest(name, names);
        Add(LintFinding::Error, attribute,
            L"unknown attribute " + Quoted(name) + L" on " + Tag(element) +
                (nearest.empty() ? L"" : L" (did you mean " + Quoted(nearest) + L"?)"));
    }
    // At most one such warning per element, placed at its first ignored attribute, e.g. "<button>
    // does not read 'maxlength' (other controls do)".
    if (firstIgnored)
        Add(LintFinding::Warning, firstIgnored,
            Tag(element) + L" does not read " + ignored + L" (other controls do), so here they have no effect");
}

void Lint::CheckValue(const TiXmlElement* element, const TiXmlAttribute* attribute, WORD kind)
{
    const std::wstring name = Wide(attribute->Name()), value = Wide(attribute->Value());
    // Returning here means an empty reference is neither an error nor a use.
    if (value.empty())
        return;  // an empty attribute leaves the default
    // A value of the wrong form is reported once and is not looked at as a reference.
    if (const wchar_t* expected = ValueMismatch(kind, value)) {
        Add(LintFinding::Error, attribute,
            name + L"=\"" + value + L"\" on " + Described(element) + L" is not " + expected);
        return;
    }
    for (int resource = 0; resource < kResourceKinds; ++resource) {
        // Some controls bind a resource's name as plain text (a scroll view's image): it still
        // counts as a use.
        if (kind == DU_PROP_STRING && name != L"name" && defined_[resource].count(value))
            used_[resource].insert(value);
        // Only a value of the kind's reference type is a reference. It is marked used even when
        // the theme does not define it, and then reported as well.
        if (kResources[resource].referenceKind != kind)
            continue;
        used_[resource].insert(value);
        if (!defined_[resource].count(value))
            Add(LintFinding::Error, attribute,
                Described(element) + L" names " + kResources[resource].word + L" " + Quoted(value) +
                    L", which the theme does not define");
    }
}

const std::vector<duAttributeInfo>* Lint::ControlAttributes(const std::wstring& tag)
{
    // Lowered, so control tags match in any case. A tag the engine does not know is not cached and
    // is looked up again each time.
    const std::wstring key = Lower(tag);
    auto found = controlAttributes_.find(key);
    if (found == controlAttributes_.end()) {
        std::vector<duAttributeInfo> attributes;
        // duControlAttributes fails for a tag it does not know, which makes the caller report the
        // tag.
        if (!duControlAttributes(key.c_str(), &attributes))
            return nullptr;
        found = controlAttributes_.emplace(key, std::move(attributes)).first;
    }
    return &found->second;
}

bool Lint::AnyControlReads(const std::wstring& attribute)
{
    // Built on the first call from every registered tag. A tag the engine cannot describe adds
    // nothing.
    if (anyControlAttributes_.empty()) {
        for (const std::wstring& tag : duRegisteredControlTags()) {
            if (const std::vector<duAttributeInfo>* attributes = ControlAttributes(tag)) {
                for (const duAttributeInfo& info : *attributes)
                    anyControlAttributes_.insert(info.name);
            }
        }
    }
    return anyControlAttributes_.count(attribute) != 0;
}

void Lint::CheckTemplate(const TiXmlElement* window)
{
    const std::wstring name = Wide(window->Attribute("name"));
    // The template itself is checked as a control; when the engine has no entry for duwindow, its
    // attributes go unchecked.
    if (const std::vector<duAttributeInfo>* known = ControlAttributes(L"duwindow"))
        CheckAttributes(window, *known, true);
    int width = 0, height = 0;
    // A missing attribute, or one that is not a number, leaves 0, which the test below reports.
    window->QueryIntAttribute("width", &width);
    window->QueryIntAttribute("height", &height);
    if (width <= 0 || height <= 0)
        Add(LintFinding::Error, window,
            L"window template " + Quoted(name) + L" has no size: width and height must be positive");
    std::map<std::wstring, const TiXmlElement*> names;
    CheckControls(window, &names, name);
    // CreatePreviewWindow finds the template by its name, so placement is checked only for a named
    // template of positive size.
    if (!name.empty() && width > 0 && height > 0)
        CheckPlacement(name);
}

void Lint::CheckControls(const TiXmlElement* parent, std::map<std::wstring, const TiXmlElement*>* names,
                         const std::wstring& window)
{
    // Depth-first over the template, each element before its children.
    for (const TiXmlElement* element = parent->FirstChildElement(); element; element = element->NextSiblingElement()) {
        const std::wstring tag = Wide(element->Value());
        const std::vector<duAttributeInfo>* known = ControlAttributes(tag);
        if (!known) {
            std::wstring hint;
            // A tag the catalogue lists but the engine has not registered gets a hint instead of a
            // suggestion.
            if (duFindCatalogueEntry(tag.c_str())) {
                hint = L" (a control of the library that is not built yet)";
            } else if (const std::wstring nearest = Nearest(tag, duRegisteredControlTags()); !nearest.empty()) {
                hint = L" (did you mean <" + nearest + L">?)";
            }
            Add(LintFinding::Error, element,
                L"unknown tag " + Tag(element) + hint + L"; it is left out with its children");
            continue;
        }
        CheckAttributes(element, *known, true);
        const std::wstring name = Wide(element->Attribute("name"));
        if (!name.empty()) {
            // One map serves the whole template, nested controls included. emplace keeps the first
            // element, and each later duplicate is reported with the first one's line.
            const auto first = names->emplace(name, element);
            if (!first.second)
                Add(LintFinding::Error, element,
                    L"duplicate control name " + Quoted(name) + L" in window " + Quoted(window) +
                        L"; lookups find the first (line " + std::to_wstring(first.first->second->Row()) + L")");
        }
        CheckControls(element, names, window);
    }
}

// Placement is only known once the window is attached: a hidden window of the template.
void Lint::CheckPlacement(const std::wstring& window)
{
    // ScopedWindow destroys the hidden window when the check ends. reportEvents is false, so
    // nothing is printed.
    ScopedWindow hwnd(CreatePreviewWindow(skin_.manager(), window, false));
    // A template that does not attach yields no window, and its placement goes unchecked.
    duWindowHost* host = hwnd ? duGetWindowHost(hwnd.get()) : nullptr;
    if (host && host->GetRoot())
        CheckPlacementOf(host->GetRoot()->GetFirstChild());
}

std::wstring RectText(const RECT& rect)
{
    // Left and top, then width by height: the rect 10,20,110,50 gives "10,20 100x30".
    return std::to_wstring(rect.left) + L"," + std::to_wstring(rect.top) + L" " + std::to_wstring(rect.right - rect.left) +
           L"x" + std::to_wstring(rect.bottom - rect.top);
}

void Lint::CheckPlacementOf(duPlugin* plugin)
{
    // Walks the siblings until IsValidPlugin fails, then recurses into each one's children.
    for (; IsValidPlugin(plugin); plugin = plugin->GetNextSibling()) {
        duPlugin* parent = plugin->GetParent();
        RECT rect, parentRect, inside;
        plugin->GetRect(&rect);
        parent->GetRect(&parentRect);
        ::IntersectRect(&inside, &rect, &parentRect);
        if (!::IsRectEmpty(&rect) && !::EqualRect(&inside, &rect))
            Add(LintFinding::Warning, plugin->GetElement(),
                L"control " + Quoted(plugin->GetName()) + L" at " + RectText(rect) + L" reaches outside its parent " +
                    Quoted(parent->GetName()) + L" at " + RectText(parentRect) + L" and is cut off");
        CheckReaderName(plugin);
        CheckPlacementOf(plugin->GetFirstChild());
    }
}

void Lint::CheckReaderName(duPlugin* plugin)
{
    const TiXmlElement* element = plugin->GetElement();
    // A plugin with no XML element has nowhere to report, so it is skipped.
    if (!element)
        return;
    const char* label = element->Attribute("acclabel");
    // The label must name a control of the same window. Only a label naming nothing is an error;
    // with no label, or a label that is found, the focus check below runs.
    if (label && *label && !GetPluginByName(plugin->GetHwnd(), Wide(label).c_str()))
        Add(LintFinding::Error, element,
            Described(element) + L" names acclabel " + Quoted(Wide(label)) + L", which its window does not have");
    // A screen reader would say only "button": the user cannot tell what it does.
    else if (duGetAccessibleRole(plugin).focusable && duAccessibleName(plugin).empty())
        Add(LintFinding::Warning, element,
            Described(element) + L" takes the focus but has no accessible name; give it accname, an acclabel, "
                                 L"a text or a tooltip");
}

void Lint::CheckUnused()
{
    // Uses inside the theme (an image item's picture, a text item's font, a region's style) were
    // recorded with the theme's attributes.
    for (int resource : {kStyle, kImage, kFont}) {
        for (const auto& definition : defined_[resource]) {
            if (!definition.first.empty() && !used_[resource].count(definition.first))
                Add(LintFinding::Warning, definition.second,
                    std::wstring(kResources[resource].word) + L" " + Quoted(definition.first) +
                        L" is defined but never used");
        }
    }
}

}  // namespace

std::vector<LintFinding> LintSkin(const PreviewSkin& skin)
{
    // Sorted by line, then column. The sort is stable, so findings at the same place keep the
    // order the checks made them in.
    std::vector<LintFinding> findings = Lint(skin).Run();
    std::stable_sort(findings.begin(), findings.end(), [](const LintFinding& a, const LintFinding& b) {
        return a.line != b.line ? a.line < b.line : a.column < b.column;
    });
    return findings;
}

std::wstring FormatFinding(const LintFinding& finding)
{
    // The message is prefixed with the place in config.xml and the severity.
    return L"config.xml:" + std::to_wstring(finding.line) + L":" + std::to_wstring(finding.column) + L": " +
           (finding.severity == LintFinding::Error ? L"error: " : L"warning: ") + finding.message;
}

bool HasErrors(const std::vector<LintFinding>& findings)
{
    // Warnings alone do not count.
    return std::any_of(findings.begin(), findings.end(),
                       [](const LintFinding& finding) { return finding.severity == LintFinding::Error; });
}
