// Accessibility of skin windows: the IAccessible tree that a window host answers WM_GETOBJECT
// (OBJID_CLIENT) with, the roles of the control types, and the events that tell assistive
// technology about changes (NotifyWinEvent).
//
// Design:
// - One accessible object per request, built over the live control tree: a control's object holds
//   the control's script shell, so an object whose control is gone answers RPC_E_DISCONNECTED
//   exactly as a script's reference does, never touching freed memory.
// - Children are the visible children of a control, in skin order. Layouts that only arrange
//   their children are left out unless the skin names them (their children are their parent's);
//   a run of sibling tabs sits in a page tab list of its own; a control that keeps items itself
//   (list rows, tree items) has them as children before its child controls.
// - Names are what a person should hear: the skin's accname, else the text of the control its
//   acclabel names, else its text (an edit's text is its value, never its name), else its
//   tooltip, else nothing. A password edit is protected: its value is refused.
// - Events name controls and items by a negative id that is unique in the process; the window's
//   client object resolves any such id.
// - Roles come from the control's tag (a table the control families extend through
//   duRegisterAccessibleRole); an application may give one control another role (a percentage
//   text shown as a progress bar).
// - Default actions are posted to the window and run as a click through the input routing, so a
//   screen reader never waits for what the click starts.
#pragma once

#include <windows.h>

#include <string>

class duPlugin;
class duWindowHost;

// How a control's checked state (state bits 0xFF00) shows to assistive technology.
enum class duAccessibleCheck { None, Checked, Selected };

// The items a control keeps itself (rows of a list, items of a tree), by index in display order.
struct duAccessibleItems {
    LONG role;                                     // ROLE_SYSTEM_LISTITEM, ROLE_SYSTEM_OUTLINEITEM ...
    int (*count)(duPlugin*);
    std::wstring (*name)(duPlugin*, int index);
    LONG (*state)(duPlugin*, int index);           // STATE_SYSTEM_SELECTED, _EXPANDED ...
    RECT (*rect)(duPlugin*, int index);            // control-local
    int (*current)(duPlugin*);                     // the selected item, or -1
    int (*select)(duPlugin*, int index);           // selects it; 0 when it cannot; null: no selection
    std::wstring (*value)(duPlugin*, int index);   // null: items have no value
};

// What a control type is to assistive technology.
struct duAccessibleRole {
    LONG role = 10;                     // ROLE_SYSTEM_*; the default is ROLE_SYSTEM_CLIENT
    LPCWSTR action = nullptr;           // default action; null: none
    LPCWSTR checkedAction = nullptr;    // default action while checked; null: `action`
    bool focusable = false;             // takes the keyboard focus, reached by Tab
    duAccessibleCheck check = duAccessibleCheck::None;
    LPCWSTR (*tooltip)(duPlugin*) = nullptr;  // the control's tooltip text, when it has one
    bool typesTab = false;  // while it has the focus, Tab is typed into it and Ctrl+Tab moves on
    bool arranges = false;  // only arranges its children: left out of the tree unless named or showing a text
    bool textIsValue = false;  // the text is what the user typed: the value, never the name
    std::wstring (*contentName)(duPlugin*) = nullptr;  // what its content reads as, in place of its text (markup)
    bool (*value)(duPlugin*, std::wstring*) = nullptr;  // the control's value; false: none
    LONG (*states)(duPlugin*) = nullptr;  // states beyond the base's (protected, expanded ...)
    const duAccessibleItems* items = nullptr;  // the items it keeps itself; null: none
    LONG rowRole = 0;  // its child controls are rows of this role (a list of child rows); 0: none
    bool childrenAreItems = false;  // its child controls (but scroll bars) are read through its items
    LONG (*rowStates)(duPlugin* list, duPlugin* row) = nullptr;  // a row's states (its selection)
};

// Registers or replaces the role record of a skin tag (any case). 0 for a null or empty tag.
int duRegisterAccessibleRole(LPCWSTR tag, const duAccessibleRole& role);
// The record of the control's tag (the default record for unknown tags).
const duAccessibleRole& duGetAccessibleRole(duPlugin* plugin);
// The role the control shows: the one the application set, else the record's.
LONG duAccessibleRoleOf(duPlugin* plugin);
// Gives one control another role (ROLE_SYSTEM_PROGRESSBAR turns a percentage text into a progress
// bar whose value is the percentage). 0 for a control that is not live.
int duSetAccessibleRole(duPlugin* plugin, LONG role);

// The accessible name: the skin's accname, else the text of the control acclabel names, else the
// text (not for controls whose text is their value), else the tooltip, else empty.
std::wstring duAccessibleName(duPlugin* plugin);
// What a row of controls reads as: the names of its shown controls in order, ", " between them.
std::wstring duAccessibleRowName(duPlugin* row);
// The accessible value; false when the control has none or refuses it (a password edit).
bool duAccessibleValue(duPlugin* plugin, std::wstring* value);
// The states the control shows (STATE_SYSTEM_*).
LONG duAccessibleState(duPlugin* plugin);
// Whether the control is an object of its own in the tree (false for layouts that only arrange
// their children: no accname, no acclabel and no text).
bool duAccessibleExposed(duPlugin* plugin);
// The role as the system words it ("push button"), for listings.
std::wstring duAccessibleRoleText(LONG role);

// The control's id in events (CHILDID_SELF for a window's root control), and back: the live
// control of an id, or null.
LONG duAccessibleId(duPlugin* plugin);
duPlugin* duAccessibleControlOf(LONG id);
// Parts of a control an id may name besides the control itself: one of its items (index >= 0)
// or the page tab list its run of tabs sits in.
enum : int { DU_ACC_SELF = -1, DU_ACC_TABLIST = -2 };
LONG duAccessiblePartId(duPlugin* plugin, int part);
// The live control of an id and the part it names (DU_ACC_SELF for plain control ids), or null.
duPlugin* duAccessiblePartOf(LONG id, int* part);

// WM_GETOBJECT and the posted default action; true when the message was answered (*result).
bool duAccessibleMessage(duWindowHost* host, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);

// Events about a control of an attached window; nothing for controls that are not live or not
// attached. State changes are reported only for the states the control's role shows.
void duAccessibleEvent(duPlugin* plugin, DWORD event);
// The control's value changed (EVENT_OBJECT_VALUECHANGE); nothing when it is the value reported
// last.
void duAccessibleValueChanged(duPlugin* plugin);
// An event about one item of a control (EVENT_OBJECT_SELECTION when the list's selection moves).
void duAccessibleItemEvent(duPlugin* plugin, int index, DWORD event);
void duAccessibleCheckChanged(duPlugin* plugin);
// A tab became the selected one of its row, or stopped being it.
void duAccessibleSelectedChanged(duPlugin* plugin, bool selected);
// A notification the control sent its window (DUM_*): edits, sliders and lists report their value
// or selection through it.
void duAccessibleNotified(duPlugin* plugin, UINT code);
// The name changed (SetText); a progress bar also reports its value, and a control whose text is
// its value reports only the value.
void duAccessibleTextChanged(duPlugin* plugin);
// The window's focus control, when the window has the keyboard focus.
void duAccessibleFocusChanged(duWindowHost* host);
// Asks screen readers to announce the window (EVENT_SYSTEM_ALERT), e.g. a pop-up that appeared
// without taking the focus.
void duAccessibleAlert(HWND hwnd);

// Forgets what was kept about a control that is being destroyed (its id and role).
void duAccessibleForget(duPlugin* plugin);
