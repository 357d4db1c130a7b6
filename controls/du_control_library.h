// The control library's entry point: registers every built family's tags with the engine's
// control factory. Programs that preview or test any skin call it after InitDirectUI; the update
// program, whose skin needs none of these controls, does not link the library.
#pragma once

// Registers every family below (repeating it is harmless).
void duRegisterControlLibrary();

// One function per family, each defined in its family's source file.
void duRegisterScrollControls();  // scrollbar, scrollview, scrollcontainer (du_scroll.cpp)
void duRegisterListControls();    // listbox, listboxex, impanelnode (du_list_box.cpp)
// gifctrl, ledtimer, progress, slider, splitter, animation, pie (du_progress.cpp)
void duRegisterIndicatorControls();
void duRegisterRichStaticControls();  // link, xmlstatic, staticex (du_link.cpp)
void duRegisterMenuControls();        // menubar, menuitem, menu (du_menu.cpp)
void duRegisterNavigationControls();  // outlookbar, page (du_outlook_bar.cpp)
void duRegisterHostedControls();      // hwndobj, flash, remotectrl (du_hwnd_obj.cpp)
void duRegisterViewControls();        // treectrl, reportview (du_tree_ctrl.cpp)
// headerctrl, listctrl, treelistctrl, treelistitem (du_list_ctrl.cpp)
void duRegisterListCtrlControls();
void duRegisterTextEntryControls();   // edit, spin, combobox (du_edit.cpp)
void duRegisterMLEditControls();      // mledit (du_ml_edit.cpp)
// Roles, values, states and items of the library's tags for assistive technology
// (du_control_accessible.cpp).
void duRegisterControlAccessibility();
