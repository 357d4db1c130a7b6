// PackageVerdict: the digest through CryptoAPI, the signature and its signer through
// WinVerifyTrust, all read through the held package's own handle.
#include "package_verify.h"

#include "package_folder.h"
#include "publisher_keys.h"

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

const struct {
    PackageVerdict::Publisher value;
    const char* name;
} kPublisherNames[] = {
    {PackageVerdict::Publisher::NotPinned, "any"},
    {PackageVerdict::Publisher::Pinned, "pinned"},
    {PackageVerdict::Publisher::Other, "other"},
};

std::vector<std::wstring> KeysFromSetting(const char* setting)
{
    std::vector<std::wstring> keys;
    std::wstring key;
    for (const char* p = setting;; ++p) {
        if (*p == ';' || *p == ',' || *p == ' ' || *p == '\0') {
            if (!key.empty())
                keys.push_back(key);
            key.clear();
            if (*p == '\0')
                return keys;
        } else {
            key += static_cast<wchar_t>(static_cast<unsigned char>(*p));
        }
    }
}

std::vector<std::wstring>& PinnedKeys()
{
    static std::vector<std::wstring> keys = KeysFromSetting(QUARROW_PUBLISHER_KEYS);
    return keys;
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

bool IsPinnedKey(const std::wstring& keyHash)
{
    for (const std::wstring& key : PinnedKeys())
        if (SameHexText(key, keyHash))
            return true;
    return false;
}

// SHA-256 over blocks as the source hands them out; empty when any step fails.
class Sha256 {
public:
    Sha256()
    {
        ok_ = CryptAcquireContextW(provider_.put(), nullptr, nullptr, PROV_RSA_AES, CRYPT_VERIFYCONTEXT) &&
              CryptCreateHash(provider_.get(), CALG_SHA_256, 0, 0, hash_.put());
    }
    void Add(const BYTE* bytes, DWORD size) { ok_ = ok_ && CryptHashData(hash_.get(), bytes, size, 0); }
    std::wstring Hex()
    {
        BYTE digest[32] = {};
        DWORD size = sizeof(digest);
        if (!ok_ || !CryptGetHashParam(hash_.get(), HP_HASHVAL, digest, &size, 0) || size != sizeof(digest))
            return std::wstring();
        static const wchar_t kDigits[] = L"0123456789abcdef";
        std::wstring text;
        for (BYTE b : digest) {
            text += kDigits[b >> 4];
            text += kDigits[b & 15];
        }
        return text;
    }

private:
    ScopedCryptProvider provider_;
    ScopedCryptHash hash_;
    bool ok_ = false;
};

bool Rewind(HANDLE file)
{
    LARGE_INTEGER start = {};
    return SetFilePointerEx(file, start, nullptr, FILE_BEGIN) != FALSE;
}

std::wstring HandleSha256(HANDLE file)
{
    Sha256 hash;
    if (!Rewind(file))
        return std::wstring();
    std::string block(kReadBlockBytes, '\0');
    for (;;) {
        DWORD read = 0;
        if (!ReadFile(file, &block[0], kReadBlockBytes, &read, nullptr))
            return std::wstring();
        if (read == 0)
            break;
        hash.Add(reinterpret_cast<const BYTE*>(block.data()), read);
    }
    return hash.Hex();
}

// SHA-256 of the certificate's SubjectPublicKeyInfo as DER, as
// "openssl x509 -pubkey -noout | openssl pkey -pubin -outform DER | sha256sum" gives it.
std::wstring PublicKeySha256(PCCERT_CONTEXT certificate)
{
    DWORD size = 0;
    CERT_PUBLIC_KEY_INFO* info = &certificate->pCertInfo->SubjectPublicKeyInfo;
    if (!CryptEncodeObject(X509_ASN_ENCODING, X509_PUBLIC_KEY_INFO, info, nullptr, &size))
        return std::wstring();
    std::vector<BYTE> der(size);
    if (!CryptEncodeObject(X509_ASN_ENCODING, X509_PUBLIC_KEY_INFO, info, der.data(), &size))
        return std::wstring();
    Sha256 hash;
    hash.Add(der.data(), size);
    return hash.Hex();
}

// The key hash of the certificate that signed, from a verification's state; empty when absent.
std::wstring SignerKeySha256(HANDLE state)
{
    CRYPT_PROVIDER_DATA* provider = WTHelperProvDataFromStateData(state);
    CRYPT_PROVIDER_SGNR* signer = provider ? WTHelperGetProvSignerFromChain(provider, 0, FALSE, 0) : nullptr;
    CRYPT_PROVIDER_CERT* certificate = signer ? WTHelperGetProvCertFromChain(signer, 0) : nullptr;
    return certificate && certificate->pCert ? PublicKeySha256(certificate->pCert) : std::wstring();
}

// What WinVerifyTrust says of a file that carries no signature it could check: no signature at
// all, or a kind of file the system has no signature format for.
bool MeansUnsigned(LONG status)
{
    return status == TRUST_E_NOSIGNATURE || status == TRUST_E_SUBJECT_FORM_UNKNOWN ||
           status == TRUST_E_PROVIDER_UNKNOWN;
}

// One WinVerifyTrust pass over the held file without any user interface; its state is always
// closed again. signerKey receives the signer's key hash after a successful pass.
LONG VerifyTrust(const HeldPackage& package, DWORD revocationChecks, std::wstring* signerKey)
{
    if (!Rewind(package.file()))
        return TRUST_E_SUBJECT_NOT_TRUSTED;
    WINTRUST_FILE_INFO file = {};
    file.cbStruct = sizeof(file);
    file.pcwszFilePath = package.path().c_str();
    file.hFile = package.file();  // the held bytes, not whatever the path names by now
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
    if (status == ERROR_SUCCESS && signerKey)
        *signerKey = SignerKeySha256(data.hWVTStateData);
    data.dwStateAction = WTD_STATEACTION_CLOSE;
    WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
    return status;
}

PackageVerdict::Signature CheckSignature(const HeldPackage& package, std::wstring& signerKey)
{
    LONG status = VerifyTrust(package, WTD_REVOKE_NONE, &signerKey);
    if (MeansUnsigned(status))
        return PackageVerdict::Signature::Unsigned;
    if (status != ERROR_SUCCESS)
        return PackageVerdict::Signature::Refused;
    // Revocation is best effort, as for the server's certificate: a status the system cannot learn
    // (offline, no distribution point) is accepted, a signer known to be revoked is not.
    return VerifyTrust(package, WTD_REVOKE_WHOLECHAIN, nullptr) == CERT_E_REVOKED
               ? PackageVerdict::Signature::Refused
               : PackageVerdict::Signature::Valid;
}

template <typename Table, typename Value>
const char* NameOf(const Table& table, Value value)
{
    for (const auto& entry : table)
        if (entry.value == value)
            return entry.name;
    return "?";
}

}  // namespace

std::string PackageVerdict::Describe() const
{
    std::string text = std::string("hash=") + NameOf(kHashNames, hash) + " signature=" +
                       NameOf(kSignatureNames, signature);
    if (publisher != Publisher::NotPinned)
        text += std::string(" publisher=") + NameOf(kPublisherNames, publisher);
    return text + (Accepted() ? " accepted" : " refused");
}

HeldPackage::HeldPackage(const std::wstring& path) : path_(path)
{
    // The folder first: a folder renamed away with the file in it would let another file take
    // the path while the file itself stays untouched. Only an open with data access (listing,
    // here) takes part in the sharing rules; one for attributes alone would deny nothing.
    size_t slash = path.find_last_of(L'\\');
    if (slash != std::wstring::npos && slash > 0)
        folder_.reset(CreateFileW(path.substr(0, slash).c_str(), FILE_LIST_DIRECTORY,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    file_.reset(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
}

bool HeldPackage::StillAtItsPath() const
{
    ScopedHandle current(CreateFileW(path_.c_str(), FILE_READ_ATTRIBUTES,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                     0, nullptr));
    BY_HANDLE_FILE_INFORMATION held = {}, named = {};
    return file_ && current && GetFileInformationByHandle(file_.get(), &held) &&
           GetFileInformationByHandle(current.get(), &named) &&
           held.dwVolumeSerialNumber == named.dwVolumeSerialNumber && held.nFileIndexHigh == named.nFileIndexHigh &&
           held.nFileIndexLow == named.nFileIndexLow;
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
    return file ? HandleSha256(file.get()) : std::wstring();
}

std::vector<std::wstring> SetPinnedPublishers(const std::vector<std::wstring>& keys)
{
    std::vector<std::wstring> previous = PinnedKeys();
    PinnedKeys() = keys;
    return previous;
}

PackageVerdict VerifyHeldPackage(const HeldPackage& package, const std::wstring& expectedSha256)
{
    PackageVerdict verdict;
    if (!package) {
        // Not held is not verified: another process has it open for writing, or it is gone.
        verdict.hash = PackageVerdict::Hash::Unreadable;
        verdict.signature = PackageVerdict::Signature::Refused;
        verdict.publisher = PinnedKeys().empty() ? PackageVerdict::Publisher::NotPinned
                                                 : PackageVerdict::Publisher::Other;
        return verdict;
    }
    if (!expectedSha256.empty()) {
        std::wstring actual = HandleSha256(package.file());
        if (actual.empty() || !IsSha256Text(expectedSha256))
            verdict.hash = PackageVerdict::Hash::Unreadable;
        else
            verdict.hash = SameHexText(actual, expectedSha256) ? PackageVerdict::Hash::Matched
                                                               : PackageVerdict::Hash::Mismatched;
    }
    std::wstring signerKey;
    verdict.signature = CheckSignature(package, signerKey);
    if (!PinnedKeys().empty())
        verdict.publisher = verdict.signature == PackageVerdict::Signature::Valid && IsPinnedKey(signerKey)
                                ? PackageVerdict::Publisher::Pinned
                                : PackageVerdict::Publisher::Other;
    return verdict;
}

PackageVerdict VerifyPackage(const std::wstring& path, const std::wstring& expectedSha256)
{
    HeldPackage package(path);
    return VerifyHeldPackage(package, expectedSha256);
}

bool AcceptDownloadedPackage(const std::wstring& path, const std::wstring& expectedSha256, PackageVerdict* verdict)
{
    PackageVerdict result = VerifyPackage(path, expectedSha256);
    if (verdict)
        *verdict = result;
    if (result.Accepted())
        return true;
    RemovePackage(path);
    return false;
}
