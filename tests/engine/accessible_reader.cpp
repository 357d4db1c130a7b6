// The one-line-per-object view of an IAccessible tree; see accessible_reader.h.
#include "accessible_reader.h"

#include "com_ptr.h"

namespace {

// The states a reader speaks, in the order they are written.
const struct {
    // The bit tested against the value of get_accState; the words are written in the order of this
    // table.
    LONG state;
    const wchar_t* word;
} kStates[] = {
    {STATE_SYSTEM_INVISIBLE, L"invisible"},   {STATE_SYSTEM_OFFSCREEN, L"offscreen"},
    {STATE_SYSTEM_UNAVAILABLE, L"unavailable"}, {STATE_SYSTEM_FOCUSABLE, L"focusable"},
    {STATE_SYSTEM_SELECTABLE, L"selectable"}, {STATE_SYSTEM_SELECTED, L"selected"},
    {STATE_SYSTEM_CHECKED, L"checked"},       {STATE_SYSTEM_EXPANDED, L"expanded"},
    {STATE_SYSTEM_COLLAPSED, L"collapsed"},   {STATE_SYSTEM_HASPOPUP, L"haspopup"},
    {STATE_SYSTEM_READONLY, L"readonly"},     {STATE_SYSTEM_PROTECTED, L"protected"},
    {STATE_SYSTEM_LINKED, L"linked"},
};

// Both fields of the VT_I4 variant are set and it owns nothing, so it needs no init or clear.
VARIANT ChildId(LONG child)
{
    VARIANT v;
    v.vt = VT_I4;
    v.lVal = child;
    return v;
}

std::wstring TakeBstr(BSTR text)
{
    // The BSTR is copied and then freed here, so the caller must not free it again; a null BSTR
    // gives an empty string.
    std::wstring value = text ? text : L"";
    ::SysFreeString(text);
    return value;
}

// Line ends and tabs written as \n, \r and \t, so that every object stays on one line.
std::wstring OneLine(const std::wstring& text)
{
    std::wstring line;
    for (wchar_t c : text) {
        if (c == L'\n')
            line += L"\\n";
        else if (c == L'\r')
            line += L"\\r";
        else if (c == L'\t')
            line += L"\\t";
        else
            line += c;
    }
    return line;
}

std::wstring RoleText(LONG role)
{
    wchar_t text[128] = {};
    // GetRoleTextW returns 0 for a role it has no text for; such a role is written by number, e.g.
    // "role 999".
    if (::GetRoleTextW(static_cast<DWORD>(role), text, 128) > 0)
        return text;
    return L"role " + std::to_wstring(role);
}

void Walk(IAccessible* object, int depth, std::vector<std::wstring>* lines)
{
    // Pre-order: the object's own line first, then each child one level deeper.
    lines->push_back(AccessibleLine(object, CHILDID_SELF, depth));
    LONG count = 0;
    // A failed count or no children leaves the object with its own line alone.
    if (FAILED(object->get_accChildCount(&count)) || count <= 0)
        return;
    std::vector<VARIANT> children(static_cast<size_t>(count));
    LONG obtained = 0;
    // obtained can be less than count, so only obtained entries are read.
    if (FAILED(::AccessibleChildren(object, 0, count, children.data(), &obtained)))
        return;
    for (LONG i = 0; i < obtained; ++i) {
        VARIANT& child = children[static_cast<size_t>(i)];
        ComPtr<IAccessible> sub;
        // A child is either a full object (VT_DISPATCH), walked in turn, or a simple element
        // (VT_I4), read through its parent by child id; each VARIANT is cleared after use,
        // releasing its dispatch pointer.
        if (child.vt == VT_DISPATCH && child.pdispVal)
            child.pdispVal->QueryInterface(IID_IAccessible, reinterpret_cast<void**>(sub.put()));
        if (sub)
            Walk(sub.get(), depth + 1, lines);
        else if (child.vt == VT_I4)
            lines->push_back(AccessibleLine(object, child.lVal, depth + 1));
        ::VariantClear(&child);
    }
}

}  // namespace

std::wstring AccessibleLine(IAccessible* object, LONG child, int depth)
{
    const VARIANT id = ChildId(child);
    // Two spaces per level: a line at depth 2 starts with four.
    std::wstring line(static_cast<size_t>(depth) * 2, L' ');
    VARIANT role;
    ::VariantInit(&role);
    object->get_accRole(id, &role);
    // A role that is not VT_I4, or a failed get_accRole, is written as role 0.
    line += RoleText(role.vt == VT_I4 ? role.lVal : 0);
    BSTR name = nullptr;
    // Only S_OK with a non-null name adds the name; otherwise the BSTR, if any, is freed without
    // being written.
    if (object->get_accName(id, &name) == S_OK && name)
        line += L" \"" + OneLine(TakeBstr(name)) + L"\"";
    else
        ::SysFreeString(name);
    BSTR value = nullptr;
    const HRESULT hr = object->get_accValue(id, &value);
    if (hr == S_OK)
        line += L" = \"" + OneLine(TakeBstr(value)) + L"\"";
    else if (hr == E_ACCESSDENIED)
        line += L" value refused";
    // Freed only when TakeBstr did not already take it.
    if (hr != S_OK)
        ::SysFreeString(value);
    VARIANT state;
    ::VariantInit(&state);
    object->get_accState(id, &state);
    std::wstring states;
    for (const auto& row : kStates) {
        // A state that is not VT_I4 adds no words; the set words are joined by single spaces.
        if (state.vt == VT_I4 && (state.lVal & row.state))
            states += (states.empty() ? L"" : L" ") + std::wstring(row.word);
    }
    if (!states.empty())
        line += L" [" + states + L"]";
    return line;
}

std::vector<std::wstring> ReadAccessibleTree(IAccessible* root)
{
    // One line for each object and each simple child, starting at depth 0.
    std::vector<std::wstring> lines;
    Walk(root, 0, &lines);
    return lines;
}
