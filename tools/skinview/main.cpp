// skinview: the skin previewer for skin authors.
//   skinview SKIN [--window NAME]...          every template (or the named ones) in a live window
//   skinview SKIN --png OUT --window NAME ...  one window's back buffer as a PNG
//   skinview SKIN --list                       the templates, their control trees and roles
//   skinview SKIN --check                      the lint: every mistake with its place in config.xml
//   --scale PERCENT                            any of them at that display scale
// SKIN is a ZIP archive or a folder holding config.xml. Errors are one line on standard error;
// exit status 0 on success, 1 for a bad skin or a failed step (or a lint error), 2 for a bad
// command line. Script errors print with their place in the script in every mode.
#include "console_text.h"
#include "du_control_library.h"
#include "paint/du_dpi.h"
#include "window/du_engine.h"
#include "script/du_script.h"
#include "live_preview.h"
#include "preview_skin.h"
#include "skin_lint.h"
#include "skinview_options.h"
#include "snapshot.h"

#include <windows.h>
#include <objbase.h>
#include <shellapi.h>

#include <vector>

namespace {

std::vector<std::wstring> Arguments()
{
    std::vector<std::wstring> arguments;
    int count = 0;
    LPWSTR* values = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    for (int i = 1; values && i < count; ++i)
        arguments.push_back(values[i]);
    ::LocalFree(values);
    return arguments;
}

int g_scriptErrors = 0;

void PrintScriptError(const duScriptError& error)
{
    ++g_scriptErrors;
    PrintLine(L"DirectUI.js:" + std::to_wstring(error.line) + L":" + std::to_wstring(error.column) +
              L": script error: " + error.description);
}

int Check(const PreviewSkin& skin)
{
    const std::vector<LintFinding> findings = LintSkin(skin);
    for (const LintFinding& finding : findings)
        PrintLine(FormatFinding(finding));
    return HasErrors(findings) || g_scriptErrors ? 1 : 0;
}

int OneShot(const SkinviewOptions& options)
{
    PreviewSkin skin;
    if (!skin.Open(options.skin)) {
        PrintError(skin.error());
        return 1;
    }
    if (options.mode == SkinviewOptions::Check)
        return Check(skin);
    for (const std::wstring& warning : skin.warnings())
        PrintWarning(warning);
    if (options.mode == SkinviewOptions::List)
        return ListTemplates(skin);
    const std::wstring& name = options.windows.front();
    if (!skin.HasTemplate(name)) {
        PrintError(L"no window template named " + name + L" (the skin has " + skin.TemplateList() + L")");
        return 1;
    }
    return WriteWindowPng(skin, options);
}

}  // namespace

int main()
{
    SkinviewOptions options;
    std::wstring error;
    if (!ParseSkinviewOptions(Arguments(), &options, &error)) {
        PrintError(error + L"\n" + kSkinviewUsage);
        return 2;
    }
    // Before the engine: the picture files are written through COM.
    ::CoInitialize(nullptr);
    InitDirectUI();
    duRegisterControlLibrary();
    // Every window of the preview is drawn at the chosen scale, whatever the display's.
    if (options.scale)
        duSetDpiOverride((DU_DEFAULT_DPI * options.scale + 50) / 100);
    duSetScriptErrorHandler(&PrintScriptError);
    const int result = options.mode == SkinviewOptions::Live ? RunLivePreview(options) : OneShot(options);
    UninitDirectUI();
    ::CoUninitialize();
    return result;
}
