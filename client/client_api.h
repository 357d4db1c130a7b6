// ClientAPI: the update server's client, one per process, sixteen operations in a fixed slot
// order. Each operation is one complete exchange and returns a status number; nothing is thrown.
#pragma once

#include "identity.h"
#include "update_job.h"

#include <map>
#include <string>

namespace Json {
class Value;
}
struct ResumePoint;
struct DownloadOutcome;

constexpr int ClientAPI_Error_Net = 4097;   // libcurl failed or the HTTP status was not 200
constexpr int ClientAPI_Error_Data = 4098;  // the answer was not usable

// One usage report of slot 8; which of the kind-specific fields are sent depends on kind.
struct InstallReport {
    int kind = 0;  // sent as install
    std::wstring osver, osbit, iever, dispix, date;
    std::wstring stu;    // kinds 0, 1 and 8
    std::wstring idate;  // kind 2
    std::wstring pver;   // kinds 3 and 5
    std::wstring ext;    // kind 8
};

// The extra header lines of a feedback file upload (client-version is the client's own).
struct FeedbackFileFields {
    std::wstring uid, content, contract, osVersion, ieVersion;
};

class ClientAPI {
public:
    // Created on the first call (which also initialises libcurl once); never destroyed.
    static ClientAPI& Get();

    // Slot 0: POST, empty body; the answer's value array fills domain -> id.
    virtual int GetDomainList(const std::string& url, std::map<std::wstring, std::wstring>& domains);
    // Slot 1: POST of {"content": ..., "contract": ...}; the answer's ret is the status.
    virtual int SubmitFeedback(const std::string& url, const std::wstring& content, const std::wstring& contract);
    // Slot 2: POST of the file's bytes with six extra header lines; the answer's ret is the status.
    virtual int UploadFeedbackFile(const std::string& url, const std::wstring& filePath,
                                   const FeedbackFileFields& fields);
    // Slot 3: the update check against baseUrl (ending in "?"); fills info's out fields on 0.
    virtual int CheckUpdate(const std::string& baseUrl, UpdateInfo& info);
    // Slot 4: records a package and its SHA-256 for installation at the next start; 0, or 1 when
    // the record could not be written (no data folder, or sha256 is not 64 hexadecimal digits).
    virtual int SaveUpdateInfo(const std::wstring& packagePath, const std::wstring& version,
                               const std::wstring& sha256);
    // Slot 5: when the record names a newer version, starts its package (or the given path in
    // its place) and ends the process. The package must lie inside the Update folder and match
    // the record's digest (and the pinned publisher) through a held handle. The record is deleted
    // in every case; returns 1 when nothing started.
    virtual int InstallSavedUpdate(const wchar_t* packagePath);
    // Slot 6: GET streamed into the file with progress; 0 on success. The partial file stays.
    // maxBytes: the package's known size; the transfer stops beyond it (0: the limits' ceiling).
    // from: the file's bytes to continue with a range request (null: the file starts empty);
    // outcome: what the answer did with them (request_context.h).
    virtual int DownloadFile(const std::wstring& url, const std::wstring& filePath, ProgressCallback callback,
                             void* argument, unsigned long long maxBytes = 0, const ResumePoint* from = nullptr,
                             DownloadOutcome* outcome = nullptr);
    // Slot 7: GET into memory, written to the file only after a complete 200; 0 on success.
    virtual int DownloadFileQuiet(const std::wstring& url, const std::wstring& filePath,
                                  unsigned long long maxBytes = 0);
    // Slot 8: usage report sent as a GET.
    virtual int ReportInstall(const std::string& baseUrl, const ClientIdentity& identity,
                              const InstallReport& report);
    // Slot 9: identity in the query, the text posted as the body.
    virtual int PostIdentityReport(const std::string& baseUrl, const ClientIdentity& identity,
                                   const std::wstring& text);
    // Slot 10: identity in the query, the value's JSON text posted in Base64.
    virtual int PostEncodedReport(const std::string& baseUrl, const ClientIdentity& identity,
                                  const Json::Value& value);
    // Slot 11: identity in the query, sent as a GET.
    virtual int GetIdentityReport(const std::string& baseUrl, const ClientIdentity& identity);
    // Slot 12: identity and errlist in the query, sent as a GET.
    virtual int ReportErrorList(const std::string& baseUrl, const ClientIdentity& identity,
                                const std::wstring& errlist);
    // Slot 13: the same operation as slot 11.
    virtual int GetIdentityReportAgain(const std::string& baseUrl, const ClientIdentity& identity);
    // Slot 14: POST of the text; the answer is ignored.
    virtual int PostText(const std::string& url, const std::wstring& text);
    // Slot 15: GET; the answer body comes back as text.
    virtual int FetchText(const std::string& url, std::wstring& text);

private:
    ClientAPI() = default;
    ~ClientAPI() = default;
};

// RFC 4648 alphabet with "=" padding, as the encoded report sends its body.
std::string Base64Encode(const std::string& bytes);
