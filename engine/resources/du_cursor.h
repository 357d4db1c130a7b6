// duCursor: a named mouse cursor of the skin, loaded once from its cursor file.
#pragma once

#include "resources/du_res_base.h"
#include "scoped_handle.h"

class duCursor : public duResBase {
    DU_OBJECT_CLASS(duCursor)

public:
    duCursor() = default;

    int STDMETHODCALLTYPE GetType() override { return DU_RES_CURSOR; }
    // Reads `value` (the cursor file inside the skin) and loads it; a missing or invalid file
    // leaves the resource without a cursor. Returns 1.
    int STDMETHODCALLTYPE LoadFromXml(const TiXmlElement* element) override;

    // Slots 13-18.
    virtual LPCWSTR STDMETHODCALLTYPE GetValue();
    virtual void STDMETHODCALLTYPE SetValue(LPCWSTR value);
    virtual HCURSOR STDMETHODCALLTYPE GetHCursor();
    // Takes ownership; the previous cursor is destroyed.
    virtual void STDMETHODCALLTYPE SetHCursor(HCURSOR cursor);
    virtual int STDMETHODCALLTYPE LoadFromFile(LPCWSTR path);
    // The system loads cursors only from files: the bytes go through a temporary file ("CUR"
    // prefix in the temporary folder) that is deleted again. An icon or cursor file whose
    // directory or images are not sound is refused (0) before the system reads it.
    virtual int STDMETHODCALLTYPE LoadFromMemory(const BYTE* bytes, int size);

protected:
    ~duCursor();

private:
    wchar_t value_[DU_NAME_CAPACITY] = {};
    ScopedCursor cursor_;
};
