// The window manager: skin loading in memory and folder mode, attaching windows, the slots used
// by scripts and controls, ChangeSkin, and the application's flat entry points.
#include "window/du_window_manager.h"

#include "window/du_control_factory.h"
#include "window/du_engine.h"
#include "window/du_menu_class.h"
#include "window/du_plugin.h"
#include "window/du_plugin_registry.h"
#include "resources/du_res_manager.h"
#include "script/du_script.h"
#include "core/du_trace.h"
#include "window/du_window_host.h"
#include "skin/skin_file.h"
#include "skin/skin_xml.h"
#include "skin/skin_zip.h"

#include <tinyxml.h>

#include <cwchar>
#include <deque>
#include <exception>
#include <iterator>
#include <new>

namespace {

// The skin path that memory mode reports through GetSkinPath; in memory mode GetSkinFile reads
// from the archive and never joins a name to this path.
const wchar_t kMemoryPath[] = L"Memory\\";

// The menu pop-up window class of the control library; an earlier registration is accepted.
void RegisterMenuClass()
{
    // Zero-initialised, so the icons, menu name and extra bytes stay null or 0; the result of
    // RegisterClassExW is ignored, so when an earlier manager of the process already registered
    // the class, that registration stays.
    WNDCLASSEXW menu = {};
    menu.cbSize = sizeof(menu);
    menu.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
    menu.lpfnWndProc = duMenuClassProc;
    menu.hInstance = ::GetModuleHandleW(nullptr);
    menu.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    // The system-colour brush convention: the colour index plus one.
    menu.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    menu.lpszClassName = L"dulibMenuClass";
    ::RegisterClassExW(&menu);
}

}  // namespace

// One skin's description, resources and script while they are being read.
struct duWindowManager::Skin {
    std::unique_ptr<TiXmlDocument> document;
    // Not owned by the struct: whoever reads the skin adopts it (LoadSkin, ChangeSkin) or calls
    // Destroy on it (ChangeSkin on failure).
    duResManager* resources = nullptr;
    std::unique_ptr<duScriptHost> script;
    bool hasScript = false;
};

duWindowManager::duWindowManager() : files_(this) {}

duWindowManager::~duWindowManager()
{
    // DestroyResManager and RetireScriptHost check this count, so with it at 0 the current script
    // host and resource manager are freed now instead of being retired.
    runningHandlers_ = 0;  // nothing is kept back any more: everything goes now
    scriptHost_.reset();
    FreeRetired();
    document_.reset();
    archive_.reset();
    DestroyResManager();
    // Windows still attached keep running without a skin rather than with a dangling manager.
    for (auto& entry : windows_)
        entry.second->SetWindowManager(nullptr);
    windows_.clear();
    retiredDocuments_.clear();
}

void duWindowManager::DestroyResManager()
{
    // While a handler runs, the handler may still use the old resources, so they join the retired
    // list that FreeRetired empties once the outermost handler returns.
    if (resManager_ && runningHandlers_ > 0)
        retiredResManagers_.push_back(resManager_);
    else if (resManager_)
        resManager_->Destroy();
    resManager_ = nullptr;
}

void duWindowManager::RetireScriptHost()
{
    if (scriptHost_ && runningHandlers_ > 0)
        retiredScripts_.push_back(std::move(scriptHost_));
    // After a move this is already empty; when no handler runs it frees the script host at once.
    scriptHost_.reset();
}

void duWindowManager::FreeRetired()
{
    // Scripts first: they may still hold shells of the resources.
    retiredScripts_.clear();
    // Resource managers are destroyed only after the retired scripts are gone.
    for (duResManager* resources : retiredResManagers_)
        resources->Destroy();
    retiredResManagers_.clear();
}

void duWindowManager::DestroyWhenIdle()
{
    if (runningHandlers_ > 0) {
        // CallScript checks this flag once the count of running handlers falls back to 0 and calls
        // Destroy then.
        releasePending_ = true;
        return;
    }
    Destroy();
}

bool duWindowManager::OpenArchive(const void* data, size_t size)
{
    // Memory mode is set even when the archive fails to open; archive_ then stays null and
    // GetSkinFile returns null for every name.
    memoryMode_ = true;
    duCopyString(skinPath_, kMemoryPath);
    archive_ = SkinArchive::Open(data, size);
    return archive_ != nullptr;
}

bool duWindowManager::OpenFolder(LPCWSTR folder)
{
    memoryMode_ = false;
    archive_.reset();
    if (!folder || !*folder)
        return false;
    std::wstring path(folder);
    // A name is joined straight to the path, so a backslash is added: "C:\skin" becomes
    // "C:\skin\".
    if (path.back() != L'\\')
        path += L'\\';
    // skinPath_ holds MAX_PATH characters including the terminator, so a path of MAX_PATH
    // characters or more is refused.
    if (path.size() >= MAX_PATH)
        return false;
    duCopyString(skinPath_, path.c_str());
    return true;
}

// Reads config.xml into a new document and resource manager, then the script. The first failure
// leaves what was made so far in `skin`.
bool duWindowManager::ReadSkin(Skin& skin, bool fontFallback, bool requireScript)
{
    HGLOBAL block = nullptr;
    IStream* stream = nullptr;
    // Both outputs are given; GetSkinFile returns null when either is missing.
    const BYTE* config = GetSkinFile(L"config.xml", &block, &stream);
    if (!config)
        return false;
    // Made before the description is parsed, so any later failure leaves skin.resources set for
    // the caller to adopt or destroy.
    skin.resources = new duResManager(this);
    skin.resources->SetSkinFiles(&files_);
    skin.document.reset(new TiXmlDocument);
    // Parse errors only surface as missing elements: a partial document is kept.
    ParseSkinDescription(config, ::GlobalSize(block), skin.document.get());
    ReleaseSkinFile(block, stream);
    // A description without a theme fails here; skin.document is already filled and stays.
    if (!skin.resources->LoadTheme(FindSkinTheme(*skin.document)))
        return false;
    if (fontFallback)
        skin.resources->ApplyFontFallback();

    skin.script.reset(new duScriptHost);
    const BYTE* script = GetSkinFile(L"DirectUI.js", &block, &stream);
    // A missing DirectUI.js still leaves a fresh, empty script host in skin.script; it counts as
    // success unless requireScript is set.
    if (!script)
        return !requireScript;
    skin.hasScript = true;
    skin.script->RunScript(MakeSkinScriptText(script, ::GlobalSize(block)).c_str());
    duAssignTypeInfo(skin.resources);
    ReleaseSkinFile(block, stream);
    // Added after the script ran: its top-level code cannot see them, its handlers can.
    skin.script->AddScriptObject(duScriptShellOf(this).get(), L"winManager");
    skin.script->AddScriptObject(duScriptShellOf(skin.resources).get(), L"resManager");
    return true;
}

bool duWindowManager::LoadSkin()
{
    duAssignTypeInfo(this);
    Skin skin;
    // Font fallback on, script optional.
    bool loaded = ReadSkin(skin, true, false);
    // A description without theme stays (its windows attach and draw nothing).
    document_ = std::move(skin.document);
    // Frees (or retires, while a handler runs) the previous resource manager before adopting the
    // new one, which is null when config.xml could not be read.
    DestroyResManager();
    resManager_ = skin.resources;
    scriptHost_ = std::move(skin.script);
    return loaded;
}

int duWindowManager::AttachWindow(HWND hwnd, LPCWSTR name)
{
    // Without a loaded description there is no template to find.
    if (!hwnd || !::IsWindow(hwnd) || !document_)
        return 0;
    const TiXmlElement* templ = FindWindowTemplate(*document_, name);
    if (!templ)
        return 0;
    // Kept alive across Attach and the IsTornDown check, as Attach requires.
    duRoutingScope scope;
    auto* host = new (std::nothrow) duWindowHost(this);
    if (!host)
        return 0;
    if (!host->Attach(hwnd, templ)) {
        // A window destroyed during Attach has already handed the host to duDestroyWindowHost;
        // destroying it here again would free it twice.
        if (!host->IsTornDown())
            duDestroyWindowHost(host);
        return 0;
    }
    windows_[hwnd] = host;
    return 1;
}

LPCWSTR duWindowManager::GetSkinPath() { return skinPath_; }
duResManager* duWindowManager::GetResManager() { return resManager_; }
int duWindowManager::Reserved(int, int, int) { return 0; }

int duWindowManager::CallScript(LPCWSTR name, int count, VARIANT* arguments)
{
    if (!scriptHost_)
        return 0;
    // Counts nested calls: a handler that calls CallScript again brings this to 2, and only the
    // outermost return frees anything.
    ++runningHandlers_;
    // The handler may replace this host (ChangeSkin) or release this manager: both wait below.
    const int result = scriptHost_->CallFunction(name, count, arguments);
    if (--runningHandlers_ > 0)
        return result;
    FreeRetired();
    // result is a local, so nothing of the manager is touched after Destroy.
    if (releasePending_)
        Destroy();
    return result;
}

int duWindowManager::GetWindowCount() { return static_cast<int>(windows_.size()); }

HWND duWindowManager::GetWindowHandle(int index)
{
    if (index < 0 || index >= static_cast<int>(windows_.size()))
        return nullptr;
    // std::map keeps its keys sorted by handle value, so the index follows handle order;
    // std::advance walks the entries one by one.
    auto entry = windows_.begin();
    std::advance(entry, index);
    return entry->first;
}

BYTE* duWindowManager::GetSkinFile(LPCWSTR name, HGLOBAL* block, IStream** stream)
{
    // Placeholders for missing outputs, so the check below can tell that the caller passed none.
    HGLOBAL ignoredBlock = nullptr;
    IStream* ignoredStream = nullptr;
    if (!block)
        block = &ignoredBlock;
    if (!stream)
        stream = &ignoredStream;
    *block = nullptr;
    *stream = nullptr;
    if (!name)
        return nullptr;
    const BYTE* bytes = nullptr;
    if (memoryMode_)
        bytes = archive_ ? archive_->ReadMember(name, block, stream) : nullptr;
    else
        bytes = ReadSkinFolderFile(skinPath_, name, block, stream);
    if (bytes && (block == &ignoredBlock || stream == &ignoredStream)) {
        // Without both outputs the caller could never release the file.
        FreeSkinFileBlock(*block, *stream);
        *block = nullptr;
        *stream = nullptr;
        return nullptr;
    }
    return const_cast<BYTE*>(bytes);
}

void duWindowManager::ReleaseSkinFile(HGLOBAL block, IStream* stream)
{
    FreeSkinFileBlock(block, stream);
}

void duWindowManager::DebugOutput(LPCWSTR text)
{
    ::OutputDebugStringW(text ? text : L"");
    ::OutputDebugStringW(L"\r\n");
}

int duWindowManager::ShowSkinWindow(HWND hwnd, int command)
{
    // SW_SHOWMINIMIZED and SW_MINIMIZE post SC_MINIMIZE, SW_SHOWMAXIMIZED posts SC_MAXIMIZE; the
    // call returns 1 before the window has changed.
    switch (command) {
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
        ::PostMessageW(hwnd, WM_SYSCOMMAND, SC_MINIMIZE, 0);
        return 1;
    case SW_SHOWMAXIMIZED:
        ::PostMessageW(hwnd, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
        return 1;
    default:
        return ::ShowWindow(hwnd, command);
    }
}

int duWindowManager::CloseSkinWindow(HWND hwnd)
{
    return ::PostMessageW(hwnd, WM_CLOSE, 0, 0);
}

void duWindowManager::QuitApp(int exitCode)
{
    ::PostQuitMessage(exitCode);
}

int duWindowManager::SetSkinWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags)
{
    return ::SetWindowPos(hwnd, insertAfter, x, y, cx, cy, flags);
}

// The low, middle and high bytes: RGB(10, 20, 30) gives 10, 20 and 30.
int duWindowManager::GetColorR(COLORREF color) { return GetRValue(color); }
int duWindowManager::GetColorG(COLORREF color) { return GetGValue(color); }
int duWindowManager::GetColorB(COLORREF color) { return GetBValue(color); }

int duWindowManager::ChangeSkin(LPCWSTR path)
{
    // The path itself must exist on disk, even though only its folder is used below.
    if (!path || !*path || ::GetFileAttributesW(path) == INVALID_FILE_ATTRIBUTES)
        return 0;
    const wchar_t* slash = std::wcsrchr(path, L'\\');
    // The folder keeps its trailing backslash: "C:\skins\blue\config.xml" gives "C:\skins\blue\"
    // (14 characters); the file name is ignored and config.xml is always read.
    const size_t folderLength = slash ? static_cast<size_t>(slash - path) + 1 : 0;
    if (!slash || folderLength >= MAX_PATH)
        return 0;
    // Restored when the new skin fails, so the old skin keeps reading its files from the old
    // folder.
    wchar_t previous[MAX_PATH];
    duCopyString(previous, skinPath_);
    std::wstring folder(path, folderLength);
    duCopyString(skinPath_, folder.c_str());

    Skin skin;
    // No font fallback here; a skin without DirectUI.js is refused.
    if (!ReadSkin(skin, false, true)) {
        // The partial document and script host are freed with `skin`; only the raw resource
        // manager needs its own Destroy.
        if (skin.resources)
            skin.resources->Destroy();
        duCopyString(skinPath_, previous);
        return 0;
    }
    // The old host is retired before it is replaced, so a handler calling ChangeSkin keeps running
    // on it.
    RetireScriptHost();
    scriptHost_ = std::move(skin.script);
    // Controls loaded from the old description keep pointing into it.
    if (document_)
        retiredDocuments_.push_back(std::move(document_));
    document_ = std::move(skin.document);
    DestroyResManager();
    resManager_ = skin.resources;

    // Each control gets its type's handler (if any) with the new resource manager; windows already
    // torn down have no z-order list.
    for (auto& entry : windows_) {
        duWindowHost* host = entry.second;
        if (!host->GetZorderList())
            continue;
        for (duPlugin* plugin : host->GetZorderList()->TopDownOrder()) {
            // Skips controls that are listed but no longer live.
            if (!IsValidPlugin(plugin))
                continue;
            if (duSkinChangeHandler handler = duGetSkinChangeHandler(plugin->GetType()))
                handler(plugin, resManager_);
        }
    }
    return 1;
}

void duWindowManager::RedrawPlugin(duPlugin* plugin)
{
    // Only live controls that belong to a host are redrawn.
    if (!plugin || !IsValidPlugin(plugin) || !plugin->GetHost())
        return;
    Redraw(plugin, TRUE);
}

duWindowHost* duWindowManager::FindWindowHost(HWND hwnd) const
{
    auto found = windows_.find(hwnd);
    return found == windows_.end() ? nullptr : found->second;
}

void duWindowManager::RemoveWindow(HWND hwnd)
{
    // Called by a host at its teardown; a handle that is not in the table is ignored.
    windows_.erase(hwnd);
}

// ---- Entry points ----

namespace {

// A new manager opened by `open`, with its skin loaded; null when memory ran out on the way.
template <typename Open>
duWindowManager* NewManager(Open open)
{
    ::CoInitialize(nullptr);  // a repeated initialisation is harmless
    // Registered for every new manager; a second registration fails and the first stays.
    RegisterMenuClass();
    auto* manager = new (std::nothrow) duWindowManager;
    if (!manager)
        return nullptr;
    // Allocations while the skin loads may throw; the half-built manager is destroyed and null
    // returned.
    try {
        // A failure to open or to load still returns the manager: without a document, AttachWindow
        // refuses every window.
        if (open(manager))
            manager->LoadSkin();
    } catch (const std::exception&) {
        DuTrace(L"skin load failed: out of memory\n");
        manager->Destroy();
        return nullptr;
    }
    return manager;
}

}  // namespace

duWindowManager* LoadSkinFromMemory(const void* data, int size)
{
    if (!data || size <= 0)
        return nullptr;
    // size > 0 was checked above, so the conversion to size_t keeps its value.
    return NewManager([=](duWindowManager* manager) { return manager->OpenArchive(data, static_cast<size_t>(size)); });
}

duWindowManager* LoadSkinFromFolder(LPCWSTR folder)
{
    if (!folder || !*folder)
        return nullptr;
    return NewManager([=](duWindowManager* manager) { return manager->OpenFolder(folder); });
}

int AttachSkinWindow(duWindowManager* manager, HWND hwnd, LPCWSTR name)
{
    if (!manager || !hwnd || !::IsWindow(hwnd) || !name)
        return 0;
    try {
        return manager->AttachWindow(hwnd, name);
    } catch (const std::exception&) {
        DuTrace(L"attach failed: out of memory\n");
        return 0;
    }
}

int ReleaseSkin(duWindowManager* manager)
{
    if (!manager)
        return 0;
    // Returns 1 even when a running handler delays the release.
    manager->DestroyWhenIdle();
    return 1;
}
