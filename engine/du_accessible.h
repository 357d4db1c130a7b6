// Accessibility of skin windows: the IAccessible tree that a window host answers WM_GETOBJECT
// (OBJID_CLIENT) with, the roles of the control types, and the events that tell assistive
// technology about changes (NotifyWinEvent).
//
// Design:
// - One accessible object per request, built over the live control tree: a control's object holds
//   the control's script shell, so an object whose control is gone answers RPC_E_DISCONNECTED
//   exactly as a script's reference does, never touching freed memory.
// - Children are the visible children of a control, in skin order. Events name controls by a
//   negative id that is unique in the process; the window's client object resolves any such id.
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

// What a control type is to assistive technology.
struct duAccessibleRole {
    LONG role = 10;                     // ROLE_SYSTEM_*; the default is ROLE_SYSTEM_CLIENT
    LPCWSTR action = nullptr;           // default action; null: none
    LPCWSTR checkedAction = nullptr;    // default action while checked; null: `action`
    bool focusable = false;             // takes the keyboard focus, reached by Tab
    duAccessibleCheck check = duAccessibleCheck::None;
    LPCWSTR (*tooltip)(duPlugin*) = nullptr;  // the control's tooltip text, when it has one
    bool typesTab = false;  // while it has the focus, Tab is typed into it and Ctrl+Tab moves on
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

// The accessible name: the text, else the tooltip, else the control's name.
std::wstring duAccessibleName(duPlugin* plugin);
// The role as the system words it ("push button"), for listings.
std::wstring duAccessibleRoleText(LONG role);

// The control's id in events (CHILDID_SELF for a window's root control), and back: the live
// control of an id, or null.
LONG duAccessibleId(duPlugin* plugin);
duPlugin* duAccessibleControlOf(LONG id);

// WM_GETOBJECT and the posted default action; true when the message was answered (*result).
bool duAccessibleMessage(duWindowHost* host, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);

// Events about a control of an attached window; nothing for controls that are not live or not
// attached. State changes are reported only for the states the control's role shows.
void duAccessibleEvent(duPlugin* plugin, DWORD event);
void duAccessibleCheckChanged(duPlugin* plugin);
// The name changed (SetText); a progress bar also reports its value.
void duAccessibleTextChanged(duPlugin* plugin);
// The window's focus control, when the window has the keyboard focus.
void duAccessibleFocusChanged(duWindowHost* host);
// Asks screen readers to announce the window (EVENT_SYSTEM_ALERT), e.g. a pop-up that appeared
// without taking the focus.
void duAccessibleAlert(HWND hwnd);

// Forgets what was kept about a control that is being destroyed (its id and role).
void duAccessibleForget(duPlugin* plugin);
