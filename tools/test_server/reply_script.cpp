// Reply script parsing; see reply_script.h.
#include "reply_script.h"

#include "ansi_text.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

// Strips spaces, tabs and carriage returns at both ends. This also removes the \r that getline
// leaves on CRLF lines; an all-blank line becomes empty.
std::string Trim(const std::string& text)
{
    size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return std::string();
    size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

bool ParseUnsigned(const std::string& text, uint64_t& value)
{
    // Only ASCII digits pass, so signs, spaces and "0x" are refused. strtoull sets ERANGE for
    // values above 2^64-1, which fails the check.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    errno = 0;
    value = std::strtoull(text.c_str(), nullptr, 10);
    return errno == 0;
}

bool ParseInt(const std::string& text, int& value)
{
    uint64_t number = 0;
    // The cap at INT_MAX keeps the cast exact; no negative value arrives, because ParseUnsigned
    // refuses a sign.
    if (!ParseUnsigned(text, number) || number > 0x7FFFFFFF)
        return false;
    value = static_cast<int>(number);
    return true;
}

bool ParseAmount(const std::string& text, ByteAmount& amount)
{
    // A trailing % makes the amount a percentage of at most 100: "40%" gives 40 percent, while
    // "150%" and a bare "%" fail.
    amount.percent = !text.empty() && text.back() == '%';
    std::string digits = amount.percent ? text.substr(0, text.size() - 1) : text;
    return ParseUnsigned(digits, amount.value) && (!amount.percent || amount.value <= 100);
}

bool Unescape(const std::string& text, std::string& out)
{
    out.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        // A backslash as the last character has nothing to escape, so it fails the line.
        if (++i == text.size())
            return false;
        switch (text[i]) {
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case '\\': out += '\\'; break;
        case 'x': {
            // \x needs exactly two hex digits: "\x0a" adds the single byte 0x0a, while "\x4" at
            // the end of the value fails.
            std::string hex = text.substr(i + 1, 2);
            if (hex.size() != 2 || hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
                return false;
            out += static_cast<char>(std::strtoul(hex.c_str(), nullptr, 16));
            i += 2;
            break;
        }
        default:
            return false;
        }
    }
    return true;
}

bool ReadFileText(const std::wstring& path, std::string& bytes)
{
    // Binary mode does no CRLF translation, so a body-file is served byte for byte.
    std::ifstream file(path.c_str(), std::ios::binary);
    if (!file)
        return false;
    std::ostringstream content;
    content << file.rdbuf();
    bytes = content.str();
    return true;
}

// Maps each word a script may give for ranges to its mode; matching is exact and case-sensitive.
const struct {
    const char* name;
    Reply::Ranges ranges;
} kRangeModes[] = {
    {"ignore", Reply::Ranges::Ignore},
    {"honour", Reply::Ranges::Honour},
    {"if-range-ignored", Reply::Ranges::HonourIgnoringIfRange},
    {"416", Reply::Ranges::Refuse},
    {"misfit", Reply::Ranges::Misfit},
};

bool ParseRanges(const std::string& value, Reply::Ranges& ranges)
{
    for (const auto& mode : kRangeModes)
        if (value == mode.name) {
            ranges = mode.ranges;
            return true;
        }
    return false;
}

// "cut-after" and "stall-after": "request" or an amount of body bytes.
bool ParseEnding(const std::string& value, Reply::Ending ending, Reply& reply)
{
    // The ending kind is stored even when the value then fails. With "request", endAfter is left
    // as it was.
    reply.ending = ending;
    reply.endBeforeReply = value == "request";
    return reply.endBeforeReply || ParseAmount(value, reply.endAfter);
}

bool ApplyKey(const std::string& key, const std::string& value, const std::wstring& folder, Route& route)
{
    Reply& reply = route.reply;
    // Keys apply in file order to the last [reply] block, so a later body or body-file replaces an
    // earlier body. An unknown key falls through to false and fails its line.
    if (key == "path") {
        route.path = value;
        return !value.empty();
    }
    if (key == "times")
        return ParseInt(value, route.times);
    if (key == "status")
        return ParseInt(value, reply.status) && reply.status >= 100 && reply.status <= 999;
    if (key == "reason") {
        reply.reason = value;
        return true;
    }
    if (key == "header") {
        reply.headers.push_back(value);
        // The header is stored before it is checked, but a value without ':' fails the whole
        // parse, and the parsed routes are dropped.
        return value.find(':') != std::string::npos;
    }
    if (key == "location") {
        reply.headers.push_back("Location: " + value);
        return true;
    }
    if (key == "body")
        return Unescape(value, reply.body);
    if (key == "body-file") {
        std::wstring path = AnsiToWide(value);
        // A value is absolute when it has a drive letter or starts with a slash or backslash;
        // "setup.exe" is read as folder\setup.exe.
        bool relative = path.size() < 2 || (path[1] != L':' && path[0] != L'\\' && path[0] != L'/');
        return ReadFileText(relative ? folder + L"\\" + path : path, reply.body);
    }
    if (key == "body-size")
        return ParseUnsigned(value, reply.generatedBytes);
    if (key == "content-length") {
        // "yes" or "no" set whether a length is sent; a number sets the claimed length instead and
        // leaves sendLength unchanged.
        if (value == "yes" || value == "no") {
            reply.sendLength = value == "yes";
            return true;
        }
        uint64_t claimed = 0;
        if (!ParseUnsigned(value, claimed))
            return false;
        reply.declaredLength = static_cast<int64_t>(claimed);
        return true;
    }
    if (key == "chunk")
        return ParseAmount(value, reply.chunk);
    if (key == "delay")
        return ParseInt(value, reply.delayMs);
    if (key == "ranges")
        return ParseRanges(value, reply.ranges);
    if (key == "cut-after")
        return ParseEnding(value, Reply::Ending::Cut, reply);
    if (key == "stall-after")
        return ParseEnding(value, Reply::Ending::Stall, reply);
    return false;
}

}  // namespace

bool ParseReplyScript(const std::string& text, const std::wstring& folder, std::vector<Route>& routes,
                      std::string& error)
{
    std::vector<Route> parsed;
    std::istringstream lines(text);
    std::string line;
    // number counts every line, blanks and comments included, so an error names the line as an
    // editor shows it.
    for (int number = 1; std::getline(lines, line); ++number) {
        line = Trim(line);
        if (line.empty() || line[0] == '#' || line[0] == ';')
            continue;
        if (line == "[reply]") {
            parsed.emplace_back();
            continue;
        }
        size_t equals = line.find('=');
        std::string key = equals == std::string::npos ? std::string() : Trim(line.substr(0, equals));
        // parsed.empty() is tested first, so back() is never called before a [reply] line. A line
        // without '=' has an empty key and fails as well.
        if (parsed.empty() || key.empty() ||
            !ApplyKey(key, Trim(line.substr(equals + 1)), folder, parsed.back())) {
            error = "line " + std::to_string(number) + ": " + line;
            return false;
        }
    }
    if (parsed.empty()) {
        error = "no [reply] block";
        return false;
    }
    routes.swap(parsed);
    return true;
}

bool LoadReplyScript(const std::wstring& path, std::vector<Route>& routes, std::string& error)
{
    std::string text;
    if (!ReadFileText(path, text)) {
        error = "cannot read " + WideToAnsi(path);
        return false;
    }
    size_t slash = path.find_last_of(L"\\/");
    // Relative body-file names resolve against the script's own directory: "C:\t\a.txt" gives
    // "C:\t", and a bare file name gives ".".
    std::wstring folder = slash == std::wstring::npos ? L"." : path.substr(0, slash);
    return ParseReplyScript(text, folder, routes, error);
}
