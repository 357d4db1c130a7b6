// A screen reader's view of an IAccessible tree, one line per object, for tree table tests and
// the out-of-process reader: role, name, value and the states a person hears about.
#pragma once

#include <windows.h>

#include <oleacc.h>

#include <string>
#include <vector>

// "  push button "关闭" [focusable]": two spaces per depth, the role as the system words it, the
// name in quotes (nothing when it has none), `= "value"` when it answers one, `value refused`
// when it refuses it, then its states in brackets. Children through AccessibleChildren, as
// readers walk them (objects and simple child ids alike).
std::vector<std::wstring> ReadAccessibleTree(IAccessible* root);
// The line of one object (child CHILDID_SELF) or one simple child of `object`.
std::wstring AccessibleLine(IAccessible* object, LONG child, int depth);
