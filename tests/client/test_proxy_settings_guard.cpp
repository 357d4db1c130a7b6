// The test programs' guard over the user's proxy settings: a test that leaves them changed is named.
#include "proxy_settings_guard.h"
#include "test_files.h"

#include <gtest/gtest.h>

TEST(ProxySettingsGuardTest, NamesATestThatLeavesTheProxyChangedAndNotOneThatRestoresIt)
{
    const wchar_t kSettings[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";
    const testing::TestInfo& self = *testing::UnitTest::GetInstance()->current_test_info();
    ProxySettingsGuard guard;
    {
        SavedRegistryValue server(HKEY_CURRENT_USER, kSettings, L"ProxyServer", 0);
        guard.OnTestStart(self);
        server.Set(L"127.0.0.1:9");
        {
            SavedRegistryValue connections(HKEY_CURRENT_USER, std::wstring(kSettings) + L"\\Connections",
                                           L"DefaultConnectionSettings", 0);
            connections.SetBinary({0x46, 0, 0, 0, 1, 0, 0, 0, 3, 0, 0, 0});
        }
        guard.OnTestEnd(self);  // the stored connection settings were put back; the server was not
        EXPECT_TRUE(guard.Disturbed());
    }
    ProxySettingsGuard restored;
    restored.OnTestStart(self);
    {
        SavedRegistryValue enable(HKEY_CURRENT_USER, kSettings, L"ProxyEnable", 0);
        enable.SetNumber(1);
    }
    restored.OnTestEnd(self);
    EXPECT_FALSE(restored.Disturbed());
}
