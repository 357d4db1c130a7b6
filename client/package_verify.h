// Checks a downloaded package before anything may start it: the SHA-256 digest the update check's
// answer promised (when it gave one), the package's Authenticode signature (when it carries one)
// and, when the build pins a publisher, that the signature is that publisher's. Every check runs
// through one handle that denies writes and deletion to everyone else while it is held, so the
// bytes verified are the bytes a start through that path finds.
#pragma once

#include "scoped_handle.h"

#include <string>
#include <vector>

struct PackageVerdict {
    enum class Hash { NotGiven, Matched, Mismatched, Unreadable };
    enum class Signature { Unsigned, Valid, Refused };
    // NotPinned: the build names no publisher. Other: unsigned, refused or another signer's key.
    enum class Publisher { NotPinned, Pinned, Other };

    Hash hash = Hash::NotGiven;
    Signature signature = Signature::Unsigned;
    Publisher publisher = Publisher::NotPinned;

    bool Accepted() const
    {
        return (hash == Hash::NotGiven || hash == Hash::Matched) && signature != Signature::Refused &&
               publisher != Publisher::Other;
    }
    // "hash=matched signature=valid publisher=pinned accepted" and the like, for the deployment
    // tool's output.
    std::string Describe() const;
};

// A package opened for reading with only reading shared: while it lives nobody can write,
// replace, rename or delete the file, nor rename or delete its folder.
class HeldPackage {
public:
    explicit HeldPackage(const std::wstring& path);
    explicit operator bool() const { return static_cast<bool>(file_); }
    HANDLE file() const { return file_.get(); }
    const std::wstring& path() const { return path_; }
    // The path still names the held file (same volume and file index): no folder above it was
    // renamed away and replaced, which the system does not prevent everywhere.
    bool StillAtItsPath() const;

private:
    std::wstring path_;
    ScopedHandle folder_;
    ScopedHandle file_;
};

// Exactly 64 hexadecimal digits, either case.
bool IsSha256Text(const std::wstring& text);

// The file's SHA-256 as 64 lower-case hexadecimal digits; empty when it cannot be read.
std::wstring FileSha256(const std::wstring& path);

// The publishers a signature must come from: SHA-256 of the signing certificate's
// SubjectPublicKeyInfo (DER), 64 hexadecimal digits each. The build's QUARROW_PUBLISHER_KEYS
// setting fills them; empty: any signer the system trusts. Tests put in their own; returns the
// list in use before.
std::vector<std::wstring> SetPinnedPublishers(const std::vector<std::wstring>& keys);

// expectedSha256 empty: no digest was promised. A package that is not held is unreadable and
// refused.
PackageVerdict VerifyHeldPackage(const HeldPackage& package, const std::wstring& expectedSha256);
PackageVerdict VerifyPackage(const std::wstring& path, const std::wstring& expectedSha256);

// Verifies a package that downloaded completely; a refused one is deleted with its folder, so
// that neither this run nor a later one can start it. True when it may be started.
bool AcceptDownloadedPackage(const std::wstring& path, const std::wstring& expectedSha256,
                             PackageVerdict* verdict = nullptr);
