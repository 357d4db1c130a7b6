// The lint of skinview (--check, and after each load in the live preview): the mistakes a skin
// loads with in silence, each with its place in config.xml. What a control tag reads comes from
// the engine's registration tables (du_control_attributes.h), so tags registered later by the
// control library are checked without changes here; the theme's elements, which the resource
// classes read directly, are described by a table of this file.
#pragma once

#include <string>
#include <vector>

class PreviewSkin;

struct LintFinding {
    enum Severity { Warning, Error } severity;
    int line;
    int column;
    std::wstring message;
};

// The findings in document order (the placement checks of each window after its elements).
std::vector<LintFinding> LintSkin(const PreviewSkin& skin);

// "config.xml:12:5: error: unknown attribute 'lft' on <button> (did you mean 'left'?)"
std::wstring FormatFinding(const LintFinding& finding);

bool HasErrors(const std::vector<LintFinding>& findings);
