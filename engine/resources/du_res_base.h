// duResBase: the common part of the named resources of a skin (fonts, images, cursors, regions,
// style groups), each owned by the skin's resource manager once registered.
#pragma once

#include "core/du_object.h"
#include "core/du_values.h"

class TiXmlElement;
class duResManager;

// Resource type codes: one table per code in the resource manager.
enum : int {
    DU_RES_IMAGE = 1,
    DU_RES_FONT = 2,
    DU_RES_CURSOR = 3,
    DU_RES_RGN = 4,
    DU_RES_STYLEGROUP = 5,
};

class duResBase : public duObject {
public:
    // Slots 9-12, after duObject's nine.
    virtual LPCWSTR STDMETHODCALLTYPE GetName();
    // Keeps at most 127 characters; null clears.
    virtual void STDMETHODCALLTYPE SetName(LPCWSTR name);
    // The constant type code of the class.
    virtual int STDMETHODCALLTYPE GetType() = 0;
    // Reads the resource's own element of the theme; returns 1.
    virtual int STDMETHODCALLTYPE LoadFromXml(const TiXmlElement* element) = 0;

    // The resource manager that created the resource (not owned).
    duResManager* GetOwner() const { return owner_; }
    void SetOwner(duResManager* owner) { owner_ = owner; }

protected:
    duResBase() = default;
    ~duResBase() = default;

private:
    wchar_t name_[DU_NAME_CAPACITY] = {};
    duResManager* owner_ = nullptr;
};
