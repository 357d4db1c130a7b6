// The control library's catalogue table.
#include "du_control_catalogue.h"

#include "window/du_control_factory.h"
#include "window/du_plugin.h"
#include "window/du_property_group.h"
#include "core/du_values.h"

#include <iterator>

namespace {

// String capacity for names, styles, images and fonts; URLs get the larger 1024.
const size_t kName = DU_NAME_CAPACITY;
const size_t kUrl = 1024;

// Each macro builds one attribute: its name, property type, default text, and a capacity that is 0
// for the numeric, color and bool types.
#define INT_ATTR(name, value) {name, DU_PROP_INT, value, 0}
#define FLOAT_ATTR(name, value) {name, DU_PROP_FLOAT, value, 0}
#define COLOR_ATTR(name, value) {name, DU_PROP_COLOR, value, 0}
#define BOOL_ATTR(name, value) {name, DU_PROP_BOOL, value, 0}
// Names, styles, images and fonts default to empty text with kName capacity; URL_ATTR differs only
// in using kUrl.
#define NAME_ATTR(name) {name, DU_PROP_STRING, L"", kName}
#define URL_ATTR(name) {name, DU_PROP_STRING, L"", kUrl}
#define STYLE_ATTR(name) {name, DU_PROP_STYLE, L"", kName}
#define IMAGE_ATTR(name) {name, DU_PROP_IMAGE, L"", kName}
#define FONT_ATTR(name) {name, DU_PROP_FONT, L"", kName}

// Defaults are text: colors as RGB(r,g,b), booleans as true or false, and numbers in decimal.
const duCatalogueAttribute kEdit[] = {
    INT_ATTR(L"leftborder", L"0"), INT_ATTR(L"topborder", L"0"), INT_ATTR(L"rightborder", L"0"),
    INT_ATTR(L"bottomborder", L"0"), FONT_ATTR(L"font"), COLOR_ATTR(L"textcolor", L"RGB(0,0,0)"),
    COLOR_ATTR(L"selectcolor", L"RGB(51,153,255)"), COLOR_ATTR(L"selecttextcolor", L"RGB(255,255,255)"),
    BOOL_ATTR(L"readonly", L"false"), BOOL_ATTR(L"password", L"false"), BOOL_ATTR(L"number", L"false"),
};
// Spin adds its button styles and placement here; its edit attributes come through inheriting
// edit.
const duCatalogueAttribute kSpin[] = {
    INT_ATTR(L"value", L"0"), INT_ATTR(L"spinleft", L"0"), INT_ATTR(L"spinwidth", L"0"),
    INT_ATTR(L"spintop", L"0"), INT_ATTR(L"spinbottom", L"0"), STYLE_ATTR(L"upstyle"), STYLE_ATTR(L"downstyle"),
};
const duCatalogueAttribute kCombo[] = {
    NAME_ATTR(L"window"), INT_ATTR(L"windowheight", L"0"), NAME_ATTR(L"listbox"),
};
// Scroll bars default to vertical with a step of 1; their other numeric defaults are 0.
const duCatalogueAttribute kScrollBar[] = {
    INT_ATTR(L"maxpos", L"0"), INT_ATTR(L"pos", L"0"), INT_ATTR(L"page", L"0"), INT_ATTR(L"arrowheight", L"0"),
    STYLE_ATTR(L"upstyle"), STYLE_ATTR(L"downstyle"), STYLE_ATTR(L"thumbstyle"), BOOL_ATTR(L"vert", L"true"),
    INT_ATTR(L"step", L"1"), INT_ATTR(L"minthumbsize", L"0"),
};
// Tables list only a tag's own attributes. A tag whose entry names another tag to inherit also
// gets that tag's list.
const duCatalogueAttribute kScrollView[] = {
    NAME_ATTR(L"vertscrollbar"), NAME_ATTR(L"horzscrollbar"), NAME_ATTR(L"image"),
};
const duCatalogueAttribute kScrollContainer[] = {
    NAME_ATTR(L"vertscrollbar"), NAME_ATTR(L"horzscrollbar"), NAME_ATTR(L"view"),
};
// Report views add these to what they inherit from scrollview; multiselect defaults to false.
const duCatalogueAttribute kReportView[] = {
    INT_ATTR(L"headerheight", L"0"), NAME_ATTR(L"headerstyle"), NAME_ATTR(L"linestyle"),
    BOOL_ATTR(L"multiselect", L"false"), NAME_ATTR(L"cellstyle"),
};
// Tree rows default to 18 high with 16 by 16 icons.
const duCatalogueAttribute kTreeCtrl[] = {
    STYLE_ATTR(L"itemstyle"), FONT_ATTR(L"font"), STYLE_ATTR(L"indentstyle"), INT_ATTR(L"itemheight", L"18"),
    INT_ATTR(L"indentwidth", L"0"), INT_ATTR(L"indentheight", L"0"), INT_ATTR(L"iconwidth", L"16"),
    INT_ATTR(L"iconheight", L"16"), INT_ATTR(L"indenticonspace", L"0"), INT_ATTR(L"icontextspace", L"0"),
    BOOL_ATTR(L"btooltip", L"false"),
};
const duCatalogueAttribute kListCtrl[] = {
    NAME_ATTR(L"headerctrl"),
};
const duCatalogueAttribute kListBox[] = {
    NAME_ATTR(L"vertscrollbar"), INT_ATTR(L"itemheight", L"0"), STYLE_ATTR(L"itemstyle"),
    INT_ATTR(L"itemiconx", L"0"), INT_ATTR(L"itemicony", L"0"), INT_ATTR(L"itemiconwidth", L"0"),
    INT_ATTR(L"itemiconheight", L"0"), BOOL_ATTR(L"fade", L"false"),
};
const duCatalogueAttribute kListBoxEx[] = {
    STYLE_ATTR(L"itemstyle"), NAME_ATTR(L"vertscrollbar"),
};
// A panel node defaults to level 0 with expand false.
const duCatalogueAttribute kIMPanelNode[] = {
    INT_ATTR(L"level", L"0"), BOOL_ATTR(L"expand", L"false"),
};
// Flash and link both take a url with the larger kUrl capacity.
const duCatalogueAttribute kFlash[] = {
    URL_ATTR(L"url"),
};
const duCatalogueAttribute kRemoteCtrl[] = {
    NAME_ATTR(L"vertscrollbar"), NAME_ATTR(L"horzscrollbar"), NAME_ATTR(L"hwndobj"),
};
const duCatalogueAttribute kGifCtrl[] = {
    IMAGE_ATTR(L"gif"),
};
const duCatalogueAttribute kLedTimer[] = {
    IMAGE_ATTR(L"imagefont"),
};
const duCatalogueAttribute kAnimation[] = {
    INT_ATTR(L"frame", L"0"), IMAGE_ATTR(L"animation"), INT_ATTR(L"time", L"1000"),
};
// progresspos is a float, unlike the integer positions of scroll bars and sliders.
const duCatalogueAttribute kProgress[] = {
    FLOAT_ATTR(L"progresspos", L"0"), INT_ATTR(L"leftborder", L"0"), INT_ATTR(L"rightborder", L"0"),
    INT_ATTR(L"topborder", L"0"), INT_ATTR(L"bottomborder", L"0"), STYLE_ATTR(L"progressstyle"),
};
const duCatalogueAttribute kSlider[] = {
    INT_ATTR(L"maxpos", L"0"), INT_ATTR(L"pos", L"0"), INT_ATTR(L"thumbwidth", L"0"),
    INT_ATTR(L"thumbheight", L"0"), STYLE_ATTR(L"thumbstyle"), STYLE_ATTR(L"forestyle"),
    BOOL_ATTR(L"vert", L"false"),
};
const duCatalogueAttribute kSplitter[] = {
    INT_ATTR(L"firstminpixel", L"0"), INT_ATTR(L"secondminpixel", L"0"), NAME_ATTR(L"firstpluginname"),
    NAME_ATTR(L"secondpluginname"), BOOL_ATTR(L"vert", L"false"), BOOL_ATTR(L"dockfirst", L"false"),
};
// percent is a float, and the two colors default to white and red.
const duCatalogueAttribute kPie[] = {
    FLOAT_ATTR(L"percent", L"0"), COLOR_ATTR(L"colorall", L"RGB(255,255,255)"),
    COLOR_ATTR(L"colorpercent", L"RGB(255,0,0)"),
};
const duCatalogueAttribute kMenuBar[] = {
    STYLE_ATTR(L"itemstyle"), INT_ATTR(L"itemfixwidth", L"0"),
};
const duCatalogueAttribute kMenuItem[] = {
    IMAGE_ATTR(L"icon"), INT_ATTR(L"iconx", L"0"), INT_ATTR(L"icony", L"0"), INT_ATTR(L"iconwidth", L"0"),
    INT_ATTR(L"iconheight", L"0"), NAME_ATTR(L"childmenu"), IMAGE_ATTR(L"arrow"), INT_ATTR(L"arrowright", L"0"),
    NAME_ATTR(L"window"),
};
const duCatalogueAttribute kOutlookBar[] = {
    STYLE_ATTR(L"itemstyle"), INT_ATTR(L"itemheight", L"0"),
};
const duCatalogueAttribute kPage[] = {
    INT_ATTR(L"total", L"0"), INT_ATTR(L"page", L"0"), INT_ATTR(L"arrowwidth", L"0"),
    INT_ATTR(L"arrowheight", L"0"), INT_ATTR(L"arrowbuttonspace", L"0"), INT_ATTR(L"buttonwidth", L"0"),
    INT_ATTR(L"buttonheight", L"0"), INT_ATTR(L"buttonspace", L"0"), STYLE_ATTR(L"leftarrowstyle"),
    STYLE_ATTR(L"rightarrowstyle"), STYLE_ATTR(L"buttonstyle"),
};
// The largest table, covering sort indicator, separator image and checkbox placement. Everything
// defaults to 0 except borderwidth, which is 1, and showcheckbox, which is false.
const duCatalogueAttribute kHeaderCtrl[] = {
    INT_ATTR(L"borderwidth", L"1"), STYLE_ATTR(L"itemstyle"), INT_ATTR(L"itemiconx", L"0"),
    INT_ATTR(L"itemicony", L"0"), INT_ATTR(L"itemiconwidth", L"0"), INT_ATTR(L"itemiconheight", L"0"),
    STYLE_ATTR(L"sortstyle"), INT_ATTR(L"sortx", L"0"), INT_ATTR(L"sorty", L"0"), INT_ATTR(L"sortwidth", L"0"),
    INT_ATTR(L"sortheight", L"0"), IMAGE_ATTR(L"sepimage"), INT_ATTR(L"sepwidth", L"0"),
    BOOL_ATTR(L"showcheckbox", L"false"), INT_ATTR(L"checkboxx", L"0"), INT_ATTR(L"checkboxy", L"0"),
    INT_ATTR(L"checkboxwidth", L"0"), INT_ATTR(L"checkboxheight", L"0"), IMAGE_ATTR(L"checkboximage"),
    NAME_ATTR(L"listctrl"),
};
const duCatalogueAttribute kTreeListItem[] = {
    INT_ATTR(L"indentx", L"0"), STYLE_ATTR(L"indentstyle"), INT_ATTR(L"indentwidth", L"0"),
    INT_ATTR(L"indentheight", L"0"), IMAGE_ATTR(L"checkboximage"), INT_ATTR(L"checkboxwidth", L"0"),
    INT_ATTR(L"checkboxheight", L"0"), INT_ATTR(L"indentspace", L"0"), INT_ATTR(L"checkboxspace", L"0"),
    INT_ATTR(L"expandspace", L"0"),
};
const duCatalogueAttribute kLink[] = {
    URL_ATTR(L"url"),
};
const duCatalogueAttribute kStaticEx[] = {
    FONT_ATTR(L"font"), INT_ATTR(L"linespace", L"0"), COLOR_ATTR(L"textcolor", L"RGB(0,0,0)"),
    BOOL_ATTR(L"autosize", L"false"),
};
// Multi-line edit does not inherit edit. It repeats the font and color attributes with the same
// defaults but has no borders and no readonly, password or number flags.
const duCatalogueAttribute kMLEdit[] = {
    NAME_ATTR(L"vertscrollbar"), NAME_ATTR(L"horzscrollbar"), FONT_ATTR(L"font"),
    COLOR_ATTR(L"textcolor", L"RGB(0,0,0)"), COLOR_ATTR(L"selectcolor", L"RGB(51,153,255)"),
    COLOR_ATTR(L"selecttextcolor", L"RGB(255,255,255)"),
};

// ENTRY counts attrs with std::size, so attrs must be a real array, not a pointer. It sets no
// timer and no hook.
#define ENTRY(tag, cls, base, inherits, attrs) {tag, cls, base, inherits, attrs, std::size(attrs), DU_TIMER_NONE, false}
// BARE is for tags with no attributes of their own and nothing inherited.
#define BARE(tag, cls, base) {tag, cls, base, nullptr, nullptr, 0, DU_TIMER_NONE, false}
// The same with a timer period and the message-hook flag.
#define TIMED(tag, cls, base, inherits, attrs, period, hook) {tag, cls, base, inherits, attrs, std::size(attrs), period, hook}

// Each entry holds the tag, class name, base class name, the tag whose attributes it inherits, its
// own attributes and their count, a timer period and the message-hook flag. Combobox and spin
// inherit edit's attributes, while reportview, treectrl and listctrl inherit scrollview's.
// Treelistctrl is written out because it has no array of its own for std::size yet must inherit
// listctrl.
const duCatalogueEntry kCatalogue[] = {
    TIMED(L"edit", L"duEdit", L"duPlugin", nullptr, kEdit, 100, true),
    TIMED(L"scrollbar", L"duScroll", L"duPlugin", nullptr, kScrollBar, 100, false),
    ENTRY(L"scrollview", L"duScrollView", L"duPlugin", nullptr, kScrollView),
    ENTRY(L"reportview", L"duReportView", L"duScrollView", L"scrollview", kReportView),
    TIMED(L"listbox", L"duListBox", L"duPlugin", nullptr, kListBox, 30, false),
    TIMED(L"combobox", L"duComboBox", L"duEdit", L"edit", kCombo, 100, true),
    TIMED(L"listboxex", L"duListBoxEx", L"duPlugin", nullptr, kListBoxEx, DU_TIMER_NONE, true),
    ENTRY(L"impanelnode", L"duIMPanelNode", L"duPlugin", nullptr, kIMPanelNode),
    TIMED(L"scrollcontainer", L"duScrollContainer", L"duPlugin", nullptr, kScrollContainer, DU_TIMER_NONE, true),
    TIMED(L"spin", L"duSpin", L"duEdit", L"edit", kSpin, 100, true),
    BARE(L"hwndobj", L"duHwndObj", L"duPlugin"),
    TIMED(L"gifctrl", L"duGifCtrl", L"duPlugin", nullptr, kGifCtrl, DU_TIMER_FRAME_DELAY, false),
    TIMED(L"ledtimer", L"duLEDTimer", L"duPlugin", nullptr, kLedTimer, 1000, false),
    TIMED(L"menubar", L"duMenuBar", L"duPlugin", nullptr, kMenuBar, DU_TIMER_NONE, true),
    ENTRY(L"outlookbar", L"duOutlookBar", L"duPlugin", nullptr, kOutlookBar),
    ENTRY(L"progress", L"duProgress", L"duPlugin", nullptr, kProgress),
    ENTRY(L"slider", L"duSlider", L"duPlugin", nullptr, kSlider),
    ENTRY(L"splitter", L"duSplitter", L"duPlugin", nullptr, kSplitter),
    ENTRY(L"treectrl", L"duTreeCtrl", L"duScrollView", L"scrollview", kTreeCtrl),
    ENTRY(L"link", L"duLink", L"duPlugin", nullptr, kLink),
    BARE(L"xmlstatic", L"duXmlStatic", L"duPlugin"),
    ENTRY(L"staticex", L"duStaticEx", L"duPlugin", nullptr, kStaticEx),
    ENTRY(L"menuitem", L"duMenuItem", L"duPlugin", nullptr, kMenuItem),
    ENTRY(L"page", L"duPage", L"duPlugin", nullptr, kPage),
    ENTRY(L"headerctrl", L"duHeaderCtrl", L"duPlugin", nullptr, kHeaderCtrl),
    TIMED(L"listctrl", L"duListCtrl", L"duScrollView", L"scrollview", kListCtrl, DU_TIMER_NONE, true),
    {L"treelistctrl", L"duTreeListCtrl", L"duListCtrl", L"listctrl", nullptr, 0, DU_TIMER_NONE, true},
    ENTRY(L"treelistitem", L"duTreeListItem", L"duPlugin", nullptr, kTreeListItem),
    ENTRY(L"flash", L"duFlash", L"duHwndObj", nullptr, kFlash),
    TIMED(L"animation", L"duAnimation", L"duPlugin", nullptr, kAnimation, DU_TIMER_NONE, true),
    ENTRY(L"pie", L"duPie", L"duPlugin", nullptr, kPie),
    BARE(L"menu", L"duMenu", L"duPlugin"),
    TIMED(L"mledit", L"duMLEdit", L"duPlugin", nullptr, kMLEdit, 100, true),
    ENTRY(L"remotectrl", L"duRemoteCtrl", L"duPlugin", nullptr, kRemoteCtrl),
};

}  // namespace

// Returns the whole static table and, when count is not null, the number of entries in it.
const duCatalogueEntry* duGetControlCatalogue(size_t* count)
{
    if (count)
        *count = std::size(kCatalogue);
    return kCatalogue;
}

const duCatalogueEntry* duFindCatalogueEntry(LPCWSTR tag)
{
    for (const duCatalogueEntry& entry : kCatalogue) {
        // Case-insensitive match. A null tag finds nothing, and if a tag were listed twice the
        // first entry would win.
        if (tag && duEqualsNoCase(entry.tag, tag))
            return &entry;
    }
    return nullptr;
}

// Base attributes come first, then the entry's own. Combobox yields edit's list followed by
// window, windowheight and listbox. Inheritance recurses, so treelistctrl gets scrollview's three,
// then listctrl's headerctrl. A name defined by both base and entry appears twice.
std::vector<duCatalogueAttribute> duCatalogueAttributes(const duCatalogueEntry& entry)
{
    std::vector<duCatalogueAttribute> attributes;
    if (entry.inherits) {
        // An inherits name that matches no entry adds nothing, and the entry's own list is still
        // returned.
        if (const duCatalogueEntry* base = duFindCatalogueEntry(entry.inherits))
            attributes = duCatalogueAttributes(*base);
    }
    if (entry.attributes)
        attributes.insert(attributes.end(), entry.attributes, entry.attributes + entry.attributeCount);
    return attributes;
}

// Lists the tags the factory cannot build. It creates one control per catalogue entry through
// duCreateControl, so calling it has the cost of building every control once.
std::vector<std::wstring> duUnbuiltCatalogueTags()
{
    std::vector<std::wstring> tags;
    for (const duCatalogueEntry& entry : kCatalogue) {
        duPlugin* plugin = duCreateControl(entry.tag);
        if (plugin)
            plugin->Destroy();
        else
            tags.push_back(entry.tag);
    }
    return tags;
}
