// Named fonts.
#include "resources/du_font.h"

#include "paint/du_dpi.h"
#include "skin/du_xml.h"

#include <algorithm>

duFont::~duFont() = default;

int duFont::LoadFromXml(const TiXmlElement* element)
{
    height_ = duParseInt(duXmlAttribute(element, "height").c_str());
    weight_ = duParseInt(duXmlAttribute(element, "weight").c_str());
    // Each flag present in the element is parsed into its field; a flag that is absent keeps the
    // field's current value.
    const struct {
        const char* name;
        BOOL* field;
    } flags[] = {{"italic", &italic_}, {"underline", &underline_}, {"strikeout", &strikeOut_}};
    for (const auto& flag : flags) {
        if (duXmlHasAttribute(element, flag.name))
            duParseBool(duXmlAttribute(element, flag.name).c_str(), true, flag.field);
    }
    if (duXmlHasAttribute(element, "fontface"))
        duCopyString(face_, duXmlAttribute(element, "fontface").c_str());
    // The font is remade from the fields just read; 1 is returned even when no font could be made.
    CreateFont();
    return 1;
}

int duFont::GetHeight() { return height_; }
// The setters change only the field; the GDI font follows after the next CreateFont.
void duFont::SetHeight(int height) { height_ = height; }
int duFont::GetWeight() { return weight_; }
void duFont::SetWeight(int weight) { weight_ = weight; }
BOOL duFont::GetItalic() { return italic_; }
void duFont::SetItalic(BOOL italic) { italic_ = italic; }
BOOL duFont::GetUnderline() { return underline_; }
void duFont::SetUnderline(BOOL underline) { underline_ = underline; }
BOOL duFont::GetStrikeOut() { return strikeOut_; }
void duFont::SetStrikeOut(BOOL strikeOut) { strikeOut_ = strikeOut; }
LPCWSTR duFont::GetFontFace() { return face_; }
void duFont::SetFontFace(LPCWSTR face) { duCopyString(face_, face); }
HFONT duFont::GetHFont()
{
    const int dpi = duCurrentDpi();
    if (!font_ || dpi == DU_DEFAULT_DPI)
        return font_.get();
    // Copies are made lazily, one for each DPI, and kept in scaled_ until SetHFont or CreateFont
    // clears it.
    auto found = scaled_.find(dpi);
    if (found != scaled_.end())
        return found->second.get();
    // A font set from outside is copied with its own description, only the height scaled.
    LOGFONTW description = {};
    // If the base font's description cannot be read, or the copy cannot be made, the unscaled font
    // is returned.
    if (!::GetObjectW(font_.get(), sizeof(description), &description))
        return font_.get();
    // Only height and width are scaled; face, weight and flags come from the base font's own
    // description.
    description.lfHeight = duScaleValue(description.lfHeight, dpi);
    description.lfWidth = duScaleValue(description.lfWidth, dpi);
    ScopedFont made(::CreateFontIndirectW(&description));
    if (!made)
        return font_.get();
    HFONT result = made.get();
    // The map owns the copy, so the returned handle stays valid until the map is cleared.
    scaled_.emplace(dpi, std::move(made));
    return result;
}

void duFont::SetHFont(HFONT font)
{
    // The copies derive from the old font, so they are deleted with it. The identity check stops a
    // handle that is already owned from being deleted.
    scaled_.clear();
    if (font != font_.get())
        font_.reset(font);
}

int duFont::CreateFont()
{
    // Deletes the old font and all its scaled copies before the new one is made.
    SetHFont(nullptr);
    // Glyphs of a font thousands of pixels high take the rasteriser's cache to hundreds of MiB.
    const int height = std::clamp(height_, -kMaxFontHeight, kMaxFontHeight);
    // The height is negated, so a height_ of 12 passes -12, which GDI takes as the character
    // height rather than the cell height.
    font_.reset(::CreateFontW(-height, 0, 0, 0, weight_, italic_, underline_, strikeOut_, GB2312_CHARSET,
                              OUT_STRING_PRECIS, CLIP_CHARACTER_PRECIS, DEFAULT_QUALITY, VARIABLE_PITCH | FF_SWISS,
                              face_));
    return font_ ? 1 : 0;
}
