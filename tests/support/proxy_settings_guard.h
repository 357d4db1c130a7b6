// A test listener that names any test leaving the user's proxy settings changed: those settings
// are shared by every test program of a run, and one left behind sends the next programs' requests
// to a proxy that is gone. Only a program that holds ctest's product_state lock can tell: the
// others run beside a program that changes them.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

class ProxySettingsGuard : public testing::EmptyTestEventListener {
public:
    // True once a test has left them changed; the run must then fail.
    bool Disturbed() const { return disturbed_; }

    void OnTestStart(const testing::TestInfo& test) override;
    void OnTestEnd(const testing::TestInfo& test) override;

private:
    std::vector<std::string> before_;
    bool disturbed_ = false;
};
