// Type information of the engine's classes and their member tables.
#include "core/du_type_info_cache.h"

namespace {

// The process's cache as SetInstance left it. This file never frees it, and Instance and
// duGetTypeInfo return null while it is unset.
duTypeInfoCache* g_cache = nullptr;

}  // namespace

size_t duTypeInfoCache::LoadFromModule(HMODULE module)
{
    wchar_t path[MAX_PATH] = {};
    DWORD length = ::GetModuleFileNameW(module, path, MAX_PATH);
    // GetModuleFileNameW returns MAX_PATH when it had to cut the path. That case, like a failure,
    // leaves the cache empty instead of loading a library from a truncated path.
    if (length == 0 || length >= MAX_PATH)
        return 0;
    ComPtr<ITypeLib> library;
    if (FAILED(::LoadTypeLib(path, library.put())))
        return 0;
    UINT count = library->GetTypeInfoCount();
    for (UINT index = 0; index < count; ++index) {
        BSTR name = nullptr;
        ComPtr<ITypeInfo> info;
        // A type is recorded only when both its name and its type information were obtained. The
        // BSTR is converted into the wstring key, so it can be freed on every path, including when
        // it stayed null.
        if (SUCCEEDED(library->GetDocumentation(static_cast<INT>(index), &name, nullptr, nullptr, nullptr)) &&
            name && SUCCEEDED(library->GetTypeInfo(index, info.put())))
            names_[name] = std::move(info);
        ::SysFreeString(name);
    }
    return names_.size();
}

ITypeInfo* duTypeInfoCache::Find(LPCWSTR className) const
{
    if (!className)
        return nullptr;
    auto it = names_.find(className);
    return it == names_.end() ? nullptr : it->second.get();
}

const duTypeInfoCache::MemberTable& duTypeInfoCache::BuildMemberTable(ITypeInfo* info)
{
    // The table is inserted before the type attributes are read. A type whose attributes cannot be
    // read keeps an empty table, and later lookups find it without retrying. std::map nodes never
    // move, so references returned here stay valid as other tables are added.
    MemberTable& table = members_[info];
    TYPEATTR* attributes = nullptr;
    if (FAILED(info->GetTypeAttr(&attributes)) || !attributes)
        return table;
    for (UINT index = 0; index < attributes->cFuncs; ++index) {
        FUNCDESC* function = nullptr;
        if (FAILED(info->GetFuncDesc(index, &function)) || !function)
            continue;
        duMemberInfo member;
        member.id = function->memid;
        member.paramCount = function->cParams;
        member.vtableOffset = function->oVft;
        member.resultType = function->elemdescFunc.tdesc.vt;
        for (SHORT i = 0; i < function->cParams; ++i)
            member.paramTypes.push_back(function->lprgelemdescParam[i].tdesc.vt);
        table.emplace(member.id, member);  // the first function of an id stays
        info->ReleaseFuncDesc(function);
    }
    info->ReleaseTypeAttr(attributes);
    return table;
}

const duMemberInfo* duTypeInfoCache::FindMember(ITypeInfo* info, MEMBERID id)
{
    if (!info)
        return nullptr;
    auto built = members_.find(info);
    const MemberTable& table = built != members_.end() ? built->second : BuildMemberTable(info);
    auto it = table.find(id);
    return it == table.end() ? nullptr : &it->second;
}

duTypeInfoCache* duTypeInfoCache::Instance()
{
    return g_cache;
}

void duTypeInfoCache::SetInstance(duTypeInfoCache* cache)
{
    g_cache = cache;
}

ITypeInfo* duGetTypeInfo(LPCWSTR className)
{
    return g_cache ? g_cache->Find(className) : nullptr;
}
