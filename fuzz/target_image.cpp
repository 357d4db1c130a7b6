// Target "image": one file's bytes as an image and as a cursor of a skin's theme, loaded through
// the resource manager, then every frame read and the derived images made.
#include "fuzz_engine.h"
#include "fuzz_targets.h"

#include "resources/du_cursor.h"
#include "resources/du_image.h"
#include "resources/du_res_manager.h"
#include "skin/du_skin_files.h"
#include "scoped_handle.h"

#include <tinyxml.h>

#include <cstring>

namespace {

// The theme names the one file both ways.
const char kTheme[] =
    "<theme><dsimage><image name=\"picture\" value=\"input.bin\"/></dsimage>"
    "<dscursor><cursor name=\"pointer\" value=\"input.bin\"/></dscursor></theme>";

// The one skin file, handed out as the window manager does: a fixed global block with a stream
// over it that does not free it.
class OneFile : public duSkinFiles {
public:
    const std::string* bytes = nullptr;

    BYTE* GetSkinFile(LPCWSTR name, HGLOBAL* block, IStream** stream) override
    {
        *block = nullptr;
        *stream = nullptr;
        if (!bytes || std::wcscmp(name, L"input.bin") != 0)
            return nullptr;
        ScopedGlobal memory(::GlobalAlloc(GMEM_FIXED, bytes->size() ? bytes->size() : 1));
        if (!memory)
            return nullptr;
        std::memcpy(memory.get(), bytes->data(), bytes->size());
        IStream* over = nullptr;
        if (FAILED(::CreateStreamOnHGlobal(memory.get(), FALSE, &over)))
            return nullptr;
        ULARGE_INTEGER size;
        size.QuadPart = bytes->size();
        over->SetSize(size);
        *stream = over;
        *block = memory.release();
        return static_cast<BYTE*>(*block);
    }
    void ReleaseSkinFile(HGLOBAL block, IStream* stream) override
    {
        if (stream)
            stream->Release();
        if (block)
            ::GlobalFree(block);
    }
};

OneFile g_file;
TiXmlDocument g_theme;

void ReadImage(duImage* image)
{
    if (!image)
        return;
    image->GetWidth();
    image->GetHeight();
    image->GetBits();
    int frames = image->GetFrameCount();
    for (int i = -1; i <= frames && i < 64; ++i) {
        image->GetFrameBitmap(i);
        image->GetFrameBits(i);
        image->GetFrameDelay(i);
    }
    if (duImage* gray = image->CreateGrayImage())
        gray->Destroy();
    if (duImage* scaled = image->CreateScaledImage(7, 5))
        scaled->Destroy();
}

}  // namespace

bool SetUpImageTarget(const std::wstring& sourceRoot)
{
    g_theme.Parse(kTheme);
    return StartEngine(sourceRoot) && !g_theme.Error();
}

void RunImageTarget(const std::string& input)
{
    g_file.bytes = &input;
    auto* manager = new duResManager();
    manager->SetSkinFiles(&g_file);
    manager->LoadTheme(g_theme.RootElement());
    ReadImage(static_cast<duImage*>(manager->GetResObj(L"picture", DU_RES_IMAGE)));
    if (auto* cursor = static_cast<duCursor*>(manager->GetResObj(L"pointer", DU_RES_CURSOR)))
        cursor->GetHCursor();
    manager->Destroy();
    g_file.bytes = nullptr;
}
