// The kept partial package and its record; see partial_package.h.
#include "partial_package.h"

#include "data_folders.h"
#include "package_folder.h"
#include "package_verify.h"
#include "scoped_handle.h"
#include "update_check.h"
#include "update_job.h"

#include <windows.h>

#include <vector>

namespace {

// ReadValue hands GetPrivateProfileStringW this many wide characters and treats a value of 511 or
// more as cut short. A validator of 255 bytes (510 hex digits) therefore still fits, and one of
// 256 bytes is dropped.
constexpr DWORD kValueUnits = 512;
const wchar_t kSection[] = L"partial";

// What the record says, all ASCII: the validator is kept in hexadecimal (the profile functions
// would strip an ETag's quotes).
struct PartialRecord {
    std::wstring version, sha256, size, folder, name;
    std::string validator;
    std::wstring path;  // Update folder + folder + name; empty when they do not name a package file
};

std::wstring ReadValue(const std::wstring& record, const wchar_t* key)
{
    std::vector<wchar_t> value(kValueUnits);
    DWORD length = GetPrivateProfileStringW(kSection, key, L"", value.data(), kValueUnits, record.c_str());
    // When a value does not fit, the call returns the buffer size minus one, so a length of 511 or
    // more means truncation. Such a value, like a missing one, comes back empty.
    return length >= kValueUnits - 1 ? std::wstring() : std::wstring(value.data(), length);
}

// Writes two lower-case digits per byte, high nibble first: bytes 0x0A 0xFF become "0aff", the
// only form FromHex reads back.
std::wstring Hex(const std::string& bytes)
{
    static const wchar_t kDigits[] = L"0123456789abcdef";
    std::wstring text;
    for (unsigned char c : bytes) {
        text += kDigits[c >> 4];
        text += kDigits[c & 15];
    }
    return text;
}

int HexDigit(wchar_t c)
{
    // Only lower-case digits count, matching what Hex writes; upper-case 'A' to 'F' give -1.
    if (c >= L'0' && c <= L'9')
        return c - L'0';
    if (c >= L'a' && c <= L'f')
        return c - L'a' + 10;
    return -1;
}

std::string FromHex(const std::wstring& text)
{
    std::string bytes;
    // Pairs are decoded while two characters remain. A bad digit anywhere, or an odd length such
    // as "abc", yields an empty string, so a damaged validator is read as none.
    for (size_t i = 0; i + 1 < text.size(); i += 2) {
        int high = HexDigit(text[i]), low = HexDigit(text[i + 1]);
        if (high < 0 || low < 0)
            return std::string();
        bytes += static_cast<char>(high << 4 | low);
    }
    return text.size() % 2 ? std::string() : bytes;
}

// A folder name as MakeFreshFolder makes them: lower-case hexadecimal digits only.
bool IsPackageFolderName(const std::wstring& name)
{
    // Hex digits admit no separator or dot, so a record's folder can only name a folder directly
    // inside the Update folder.
    if (name.empty() || name.size() > 32)
        return false;
    for (wchar_t c : name)
        if (HexDigit(c) < 0)
            return false;
    return true;
}

bool ReadRecord(PartialRecord& record)
{
    const std::wstring file = PartialRecordPath();
    // A missing record file gives false. An existing one gives true even when its values are empty
    // or invalid; path then stays empty, and SameRelease rejects it.
    if (file.empty() || GetFileAttributesW(file.c_str()) == INVALID_FILE_ATTRIBUTES)
        return false;
    record.version = ReadValue(file, L"version");
    record.sha256 = ReadValue(file, L"sha256");
    record.size = ReadValue(file, L"size");
    record.folder = ReadValue(file, L"folder");
    record.name = ReadValue(file, L"name");
    record.validator = FromHex(ReadValue(file, L"validator"));
    if (IsPackageFolderName(record.folder) && IsSafePackageName(record.name))
        record.path = GetUpdateFolder() + L"\\" + record.folder + L"\\" + record.name;
    return true;
}

std::wstring LowerAscii(std::wstring text)
{
    for (wchar_t& c : text)
        if (c >= L'A' && c <= L'Z')
            c = static_cast<wchar_t>(c - L'A' + L'a');
    return text;
}

// The record is of the job's release: a digest must say which one it is.
bool SameRelease(const PartialRecord& record, const UpdateJob& job)
{
    // The digest is compared ignoring ASCII case and the size as decimal text, so a recorded
    // "0100" never matches a 100-byte package. A record without a path never matches.
    return IsSha256Text(job.sha256) && LowerAscii(record.sha256) == LowerAscii(job.sha256) &&
           record.version == job.version && record.size == std::to_wstring(job.packageSize) &&
           record.name == PackageFileName(job.packagePath) && !record.path.empty();
}

bool FileSize(const std::wstring& path, unsigned long long& size)
{
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return false;
    // A directory at the path is not a partial; the two halves form the 64-bit length.
    size = static_cast<unsigned long long>(data.nFileSizeHigh) << 32 | data.nFileSizeLow;
    return true;
}

void DiscardPartial(const PartialRecord& record)
{
    // RemovePackage gets the path only when the record named a valid one. The record file itself
    // is deleted either way, so a bad record is not read again.
    if (!record.path.empty())
        RemovePackage(record.path);
    DeleteFileW(PartialRecordPath().c_str());
}

bool SamePath(const std::wstring& a, const std::wstring& b)
{
    // Only A to Z are folded; other letters must match exactly.
    return LowerAscii(a) == LowerAscii(b);
}

}  // namespace

std::wstring PartialRecordPath()
{
    std::wstring update = GetUpdateFolder();
    return update.empty() ? std::wstring() : update + L"\\partial.ini";
}

std::wstring FindPartialPackage(const UpdateJob& job)
{
    PartialRecord record;
    if (!ReadRecord(record))
        return std::wstring();
    unsigned long long size = 0;
    // A partial of another release is never continued, nor one longer than the package.
    if (!SameRelease(record, job) || !FileSize(record.path, size) || (job.packageSize != 0 && size > job.packageSize)) {
        DiscardPartial(record);
        return std::wstring();
    }
    // Asking for write access while sharing only reads fails when another handle already writes
    // the file or did not share writing. The probe closes at return, and on failure record and
    // partial are left alone.
    ScopedHandle probe(CreateFileW(record.path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!probe)
        return std::wstring();  // another run is writing it: that run keeps it
    return record.path;
}

ResumePoint PartialResumePoint(const UpdateJob& job)
{
    ResumePoint point;
    PartialRecord record;
    unsigned long long size = 0;
    // Unlike FindPartialPackage, this also requires the job's own path to be the recorded one. It
    // deletes nothing and does not compare the partial with the package size.
    if (ReadRecord(record) && SameRelease(record, job) && SamePath(record.path, job.packagePath) &&
        FileSize(record.path, size)) {
        point.offset = size;
        point.validator = record.validator;
    }
    return point;
}

int KeptPercentage(const UpdateJob& job)
{
    const unsigned long long held = PartialResumePoint(job).offset;
    // A partial as long as the package or longer counts as nothing kept. For example, 3,000,000 of
    // 4,000,000 bytes gives 75; the division truncates, so 999 of 1,000 gives 99.
    if (job.packageSize == 0 || held >= job.packageSize)
        return 0;
    return static_cast<int>(held * 100 / job.packageSize);
}

bool RecordPartialPackage(const UpdateJob& job, const std::string& validator)
{
    const std::wstring record = PartialRecordPath();
    const size_t slash = job.packagePath.find_last_of(L'\\');
    // For C:\U\ab12\setup.exe, slash is 9 and the search from 8 finds 4, so C:\U must be the
    // Update folder, ab12 the folder and setup.exe the name. Starting at slash minus one skips the
    // file's own separator.
    const size_t folderStart = job.packagePath.find_last_of(L'\\', slash == 0 ? 0 : slash - 1);
    if (record.empty() || !IsSha256Text(job.sha256) || slash == std::wstring::npos ||
        folderStart == std::wstring::npos || !SamePath(job.packagePath.substr(0, folderStart), GetUpdateFolder()))
        return false;
    // The digest is stored lower-cased and the validator as hex, so ReadRecord compares and
    // decodes them as written.
    const std::wstring entries[][2] = {
        {L"version", job.version},
        {L"sha256", LowerAscii(job.sha256)},
        {L"size", std::to_wstring(job.packageSize)},
        {L"folder", job.packagePath.substr(folderStart + 1, slash - folderStart - 1)},
        {L"name", job.packagePath.substr(slash + 1)},
        {L"validator", Hex(validator)},
    };
    std::string text = "[partial]\r\n";
    for (const auto& entry : entries) {
        // Because only printable ASCII passes, the narrowing copy below keeps every character
        // exactly.
        for (wchar_t c : entry[1])
            if (c < 0x20 || c > 0x7E)
                return false;  // every value is ASCII; anything else is not a record of ours
        text += std::string(entry[0].begin(), entry[0].end()) + "=" + std::string(entry[1].begin(), entry[1].end()) +
                "\r\n";
    }
    // CREATE_ALWAYS replaces any earlier record, so the file names one partial at a time. The
    // plain ASCII bytes under the section header are what GetPrivateProfileStringW reads.
    ScopedHandle file(CreateFileW(record.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                  nullptr));
    DWORD written = 0;
    // A short write also counts as failure.
    return file && WriteFile(file.get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
           written == text.size();
}

void ForgetPartialPackage(const std::wstring& packagePath)
{
    PartialRecord record;
    // Only the record goes; the package file it names stays where it is.
    if (ReadRecord(record) && SamePath(record.path, packagePath))
        DeleteFileW(PartialRecordPath().c_str());
}
