// Target "check": the body of the update check's answer through the reading the check uses, and
// its signed release record through the signature and record checks.
#include "fuzz_targets.h"

#include "release_record.h"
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
        ReleaseCheckInput release;
        release.keys = &CompiledReleaseKeys();
        release.now = CurrentUnixTime();
        release.checkUrl = "http://127.0.0.1/api/check_update.php?";
        release.clientVersion = L"2.0.51.2510";
        CheckRelease(info, release);
        // A mutated record behind a broken signature never reaches the record's reading.
        ReleaseRecord record;
        ParseReleaseRecord(info.release_record, record);
    }
}
