// Programs started by the tests.
#include "program.h"

Program::Program(const std::wstring& arguments, const wchar_t* name) : name_(name, name + wcslen(name))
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
    // Detached: a console program given no console of its own would start a console host, which
    // inherits the pipe's write end and may outlive the program.
    if (CreateProcessW(nullptr, &command[0], nullptr, nullptr, TRUE, DETACHED_PROCESS, nullptr, nullptr, &startup,
                       &created)) {
        process_.reset(created.hProcess);
        CloseHandle(created.hThread);
    }
}

Program::~Program()
{
    if (process_ && !Exited()) {
        TerminateProcess(process_.get(), 1);
        WaitForSingleObject(process_.get(), 5000);
    }
}

bool Program::Exited() const
{
    return WaitForSingleObject(process_.get(), 0) == WAIT_OBJECT_0;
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
        // Looked at before the pipe: once the program has ended, all it wrote is in the pipe.
        bool ended = Exited();
        // Only read what is there, so that a silent program cannot hold the test.
        DWORD available = 0;
        bool open = PeekNamedPipe(output_.get(), nullptr, 0, nullptr, &available, nullptr) != FALSE;
        if (available > 0) {
            std::string buffer(available, '\0');
            DWORD read = 0;
            if (ReadFile(output_.get(), &buffer[0], available, &read, nullptr))
                pending_.append(buffer, 0, read);
            continue;
        }
        // The output ends when the program has ended, not when the pipe's last writer goes: a
        // process the program started may hold the write end for longer.
        if (!open || ended) {
            if (pending_.empty())
                return false;
            line.swap(pending_);  // a last line without a line end
            pending_.clear();
            return true;
        }
        if (GetTickCount() - start >= timeoutMs) {
            missed_ = "a line of output from " + name_ + " within " + std::to_string(timeoutMs) + " ms";
            return false;
        }
        WaitForSingleObject(process_.get(), 20);
    }
}

int Program::Finish(std::vector<std::string>& lines, DWORD limitMs)
{
    const DWORD start = GetTickCount();
    auto left = [&] {
        DWORD spent = GetTickCount() - start;
        return spent < limitMs ? limitMs - spent : 0;
    };
    std::string line;
    while (ReadLine(line, left()))
        lines.push_back(line);
    if (WaitForSingleObject(process_.get(), left()) != WAIT_OBJECT_0) {
        missed_ = "the end of " + name_ + " within " + std::to_string(limitMs) + " ms";
        TerminateProcess(process_.get(), kNotEnded);
        WaitForSingleObject(process_.get(), 5000);
        return kNotEnded;
    }
    DWORD code = kNotEnded;
    GetExitCodeProcess(process_.get(), &code);
    return static_cast<int>(code);
}
