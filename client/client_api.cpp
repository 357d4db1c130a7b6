// The ClientAPI accessor and the service operations the update application does not use
// (domain list, feedback, usage reports, plain text exchanges). The check, the downloads and the
// launch operations live in update_check.cpp, download.cpp and launcher.cpp.
#include "client_api.h"

#include "ansi_text.h"
#include "client_config.h"
#include "critical_section.h"
#include "json_answer.h"
#include "json_body.h"
#include "query_builder.h"
#include "request_context.h"
#include "scoped_handle.h"

#include <atomic>

namespace {

// Both are handed to GetOrCreateLocked in Get, together with the factory that builds the one
// ClientAPI instance.
CriticalSection g_apiLock;
std::atomic<ClientAPI*> g_api{nullptr};

// Status of an answer that carries ret. With trace, the reason for 4098 goes to the debugger.
int StatusFromRet(const std::string& response, bool trace)
{
    Json::Value root;
    const wchar_t* problem = nullptr;
    int ret = 0;
    // Each failure gets its own reason text: the body does not parse, the top level is neither
    // null nor an object (an array such as [1] gives reason 2), or AnswerRet finds no ret. All
    // three return ClientAPI_Error_Data.
    if (!ParseAnswer(response, root))
        problem = L"ClientAPI_Error_Json 1";
    else if (!root.isNull() && !root.isObject())
        problem = L"ClientAPI_Error_Json 2";
    else if (!AnswerRet(root, ret))
        problem = L"ClientAPI_Error_Json 3";
    // A ret the server sent goes back as it is, so a nonzero server status reaches the caller
    // unchanged.
    if (!problem)
        return ret;
    if (trace)
        OutputDebugStringW(problem);
    return ClientAPI_Error_Data;
}

// Header values come from callers; a line break would start a header line of its own.
std::string HeaderValue(const std::wstring& value)
{
    // Line breaks are turned into spaces after the ANSI conversion, so "a\r\nX-Other: b" stays one
    // header line, "a  X-Other: b".
    std::string text = WideToAnsi(value);
    for (char& c : text)
        if (c == '\r' || c == '\n')
            c = ' ';
    return text;
}


// Answers of the reports are not read: a 200 is success.
int Exchange(const std::string& url, bool post, const std::string& body, std::string* answer = nullptr)
{
    RequestContext context;
    context.Open(url);
    std::string response;
    // Any nonzero transport result becomes ClientAPI_Error_Net. A POST with an empty body is still
    // a POST, which is how GetDomainList asks for its list.
    int result = post ? context.PostToMemory(body, response) : context.GetToMemory(response);
    if (result != 0)
        return ClientAPI_Error_Net;
    // The body is handed back only on success. The swap moves it to the caller without copying.
    if (answer)
        answer->swap(response);
    return 0;
}

int GetWithIdentity(const std::string& baseUrl, const ClientIdentity& identity)
{
    QueryBuilder query(baseUrl);
    AddIdentityParameters(query, identity);
    return Exchange(query.Build(), false, std::string());
}

// The report fields that only some kinds of install report carry (bit n = kind n).
const struct KindField {
    // Bit n of kinds is set when install kind n carries the field. For example, stu goes with
    // kinds 0, 1 and 8, and ext goes only with kind 8.
    const wchar_t* name;
    // Pointer to the InstallReport member whose text becomes the parameter's value.
    std::wstring InstallReport::*field;
    unsigned kinds;
} kKindFields[] = {
    {L"stu", &InstallReport::stu, 1u << 0 | 1u << 1 | 1u << 8},
    {L"idate", &InstallReport::idate, 1u << 2},
    {L"pver", &InstallReport::pver, 1u << 3 | 1u << 5},
    {L"ext", &InstallReport::ext, 1u << 8},
};

bool ReadWholeFile(const std::wstring& path, std::string& bytes)
{
    ScopedHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER size = {};
    // Files over 0x7FFFFFFF bytes are refused, so the size fits the DWORD of the single ReadFile
    // below.
    if (!file || !GetFileSizeEx(file.get(), &size) || size.QuadPart > 0x7FFFFFFF)
        return false;
    bytes.assign(static_cast<size_t>(size.QuadPart), '\0');
    DWORD read = 0;
    // An empty file succeeds without a read. Otherwise a short read counts as failure.
    return bytes.empty() ||
           (ReadFile(file.get(), &bytes[0], static_cast<DWORD>(bytes.size()), &read, nullptr) && read == bytes.size());
}

}  // namespace

ClientAPI& ClientAPI::Get()
{
    // The factory runs only when the instance is first created, so curl_global_init runs together
    // with that creation.
    return GetOrCreateLocked(g_api, g_apiLock, [] {
        auto* api = new ClientAPI();
        curl_global_init(CURL_GLOBAL_ALL);
        return api;
    });
}

int ClientAPI::GetDomainList(const std::string& url, std::map<std::wstring, std::wstring>& domains)
{
    std::string response;
    if (Exchange(url, true, std::string(), &response) != 0)
        return ClientAPI_Error_Net;
    // The body is checked for ret first and then parsed a second time to read its value list.
    int ret = StatusFromRet(response, false);
    if (ret != 0)
        return ret;
    Json::Value root;
    ParseAnswer(response, root);
    const Json::Value& list = root["value"];
    // A missing value is null and iterates as empty, which yields an empty map. Any other
    // non-array fails.
    if (!list.isNull() && !list.isArray())
        return ClientAPI_Error_Data;
    std::map<std::wstring, std::wstring> found;
    for (const Json::Value& entry : list) {
        std::wstring domain, id;
        if (!entry.isObject() || !AnswerText(entry, "domain", domain) || !AnswerText(entry, "id", id))
            return ClientAPI_Error_Data;
        // A domain listed twice keeps the id of its last entry. Building into found and swapping
        // at the end leaves domains untouched on every failure.
        found[domain] = id;
    }
    domains.swap(found);
    return 0;
}

int ClientAPI::SubmitFeedback(const std::string& url, const std::wstring& content, const std::wstring& contract)
{
    Json::Value body(Json::objectValue);
    body["content"] = WideToAnsi(content);
    body["contract"] = WideToAnsi(contract);
    std::string response;
    if (Exchange(url, true, CompactJson(body), &response) != 0)  // ANSI bytes pass through unescaped
        return ClientAPI_Error_Net;
    return StatusFromRet(response, false);
}

int ClientAPI::UploadFeedbackFile(const std::string& url, const std::wstring& filePath,
                                  const FeedbackFileFields& fields)
{
    std::string bytes;
    // An unreadable file returns before any connection is opened.
    if (!ReadWholeFile(filePath, bytes))
        return ClientAPI_Error_Data;  // nothing to send
    RequestContext context;
    context.Open(url);
    const std::pair<const char*, std::wstring> extra[] = {
        {"uid", fields.uid},
        {"content", fields.content},
        {"contract", fields.contract},
        {"client-version", ClientConfig::Get().clientVersion},
        {"os-version", fields.osVersion},
        {"ie-version", fields.ieVersion},
    };
    // The file bytes are the whole body, so the descriptive fields travel as headers, each made
    // single-line by HeaderValue.
    for (const auto& line : extra)
        context.AddHeader(std::string(line.first) + ": " + HeaderValue(line.second));
    std::string response;
    if (context.PostToMemory(bytes, response) != 0)
        return ClientAPI_Error_Net;
    // Unlike the other answers, a bad answer here sends its reason to the debugger.
    return StatusFromRet(response, true);
}

int ClientAPI::ReportInstall(const std::string& baseUrl, const ClientIdentity& identity,
                             const InstallReport& report)
{
    QueryBuilder query(baseUrl);
    AddIdentityParameters(query, identity);
    query.AddText(L"osver", report.osver);
    query.AddText(L"osbit", report.osbit);
    query.AddText(L"iever", report.iever);
    query.AddText(L"dispix", report.dispix);
    query.AddText(L"date", report.date);
    query.AddNumber(L"install", report.kind);
    for (const KindField& extra : kKindFields)
        if (report.kind >= 0 && report.kind < 32 && ((extra.kinds >> report.kind) & 1))
            query.AddText(extra.name, report.*extra.field);
    return Exchange(query.Build(), false, std::string());
}

int ClientAPI::PostIdentityReport(const std::string& baseUrl, const ClientIdentity& identity,
                                  const std::wstring& text)
{
    QueryBuilder query(baseUrl);
    AddIdentityParameters(query, identity);
    return Exchange(query.Build(), true, WideToAnsi(text));
}

int ClientAPI::PostEncodedReport(const std::string& baseUrl, const ClientIdentity& identity,
                                 const Json::Value& value)
{
    QueryBuilder query(baseUrl);
    AddIdentityParameters(query, identity);
    // The report's compact JSON is sent as Base64 text, not as raw JSON.
    return Exchange(query.Build(), true, Base64Encode(CompactJson(value)));
}

int ClientAPI::GetIdentityReport(const std::string& baseUrl, const ClientIdentity& identity)
{
    // GetIdentityReport and GetIdentityReportAgain send the same GET with the identity parameters.
    return GetWithIdentity(baseUrl, identity);
}

int ClientAPI::ReportErrorList(const std::string& baseUrl, const ClientIdentity& identity,
                               const std::wstring& errlist)
{
    QueryBuilder query(baseUrl);
    AddIdentityParameters(query, identity);
    query.AddText(L"errlist", errlist);
    return Exchange(query.Build(), false, std::string());
}

int ClientAPI::GetIdentityReportAgain(const std::string& baseUrl, const ClientIdentity& identity)
{
    return GetWithIdentity(baseUrl, identity);
}

int ClientAPI::PostText(const std::string& url, const std::wstring& text)
{
    return Exchange(url, true, WideToAnsi(text));
}

int ClientAPI::FetchText(const std::string& url, std::wstring& text)
{
    std::string response;
    if (Exchange(url, false, std::string(), &response) != 0)
        return ClientAPI_Error_Net;
    // The reply bytes are decoded as ANSI text.
    text = AnsiToWide(response);
    return 0;
}

std::string Base64Encode(const std::string& bytes)
{
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Output length is exact: every started group of three bytes gives four characters, so 4 bytes
    // give 8.
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    // Each full group of three bytes becomes one 24-bit value, read out as four 6-bit indexes. The
    // loop stops when fewer than three bytes remain.
    for (; i + 2 < bytes.size(); i += 3) {
        unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) | (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                     static_cast<unsigned char>(bytes[i + 2]);
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    size_t rest = bytes.size() - i;
    // One leftover byte gives two characters and "==", and two leftover bytes give three
    // characters and "=". For example, "M" (0x4D) makes v = 0x4D0000, whose indexes 19 and 16 give
    // "TQ==".
    if (rest > 0) {
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        if (rest == 2)
            v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}
