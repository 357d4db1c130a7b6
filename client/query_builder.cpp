// QueryBuilder; see query_builder.h.
#include "query_builder.h"

#include "ansi_text.h"

QueryBuilder::QueryBuilder(const std::string& baseUrl) : base_(AnsiToWide(baseUrl))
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
    std::wstring url = base_;
    for (const auto& parameter : parameters_)
        url += parameter.first + L"=" + parameter.second + L"&";
    // Drops the final "&" (with no parameters, the base's closing "?").
    if (!url.empty())
        url.pop_back();
    return WideToAnsi(url);
}
