// Process counting through jobs.
#include "started_processes.h"

#include "scoped_handle.h"

#include <gtest/gtest.h>

DWORD ProcessesEverInJob(HANDLE job)
{
    JOBOBJECT_BASIC_ACCOUNTING_INFORMATION accounting = {};
    if (!QueryInformationJobObject(job, JobObjectBasicAccountingInformation, &accounting, sizeof(accounting),
                                   nullptr))
        return 0;
    return accounting.TotalProcesses;
}

namespace {

// The job this test process joined on first use; lives to the process's end, as its membership does.
HANDLE OwnJob()
{
    static ScopedHandle job = [] {
        ScopedHandle created(CreateJobObjectW(nullptr, nullptr));
        // Tests of the launcher's break-away start children that must be able to leave every job.
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_BREAKAWAY_OK;
        if (created && (!SetInformationJobObject(created.get(), JobObjectExtendedLimitInformation, &limits,
                                                 sizeof(limits)) ||
                        !AssignProcessToJobObject(created.get(), GetCurrentProcess())))
            created.reset();
        return created;
    }();
    return job.get();
}

}  // namespace

DWORD ProcessesStartedSoFar()
{
    HANDLE job = OwnJob();
    // Without the job every count would read 0 and pass for "nothing started".
    if (!job) {
        ADD_FAILURE() << "the test process could not join a job to count the processes it starts";
        return 0;
    }
    static const DWORD atFirstCall = ProcessesEverInJob(job);
    return ProcessesEverInJob(job) - atFirstCall;
}
