// ServerVerification: the server's certificate checked through CryptoAPI's chain engine and SSL
// policy, from libcurl's pre-request hook. The check does not rely on the secure channel's own
// automatic validation, which some implementations of it never perform.
#define CERT_CHAIN_PARA_HAS_EXTRA_FIELDS  // the revocation time-out field
#define SECURITY_WIN32

#include "cert_verify.h"

#include "ansi_text.h"
#include "scoped_handle.h"

#include <windows.h>
#include <wincrypt.h>
#include <security.h>
#include <schannel.h>

#include <memory>

namespace {

// Revocation is best effort: a status the system cannot learn (no distribution point, server
// unreachable) is accepted; a certificate known to be revoked is not. The whole revocation lookup
// of one chain is bounded so an unreachable server delays a transfer but does not stall it.
constexpr DWORD kRevocationTimeoutMs = 10000;
constexpr DWORD kToleratedChainErrors =
    CERT_TRUST_REVOCATION_STATUS_UNKNOWN | CERT_TRUST_IS_OFFLINE_REVOCATION | CERT_TRUST_IS_NOT_TIME_NESTED;

// The SSL policy leaves revocation to the chain's status: implementations differ in how they
// weigh an unknown status, while a known revocation shows in the chain on all of them.
constexpr DWORD kPolicyIgnoresRevocation = 0x00000080;  // SECURITY_FLAG_IGNORE_REVOCATION (wininet.h)

using ScopedCertificate =
    UniqueAny<PCCERT_CONTEXT, NullTraits<PCCERT_CONTEXT, decltype(&::CertFreeCertificateContext),
                                         &::CertFreeCertificateContext>>;
using ScopedChain = UniqueAny<PCCERT_CHAIN_CONTEXT, NullTraits<PCCERT_CHAIN_CONTEXT,
                                                               decltype(&::CertFreeCertificateChain),
                                                               &::CertFreeCertificateChain>>;

struct FreeCurlText {
    void operator()(char* text) const { curl_free(text); }
};

std::string UrlPart(CURLU* url, CURLUPart part)
{
    char* text = nullptr;
    if (curl_url_get(url, part, &text, 0) != CURLUE_OK)
        return std::string();
    std::unique_ptr<char, FreeCurlText> owned(text);
    return owned.get();
}

// The chain from the server's certificate (with the intermediates it sent) to a root of the
// current user's trust store, built for server authentication.
ScopedChain BuildChain(PCCERT_CONTEXT certificate)
{
    LPSTR serverAuth[] = {const_cast<LPSTR>(szOID_PKIX_KP_SERVER_AUTH)};
    CERT_CHAIN_PARA para = {};
    para.cbSize = sizeof(para);
    para.RequestedUsage.dwType = USAGE_MATCH_TYPE_AND;
    para.RequestedUsage.Usage.cUsageIdentifier = 1;
    para.RequestedUsage.Usage.rgpszUsageIdentifier = serverAuth;
    para.dwUrlRetrievalTimeout = kRevocationTimeoutMs;
    const DWORD flags = CERT_CHAIN_REVOCATION_CHECK_CHAIN_EXCLUDE_ROOT | CERT_CHAIN_REVOCATION_ACCUMULATIVE_TIMEOUT;
    ScopedChain chain;
    if (!CertGetCertificateChain(HCCE_CURRENT_USER, certificate, nullptr, certificate->hCertStore, &para, flags,
                                 nullptr, chain.put()))
        chain.reset();
    return chain;
}

// The system's SSL policy: trusted root, validity, usage and the host name.
bool SslPolicyAccepts(PCCERT_CHAIN_CONTEXT chain, std::wstring hostName)
{
    SSL_EXTRA_CERT_CHAIN_POLICY_PARA ssl = {};
    ssl.cbSize = sizeof(ssl);
    ssl.dwAuthType = AUTHTYPE_SERVER;
    ssl.fdwChecks = kPolicyIgnoresRevocation;
    ssl.pwszServerName = &hostName[0];
    CERT_CHAIN_POLICY_PARA policy = {};
    policy.cbSize = sizeof(policy);
    policy.pvExtraPolicyPara = &ssl;
    CERT_CHAIN_POLICY_STATUS status = {};
    status.cbSize = sizeof(status);
    return CertVerifyCertificateChainPolicy(CERT_CHAIN_POLICY_SSL, chain, &policy, &status) && status.dwError == 0;
}

}  // namespace

void ServerVerification::Attach(CURL* handle, const std::string& url)
{
    handle_ = handle;
    // Parsed as libcurl reads it, a missing scheme included; an https URL always names its host.
    CURLU* parsed = curl_url();
    std::string host;
    if (parsed && curl_url_set(parsed, CURLUPART_URL, url.c_str(), CURLU_GUESS_SCHEME) == CURLUE_OK)
        host = UrlPart(parsed, CURLUPART_HOST);
    if (host.size() > 1 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    hostName_ = AnsiToWide(host);
    curl_url_cleanup(parsed);

    // Where the secure channel validates by itself too (Windows), a revocation server that cannot
    // be reached must not fail every update there either.
    curl_easy_setopt(handle, CURLOPT_SSL_OPTIONS, static_cast<long>(CURLSSLOPT_REVOKE_BEST_EFFORT));
}

bool ServerVerification::Passes() const
{
    return ConnectionIsPlainHttp() || ServerIsTrusted();
}

bool ServerVerification::ConnectionIsPlainHttp() const
{
    char* scheme = nullptr;  // the protocol the transfer really uses
    return curl_easy_getinfo(handle_, CURLINFO_SCHEME, &scheme) == CURLE_OK && scheme && lstrcmpiA(scheme, "http") == 0;
}

bool ServerVerification::ServerIsTrusted() const
{
    curl_tlssessioninfo* session = nullptr;
    if (hostName_.empty() || curl_easy_getinfo(handle_, CURLINFO_TLS_SSL_PTR, &session) != CURLE_OK || !session ||
        session->backend != CURLSSLBACKEND_SCHANNEL || !session->internals)
        return false;
    ScopedCertificate certificate;
    if (QueryContextAttributesW(static_cast<CtxtHandle*>(session->internals), SECPKG_ATTR_REMOTE_CERT_CONTEXT,
                                certificate.put()) != SEC_E_OK ||
        !certificate)
        return false;
    ScopedChain chain = BuildChain(certificate.get());
    return chain && (chain.get()->TrustStatus.dwErrorStatus & ~kToleratedChainErrors) == 0 &&
           SslPolicyAccepts(chain.get(), hostName_);
}
