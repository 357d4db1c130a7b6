// The control factory: skin tag (any case) -> a new control of its class. Each control family
// registers its own tags from its own source file through a registration function that the
// engine calls explicitly (duRegisterEngineControls), so static linking cannot drop it.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

class duPlugin;
class duResManager;

// Makes a control with its class's defaults; the caller owns it.
using duControlCreator = duPlugin* (*)();
// Called by ChangeSkin for every control of the tag in every attached window, once the new
// resource manager is installed (controls that keep GDI objects made from resources refetch them).
using duSkinChangeHandler = void (*)(duPlugin* plugin, duResManager* resources);

// Registers or replaces the creator of a tag; 0 for a null or empty tag or a null creator.
int duRegisterControl(LPCWSTR tag, duControlCreator creator, duSkinChangeHandler onSkinChange = nullptr);
// Removes a tag (tests); 1 when it was registered.
int duUnregisterControl(LPCWSTR tag);

// A new control for the tag with its type information assigned, or null for an unknown tag.
duPlugin* duCreateControl(LPCWSTR tag);
// Every registered tag in lower case, sorted (for tools that check skins).
std::vector<std::wstring> duRegisteredControlTags();
// The skin-change handler of a tag, or null.
duSkinChangeHandler duGetSkinChangeHandler(LPCWSTR tag);

// The engine's own families, each defined in its family's source file (a family adds its
// function here and its call to duRegisterEngineControls in du_control_factory.cpp).
// duRegisterEngineControls calls every one of them; the factory runs it before its first lookup.
// The control library has its own entry point that the application calls after InitDirectUI.
void duRegisterEngineControls();
void duRegisterWindowControls();  // duwindow (du_window.cpp)
void duRegisterLayoutControls();  // layout, gridlayout (du_layout.cpp)
void duRegisterButtonControls();  // button, checkbox, radio, tabbutton, static (du_button.cpp)
