// Named cursors.
#include "resources/du_cursor.h"

#include "resources/du_res_manager.h"
#include "skin/du_skin_files.h"
#include "skin/du_xml.h"
#include "paint/icon_file.h"
#include "scoped_handle.h"

duCursor::~duCursor() = default;

int duCursor::LoadFromXml(const TiXmlElement* element)
{
    // The name is kept even when there are no skin files to load it from.
    duCopyString(value_, duXmlAttribute(element, "value").c_str());
    duSkinFiles* files = GetOwner() ? GetOwner()->GetSkinFiles() : nullptr;
    if (!files)
        return 1;
    HGLOBAL block = nullptr;
    IStream* stream = nullptr;
    if (BYTE* bytes = files->GetSkinFile(value_, &block, &stream))
        LoadFromMemory(bytes, static_cast<int>(::GlobalSize(block)));
    // Runs whatever GetSkinFile returned; both handles start null, and the result of
    // LoadFromMemory is not checked.
    files->ReleaseSkinFile(block, stream);
    return 1;
}

LPCWSTR duCursor::GetValue() { return value_; }
void duCursor::SetValue(LPCWSTR value) { duCopyString(value_, value); }
HCURSOR duCursor::GetHCursor() { return cursor_.get(); }

void duCursor::SetHCursor(HCURSOR cursor)
{
    // Resetting to the handle that is already owned would destroy the cursor being kept.
    if (cursor != cursor_.get())
        cursor_.reset(cursor);
}

int duCursor::LoadFromFile(LPCWSTR path)
{
    if (!path || !*path)
        return 0;
    SetHCursor(static_cast<HCURSOR>(
        ::LoadImageW(nullptr, path, IMAGE_CURSOR, 0, 0, LR_LOADFROMFILE | LR_DEFAULTSIZE)));
    return cursor_ ? 1 : 0;
}

int duCursor::LoadFromMemory(const BYTE* bytes, int size)
{
    // The old cursor goes first, so every failure below leaves the resource with no cursor.
    SetHCursor(nullptr);
    if (!bytes || size <= 0 || !IsSoundIconFile(bytes, static_cast<size_t>(size)))
        return 0;
    wchar_t folder[MAX_PATH] = {};
    wchar_t path[MAX_PATH] = {};
    DWORD length = ::GetTempPathW(MAX_PATH, folder);
    // GetTempPathW returns 0 on failure, and a length of MAX_PATH or more when the folder does not
    // fit. With 0 as the unique number, GetTempFileNameW also creates the file.
    if (length == 0 || length >= MAX_PATH || !::GetTempFileNameW(folder, L"CUR", 0, path))
        return 0;
    bool written = false;
    {
        // The file is opened with no sharing, and its handle closes at the end of this block,
        // before LoadImageW opens the file.
        ScopedHandle file(::CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY, nullptr));
        DWORD done = 0;
        written = file && ::WriteFile(file.get(), bytes, static_cast<DWORD>(size), &done, nullptr) &&
                  done == static_cast<DWORD>(size);
    }
    int result = written ? LoadFromFile(path) : 0;
    ::DeleteFileW(path);
    return result;
}
