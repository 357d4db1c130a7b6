// The control library's registration of all its families.
#include "du_control_library.h"

#include "du_accessible.h"

#include <oleacc.h>

#include <cwchar>

namespace {

using RegisterFamily = void (*)();

// Factory order of the families; later families add their line here.
const RegisterFamily kFamilies[] = {
    duRegisterScrollControls,
    duRegisterListControls,
    duRegisterIndicatorControls,
    duRegisterRichStaticControls,
    duRegisterMenuControls,
    duRegisterNavigationControls,
    duRegisterHostedControls,
    duRegisterViewControls,
    duRegisterListCtrlControls,
    duRegisterTextEntryControls,
    duRegisterMLEditControls,
};

// What each library tag is to assistive technology; tags left out show as plain clients.
struct TagRole {
    LPCWSTR tag;
    LONG role;
    LPCWSTR action;
    bool focusable;
};

const TagRole kTagRoles[] = {
    {L"scrollbar", ROLE_SYSTEM_SCROLLBAR, nullptr, false},
    {L"scrollview", ROLE_SYSTEM_PANE, nullptr, false},
    {L"scrollcontainer", ROLE_SYSTEM_PANE, nullptr, false},
    {L"listbox", ROLE_SYSTEM_LIST, nullptr, true},
    {L"listboxex", ROLE_SYSTEM_LIST, nullptr, true},
    {L"impanelnode", ROLE_SYSTEM_GROUPING, nullptr, false},
    {L"progress", ROLE_SYSTEM_PROGRESSBAR, nullptr, false},
    {L"slider", ROLE_SYSTEM_SLIDER, nullptr, true},
    {L"splitter", ROLE_SYSTEM_SEPARATOR, nullptr, false},
    {L"pie", ROLE_SYSTEM_CHART, nullptr, false},
    {L"ledtimer", ROLE_SYSTEM_STATICTEXT, nullptr, false},
    {L"gifctrl", ROLE_SYSTEM_ANIMATION, nullptr, false},
    {L"animation", ROLE_SYSTEM_ANIMATION, nullptr, false},
    {L"link", ROLE_SYSTEM_LINK, L"jump", true},
    {L"xmlstatic", ROLE_SYSTEM_STATICTEXT, nullptr, false},
    {L"staticex", ROLE_SYSTEM_STATICTEXT, nullptr, false},
    {L"menubar", ROLE_SYSTEM_MENUBAR, nullptr, false},
    {L"menu", ROLE_SYSTEM_MENUPOPUP, nullptr, false},
    {L"menuitem", ROLE_SYSTEM_MENUITEM, L"execute", true},
    {L"outlookbar", ROLE_SYSTEM_PAGETABLIST, nullptr, false},
    {L"page", ROLE_SYSTEM_PAGETABLIST, nullptr, false},
    {L"remotectrl", ROLE_SYSTEM_PANE, nullptr, false},
    {L"treectrl", ROLE_SYSTEM_OUTLINE, nullptr, false},
    {L"reportview", ROLE_SYSTEM_TABLE, nullptr, false},
    {L"headerctrl", ROLE_SYSTEM_COLUMNHEADER, nullptr, false},
    {L"listctrl", ROLE_SYSTEM_LIST, nullptr, false},
    {L"treelistctrl", ROLE_SYSTEM_OUTLINE, nullptr, false},
    {L"treelistitem", ROLE_SYSTEM_OUTLINEITEM, nullptr, false},
    {L"edit", ROLE_SYSTEM_TEXT, nullptr, true},
    {L"spin", ROLE_SYSTEM_SPINBUTTON, nullptr, true},
    {L"combobox", ROLE_SYSTEM_COMBOBOX, nullptr, true},
    {L"mledit", ROLE_SYSTEM_TEXT, nullptr, true},
};

// Tags whose focused control takes Tab as a character; Ctrl+Tab still moves the focus on.
const LPCWSTR kTabTypingTags[] = {L"mledit"};

bool IsTabTyping(LPCWSTR tag)
{
    for (LPCWSTR typing : kTabTypingTags) {
        if (std::wcscmp(typing, tag) == 0)
            return true;
    }
    return false;
}

void RegisterAccessibleRoles()
{
    for (const TagRole& row : kTagRoles) {
        duAccessibleRole role;
        role.role = row.role;
        role.action = row.action;
        role.focusable = row.focusable;
        role.typesTab = IsTabTyping(row.tag);
        duRegisterAccessibleRole(row.tag, role);
    }
}

}  // namespace

void duRegisterControlLibrary()
{
    for (RegisterFamily family : kFamilies)
        family();
    RegisterAccessibleRoles();
}
