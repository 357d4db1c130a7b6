// Counting the processes a test starts, so that "no process was started" is a fact to read
// rather than a pause to wait out: a job counts every process ever put in it, and the processes
// started from those join it too.
#pragma once

#include <windows.h>

// How many processes this test process has started (directly or through those it started) since
// its first call; the first call puts the test process into a job of its own and returns 0. A
// test process that cannot join a job fails the running test.
// A call that would start a process has done so by the time it returns, so the count read right
// after it is final for that call.
DWORD ProcessesStartedSoFar();

// The number of processes ever put into the job (its own children included); 0 when the query fails.
DWORD ProcessesEverInJob(HANDLE job);
