// A certificate made for a test run, trusted as a root by the current user while the object lives.
// Windows asks the user before a root joins the user's store, so only Wine takes it silently.
#pragma once

#include <windows.h>
#include <wincrypt.h>

#include <vector>

inline bool RunsUnderWine()
{
    return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

class TrustedRoot {
public:
    explicit TrustedRoot(const std::vector<char>& der)
        : store_(CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_CURRENT_USER, L"Root"))
    {
        // Committed at once: a store opened later (the chain engine's) reads what was written.
        if (store_ && !der.empty() &&
            CertAddEncodedCertificateToStore(store_, X509_ASN_ENCODING, reinterpret_cast<const BYTE*>(der.data()),
                                             static_cast<DWORD>(der.size()), CERT_STORE_ADD_REPLACE_EXISTING,
                                             &added_))
            CertControlStore(store_, 0, CERT_STORE_CTRL_COMMIT, nullptr);
    }
    ~TrustedRoot()
    {
        if (added_) {
            CertDeleteCertificateFromStore(added_);  // frees the context too
            CertControlStore(store_, 0, CERT_STORE_CTRL_COMMIT, nullptr);
        }
        if (store_)
            CertCloseStore(store_, 0);
    }
    TrustedRoot(const TrustedRoot&) = delete;
    TrustedRoot& operator=(const TrustedRoot&) = delete;
    explicit operator bool() const { return added_ != nullptr; }

private:
    HCERTSTORE store_;
    PCCERT_CONTEXT added_ = nullptr;
};
