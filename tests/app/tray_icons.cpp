// The system tray's records, read from outside the tray's process.
#include "tray_icons.h"

#include "scoped_handle.h"

#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>

namespace {

const wchar_t kIconClass[] = L"__winex11_tray_icon";

// Adds hwnd to the vector passed through argument when its class is the tray icon class and it is
// visible. It returns TRUE in every case, so the enumeration goes on.
BOOL CALLBACK CollectIcon(HWND hwnd, LPARAM argument)
{
    wchar_t className[64] = {};
    GetClassNameW(hwnd, className, 64);
    if (wcscmp(className, kIconClass) == 0 && IsWindowVisible(hwnd))
        reinterpret_cast<std::vector<HWND>*>(argument)->push_back(hwnd);
    return TRUE;
}

// Checks each top-level window and then all of its descendants, so an icon window is found at
// either level.
BOOL CALLBACK CollectFromTopLevel(HWND hwnd, LPARAM argument)
{
    CollectIcon(hwnd, argument);
    EnumChildWindows(hwnd, &CollectIcon, argument);
    return TRUE;
}

// Gathers every top-level tooltip window, visible or not.
BOOL CALLBACK CollectTooltip(HWND hwnd, LPARAM argument)
{
    wchar_t className[64] = {};
    GetClassNameW(hwnd, className, 64);
    if (wcscmp(className, TOOLTIPS_CLASSW) == 0)
        reinterpret_cast<std::vector<HWND>*>(argument)->push_back(hwnd);
    return TRUE;
}

// Memory in another process, freed with the holder.
class RemoteBlock {
public:
    // A failed allocation leaves the address null. get() then returns null, which the caller
    // checks, and the destructor frees nothing.
    RemoteBlock(HANDLE process, size_t size)
        : process_(process), address_(VirtualAllocEx(process, nullptr, size, MEM_COMMIT, PAGE_READWRITE))
    {
    }
    ~RemoteBlock()
    {
        if (address_)
            VirtualFreeEx(process_, address_, 0, MEM_RELEASE);
    }
    RemoteBlock(const RemoteBlock&) = delete;
    RemoteBlock& operator=(const RemoteBlock&) = delete;
    char* get() const { return static_cast<char*>(address_); }

private:
    HANDLE process_;
    void* address_;
};

// The first tool of a tooltip window of another process: its window and text.
bool FirstTool(HWND tooltip, HWND& tool, std::wstring& text)
{
    // The tooltip's process id is needed to open that process for allocating, reading and writing
    // its memory.
    DWORD pid = 0;
    GetWindowThreadProcessId(tooltip, &pid);
    ScopedHandle process(OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid));
    if (!process)
        return false;
    constexpr size_t kTextUnits = 256;
    // One remote block holds the tool record followed by room for 256 text units. The record's
    // text pointer aims at that room, so the tooltip writes the text into memory of its own
    // process.
    RemoteBlock block(process.get(), sizeof(TTTOOLINFOW) + kTextUnits * sizeof(wchar_t));
    if (!block.get())
        return false;
    TTTOOLINFOW info = {};
    info.cbSize = sizeof(info);
    info.lpszText = reinterpret_cast<wchar_t*>(block.get() + sizeof(TTTOOLINFOW));
    // The zeroed text area is copied over first, so a short answer still ends in a zero.
    wchar_t textBuffer[kTextUnits] = {};
    DWORD_PTR found = 0;
    // TTM_ENUMTOOLSW with index 0 asks for the first tool. The wait is capped at 2000 ms and given
    // up at once on a hung tray. A zero result means the tooltip has no tool.
    if (!WriteProcessMemory(process.get(), block.get(), &info, sizeof(info), nullptr) ||
        !WriteProcessMemory(process.get(), info.lpszText, textBuffer, sizeof(textBuffer), nullptr) ||
        !SendMessageTimeoutW(tooltip, TTM_ENUMTOOLSW, 0, reinterpret_cast<LPARAM>(block.get()), SMTO_ABORTIFHUNG,
                             2000, &found) ||
        !found)
        return false;
    if (!ReadProcessMemory(process.get(), block.get(), &info, sizeof(info), nullptr) ||
        !ReadProcessMemory(process.get(), block.get() + sizeof(TTTOOLINFOW), textBuffer, sizeof(textBuffer), nullptr))
        return false;
    // Forces an end even when the text filled the whole area.
    textBuffer[kTextUnits - 1] = L'\0';
    tool = info.hwnd;
    text = textBuffer;
    return true;
}

}  // namespace

std::vector<HWND> TrayIconWindows()
{
    std::vector<HWND> icons;
    EnumWindows(&CollectFromTopLevel, reinterpret_cast<LPARAM>(&icons));
    return icons;
}

std::vector<HWND> NewTrayIcons(const std::vector<HWND>& before, const std::vector<HWND>& now)
{
    std::vector<HWND> added;
    // Keeps the order of now. Each window is searched for in before, so the cost grows with the
    // product of the two sizes.
    for (HWND icon : now)
        if (std::find(before.begin(), before.end(), icon) == before.end())
            added.push_back(icon);
    return added;
}

std::wstring TrayIconTip(HWND icon)
{
    std::vector<HWND> tooltips;
    EnumWindows(&CollectTooltip, reinterpret_cast<LPARAM>(&tooltips));
    for (HWND tooltip : tooltips) {
        HWND tool = nullptr;
        std::wstring text;
        // Only the first tool of each tooltip is compared with the icon, and the first match wins.
        if (FirstTool(tooltip, tool, text) && tool == icon)
            return text;
    }
    return std::wstring();
}

bool TrayIconRegistered(HWND owner, UINT id)
{
    // With no flags set, NIM_MODIFY changes nothing. The call succeeds only for an owner and id
    // pair the shell holds.
    NOTIFYICONDATAW record = {};
    record.cbSize = sizeof(record);
    record.hWnd = owner;
    record.uID = id;
    return Shell_NotifyIconW(NIM_MODIFY, &record) != FALSE;
}
