// bare-post: the smallest Windows program that sends the update check's POST with libcurl and
// ends; the baseline of the start-up benchmark. Usage: bare-post (the URL is compiled in).
#include "bare_check.h"

#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    return SendBareCheck() ? 0 : 1;
}
