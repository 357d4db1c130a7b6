// skinview's two one-shot modes: --png (one window painted, changed and touched as the command
// line says, its back buffer written as a PNG) and --list (every template attached to a hidden
// window and its control tree printed with the rectangles the placement gave).
#pragma once

#include "skinview_options.h"

class PreviewSkin;

// Exit codes: 0 written, 1 a control or the output file failed (the error is printed).
int WriteWindowPng(const PreviewSkin& skin, const SkinviewOptions& options);
// One line per control, children indented under their parent, with what a screen reader says:
//   <tag> "<name>" <left>,<top> <width>x<height>[ hidden| hidden through <ancestor>] | <role> "<accessible name>"
// in the window's client coordinates. Exit code 0, or 1 when a template does not attach.
int ListTemplates(const PreviewSkin& skin);
