// The client's local configuration: its own version, the channel code (registry value code, else
// version.dat) and the path of version.dat. One instance per process, created on first use.
#pragma once

#include <string>

class ClientConfig {
public:
    static ClientConfig& Get();

    // Builds the configuration for the program file at programPath (version.dat sits beside it).
    explicit ClientConfig(const std::wstring& programPath);

    std::wstring clientVersion;
    int channelCode;
    std::wstring versionFilePath;
};

extern const wchar_t kClientVersion[];
constexpr int kDefaultChannelCode = 6000;

// Leading decimal number: white space skipped, optional sign, digits up to the first other
// character; 0 when there are none (out-of-range numbers saturate).
int LeadingNumber(const std::wstring& text);
