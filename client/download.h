// Package download: ClientAPI::DownloadFile and DownloadFileQuiet and the update job's two
// download routines (download.cpp: the streamed one continues a kept partial package, the silent
// one retries on its own), and the update application's progress callback, which posts the whole
// percentage of the package to the update window.
#pragma once

#include <windows.h>

// Posted by the progress callback; wParam 0, lParam the whole percentage.
constexpr UINT WM_UPDATE_PROGRESS = 5120;

// argument is the window to post to. Posts only a percentage above the highest one posted so far
// in this process, never 0 %, and nothing while the size is unknown. Always returns 0.
int UpdateProgressCallback(void* argument, double downloadTotal, double downloaded, double uploadTotal,
                           double uploaded);

// The highest percentage posted so far. The program never resets it (a retried download posts
// nothing until it passes the earlier attempts); tests start each case from 0.
int HighestPostedPercentage();
void ResetPostedPercentage();
