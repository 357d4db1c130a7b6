// Command-line parsing of skinview.
#include "skinview_options.h"

#include <cwchar>
#include <cwctype>

// Printed with parse errors. Each mode has its own line, and CHANGE options apply in the order
// given.
const wchar_t kSkinviewUsage[] =
    L"usage: skinview SKIN [--window NAME]... [--size WxH] [--scale PERCENT] [CHANGE]...\n"
    L"       skinview SKIN --png OUT --window NAME [--size WxH] [--scale PERCENT] [CHANGE]... [--hover CONTROL] "
    L"[--press CONTROL]\n"
    L"       skinview SKIN --list [--scale PERCENT]\n"
    L"       skinview SKIN --check\n"
    L"SKIN is a ZIP archive or a folder holding config.xml; a folder is reloaded whenever a file in it changes.\n"
    L"--scale draws the skin at that display scale (100 is the skin's own pixels; 125, 150, 200 ...).\n"
    L"CHANGE is --show CONTROL, --hide CONTROL or --text CONTROL=TEXT, applied in the order given.";

namespace {

// A positive decimal number of at most five digits.
bool ParseDimension(const std::wstring& text, int* value)
{
    // Five digits at most, so the value stays at or below 99999 with no overflow. A sign is
    // refused because it is not a digit. "0" is written to *value but returns false.
    if (text.empty() || text.size() > 5)
        return false;
    int result = 0;
    for (wchar_t c : text) {
        if (!std::iswdigit(c))
            return false;
        result = result * 10 + (c - L'0');
    }
    *value = result;
    return result > 0;
}

bool ParseSize(const std::wstring& text, int* width, int* height)
{
    // Splits at the first lower-case 'x': "201x90" gives 201 and 90, while "201X90" and "201x90x3"
    // fail.
    const size_t x = text.find(L'x');
    return x != std::wstring::npos && ParseDimension(text.substr(0, x), width) &&
           ParseDimension(text.substr(x + 1), height);
}

}  // namespace

bool ParseSkinviewOptions(const std::vector<std::wstring>& arguments, SkinviewOptions* options,
                          std::wstring* error)
{
    // Parsed into a local, so *options is written only when everything succeeds.
    SkinviewOptions parsed;
    bool list = false, check = false;
    // Stores the reason and returns false, so each failure is a single return.
    auto fail = [error](const std::wstring& reason) {
        *error = reason;
        return false;
    };
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::wstring& argument = arguments[i];
        // Only flags are set here; the clashes between modes are checked after the loop.
        if (argument == L"--list" || argument == L"--check") {
            (argument == L"--list" ? list : check) = true;
            continue;
        }
        // Any argument not starting with "--" is taken as the skin, even one starting with a
        // single '-'; a second such argument is an error.
        if (argument.compare(0, 2, L"--") != 0) {
            if (!parsed.skin.empty())
                return fail(L"more than one skin: " + argument);
            parsed.skin = argument;
            continue;
        }
        static const wchar_t* const kWithValue[] = {L"--window", L"--png",   L"--size",  L"--show", L"--hide",
                                                    L"--text",   L"--hover", L"--press", L"--scale"};
        bool known = false;
        for (const wchar_t* name : kWithValue)
            known = known || argument == name;
        if (!known)
            return fail(L"unknown option " + argument);
        // The value is always the next argument, even one starting with "--": "--window --png"
        // names a window "--png".
        if (i + 1 >= arguments.size() || arguments[i + 1].empty())
            return fail(argument + L" needs a value");
        const std::wstring& value = arguments[++i];
        if (argument == L"--window") {
            parsed.windows.push_back(value);
        } else if (argument == L"--png") {
            parsed.png = value;
        } else if (argument == L"--size") {
            if (!ParseSize(value, &parsed.width, &parsed.height))
                return fail(L"--size wants WIDTHxHEIGHT in pixels, e.g. 201x90: " + value);
        } else if (argument == L"--scale") {
            // The five-digit parse is followed by the 25 to 800 range, so "900" and "10" are both
            // refused.
            if (!ParseDimension(value, &parsed.scale) || parsed.scale < 25 || parsed.scale > 800)
                return fail(L"--scale wants a percentage from 25 to 800, e.g. 150: " + value);
        } else if (argument == L"--show" || argument == L"--hide") {
            parsed.changes.push_back({argument == L"--show" ? ControlChange::Show : ControlChange::Hide, value, L""});
        } else if (argument == L"--text") {
            const size_t equals = value.find(L'=');
            // equals == 0 means an empty control name. The text itself may be empty: "title=" sets
            // an empty text.
            if (equals == 0 || equals == std::wstring::npos)
                return fail(L"--text wants CONTROL=TEXT: " + value);
            // Split at the first '=', so the text may contain '=': "a=b=c" sets a to "b=c".
            parsed.changes.push_back({ControlChange::Text, value.substr(0, equals), value.substr(equals + 1)});
        } else if (argument == L"--hover") {
            parsed.hover = value;
        } else {
            // Only --press reaches here, because --window through --hover are handled above.
            parsed.press = value;
        }
    }
    if (parsed.skin.empty())
        return fail(L"no skin given");
    const bool input = !parsed.hover.empty() || !parsed.press.empty();
    // width is non-zero only after a valid --size, because ParseDimension rejects 0. --scale is
    // not counted, so it may come with --list or --check.
    const bool others = !parsed.png.empty() || !parsed.windows.empty() || !parsed.changes.empty() || input ||
                        parsed.width;
    // --list and --check each exclude the other and every other option.
    if (list || check) {
        const wchar_t* option = list ? L"--list" : L"--check";
        if (others || (list && check))
            return fail(std::wstring(option) + L" takes no other option");
        parsed.mode = list ? SkinviewOptions::List : SkinviewOptions::Check;
    } else if (!parsed.png.empty()) {
        if (parsed.windows.size() != 1)
            return fail(L"--png needs exactly one --window");
        parsed.mode = SkinviewOptions::Png;
    } else if (input) {
        return fail(L"--hover and --press need --png");
    }
    *options = parsed;
    return true;
}
