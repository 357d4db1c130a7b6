// duResManager: the named resources of one loaded skin (fonts, images, cursors, regions, style
// groups), one table per type, filled from the skin's theme. It owns every registered resource;
// its owner, the window manager, owns it and gives it the skin's files (duSkinFiles).
#pragma once

#include "core/du_object.h"
#include "resources/du_res_base.h"

#include <map>
#include <string>

class TiXmlElement;
class duSkinFiles;
class duStyleBase;
class duStyleGroup;
class duWindowManager;

// A new style item of that type (DU_STYLE_*) with its type information and owner; null for
// another type. The caller owns it.
duStyleBase* duCreateStyleItem(int type, duResManager* owner);

// True when an installed face name contains the skin's preferred face "微软雅黑".
bool duIsPreferredFaceInstalled();

class duResManager : public duObject {
    DU_OBJECT_CLASS(duResManager)

public:
    explicit duResManager(duWindowManager* owner = nullptr) : owner_(owner) {}

    // Slots 9-19.
    // Registers the resource under its name and type; the table then owns it. A name already
    // taken in that type, or a resource the table already holds, is refused with the trace
    // "AddResObj [%s] failed" (the caller keeps it).
    virtual int STDMETHODCALLTYPE AddResObj(duResBase* resource);
    // Unregisters and destroys; 1 when it existed.
    virtual int STDMETHODCALLTYPE DeleteResObj(LPCWSTR name, int type);
    virtual duResBase* STDMETHODCALLTYPE GetResObj(LPCWSTR name, int type);
    // A new unregistered resource of that type with its type information, owner and name; null
    // for a null name or a type outside 1 to 5.
    virtual duResBase* STDMETHODCALLTYPE CreateResObj(LPCWSTR name, int type);
    virtual duStyleBase* STDMETHODCALLTYPE CreateStyle(int type);
    virtual int STDMETHODCALLTYPE GetResObjCount(int type);
    // The index-th resource of the type in name order.
    virtual duResBase* STDMETHODCALLTYPE GetResObjByIndex(int index, int type);
    // Fails when either name is null, the new name is taken or the old one is missing.
    virtual int STDMETHODCALLTYPE RenameResObj(LPCWSTR oldName, int type, LPCWSTR newName);
    // Unregisters without destroying: the caller takes ownership.
    virtual int STDMETHODCALLTYPE RemoveResObj(LPCWSTR name, int type);
    // Unregistered copies owned by the caller.
    virtual duStyleBase* STDMETHODCALLTYPE CloneStyle(duStyleBase* item);
    virtual duStyleGroup* STDMETHODCALLTYPE CloneStyleGroup(duStyleGroup* group, LPCWSTR name);

    // Loads the sections of the theme element in the order fonts, cursors, images, styles,
    // regions; the first definition of a name wins. 0 when the element is missing.
    int LoadTheme(const TiXmlElement* theme);
    // Without the preferred face installed, every font whose weight is not 400 becomes 400 and is
    // made again. The overload takes the answer for tests.
    void ApplyFontFallback();
    void ApplyFontFallback(bool preferredFaceInstalled);

    duWindowManager* GetOwner() const { return owner_; }
    duSkinFiles* GetSkinFiles() const { return files_; }
    void SetSkinFiles(duSkinFiles* files) { files_ = files; }

protected:
    // Destroys every resource, type 1 to 5, each table in name order.
    ~duResManager();

private:
    using Table = std::map<std::wstring, duResBase*>;
    Table* TableOf(int type);

    Table tables_[5];
    duWindowManager* owner_;
    duSkinFiles* files_ = nullptr;
};
