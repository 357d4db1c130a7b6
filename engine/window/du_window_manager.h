// duWindowManager: one loaded skin (archive in memory or folder on disk, parsed description,
// resources, script) and the windows attached to it; and the application's flat entry points.
//
// Design:
// - Slots 9-27 follow duObject's nine in the documented order (STDMETHODCALLTYPE, no virtual
//   destructor; Destroy is slot 7).
// - The manager owns its archive, document, resource manager and script host. The window table
//   maps attached windows to their hosts, which belong to their windows: a window forgets the
//   manager when it is destroyed, and a manager released before its windows leaves them with no
//   skin (they stop painting styles and calling the script) instead of a dangling pointer.
// - Descriptions replaced by ChangeSkin are kept until the manager goes: controls loaded from
//   them still point at their elements (ClonePlugin reads them again).
// - A script handler may change or release the skin that runs it: while a handler runs, the
//   replaced script host and resource manager (and a released manager itself) are kept and freed
//   when the outermost handler returns.
#pragma once

#include "core/du_object.h"
#include "skin/du_skin_files.h"

#include <windows.h>
#include <objidl.h>

#include <map>
#include <memory>
#include <vector>

class SkinArchive;
class TiXmlDocument;
class duPlugin;
class duResManager;
class duScriptHost;
class duWindowHost;

class duWindowManager : public duObject {
    DU_OBJECT_CLASS(duWindowManager)

public:
    duWindowManager();

    // Slot 9: attaches the skin window of the template `name` (exact) to the system window.
    virtual int STDMETHODCALLTYPE AttachWindow(HWND hwnd, LPCWSTR name);
    // Slot 10: "Memory\" for an archive in memory, else the folder ending with a backslash.
    virtual LPCWSTR STDMETHODCALLTYPE GetSkinPath();
    virtual duResManager* STDMETHODCALLTYPE GetResManager();
    // Slot 12: always 0.
    virtual int STDMETHODCALLTYPE Reserved(int a, int b, int c);
    // Slot 13: the script's global function with `count` arguments in DISPPARAMS order (last
    // first); 1 / 0.
    virtual int STDMETHODCALLTYPE CallScript(LPCWSTR name, int count, VARIANT* arguments);
    virtual int STDMETHODCALLTYPE GetWindowCount();
    // Slot 15: the index-th attached window in handle order, or null.
    virtual HWND STDMETHODCALLTYPE GetWindowHandle(int index);
    // Slot 16: a skin file as a fixed global block of exactly its size with a stream over it that
    // does not free the block; null with both outputs null on failure. Hand both outputs to
    // ReleaseSkinFile.
    virtual BYTE* STDMETHODCALLTYPE GetSkinFile(LPCWSTR name, HGLOBAL* block, IStream** stream);
    virtual void STDMETHODCALLTYPE ReleaseSkinFile(HGLOBAL block, IStream* stream);
    // Slot 18: the text and "\r\n" to the debugger.
    virtual void STDMETHODCALLTYPE DebugOutput(LPCWSTR text);
    // Slot 19: minimise (2, 6) and maximise (3) are posted as WM_SYSCOMMAND and give 1; other
    // commands go to ShowWindow.
    virtual int STDMETHODCALLTYPE ShowSkinWindow(HWND hwnd, int command);
    // Slot 20: posts WM_CLOSE.
    virtual int STDMETHODCALLTYPE CloseSkinWindow(HWND hwnd);
    virtual void STDMETHODCALLTYPE QuitApp(int exitCode);
    virtual int STDMETHODCALLTYPE SetSkinWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy,
                                                   UINT flags);
    virtual int STDMETHODCALLTYPE GetColorR(COLORREF color);
    virtual int STDMETHODCALLTYPE GetColorG(COLORREF color);
    virtual int STDMETHODCALLTYPE GetColorB(COLORREF color);
    // Slot 26: reloads description, resources and script from the folder of `path` (a config.xml
    // path; in memory mode the archive is read again). The old skin stays when anything fails,
    // including a missing DirectUI.js.
    virtual int STDMETHODCALLTYPE ChangeSkin(LPCWSTR path);
    // Slot 27: like Redraw(plugin, 1) for a control of an attached window.
    virtual void STDMETHODCALLTYPE RedrawPlugin(duPlugin* plugin);

    // ---- Not virtual, not scriptable ----

    // Memory mode over the caller's bytes (not copied); false when they are not a ZIP archive.
    bool OpenArchive(const void* data, size_t size);
    // Folder mode: the skin's files are read from `folder` (a trailing backslash is added).
    bool OpenFolder(LPCWSTR folder);
    // Reads config.xml, the theme, the font fallback and DirectUI.js; false when the description
    // cannot be read or has no theme.
    bool LoadSkin();

    TiXmlDocument* GetDocument() const { return document_.get(); }
    duScriptHost* GetScriptHost() const { return scriptHost_.get(); }
    bool IsMemoryMode() const { return memoryMode_; }
    // The host of an attached window, or null; the window host removes itself at teardown.
    duWindowHost* FindWindowHost(HWND hwnd) const;
    void RemoveWindow(HWND hwnd);
    // Destroy, at once or when the outermost running script handler returns.
    void DestroyWhenIdle();

protected:
    // Script host, document, archive, resource manager, window table, in this order.
    ~duWindowManager();

private:
    // The resource manager reads image and cursor files through its manager.
    class Files : public duSkinFiles {
    public:
        explicit Files(duWindowManager* owner) : owner_(owner) {}
        BYTE* GetSkinFile(LPCWSTR name, HGLOBAL* block, IStream** stream) override
        {
            return owner_->GetSkinFile(name, block, stream);
        }
        void ReleaseSkinFile(HGLOBAL block, IStream* stream) override { owner_->ReleaseSkinFile(block, stream); }

    private:
        duWindowManager* owner_;
    };

    struct Skin;
    bool ReadSkin(Skin& skin, bool fontFallback, bool requireScript);
    void DestroyResManager();
    // What a running handler may still use is kept until it returns.
    void RetireScriptHost();
    void FreeRetired();

    wchar_t skinPath_[MAX_PATH] = {};
    std::unique_ptr<TiXmlDocument> document_;
    duResManager* resManager_ = nullptr;
    bool memoryMode_ = false;
    std::unique_ptr<SkinArchive> archive_;
    std::unique_ptr<duScriptHost> scriptHost_;
    std::map<HWND, duWindowHost*> windows_;
    Files files_;
    std::vector<std::unique_ptr<TiXmlDocument>> retiredDocuments_;
    int runningHandlers_ = 0;
    bool releasePending_ = false;
    std::vector<std::unique_ptr<duScriptHost>> retiredScripts_;
    std::vector<duResManager*> retiredResManagers_;
};

// ---- The application's entry points ----

// COM on this thread, the menu window class "dulibMenuClass", a window manager over the archive
// bytes (which must outlive it) and the skin loaded from it. Null only for null data, size <= 0 or
// no memory; a manager whose archive or skin does not load attaches no window.
duWindowManager* LoadSkinFromMemory(const void* data, int size);
// The same over a skin folder on disk (tools and tests); null for a null or empty path.
duWindowManager* LoadSkinFromFolder(LPCWSTR folder);
// 0 for a null manager or name or a handle that is not a window; else AttachWindow.
int AttachSkinWindow(duWindowManager* manager, HWND hwnd, LPCWSTR name);
// Destroys the manager (when a script handler of it is running: as soon as the outermost one
// returns); 0 for null, else 1. Call it after destroying its windows.
int ReleaseSkin(duWindowManager* manager);
