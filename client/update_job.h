// The records that carry one update through the client: the process's update job with its
// routines (check, the two downloads, launch) and the in/out record of one update check.
#pragma once

#include <string>

// libcurl's progress-function shape: argument, total to download, downloaded so far, total to
// upload, uploaded so far (byte counts as doubles). Returns 0 to go on.
using ProgressCallback = int (*)(void* argument, double downloadTotal, double downloaded, double uploadTotal,
                                 double uploaded);

struct ReleaseCheck;

// Written only by the update check on the user-interface thread before any window or worker
// exists; read-only afterwards.
struct UpdateJob {
    std::wstring version;      // version_number of the answer, dotted text
    std::wstring packagePath;  // Update folder + "\" + file-name part of the URL
    std::wstring url;          // file_32 of the answer
    std::wstring note;         // version_explain of the answer
    int updateType = 1;        // 2 = silent update; anything else is interactive
    std::wstring sha256;       // file_32_sha256 of the answer; empty when the server gave none
    unsigned long long packageSize = 0;  // the signed record's size in bytes; 0 when unknown

    // The update check against the compiled-in server; true when the server's version is
    // greater than the client's own (never after a failed check).
    bool CheckForUpdate();
    // The same check against another base URL; status is what CheckUpdate returned, or
    // kNoUpdateFolder when the answer was good but there is no data folder to keep a package in
    // (the job then stays as it was).
    bool CheckForUpdate(const std::string& baseUrl, int& status);
    // The same, also giving what was found in the answer's signed release record.
    bool CheckForUpdate(const std::string& baseUrl, int& status, ReleaseCheck& release);
    static constexpr int kNoUpdateFolder = 4099;
    // The answer offers a newer version but names a package that is not an installer (.exe or
    // .msi); nothing is downloaded.
    static constexpr int kPackageNameRefused = 4100;
    // The build trusts release keys and the answer offers a release whose signed record is
    // missing, not signed by a trusted key, changed, expired, for another channel, contradicted
    // by the plain members or names a package by a weaker scheme than the check's; nothing is
    // downloaded.
    static constexpr int kReleaseRefused = 4101;

    // Points packagePath into a folder made afresh inside the Update folder, which then holds
    // only the package, under the file name the check chose; or, with continuePartial, at the
    // partial package a cut download of this same release kept (partial_package.h). False, with
    // packagePath unchanged, when the name is not a safe package name or no folder can be made.
    // Run on the user-interface thread before each download.
    bool PreparePackageFolder(bool continuePartial = true);

    // Streams url to packagePath with progress (the callback gets argument); true on success.
    // A kept partial of this release is continued with a range request guarded by its validator;
    // a cut transfer keeps what arrived as that partial when the release has a digest and the
    // server gave a validator, else deletes it. Success includes the package's verification: a
    // package that does not match sha256 or carries a signature the system refuses counts as
    // failed and is deleted.
    bool DownloadWithProgress(ProgressCallback callback, void* argument) const;
    // Downloads into memory, then writes packagePath; true on success, verified as above. A
    // failed transfer is tried again (TransferLimits::silentRetries, with growing pauses),
    // continuing the bytes held in memory; nothing is written before the package is whole. Both
    // downloads stop at packageSize when it is known (else at the transfer limits' ceiling).
    bool DownloadSilently() const;

    // Opens the package once, denying writes and deletion to everyone else, verifies those bytes
    // again (digest, signature, pinned publisher) and starts the installer while the handle is
    // held: "/s" for update type 2, else no arguments; never waits. A refused package is deleted
    // with its folder and nothing starts.
    bool Launch() const;
};

struct UpdateInfo {
    // In: sent as the request parameters of the same names (the update application sends them empty).
    std::wstring osver;
    std::wstring osbit;
    std::wstring iever;
    std::wstring dispix;
    // Out: the answer fields of the same names.
    std::wstring version_number;
    std::wstring version_explain;
    int update_type = 0;
    std::wstring file_32;
    // Optional: the package's SHA-256 as 64 hexadecimal digits; empty when the answer has none.
    std::wstring file_32_sha256;
    // The signed release record and the text of its minisign signature file, as the answer
    // carried them (release_record.h); empty when the answer has none.
    std::string release_record;
    std::string release_signature;
};
