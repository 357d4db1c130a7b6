// PreviewSkin: one skin opened for previewing through the engine's entry points, with the checks
// that turn what the engine passes over in silence (no archive, a description in the wrong
// encoding or cut by a parse error, no theme, pictures that cannot be read) into one-line errors
// and warnings for the skin's author. A folder kept as UTF-8 (as resources/ is) is read through a
// copy converted the way the build packs it.
#pragma once

#include "packed_folder.h"

#include <memory>
#include <string>
#include <vector>

class duWindowManager;

class PreviewSkin {
public:
    PreviewSkin() = default;
    // Releases the skin; its windows must be destroyed before.
    ~PreviewSkin();
    PreviewSkin(const PreviewSkin&) = delete;
    PreviewSkin& operator=(const PreviewSkin&) = delete;

    // Loads a ZIP archive or a folder holding config.xml. False, with error(), for a skin that no
    // window could be attached from.
    bool Open(const std::wstring& path);

    duWindowManager* manager() const { return manager_; }
    bool IsFolder() const { return !folder_.empty(); }
    // The folder's full path (folder skins only).
    const std::wstring& folder() const { return folder_; }
    // The names of the window templates in document order.
    const std::vector<std::wstring>& templates() const { return templates_; }
    bool HasTemplate(const std::wstring& name) const;
    // "a, b, c"
    std::wstring TemplateList() const;
    // Problems the windows render with: pictures missing or unreadable, styles naming no picture.
    const std::vector<std::wstring>& warnings() const { return warnings_; }
    const std::wstring& error() const { return error_; }

private:
    bool Fail(const std::wstring& error);
    bool LoadArchive(const std::wstring& path);
    bool LoadFolder();
    bool CheckDescription();
    void CollectWarnings();
    void Warn(const std::wstring& warning);

    std::vector<char> archive_;  // the bytes a memory-mode manager reads; outlive it
    std::unique_ptr<PackedFolder> packed_;  // the folder a UTF-8 skin is read from; outlives it
    duWindowManager* manager_ = nullptr;
    std::wstring folder_;
    std::vector<std::wstring> templates_;
    std::vector<std::wstring> warnings_;
    std::wstring error_;
};
