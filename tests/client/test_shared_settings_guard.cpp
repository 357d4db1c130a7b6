// The test programs' guard over the settings they all share: a test that leaves one changed is named.
#include "shared_settings_guard.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

const wchar_t kSettings[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";
const wchar_t kProductKey[] = L"SOFTWARE\\Quarrow";

}  // namespace

TEST(SharedSettingsGuardTest, NamesATestThatLeavesASharedSettingChangedAndNotOneThatRestoresIt)
{
    const testing::TestInfo& self = *testing::UnitTest::GetInstance()->current_test_info();
    // Each case's `run` plays a test: what it saves itself is put back as it returns, while what
    // it changes through `left` (the proxy server and the channel code) outlives it.
    struct Left {
        const SavedRegistryValue& server;
        const SavedRegistryValue& code;
    };
    const struct {
        const char* name;
        std::function<void(const Left&)> run;
        bool disturbed;
    } cases[] = {
        {"proxy server left, stored connection settings put back",
         [](const Left& left) {
             SavedRegistryValue connections(HKEY_CURRENT_USER, std::wstring(kSettings) + L"\\Connections",
                                            L"DefaultConnectionSettings", 0);
             connections.SetBinary({0x46, 0, 0, 0, 1, 0, 0, 0, 3, 0, 0, 0});
             left.server.Set(L"127.0.0.1:9");
         },
         true},
        {"channel code left", [](const Left& left) { left.code.Set(L"7001"); }, true},
        {"empty channel code written where there was none", [](const Left& left) { left.code.Set(L""); }, false},
        {"proxy switched on and put back",
         [](const Left&) {
             SavedRegistryValue enable(HKEY_CURRENT_USER, kSettings, L"ProxyEnable", 0);
             enable.SetNumber(1);
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SavedRegistryValue server(HKEY_CURRENT_USER, kSettings, L"ProxyServer", 0);
        SavedRegistryValue code(HKEY_LOCAL_MACHINE, kProductKey, L"code", KEY_WOW64_32KEY);
        code.Set(nullptr);
        SharedSettingsGuard guard;
        guard.OnTestStart(self);
        c.run(Left{server, code});
        guard.OnTestEnd(self);
        EXPECT_EQ(c.disturbed, guard.Disturbed());
    }
}
