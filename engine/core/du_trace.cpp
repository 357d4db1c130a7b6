// The engine's debug trace.
#include "core/du_trace.h"

#include <cstdarg>
#include <cstdio>

namespace {

int g_traceCounter = 0;
DuTraceSink g_testSink = nullptr;

}  // namespace

void DuTrace(LPCWSTR format, ...)
{
    if (!format)
        return;
    wchar_t message[512];
    va_list args;
    va_start(args, format);
    // _vsnwprintf leaves no terminator when it cuts; the last element is reserved for it.
    int written = _vsnwprintf(message, 511, format, args);
    va_end(args);
    message[written < 0 ? 511 : written] = L'\0';
    message[511] = L'\0';

    wchar_t line[512 + 16];
    _snwprintf(line, 512 + 15, L"[%d]%ls", g_traceCounter, message);
    line[512 + 15] = L'\0';
    ::OutputDebugStringW(line);
    if (g_testSink)
        g_testSink(line);
    ++g_traceCounter;
}

void DuTraceSetTestSink(DuTraceSink sink)
{
    g_testSink = sink;
}
