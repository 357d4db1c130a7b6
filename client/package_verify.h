// Checks a downloaded package before anything may start it: the SHA-256 digest the update check's
// answer promised (when it gave one) and the package's Authenticode signature (when it carries
// one). An unsigned package without a promised digest passes, as packages always did.
#pragma once

#include <string>

struct PackageVerdict {
    enum class Hash { NotGiven, Matched, Mismatched, Unreadable };
    enum class Signature { Unsigned, Valid, Refused };

    Hash hash = Hash::NotGiven;
    Signature signature = Signature::Unsigned;

    bool Accepted() const
    {
        return (hash == Hash::NotGiven || hash == Hash::Matched) && signature != Signature::Refused;
    }
    // "hash=matched signature=valid" and the like, for the deployment tool's output.
    std::string Describe() const;
};

// Exactly 64 hexadecimal digits, either case.
bool IsSha256Text(const std::wstring& text);

// The file's SHA-256 as 64 lower-case hexadecimal digits; empty when it cannot be read.
std::wstring FileSha256(const std::wstring& path);

// expectedSha256 empty: no digest was promised.
PackageVerdict VerifyPackage(const std::wstring& path, const std::wstring& expectedSha256);

// Verifies a package that downloaded completely; a refused one is deleted, so that neither this
// run nor a later one can start it. True when it may be started.
bool AcceptDownloadedPackage(const std::wstring& path, const std::wstring& expectedSha256,
                             PackageVerdict* verdict = nullptr);
