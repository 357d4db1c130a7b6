// A test listener that names any test leaving a setting that every test program of a run shares
// changed: the user's proxy settings (one left behind sends the next programs' requests to a proxy
// that is gone) and the product's channel code (one left behind moves the next checks to another
// channel). Only a program that holds ctest's product_state lock can tell: the others run beside a
// program that changes them.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

class SharedSettingsGuard : public testing::EmptyTestEventListener {
public:
    // True once a test has left them changed; the run must then fail.
    bool Disturbed() const { return disturbed_; }

    void OnTestStart(const testing::TestInfo& test) override;
    void OnTestEnd(const testing::TestInfo& test) override;

private:
    std::vector<std::string> before_;
    bool disturbed_ = false;
};
