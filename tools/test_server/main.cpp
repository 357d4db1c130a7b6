// quarrow-test-server: the test update server as a program, for scripts and the demo.
//   quarrow-test-server --port N --script FILE [--log FILE]
//   quarrow-test-server --port N --proxy [--log FILE]   a forward proxy that relays what it gets
// Prints "listening on http://127.0.0.1:N" once it accepts connections and one line per request;
// with --log, appends every request's bytes exactly as they arrived. Runs until interrupted.
#include "ansi_text.h"
#include "reply_script.h"
#include "test_server.h"

#include <shellapi.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

namespace {

HANDLE g_quit = nullptr;

BOOL WINAPI OnConsoleControl(DWORD)
{
    SetEvent(g_quit);
    return TRUE;
}

int Usage()
{
    std::fprintf(stderr, "usage: quarrow-test-server --port N --script FILE [--log FILE]\n"
                         "       quarrow-test-server --port N --proxy [--log FILE]\n");
    return 2;
}

}  // namespace

int main()
{
    int argc = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    std::wstring script, log;
    long port = -1;
    bool forwardProxy = false;
    for (int i = 1; i < argc; ++i) {
        std::wstring option = argv[i];
        if (option == L"--proxy") {
            forwardProxy = true;
            continue;
        }
        if (i + 1 >= argc)
            return Usage();
        std::wstring value = argv[++i];
        if (option == L"--port")
            port = std::wcstol(value.c_str(), nullptr, 10);
        else if (option == L"--script")
            script = value;
        else if (option == L"--log")
            log = value;
        else
            return Usage();
    }
    if (port < 0 || port > 65535 || script.empty() == !forwardProxy)
        return Usage();

    std::vector<Route> routes;
    std::string error;
    if (!forwardProxy && !LoadReplyScript(script, routes, error)) {
        std::fprintf(stderr, "reply script: %s\n", error.c_str());
        return 1;
    }

    FILE* logFile = nullptr;
    if (!log.empty() && !(logFile = _wfopen(log.c_str(), L"ab"))) {
        std::fprintf(stderr, "cannot open log %s\n", WideToAnsi(log).c_str());
        return 1;
    }
    std::mutex outputLock;
    size_t counter = 0;
    TestServer server(std::move(routes));
    server.SetForwardProxy(forwardProxy);
    server.SetObserver([&](const RecordedRequest& request, int status) {
        std::lock_guard<std::mutex> lock(outputLock);
        std::printf("%s %s -> %d\n", request.method.c_str(), request.target.c_str(), status);
        std::fflush(stdout);
        if (logFile) {
            std::fprintf(logFile, "--- request %u ---\r\n", static_cast<unsigned>(++counter));
            std::fwrite(request.raw.data(), 1, request.raw.size(), logFile);
            std::fputs("\r\n", logFile);
            std::fflush(logFile);
        }
    });
    if (!server.Start(static_cast<unsigned short>(port))) {
        std::fprintf(stderr, "cannot listen on 127.0.0.1:%ld\n", port);
        return 1;
    }
    std::printf("listening on %s\n", server.BaseUrl().c_str());
    std::fflush(stdout);

    g_quit = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    SetConsoleCtrlHandler(&OnConsoleControl, TRUE);
    WaitForSingleObject(g_quit, INFINITE);
    server.Stop();
    if (logFile)
        std::fclose(logFile);
    return 0;
}
