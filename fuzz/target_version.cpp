// Target "version": version.dat bytes (scrambled INI text) through the client's reader.
#include "fuzz_targets.h"

#include "ansi_text.h"
#include "client_config.h"
#include "scoped_handle.h"
#include "version_file.h"

#include <windows.h>

namespace {

std::wstring g_path;

}  // namespace

bool SetUpVersionTarget(const std::wstring&)
{
    wchar_t folder[MAX_PATH] = {};
    DWORD length = GetTempPathW(MAX_PATH, folder);
    if (length == 0 || length >= MAX_PATH - 32)
        return false;
    g_path = std::wstring(folder) + L"quarrow-fuzz-" + std::to_wstring(GetCurrentProcessId()) + L".dat";
    return true;
}

// The corpus keeps the INI text readable; the case scrambles it as the installer does. The file
// is rewritten by every case (and left in the temporary folder).
void RunVersionTarget(const std::string& input)
{
    std::vector<char> bytes(input.begin(), input.end());
    ScrambleVersionBytes(bytes);
    {
        ScopedHandle file(CreateFileW(g_path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                      nullptr));
        DWORD written = 0;
        if (!file || (!bytes.empty() && !WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()),
                                                   &written, nullptr)))
            return;
    }
    std::wstring code = AnsiToWide(ChannelCodeFromIni(ReadVersionFileText(g_path)));
    LeadingNumber(code);
}
