// Opening and checking a skin for skinview.
#include "preview_skin.h"

#include "packed_text.h"

#include "window/du_control_factory.h"
#include "resources/du_image.h"
#include "resources/du_image_style.h"
#include "window/du_plugin.h"
#include "resources/du_res_manager.h"
#include "resources/du_style_group.h"
#include "window/du_window_manager.h"
#include "scoped_handle.h"
#include "skin/skin_xml.h"
#include "skin/skin_zip.h"
#include "whole_file.h"

#include <tinyxml.h>

#include <windows.h>

#include <algorithm>

namespace {

// Why the description is not UTF-16LE with its mark, or empty when it is.
std::wstring EncodingProblem(const BYTE* bytes, size_t size)
{
    // Only the leading bytes are tested. FF FE passes whatever follows, and the other marks are
    // told apart so the error can name the likely encoding.
    if (size >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE)
        return L"";
    if (size >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF)
        return L"it is UTF-8 (it starts with the UTF-8 byte-order mark)";
    if (size >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF)
        return L"it is UTF-16BE (byte-order mark FE FF)";
    return L"it does not start with the byte-order mark FF FE (UTF-8 or ANSI text?)";
}

// Why a folder's description is neither UTF-16LE nor UTF-8, or empty when it is one of them
// (or absent, for the description checks to report).
std::wstring FolderEncodingProblem(const std::vector<char>& bytes)
{
    // A folder's description passes with FF FE, or when it is valid UTF-8 with or without its
    // mark; LoadFolder then converts it. The conversion here only tests validity, and its output
    // is discarded. Empty bytes pass.
    const auto* raw = reinterpret_cast<const BYTE*>(bytes.data());
    if (bytes.size() >= 2 && raw[0] == 0xFF && raw[1] == 0xFE)
        return L"";
    if (bytes.size() >= 2 && raw[0] == 0xFE && raw[1] == 0xFF)
        return L"it is UTF-16BE (byte-order mark FE FF)";
    std::vector<char> packed;
    return PackUtf8Text(bytes, &packed) ? L"" : L"it has bytes that UTF-8 does not allow (ANSI text?)";
}

std::wstring Quoted(const wchar_t* text)
{
    // A null engine string prints as ''.
    return L"'" + std::wstring(text ? text : L"") + L"'";
}

// Whether the control factory makes a control for the tag (the engine's and the registered
// library families).
bool KnownTag(const std::wstring& tag)
{
    // Creating a control and destroying it at once is the test; after Destroy only whether the
    // pointer was null is used.
    duPlugin* plugin = duCreateControl(tag.c_str());
    if (plugin)
        plugin->Destroy();
    return plugin != nullptr;
}

// The elements under a window template whose tag makes no control, as "<tag> 'name'"; the
// subtree of such an element is skipped, as loading the window skips it.
void CollectUnknownTags(const TiXmlElement* parent, std::vector<std::wstring>* unknown)
{
    // Recursion enters only elements whose tag makes a control. In
    // <button><foo><label/></foo></button>, foo is reported once and label is never visited.
    for (const TiXmlElement* child = parent->FirstChildElement(); child; child = child->NextSiblingElement()) {
        const std::wstring tag = Utf8ToWide(child->Value());
        if (!KnownTag(tag)) {
            const char* name = child->Attribute("name");
            unknown->push_back(tag + L" " + Quoted(Utf8ToWide(name ? name : "").c_str()));
            continue;
        }
        CollectUnknownTags(child, unknown);
    }
}

}  // namespace

PreviewSkin::~PreviewSkin()
{
    // Only a skin that loaded holds a manager. archive_ and packed_ are destroyed after this body,
    // so the manager is released while its bytes and folder still exist.
    if (manager_)
        ReleaseSkin(manager_);
}

bool PreviewSkin::Fail(const std::wstring& error)
{
    // Stores the message and returns false, so callers can write return Fail(...).
    error_ = error;
    return false;
}

bool PreviewSkin::HasTemplate(const std::wstring& name) const
{
    return std::find(templates_.begin(), templates_.end(), name) != templates_.end();
}

std::wstring PreviewSkin::TemplateList() const
{
    // Joins the names with ", " in document order; the result is empty when there are none.
    std::wstring list;
    for (const std::wstring& name : templates_)
        list += (list.empty() ? L"" : L", ") + name;
    return list;
}

bool PreviewSkin::LoadArchive(const std::wstring& path)
{
    // The whole file stays in archive_ for as long as the manager exists, because the manager
    // reads from that memory.
    if (!ReadWholeFile(path, &archive_))
        return Fail(path + L": cannot be read");
    // The engine's own reader decides, so that what opens here opens in the program.
    if (archive_.empty() || !SkinArchive::Open(archive_.data(), archive_.size()))
        return Fail(path + L": not a ZIP archive (a skin is a ZIP archive or a folder holding config.xml)");
    manager_ = LoadSkinFromMemory(archive_.data(), static_cast<int>(archive_.size()));
    return manager_ ? true : Fail(path + L": the skin could not be loaded");
}

bool PreviewSkin::LoadFolder()
{
    std::vector<char> bytes;
    // Reads config.xml directly to choose the source. With FF FE, or when the file is missing or
    // empty, the folder itself is loaded, and CheckDescription reports any problem. Other valid
    // UTF-8 goes through a PackedFolder copy.
    const bool hasConfig = ReadWholeFile(folder_ + L"\\config.xml", &bytes) && !bytes.empty();
    const std::wstring problem = hasConfig ? FolderEncodingProblem(bytes) : L"";
    if (!problem.empty())
        return Fail(L"config.xml is neither UTF-16LE nor UTF-8: " + problem);
    std::wstring source = folder_;
    // Whatever reached this point without the FF FE mark is valid UTF-8, since
    // FolderEncodingProblem passed it.
    if (hasConfig && !(bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE')) {
        packed_ = std::make_unique<PackedFolder>();
        if (!packed_->Make(folder_))
            return Fail(folder_ + L": a converted copy of the UTF-8 folder cannot be made in the temporary folder");
        source = packed_->path();
    }
    manager_ = LoadSkinFromFolder(source.c_str());
    return manager_ ? true : Fail(folder_ + L": the skin could not be loaded");
}

bool PreviewSkin::Open(const std::wstring& path)
{
    // An existing folder becomes a full path stored in folder_, which is also what makes IsFolder
    // true. Anything else that exists is treated as an archive. Warnings never make Open fail;
    // only loading and the description checks can.
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return Fail(path + L": no such file or folder");
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        wchar_t full[MAX_PATH] = {};
        const DWORD length = ::GetFullPathNameW(path.c_str(), MAX_PATH, full, nullptr);
        // GetFullPathNameW returns the size it needs when the buffer is too small, so a length of
        // MAX_PATH or more means the path did not fit.
        if (length == 0 || length >= MAX_PATH)
            return Fail(path + L": the folder's path is too long");
        folder_ = full;
        if (!LoadFolder())
            return false;
    } else if (!LoadArchive(path)) {
        return false;
    }
    if (!CheckDescription())
        return false;
    CollectWarnings();
    return true;
}

bool PreviewSkin::CheckDescription()
{
    HGLOBAL block = nullptr;
    IStream* stream = nullptr;
    // Reads the description through the manager, so a converted folder is judged by its converted
    // copy. Each later check relies on the earlier ones: raw bytes, then the parsed document, the
    // theme, and at least one window template.
    const BYTE* bytes = manager_->GetSkinFile(L"config.xml", &block, &stream);
    if (!bytes)
        return Fail(std::wstring(L"config.xml is missing or empty in the ") + (IsFolder() ? L"folder" : L"archive"));
    // The encoding is judged before the file is released; only the first two or three bytes are
    // examined.
    const std::wstring encoding = EncodingProblem(bytes, ::GlobalSize(block));
    manager_->ReleaseSkinFile(block, stream);
    if (!encoding.empty())
        return Fail(L"config.xml is not UTF-16LE: " + encoding);

    const TiXmlDocument* document = manager_->GetDocument();
    if (!document)
        return Fail(L"config.xml could not be read");
    if (document->Error()) {
        // An empty text fails before the parser has a position.
        const std::wstring where = document->ErrorRow() > 0 ? L"the parser stopped at line " +
                                                                  std::to_wstring(document->ErrorRow()) + L", column " +
                                                                  std::to_wstring(document->ErrorCol()) + L": "
                                                            : L"";
        return Fail(L"config.xml does not parse: " + where + Utf8ToWide(document->ErrorDesc()));
    }
    if (!FindSkinTheme(*document))
        return Fail(L"config.xml has no <theme> inside <directui>");
    // templates_ filled here is what CollectWarnings walks and what HasTemplate and TemplateList
    // answer from.
    templates_ = ListWindowTemplates(*document);
    if (templates_.empty())
        return Fail(L"config.xml has no window template (<duwindow name=\"...\"> inside <ducontrol>)");
    return true;
}

void PreviewSkin::Warn(const std::wstring& warning)
{
    // Every item of a style that names a missing image would say the same.
    if (std::find(warnings_.begin(), warnings_.end(), warning) == warnings_.end())
        warnings_.push_back(warning);
}

void PreviewSkin::CollectWarnings()
{
    // There are three passes, and warnings appear in this order: unknown tags in each window
    // template, images with no decoded frames, and image styles naming a picture the theme does
    // not define.
    if (const TiXmlDocument* document = manager_->GetDocument()) {
        for (const std::wstring& name : templates_) {
            std::vector<std::wstring> unknown;
            if (const TiXmlElement* templ = FindWindowTemplate(*document, name.c_str()))
                CollectUnknownTags(templ, &unknown);
            for (const std::wstring& control : unknown)
                Warn(L"window " + Quoted(name.c_str()) + L": control " + control +
                     L" has a tag that creates no control, and is left out with its children");
        }
    }
    duResManager* resources = manager_->GetResManager();
    if (!resources)
        return;
    for (int i = 0; i < resources->GetResObjCount(DU_RES_IMAGE); ++i) {
        auto* image = static_cast<duImage*>(resources->GetResObjByIndex(i, DU_RES_IMAGE));
        // An image with frames decoded is fine. For one without, the manager is asked for the file
        // itself, which tells a missing file apart from one that cannot be decoded.
        if (image->GetFrameCount() > 0)
            continue;
        HGLOBAL block = nullptr;
        IStream* stream = nullptr;
        const bool present = manager_->GetSkinFile(image->GetValue(), &block, &stream) != nullptr;
        // The release is called on both paths with the handles as the lookup left them; both start
        // out null.
        manager_->ReleaseSkinFile(block, stream);
        Warn(L"image " + Quoted(image->GetName()) + L": " + Quoted(image->GetValue()) +
             (present ? L" is not a picture that can be decoded" : L" is missing"));
    }
    for (int i = 0; i < resources->GetResObjCount(DU_RES_STYLEGROUP); ++i) {
        auto* group = static_cast<duStyleGroup*>(resources->GetResObjByIndex(i, DU_RES_STYLEGROUP));
        for (int j = 0; j < group->GetCount(); ++j) {
            duStyleBase* item = group->GetStyle(j);
            // Only image styles name a picture, so other kinds of style and null entries are
            // skipped.
            if (!item || item->GetType() != DU_STYLE_IMAGE)
                continue;
            LPCWSTR picture = static_cast<duImageStyle*>(item)->GetPicFile();
            // Null or empty picture names are not reported; only a non-empty name with no image
            // resource of that name is.
            if (picture && *picture && !resources->GetResObj(picture, DU_RES_IMAGE))
                Warn(L"style " + Quoted(group->GetName()) + L" uses image " + Quoted(picture) +
                     L", which the theme does not define");
        }
    }
}
