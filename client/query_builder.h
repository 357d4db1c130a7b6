// QueryBuilder: a request URL made of a base URL and name=value parameters in name order.
// Names and values go out as they are (the base ends in "?"), except the bytes a URL cannot carry
// raw: control bytes, the blank and "#" are percent-encoded.
#pragma once

#include <map>
#include <string>

class QueryBuilder {
public:
    // The narrow base URL is taken as it is.
    explicit QueryBuilder(const std::string& baseUrl);

    // A name that is already present keeps its first value.
    void AddText(const std::wstring& name, const std::wstring& value);
    void AddNumber(const std::wstring& name, int value);

    // Base URL, then "name=value" joined by "&", names and values in the ANSI code page.
    std::string Build() const;

private:
    std::string base_;
    std::map<std::wstring, std::wstring> parameters_;  // ordered by UTF-16 code units
};
