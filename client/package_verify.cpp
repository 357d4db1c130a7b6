// PackageVerdict: the digest through CryptoAPI, the signature through WinVerifyTrust.
#include "package_verify.h"

#include "scoped_handle.h"

#include <windows.h>
#include <wincrypt.h>
#include <wintrust.h>
#include <softpub.h>

#include <cwctype>

namespace {

constexpr DWORD kReadBlockBytes = 1 << 16;

const struct {
    PackageVerdict::Hash value;
    const char* name;
} kHashNames[] = {
    {PackageVerdict::Hash::NotGiven, "none"},
    {PackageVerdict::Hash::Matched, "matched"},
    {PackageVerdict::Hash::Mismatched, "mismatched"},
    {PackageVerdict::Hash::Unreadable, "unreadable"},
};

const struct {
    PackageVerdict::Signature value;
    const char* name;
} kSignatureNames[] = {
    {PackageVerdict::Signature::Unsigned, "unsigned"},
    {PackageVerdict::Signature::Valid, "valid"},
    {PackageVerdict::Signature::Refused, "refused"},
};

// What WinVerifyTrust says of a file that carries no signature it could check: no signature at
// all, or a kind of file the system has no signature format for.
bool MeansUnsigned(LONG status)
{
    return status == TRUST_E_NOSIGNATURE || status == TRUST_E_SUBJECT_FORM_UNKNOWN ||
           status == TRUST_E_PROVIDER_UNKNOWN;
}

// One WinVerifyTrust pass without any user interface; its state is always closed again.
LONG VerifyTrust(const std::wstring& path, DWORD revocationChecks)
{
    WINTRUST_FILE_INFO file = {};
    file.cbStruct = sizeof(file);
    file.pcwszFilePath = path.c_str();
    WINTRUST_DATA data = {};
    data.cbStruct = sizeof(data);
    data.dwUIChoice = WTD_UI_NONE;
    data.fdwRevocationChecks = revocationChecks;
    data.dwUnionChoice = WTD_CHOICE_FILE;
    data.pFile = &file;
    data.dwStateAction = WTD_STATEACTION_VERIFY;
    data.dwProvFlags = revocationChecks == WTD_REVOKE_NONE ? 0 : WTD_REVOCATION_CHECK_CHAIN_EXCLUDE_ROOT;
    GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
    LONG status = WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
    data.dwStateAction = WTD_STATEACTION_CLOSE;
    WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
    return status;
}

PackageVerdict::Signature CheckSignature(const std::wstring& path)
{
    LONG status = VerifyTrust(path, WTD_REVOKE_NONE);
    if (MeansUnsigned(status))
        return PackageVerdict::Signature::Unsigned;
    if (status != ERROR_SUCCESS)
        return PackageVerdict::Signature::Refused;
    // Revocation is best effort, as for the server's certificate: a status the system cannot learn
    // (offline, no distribution point) is accepted, a signer known to be revoked is not.
    return VerifyTrust(path, WTD_REVOKE_WHOLECHAIN) == CERT_E_REVOKED ? PackageVerdict::Signature::Refused
                                                                      : PackageVerdict::Signature::Valid;
}

bool SameHexText(const std::wstring& a, const std::wstring& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::towlower(a[i]) != std::towlower(b[i]))
            return false;
    return true;
}

}  // namespace

std::string PackageVerdict::Describe() const
{
    std::string text = "hash=";
    for (const auto& entry : kHashNames)
        if (entry.value == hash)
            text += entry.name;
    text += " signature=";
    for (const auto& entry : kSignatureNames)
        if (entry.value == signature)
            text += entry.name;
    return text + (Accepted() ? " accepted" : " refused");
}

bool IsSha256Text(const std::wstring& text)
{
    if (text.size() != 64)
        return false;
    for (wchar_t c : text)
        if (!std::iswxdigit(c))
            return false;
    return true;
}

std::wstring FileSha256(const std::wstring& path)
{
    ScopedHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    ScopedCryptProvider provider;
    ScopedCryptHash hash;
    if (!file || !CryptAcquireContextW(provider.put(), nullptr, nullptr, PROV_RSA_AES, CRYPT_VERIFYCONTEXT) ||
        !CryptCreateHash(provider.get(), CALG_SHA_256, 0, 0, hash.put()))
        return std::wstring();
    std::string block(kReadBlockBytes, '\0');
    for (;;) {
        DWORD read = 0;
        if (!ReadFile(file.get(), &block[0], kReadBlockBytes, &read, nullptr))
            return std::wstring();
        if (read == 0)
            break;
        if (!CryptHashData(hash.get(), reinterpret_cast<const BYTE*>(block.data()), read, 0))
            return std::wstring();
    }
    BYTE digest[32] = {};
    DWORD size = sizeof(digest);
    if (!CryptGetHashParam(hash.get(), HP_HASHVAL, digest, &size, 0) || size != sizeof(digest))
        return std::wstring();
    static const wchar_t kDigits[] = L"0123456789abcdef";
    std::wstring text;
    for (BYTE b : digest) {
        text += kDigits[b >> 4];
        text += kDigits[b & 15];
    }
    return text;
}

PackageVerdict VerifyPackage(const std::wstring& path, const std::wstring& expectedSha256)
{
    PackageVerdict verdict;
    if (!expectedSha256.empty()) {
        std::wstring actual = FileSha256(path);
        if (actual.empty() || !IsSha256Text(expectedSha256))
            verdict.hash = PackageVerdict::Hash::Unreadable;
        else
            verdict.hash = SameHexText(actual, expectedSha256) ? PackageVerdict::Hash::Matched
                                                               : PackageVerdict::Hash::Mismatched;
    }
    verdict.signature = CheckSignature(path);
    return verdict;
}

bool AcceptDownloadedPackage(const std::wstring& path, const std::wstring& expectedSha256, PackageVerdict* verdict)
{
    PackageVerdict result = VerifyPackage(path, expectedSha256);
    if (verdict)
        *verdict = result;
    if (result.Accepted())
        return true;
    DeleteFileW(path.c_str());
    return false;
}
