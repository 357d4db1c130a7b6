// Target "script": skin scripts made from a grammar of calls on the objects a script reaches
// (winManager, resManager, resources and the controls handed to handlers) with odd argument values
// of the declared kinds. The calls are taken from the type library the harness carries; the skin is
// the product's own, with the script as its DirectUI.js, put through every window template.
#include "fuzz_engine.h"
#include "fuzz_targets.h"

#include "core/du_type_info_cache.h"

#include <oleauto.h>

#include <map>
#include <set>
#include <vector>

namespace {

enum class ArgKind { Int, Text, Plugin, Resource, Window, Unusable };

struct Member {
    std::string name;
    std::vector<ArgKind> params;
};

// Values are of the declared kinds only: the bridge hands every argument over as its raw 32 bits,
// so a number where a text is declared is a wild pointer by the bridge's design.
// Members a script must not reach: raw tree links, handles and records it cannot make, objects
// handed to the caller (never freed by anyone), freeing the object itself, and reloading the
// skin from inside the script that the reload would destroy.
const std::set<std::string> kLeftOut = {
    "Destroy",       "SetParent",     "SetFirstChild", "SetLastChild", "SetPreSibling",  "SetNextSibling",
    "SetHwnd",       "SetGdiHandle",  "CreateResObj",  "CreateStyle",  "CloneStyle",     "CloneStyleGroup",
    "RemoveResObj",  "GetSkinFile",   "ReleaseSkinFile", "CallScript", "LoadFromXml",    "ChangeSkin",
};

// The controls and events of the product's skin, for handler names "window_control_event".
const char* const kWindows[] = {"update_window", "traymenu_window"};
const char* const kControls[] = {"update_window",   "traymenu_window", "download_layout", "download_static",
                                 "error_layout",    "redownload_btn",  "download_error",  "install_layout",
                                 "install_btn",     "install_static",  "close_btn",       "exit_btn"};
const char* const kEvents[] = {"MouseIn",  "MouseLeave", "MouseLDown", "MouseLUp",    "BtnClick",
                               "OnSize",   "SetFocus",   "KillFocus",  "ShowControl", "MouseHOver"};
const char* const kNumbers[] = {"0",           "-1",         "1",        "2147483647", "-2147483648",
                                "4294967295",  "4294967296", "1e10",     "-1e10",      "0.5",
                                "NaN",         "Infinity",   "65535",    "268435455",  "true",
                                "false",       "3",          "255",      "256",        "-32768"};
const char* const kTexts[] = {"\"\"", "\"*\"", "\"?\"", "\"%s%s%s%n\"", "\"logo\"", "\"close_btn\"",
                              "\"box_9\"", "\"default\"", "\"corner\"", "\"update_window_style\"",
                              "\"close_btn_style\"", "\"update_window\"", "\"traymenu_window\"",
                              "\"install_btn\"", "\"download_layout\"", "\"exit_btn\"", "\"\\u5fae\\u8f6f\"",
                              "\"\\ud800\"", "\"..\\\\config.xml\"", "new Array(200).join(\"n\")",
                              "new Array(5000).join(\"\\u00e9\")", "null"};
const char* const kPlugins[] = {"ctl", "ctl.GetParent()", "ctl.GetFirstChild()", "ctl.GetNextSibling()",
                                "ctl.GetPluginByName(\"close_btn\")", "ctl.GetPluginByName(\"download_layout\")",
                                "null"};
const char* const kResources[] = {"resManager.GetResObj(\"logo\", 1)", "resManager.GetResObj(\"default\", 2)",
                                  "resManager.GetResObj(\"corner\", 4)", "resManager.GetResObjByIndex(0, 5)",
                                  "null"};
const char* const kWindowValues[] = {"winManager.GetWindowHandle(0)", "winManager.GetWindowHandle(1)", "0",
                                     "-1", "ctl.GetHwnd()", "12345"};

std::map<std::string, std::vector<Member>> g_members;  // by object kind

std::string Narrow(const wchar_t* text)
{
    std::string out;
    for (; text && *text; ++text)
        out += static_cast<char>(*text);
    return out;
}

// The referenced type's name, aliases followed to their end.
std::wstring RefName(ITypeInfo* info, HREFTYPE ref)
{
    ITypeInfo* target = nullptr;
    if (FAILED(info->GetRefTypeInfo(ref, &target)) || !target)
        return {};
    BSTR name = nullptr;
    target->GetDocumentation(MEMBERID_NIL, &name, nullptr, nullptr, nullptr);
    std::wstring result = name ? name : L"";
    ::SysFreeString(name);
    target->Release();
    return result;
}

ArgKind KindOf(ITypeInfo* info, const TYPEDESC& type, const std::wstring& paramName)
{
    if (paramName == L"hwnd" || paramName == L"insertAfter")
        return ArgKind::Window;
    switch (type.vt) {
    case VT_I1: case VT_I2: case VT_I4: case VT_INT: case VT_UI1: case VT_UI2: case VT_UI4: case VT_UINT:
    case VT_BOOL:
        return ArgKind::Int;
    case VT_LPWSTR:
        return ArgKind::Text;
    case VT_PTR:
        if (type.lptdesc->vt == VT_USERDEFINED) {
            std::wstring name = RefName(info, type.lptdesc->hreftype);
            if (name == L"duPlugin")
                return ArgKind::Plugin;
            if (name == L"duResBase")
                return ArgKind::Resource;
        }
        return type.lptdesc->vt == VT_UI2 || type.lptdesc->vt == VT_I2 ? ArgKind::Text : ArgKind::Unusable;
    case VT_USERDEFINED:
        return RefName(info, type.hreftype) == L"LPCWSTR" ? ArgKind::Text : ArgKind::Unusable;
    default:
        return ArgKind::Unusable;
    }
}

std::vector<Member> MembersOf(const wchar_t* className)
{
    std::vector<Member> members;
    ITypeInfo* info = duGetTypeInfo(className);
    TYPEATTR* attributes = nullptr;
    if (!info || FAILED(info->GetTypeAttr(&attributes)) || !attributes)
        return members;
    for (UINT index = 0; index < attributes->cFuncs; ++index) {
        FUNCDESC* function = nullptr;
        if (FAILED(info->GetFuncDesc(index, &function)) || !function)
            continue;
        BSTR names[16] = {};
        UINT count = 0;
        info->GetNames(function->memid, names, 16, &count);
        Member member{Narrow(names[0]), {}};
        bool usable = !kLeftOut.count(member.name);
        for (SHORT i = 0; i < function->cParams && usable; ++i) {
            std::wstring paramName = static_cast<UINT>(i + 1) < count && names[i + 1] ? names[i + 1] : L"";
            ArgKind kind = KindOf(info, function->lprgelemdescParam[i].tdesc, paramName);
            usable = kind != ArgKind::Unusable;
            member.params.push_back(kind);
        }
        for (UINT i = 0; i < count; ++i)
            ::SysFreeString(names[i]);
        info->ReleaseFuncDesc(function);
        if (usable)
            members.push_back(member);
    }
    info->ReleaseTypeAttr(attributes);
    return members;
}

std::string Value(ArgKind kind, bool inHandler, FuzzRandom& random)
{
    switch (kind) {
    case ArgKind::Int:
        return random.Pick(kNumbers);
    case ArgKind::Text:
        return random.Pick(kTexts);
    case ArgKind::Plugin:
        return inHandler ? random.Pick(kPlugins) : "null";
    case ArgKind::Resource:
        return random.Pick(kResources);
    case ArgKind::Window:
        return inHandler || random.OneIn(2) ? random.Pick(kWindowValues) : "0";
    default:
        return "0";
    }
}

// One call on an object of a kind, usually with its declared count of arguments.
std::string Call(const std::string& object, const std::vector<Member>& members, bool inHandler, FuzzRandom& random)
{
    if (members.empty())
        return {};
    const Member& member = members[random.Below(members.size())];
    std::vector<ArgKind> params = member.params;
    if (random.OneIn(16))
        params.push_back(ArgKind::Int);
    else if (random.OneIn(16) && !params.empty())
        params.pop_back();
    std::string text = object + "." + member.name + "(";
    for (size_t i = 0; i < params.size(); ++i)
        text += (i ? ", " : "") + Value(params[i], inHandler, random);
    return text + ")";
}

std::string Statement(bool inHandler, FuzzRandom& random)
{
    struct Choice {
        const char* object;
        const char* kind;
        bool handlerOnly;
    };
    static const Choice kChoices[] = {
        {"winManager", "manager", false},
        {"resManager", "resources", false},
        {"resManager.GetResObj(\"logo\", 1)", "resource", false},
        {"resManager.GetResObjByIndex(0, 5)", "resource", false},
        {"ctl", "plugin", true},
        {"ctl.GetParent()", "plugin", true},
        {"ctl.GetPluginByName(\"close_btn\")", "plugin", true},
        {"ctl.GetPluginByName(\"error_layout\")", "plugin", true},
        {"ctl.GetFirstChild()", "plugin", true},
    };
    const Choice* choice = &random.Pick(kChoices);
    while (choice->handlerOnly && !inHandler)
        choice = &random.Pick(kChoices);
    std::string call = Call(choice->object, g_members[choice->kind], inHandler, random);
    std::string statement = "try { " + call + "; } catch (e) {}\n";
    if (random.OneIn(10)) {
        // A variable of its own: a loop spliced into another's body must not reset that one's count.
        const std::string counter = "i" + std::to_string(random.Below(1u << 20));
        return "for (var " + counter + " = 0; " + counter + " < " + (random.OneIn(2) ? "3" : "40") + "; ++" + counter +
               ") " + statement;
    }
    return statement;
}

}  // namespace

bool SetUpScriptTarget(const std::wstring& sourceRoot)
{
    if (!StartEngine(sourceRoot))
        return false;
    g_members["manager"] = MembersOf(L"duWindowManager");
    g_members["resources"] = MembersOf(L"duResManager");
    g_members["resource"] = MembersOf(L"duResBase");
    g_members["plugin"] = MembersOf(L"duPlugin");
    for (const auto& kind : g_members)
        if (kind.second.empty())
            return false;
    return true;
}

std::string GenerateScript(FuzzRandom& random)
{
    std::string script;
    for (size_t i = random.Below(6); i > 0; --i)
        script += Statement(false, random);
    for (size_t handlers = 1 + random.Below(8); handlers > 0; --handlers) {
        script += std::string("function ") + random.Pick(kWindows) + "_" + random.Pick(kControls) + "_" +
                  random.Pick(kEvents) + "(ctl, a, b) {\n";
        for (size_t i = 1 + random.Below(6); i > 0; --i)
            script += "  " + Statement(true, random);
        script += "}\n";
    }
    return script;
}

void RunScriptTarget(const std::string& input)
{
    RunSkinArchive(BuildSkinArchive(ProductConfigXml(), input.empty() ? std::string("//") : input));
}
