// Reading and writing the fields of one item of an item control (list box, combo box) by a
// pointer that is null for an index out of range: reads give the fallback, writes give 0.
#pragma once

#include "core/du_object.h"

#include <algorithm>
#include <cwchar>
#include <string>

template <typename Item>
LPCWSTR duItemText(const Item* item)
{
    return item ? item->text.c_str() : nullptr;
}

template <typename Item>
int duSetItemText(Item* item, LPCWSTR text)
{
    if (!item)
        return 0;
    item->text = text ? text : L"";
    return 1;
}

template <typename Item>
LPCWSTR duItemIcon(const Item* item)
{
    return item ? item->icon.c_str() : nullptr;
}

// Icon names are resource names: cut to what a resource name holds.
template <typename Item>
int duSetItemIcon(Item* item, LPCWSTR icon)
{
    if (!item)
        return 0;
    item->icon.assign(icon ? icon : L"", icon ? std::min<size_t>(wcslen(icon), DU_NAME_CAPACITY - 1) : 0);
    return 1;
}

template <typename Item, typename Value>
Value duItemField(const Item* item, Value Item::*field, Value fallback)
{
    return item ? item->*field : fallback;
}

template <typename Item, typename Value>
int duSetItemField(Item* item, Value Item::*field, Value value)
{
    if (!item)
        return 0;
    item->*field = value;
    return 1;
}
