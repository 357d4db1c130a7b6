// Programs started by the tests.
#include "program.h"

std::wstring OwnFolder()
{
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring text = path;
    return text.substr(0, text.find_last_of(L'\\'));
}

Program::Program(const std::wstring& arguments, const wchar_t* name)
{
    SECURITY_ATTRIBUTES inheritable = {sizeof(inheritable), nullptr, TRUE};
    HANDLE write = nullptr;
    if (!CreatePipe(output_.put(), &write, &inheritable, 0))
        return;
    ScopedHandle writeEnd(write);
    SetHandleInformation(output_.get(), HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writeEnd.get();
    startup.hStdError = writeEnd.get();
    std::wstring command = L"\"" + OwnFolder() + L"\\" + name + L"\" " + arguments;
    PROCESS_INFORMATION created = {};
    if (CreateProcessW(nullptr, &command[0], nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr, &startup,
                       &created)) {
        process_.reset(created.hProcess);
        CloseHandle(created.hThread);
    }
}

Program::~Program()
{
    if (process_ && WaitForSingleObject(process_.get(), 0) == WAIT_TIMEOUT)
        TerminateProcess(process_.get(), 1);
}

bool Program::TakeLine(std::string& line)
{
    size_t end = pending_.find('\n');
    if (end == std::string::npos)
        return false;
    line = pending_.substr(0, end);
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    pending_.erase(0, end + 1);
    return true;
}

bool Program::ReadLine(std::string& line, DWORD timeoutMs)
{
    const DWORD start = GetTickCount();
    for (;;) {
        if (TakeLine(line))
            return true;
        if (timeoutMs != INFINITE) {
            // Only read what is there, so that a silent program cannot hold the test.
            DWORD available = 0;
            if (!PeekNamedPipe(output_.get(), nullptr, 0, nullptr, &available, nullptr))
                return false;
            if (available == 0) {
                if (GetTickCount() - start >= timeoutMs)
                    return false;
                Sleep(20);
                continue;
            }
        }
        char buffer[4096];
        DWORD read = 0;
        if (!ReadFile(output_.get(), buffer, sizeof(buffer), &read, nullptr) || read == 0)
            return false;
        pending_.append(buffer, read);
    }
}

int Program::Finish(std::vector<std::string>& lines)
{
    // A program that hangs fails its test instead of holding it: the output is read against the
    // same deadline as the exit.
    constexpr DWORD kFinishMs = 30000;
    const DWORD start = GetTickCount();
    std::string line;
    for (DWORD elapsed = 0; elapsed < kFinishMs && ReadLine(line, kFinishMs - elapsed);
         elapsed = GetTickCount() - start)
        lines.push_back(line);
    DWORD elapsed = GetTickCount() - start;
    if (WaitForSingleObject(process_.get(), elapsed < kFinishMs ? kFinishMs - elapsed : 0) != WAIT_OBJECT_0)
        return 1234;
    DWORD code = 1234;
    GetExitCodeProcess(process_.get(), &code);
    return static_cast<int>(code);
}
