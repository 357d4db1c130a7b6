// What a control tag reads from its skin element, for tools that check skins: the attributes every
// control's base reads itself and those its class binds through its property group. Both come
// from tables the controls register, so a newly registered tag is known without changes here.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// Value kinds beyond the property group's DU_PROP_* codes, for the attributes the base reads.
enum : WORD {
    DU_ATTR_POSITION = 100,   // a whole number or "center" (any case)
    DU_ATTR_SIZE = 101,       // a whole number, or a percentage ("50%") with anchor 1
    DU_ATTR_BOOL_ANYCASE = 102,  // "true" or "false" in any case
    DU_ATTR_CURSOR = 103,     // a cursor name of the theme
};

struct duAttributeInfo {
    std::wstring name;
    WORD kind;  // DU_PROP_* or DU_ATTR_*
};

// The attributes of a tag (any case): the base's first, then the class's in registration order.
// False, with nothing added, when the factory makes no control for the tag.
bool duControlAttributes(LPCWSTR tag, std::vector<duAttributeInfo>* attributes);
