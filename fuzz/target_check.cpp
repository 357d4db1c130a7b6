// Target "check": the body of the update check's answer through the reading the check uses.
#include "fuzz_targets.h"

#include "update_check.h"
#include "update_job.h"

bool SetUpCheckTarget(const std::wstring&) { return true; }

void RunCheckTarget(const std::string& input)
{
    UpdateInfo info;
    if (ReadCheckAnswer(input, info) == 0) {
        // What the check's caller does with a read answer.
        PackageFileName(info.file_32);
        CompareVersions(info.version_number, L"2.0.51.2510");
    }
}
