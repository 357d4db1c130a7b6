// duPropertyGroup: the table through which a control binds its own XML attributes to its fields;
// the control base builds one per control from the control's skin element.
#pragma once

#include "core/du_values.h"

#include <windows.h>

#include <string>
#include <vector>

class TiXmlElement;

// Value types of a binding and the field each one writes.
enum : WORD {
    DU_PROP_INT = 1,      // LONG, read like atol
    DU_PROP_FLOAT = 2,    // float, read like atof
    DU_PROP_DOUBLE = 3,   // double, read like atof
    DU_PROP_COLOR = 4,    // COLORREF, "RGB(%d,%d,%d)" with unscanned components 0
    DU_PROP_STRING = 5,   // wchar_t buffer
    DU_PROP_BOOL = 6,     // BOOL: exactly "true" or "false", other text keeps the field
    DU_PROP_STYLE = 16,   // wchar_t buffer: a style group name
    DU_PROP_IMAGE = 18,   // wchar_t buffer: an image name
    DU_PROP_FONT = 19,    // wchar_t buffer: a font name
    DU_PROP_RGN = 20,     // wchar_t buffer: a region name
};
// Codes 8, 9, 17 and 21 are read like strings; 7, 10 to 15 and codes outside 1 to 21 are refused.

class duPropertyGroup {
public:
    // The element is not owned and must outlive LoadProperties.
    explicit duPropertyGroup(const TiXmlElement* element) : element_(element) {}
    virtual ~duPropertyGroup() = default;
    duPropertyGroup(const duPropertyGroup&) = delete;
    duPropertyGroup& operator=(const duPropertyGroup&) = delete;

    // Appends a binding and returns 1; 0 (nothing added) for a null name or field or a refused
    // type. String fields hold `capacity` characters including the terminator (128 unless the
    // control says otherwise); longer text is cut to fit.
    int AddProperty(WORD type, LPCWSTR name, void* field, size_t capacity = DU_NAME_CAPACITY);

    // Applies every binding in the order added: a missing or empty attribute leaves its field
    // alone. Returns 0 when the group has no element.
    int LoadProperties();

    size_t size() const { return bindings_.size(); }
    // The binding of an attribute name (as added): its type, field and capacity; false when the
    // group binds no such name.
    bool FindBinding(LPCWSTR name, WORD* type, void** field, size_t* capacity) const;
    // The name and type of the index-th binding in the order added, or null past the end (for
    // tools that check skins against what the controls read).
    LPCWSTR GetBindingName(size_t index, WORD* type) const;
    // The element the group reads from (not owned).
    const TiXmlElement* GetElement() const { return element_; }

private:
    struct Binding {
        std::wstring name;
        WORD type;
        void* field;
        size_t capacity;
    };
    static void Apply(const Binding& binding, const std::wstring& text);

    const TiXmlElement* element_;
    std::vector<Binding> bindings_;
};
