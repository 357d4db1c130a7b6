// The catalogue of the control library's tags: for every tag its class, its base, the tag whose
// attributes it repeats, and every attribute it reads with its binding type and default. The
// factory knows the tags whose family is built; the others create nothing until their family
// registers them.
#pragma once

#include <windows.h>

#include <cstddef>
#include <string>
#include <vector>

struct duCatalogueAttribute {
    LPCWSTR name;
    WORD type;              // DU_PROP_*
    LPCWSTR defaultValue;   // as a skin would write it; empty for an empty name
    size_t capacity;        // characters of a text field including the terminator, 0 for numbers
};

// The period of a control's timer: none, fixed milliseconds, or the current GIF frame's delay.
const int DU_TIMER_NONE = 0;
const int DU_TIMER_FRAME_DELAY = -1;

struct duCatalogueEntry {
    LPCWSTR tag;
    LPCWSTR cls;
    LPCWSTR base;
    LPCWSTR inherits;  // the tag whose attributes come first, or null
    const duCatalogueAttribute* attributes;
    size_t attributeCount;
    int timerPeriod;   // DU_TIMER_NONE, milliseconds, or DU_TIMER_FRAME_DELAY
    bool messageHook;  // joins its window's message-hook set in OnCreate (and leaves it when deleted)
};

// Every tag of the library in factory order.
const duCatalogueEntry* duGetControlCatalogue(size_t* count);
// The entry of a tag (any case), or null.
const duCatalogueEntry* duFindCatalogueEntry(LPCWSTR tag);
// Every attribute a tag reads, inherited ones first.
std::vector<duCatalogueAttribute> duCatalogueAttributes(const duCatalogueEntry& entry);
// The tags of the catalogue that the factory does not know yet.
std::vector<std::wstring> duUnbuiltCatalogueTags();
