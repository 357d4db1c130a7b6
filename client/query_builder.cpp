// QueryBuilder; see query_builder.h.
#include "query_builder.h"

#include "ansi_text.h"

namespace {

// What libcurl refuses in a URL (control bytes and the blank) or reads as the start of the
// fragment ("#"). Everything else goes out raw, as the server has always received it.
bool CannotBeSentRaw(unsigned char c)
{
    return c <= 0x20 || c == 0x7F || c == '#';
}

std::string EscapeWhereNeeded(const std::string& text)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        if (CannotBeSentRaw(byte)) {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 15];
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

QueryBuilder::QueryBuilder(const std::string& baseUrl) : base_(baseUrl)
{
}

void QueryBuilder::AddText(const std::wstring& name, const std::wstring& value)
{
    parameters_.emplace(name, value);
}

void QueryBuilder::AddNumber(const std::wstring& name, int value)
{
    AddText(name, std::to_wstring(value));
}

std::string QueryBuilder::Build() const
{
    std::string url = base_;
    for (const auto& parameter : parameters_)
        url += EscapeWhereNeeded(WideToAnsi(parameter.first)) + "=" +
               EscapeWhereNeeded(WideToAnsi(parameter.second)) + "&";
    // Drops the final "&" (with no parameters, the base's closing "?").
    if (!url.empty())
        url.pop_back();
    return url;
}
