// Script shells: the form in which engine objects reach a skin script. A shell is a small IDispatch
// with an ordinary COM reference count that forwards to its engine object. The script's references
// count on the shell, never on the object, so an owner may destroy an object whatever the script
// still holds: the shell is cut off, stays until the script's last Release, and answers every call
// with RPC_E_DISCONNECTED instead of touching freed state.
//
// Design:
// - One shell per live object, made on first use, so that the script sees one identity.
// - Calls through a shell reach the object with engine pointers only: shells among the
//   arguments are replaced by their objects (null once cut off), and engine objects in results
//   are handed back as their shells.
// - Objects are cut off from their shells when they are destroyed (duObject's Destroy) and, for
//   controls, already when they leave the live registry.
#pragma once

#include "com_ptr.h"

#include <oaidl.h>

class duObject;

// The shell of an engine object, with a reference for the caller; null for null.
ComPtr<IDispatch> duScriptShellOf(duObject* object);
// Cuts the object off its shell, if it has one.
void duDetachScriptShell(duObject* object);
// The object behind a shell; null once it is cut off, and for anything that is not a shell.
duObject* duScriptShellTarget(IUnknown* pointer);
// True when the pointer is a shell (live or cut off).
bool duIsScriptShell(IUnknown* pointer);
// The number of shells that exist (tests).
size_t duScriptShellCount();
