// The update check's rules outside the exchange itself: the compiled-in check URL, the local file
// name of a package URL and the four-number version comparison. ClientAPI::CheckUpdate and the
// update job's check routine are defined in update_check.cpp, with the reading of its answer.
#pragma once

#include <string>

struct UpdateInfo;

// The body of the check's answer read into info, which is left as it was on failure: 0, or
// ClientAPI_Error_Data when the body is not an object (or null) of text members, or promises a
// digest that is not 64 hexadecimal digits (an integrity claim that cannot be checked).
int ReadCheckAnswer(const std::string& response, UpdateInfo& info);

// The base URL of the check, ending in "?".
extern const char kUpdateCheckUrl[];

// The shell's path-stripping of the URL without its query and fragment, on a copy cut to 259
// characters.
std::wstring PackageFileName(const std::wstring& url);
// Only installers are started: a safe package name (see IsSafePackageName) ending in .exe or
// .msi, any case.
bool IsAcceptedPackageName(const std::wstring& name);
// The name ends in the lower-case extension (".msi") after at least one other character; ASCII
// letters in any case.
bool HasExtension(const std::wstring& name, const wchar_t* extension);

// Up to four decimal numbers separated by dots, as "%d.%d.%d.%d" reads them; missing numbers are 0.
struct VersionNumbers {
    int part[4] = {0, 0, 0, 0};
};
VersionNumbers ParseVersion(const std::wstring& text);
// Negative, zero or positive as a is below, equal to or above b, first number first.
int CompareVersions(const std::wstring& a, const std::wstring& b);
