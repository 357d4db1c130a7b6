// The table of fuzz targets and small helpers they share.
#include "fuzz_targets.h"

#include "scoped_handle.h"

#include <windows.h>

// The short counts keep the default tests' run well under a minute under Wine: the skin and script
// targets load a whole skin and drive its windows in every case.
const FuzzTarget kFuzzTargets[] = {
    {"check", InputKind::Json, 5000, SetUpCheckTarget, RunCheckTarget, nullptr},
    {"version", InputKind::Ini, 600, SetUpVersionTarget, RunVersionTarget, nullptr},
    {"skin_zip", InputKind::Binary, 1000, SetUpSkinTargets, RunSkinZipTarget, nullptr},
    {"skin_xml", InputKind::Xml, 40, SetUpSkinTargets, RunSkinXmlTarget, nullptr},
    {"image", InputKind::Binary, 1500, SetUpImageTarget, RunImageTarget, nullptr},
    {"script", InputKind::Script, 40, SetUpScriptTarget, RunScriptTarget, GenerateScript},
    // Last: it registers the control library, which the other targets' skins must not meet.
    {"controls", InputKind::Script, 10, SetUpControlsTarget, RunControlsTarget, GenerateControlCase},
};
const size_t kFuzzTargetCount = sizeof(kFuzzTargets) / sizeof(kFuzzTargets[0]);

const FuzzTarget* FindFuzzTarget(const std::string& name)
{
    for (const auto& target : kFuzzTargets)
        if (name == target.name)
            return &target;
    return nullptr;
}

bool ReadWholeFile(const std::wstring& path, std::string& bytes)
{
    ScopedHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        return false;
    LARGE_INTEGER size = {};
    if (!GetFileSizeEx(file.get(), &size) || size.QuadPart > static_cast<LONGLONG>(kMaxInputSize) * 4)
        return false;
    bytes.resize(static_cast<size_t>(size.QuadPart));
    DWORD read = 0;
    if (!bytes.empty() && !ReadFile(file.get(), &bytes[0], static_cast<DWORD>(bytes.size()), &read, nullptr))
        return false;
    bytes.resize(read);
    return true;
}
