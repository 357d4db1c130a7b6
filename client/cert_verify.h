// Verification of an HTTPS server by the client itself, with the system's trust store: chain to a
// trusted root, validity period, server-authentication usage, host name and, where the system can
// learn it, revocation. It runs once the connection stands and before the request goes out, so an
// unverified server never sees the request and never answers it.
#pragma once

#include <curl/curl.h>

#include <string>

class ServerVerification {
public:
    ServerVerification() = default;
    ServerVerification(const ServerVerification&) = delete;
    ServerVerification& operator=(const ServerVerification&) = delete;

    // Prepares the check of the handle's connection for the URL's host.
    void Attach(CURL* handle, const std::string& url);
    // Asked in libcurl's pre-request step (RequestContext), once the connection stands: plain
    // HTTP passes unchecked; a server that fails stops the transfer before its request is sent,
    // and libcurl reports the transfer as aborted (CURLE_ABORTED_BY_CALLBACK).
    bool Passes() const;

private:
    bool ConnectionIsPlainHttp() const;
    bool ServerIsTrusted() const;

    CURL* handle_ = nullptr;
    std::wstring hostName_;
};
