// A test fixture that loads a skin from XML and attaches its templates to real host windows.
#pragma once

#include "window/du_engine.h"
#include "window/du_window_host.h"
#include "window/du_window_manager.h"
#include "parked_pointer.h"
#include "skin_window_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

class SkinWindowTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Where an earlier test left the pointer must not matter: a window created under it would
        // get its moves and leaves.
        ASSERT_TRUE(ParkPointer());
        InitDirectUI();
        RegisterTestControls();
        g_events.clear();
        g_sysCommands.clear();
        g_onNotify = nullptr;
    }
    void TearDown() override
    {
        g_onNotify = nullptr;
        for (HWND hwnd : windows_) {
            if (::IsWindow(hwnd))
                ::DestroyWindow(hwnd);
        }
        if (manager_)
            ReleaseSkin(manager_);
        PumpMessages();
        UninitDirectUI();
    }

    // Loads a skin of that theme and those templates (replacing an earlier one).
    void LoadSkin(const std::string& theme, const std::string& templates)
    {
        if (manager_)
            ReleaseSkin(manager_);
        archive_ = BuildSkin(SkinXml(theme, templates));
        manager_ = LoadSkinFromMemory(archive_.data(), static_cast<int>(archive_.size()));
        ASSERT_NE(nullptr, manager_);
    }
    // A new host window with the template attached; null when attaching failed.
    HWND Attach(const wchar_t* name, DWORD exStyle = 0)
    {
        HWND hwnd = CreateHostWindow(exStyle);
        windows_.push_back(hwnd);
        return AttachSkinWindow(manager_, hwnd, name) ? hwnd : nullptr;
    }
    duPlugin* Find(HWND hwnd, const wchar_t* name) { return GetPluginByName(hwnd, name); }

    std::vector<unsigned char> archive_;
    duWindowManager* manager_ = nullptr;
    std::vector<HWND> windows_;
};
