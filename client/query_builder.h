// QueryBuilder: a request URL made of a base URL and name=value parameters in name order.
// Nothing is percent-encoded, so the base ends in "?" and values must need no escaping.
#pragma once

#include <map>
#include <string>

class QueryBuilder {
public:
    // The narrow base URL is read as ANSI code page text.
    explicit QueryBuilder(const std::string& baseUrl);

    // A name that is already present keeps its first value.
    void AddText(const std::wstring& name, const std::wstring& value);
    void AddNumber(const std::wstring& name, int value);

    // Base URL, then "name=value" joined by "&", converted to the ANSI code page.
    std::string Build() const;

private:
    std::wstring base_;
    std::map<std::wstring, std::wstring> parameters_;  // ordered by UTF-16 code units
};
