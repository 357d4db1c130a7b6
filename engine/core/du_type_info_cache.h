// duTypeInfoCache: the type information of the engine's classes, read once from the module's own
// type library, and the member tables that Invoke uses to call members by id.
#pragma once

#include "com_ptr.h"

#include <windows.h>
#include <oaidl.h>

#include <map>
#include <string>
#include <vector>

// Copy of one function description: enough to call the member through the vtable.
struct duMemberInfo {
    MEMBERID id = 0;
    SHORT paramCount = 0;
    SHORT vtableOffset = 0;  // in bytes, as the type library records it
    VARTYPE resultType = VT_EMPTY;
    std::vector<VARTYPE> paramTypes;  // in declaration order
};

// One per process between InitDirectUI and UninitDirectUI.
class duTypeInfoCache {
public:
    duTypeInfoCache() = default;
    duTypeInfoCache(const duTypeInfoCache&) = delete;
    duTypeInfoCache& operator=(const duTypeInfoCache&) = delete;

    // Loads the type library of the module file and records every type by name (a later type of
    // the same name replaces an earlier one). A module without a type library leaves the cache
    // empty. Returns the number of names recorded.
    size_t LoadFromModule(HMODULE module);

    // The cached type information of a class name (exact, case-sensitive); no reference added.
    ITypeInfo* Find(LPCWSTR className) const;

    // The member of that id, building the member table of the type on first use; null when the
    // type has no such member. When two functions share an id (get and put), the first stays.
    const duMemberInfo* FindMember(ITypeInfo* info, MEMBERID id);

    size_t size() const { return names_.size(); }

    // The process's cache; null outside InitDirectUI .. UninitDirectUI.
    static duTypeInfoCache* Instance();
    static void SetInstance(duTypeInfoCache* cache);

private:
    using MemberTable = std::map<MEMBERID, duMemberInfo>;
    const MemberTable& BuildMemberTable(ITypeInfo* info);

    std::map<std::wstring, ComPtr<ITypeInfo>> names_;
    std::map<ITypeInfo*, MemberTable> members_;
};

// Lookup used by every creator of engine objects: the type information of a class, or null.
ITypeInfo* duGetTypeInfo(LPCWSTR className);
