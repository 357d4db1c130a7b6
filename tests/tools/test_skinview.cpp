// skinview as skin authors run it: the product's windows and the example skin against their
// golden pictures, the control trees of --list, the one-line errors of bad skins and commands,
// the lint of --check, script errors, UTF-8 folders as the packer stores them, and a folder skin
// edited while its window is open.
#include "golden_picture.h"
#include "packed_text.h"
#include "parked_pointer.h"
#include "png_file.h"
#include "program.h"
#include "skin_archive.h"
#include "skin/skin_file.h"
#include "skin/skin_xml.h"
#include "skin/skin_zip.h"
#include "test_files.h"
#include "zip_builder.h"

#include <gtest/gtest.h>

#include <objbase.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// How long expectLine waits for each line of a live skinview session before it counts the line as
// missing: 30 seconds.
constexpr DWORD kLineTimeoutMs = 30000;

// A path of the source tree (QUARROW_SOURCE_DIR, in the form the test's system reads).
std::wstring SourcePath(const std::wstring& relative)
{
    // The separator is a forward slash, which Windows file functions accept alongside the
    // backslash.
    return std::wstring(QUARROW_SOURCE_DIR) + L"/" + relative;
}

std::wstring Quote(const std::wstring& argument)
{
    // Wraps an argument in double quotes so that a path with spaces stays one argument on
    // skinview's command line.
    return L"\"" + argument + L"\"";
}

std::string Narrow(const std::wstring& text)
{
    // skinview's lines are compared as UTF-8, so wide paths and names are narrowed before they go
    // into expected messages and traces.
    return WideToUtf8(text);
}

std::vector<char> Bytes(const std::string& text)
{
    return std::vector<char>(text.begin(), text.end());
}

// A UTF-16LE file with its byte-order mark, from UTF-8 text.
std::vector<char> Utf16File(const std::string& utf8)
{
    // wchar_t is 16 bits on Windows, so the wide string's units are already UTF-16LE. For example,
    // "ab" becomes the 6 bytes FF FE 61 00 62 00.
    const std::wstring text = Utf8ToWide(utf8.c_str());
    std::vector<char> bytes(2 + text.size() * sizeof(wchar_t));
    bytes[0] = '\xFF';
    bytes[1] = '\xFE';
    std::memcpy(&bytes[2], text.data(), text.size() * sizeof(wchar_t));
    return bytes;
}

struct Result {
    // Stays -1 when skinview could not be started.
    int exitCode = -1;
    std::vector<std::string> lines;  // standard output and standard error, in order
};

Result RunSkinview(const std::wstring& arguments)
{
    // Program starts skinview.exe with the arguments. Finish waits for it and fills the lines in
    // the order they were written.
    Program program(arguments, L"skinview.exe");
    Result result;
    if (program.started())
        result.exitCode = program.Finish(result.lines);
    // missed() reports what the run waited for in vain; any text there fails the test even when an
    // exit code came back.
    EXPECT_EQ("", program.missed()) << "waited in vain";
    return result;
}

// Where a mismatch leaves the picture made and the difference (beside the test's executable).
std::wstring OutputFolder()
{
    const std::wstring folder = OwnFolder() + L"\\skinview_output";
    // When the folder already exists the call fails, and that is ignored; the folder is kept
    // between runs.
    CreateDirectoryW(folder.c_str(), nullptr);
    return folder;
}

// Compares the PNG skinview wrote with its golden file; a mismatch leaves its pictures in
// OutputFolder().
void ExpectMatchesGolden(const std::wstring& actualPath, const std::wstring& goldenPath, const std::wstring& name)
{
    Picture actual;
    ASSERT_TRUE(ReadPng(actualPath, &actual)) << Narrow(actualPath);
    // The golden file lives in the source tree; the name labels the pictures a mismatch leaves
    // behind.
    ExpectMatchesGolden(actual, goldenPath, name, OutputFolder());
}

class SkinviewTest : public ::testing::Test {
protected:
    // Each test runs with COM initialized on its thread, paired with CoUninitialize in the
    // destructor. Archive members are read through an IStream.
    SkinviewTest() { CoInitialize(nullptr); }
    ~SkinviewTest() override { CoUninitialize(); }

    // The product's skin as the program carries it.
    std::wstring ProductSkin()
    {
        const std::wstring path = folder_.File(L"product.zip");
        // kSkinArchive is the archive the program carries. Writing it out lets skinview open
        // exactly those bytes as a .zip skin.
        const auto* bytes = reinterpret_cast<const char*>(kSkinArchive);
        EXPECT_TRUE(WriteFileBytes(path, std::vector<char>(bytes, bytes + kSkinArchiveSize)));
        return path;
    }
    // A folder skin of one description (UTF-8 text, stored as UTF-16LE) and raw files.
    std::wstring FolderSkin(const std::wstring& name, const std::string& config,
                            const std::vector<std::pair<std::wstring, std::vector<char>>>& files = {})
    {
        const std::wstring path = folder_.File(name);
        CreateDirectoryW(path.c_str(), nullptr);
        // config.xml is converted to UTF-16LE with its byte-order mark; the other files are
        // written byte for byte.
        EXPECT_TRUE(WriteFileBytes(path + L"\\config.xml", Utf16File(config)));
        for (const auto& file : files)
            EXPECT_TRUE(WriteFileBytes(path + L"\\" + file.first, file.second));
        return path;
    }

    // A folder skin whose files are written as given (config.xml and scripts as UTF-8 text).
    std::wstring RawFolderSkin(const std::wstring& name, const std::vector<std::pair<std::wstring, std::string>>& files)
    {
        // Unlike FolderSkin, nothing is converted here, so configs can be given as UTF-8, with or
        // without a declaration or mark.
        const std::wstring path = folder_.File(name);
        CreateDirectoryW(path.c_str(), nullptr);
        for (const auto& file : files)
            EXPECT_TRUE(WriteFileBytes(path + L"\\" + file.first, Bytes(file.second)));
        return path;
    }

    // Holds every skin and picture a test makes.
    TempFolder folder_;
};

// The theme defines image 'pic' on a file that is absent and a style that also draws the undefined
// image 'nopic'. That gives the two warnings checked for missing images. The fill RGB(40,90,160)
// reads back as pixel 0xFF285AA0, since 40 = 0x28, 90 = 0x5A and 160 = 0xA0.
const char kSmallTheme[] =
    "<theme><dsimage><image name=\"pic\" value=\"missing.png\"/></dsimage>"
    "<dsstyle><style name=\"fill\"><rect state=\"all\" fillcolor=\"RGB(40,90,160)\" fill=\"true\"/>"
    "<image state=\"all\" picfile=\"pic\" paintmode=\"normal\"/><image state=\"all\" picfile=\"nopic\" paintmode=\"normal\"/>"
    "</style></dsstyle></theme>";

std::string SmallSkin(int width)
{
    // One window 'w' at 100,100, width×60, holding a 40×20 button at 10,10. The live test expects
    // "window w at 100,100 120x60" from SmallSkin(120).
    return std::string("<directui>") + kSmallTheme +
           "<ducontrol><duwindow name=\"w\" style=\"fill\" x=\"100\" y=\"100\" width=\"" + std::to_string(width) +
           "\" height=\"60\"><button name=\"b\" style=\"fill\" left=\"10\" top=\"10\" width=\"40\" height=\"20\" "
           "zorder=\"1\"/></duwindow></ducontrol></directui>";
}

TEST_F(SkinviewTest, ProductWindowsMatchTheirGoldenPictures)
{
    // Every case renders the same written-out product archive.
    const std::wstring skin = ProductSkin();
    // The views as the application makes them: the download starts with the error page hidden,
    // a failure swaps the pages, a finished download shows the install page in a larger window.
    const struct {
        const wchar_t* name;
        std::wstring arguments;
    } cases[] = {
        {L"update_window_downloading",
         L"--window update_window --hide error_layout --text \"download_static=\u6F9C\u7FBD\u66F4\u65B0\u6B63\u5728"
         L"\u4E0B\u8F7D...42%\""},
        {L"update_window_failed", L"--window update_window --hide download_layout --show error_layout"},
        {L"update_window_installed",
         L"--window update_window --size 201x90 --hide error_layout --show install_layout --hide download_layout"},
        {L"traymenu_window", L"--window traymenu_window"},
        {L"traymenu_window_exit_hovered", L"--window traymenu_window --hover exit_btn"},
        // At the display scales of today's laptops: every edge, picture and font scaled.
        {L"update_window_downloading_150",
         L"--scale 150 --window update_window --hide error_layout --text \"download_static=\u6F9C\u7FBD\u66F4\u65B0"
         L"\u6B63\u5728\u4E0B\u8F7D...42%\""},
        {L"update_window_installed_150",
         L"--scale 150 --window update_window --size 201x90 --hide error_layout --show install_layout --hide "
         L"download_layout"},
        {L"update_window_failed_200", L"--scale 200 --window update_window --hide download_layout --show error_layout"},
        {L"traymenu_window_150", L"--scale 150 --window traymenu_window"},
    };
    // The user's pointer stays where it is while a hover or press is rendered.
    SetCursorPos(7, 5);
    // Each case must render without a single output line, match its golden picture, and leave the
    // pointer where it was put.
    for (const auto& c : cases) {
        SCOPED_TRACE(Narrow(c.name));
        const std::wstring out = folder_.File(std::wstring(c.name) + L".png");
        const Result result = RunSkinview(Quote(skin) + L" --png " + Quote(out) + L" " + c.arguments);
        EXPECT_EQ(0, result.exitCode);
        EXPECT_EQ(std::vector<std::string>{}, result.lines);  // not a warning
        ExpectMatchesGolden(out, SourcePath(L"tests/tools/golden/") + c.name + L".png", c.name);
        POINT cursor = {};
        // A --hover or --press must not leave the real pointer moved; it is found at 7,5 after
        // every run.
        GetCursorPos(&cursor);
        EXPECT_EQ(7, cursor.x);
        EXPECT_EQ(5, cursor.y);
    }
}

TEST_F(SkinviewTest, ResourcesFolderPreviewsAsTheBuiltArchive)
{
    // The product's skin source is kept as UTF-8; the folder renders what the packed archive does.
    const std::wstring out = folder_.File(L"from_folder.png");
    // resources is the folder skin the product archive is packed from; failed-page arguments
    // render it so it can match the same golden picture.
    const Result result = RunSkinview(Quote(SourcePath(L"resources")) + L" --png " + Quote(out) +
                                      L" --window update_window --hide download_layout --show error_layout");
    EXPECT_EQ(0, result.exitCode);
    EXPECT_EQ(std::vector<std::string>{}, result.lines);
    ExpectMatchesGolden(out, SourcePath(L"tests/tools/golden/update_window_failed.png"), L"from_folder");

    // It has no lint errors (warnings may stand).
    const Result check = RunSkinview(Quote(SourcePath(L"resources")) + L" --check");
    EXPECT_EQ(0, check.exitCode);
    // Lines are allowed, but each must be a warning; any error line fails.
    for (const std::string& line : check.lines)
        EXPECT_NE(std::string::npos, line.find(": warning: ")) << line;
}

TEST_F(SkinviewTest, Utf8TextConvertsToThePackersBytes)
{
    // The build's packer made the archive the program carries from resources/config.xml.
    std::vector<char> source, packed;
    // The source config.xml is packed as the build does and compared byte for byte with the member
    // stored in the embedded archive.
    ASSERT_TRUE(ReadFileBytes(SourcePath(L"resources/config.xml"), source));
    ASSERT_TRUE(PackUtf8Text(source, &packed));
    auto archive = SkinArchive::Open(kSkinArchive, kSkinArchiveSize);
    ASSERT_TRUE(archive);
    HGLOBAL block = nullptr;
    IStream* stream = nullptr;
    const BYTE* member = archive->ReadMember(L"config.xml", &block, &stream);
    ASSERT_NE(nullptr, member);
    // GlobalSize(block) gives the member's length. The bytes are copied out before
    // FreeSkinFileBlock releases the block and stream.
    const std::vector<char> stored(member, member + GlobalSize(block));
    FreeSkinFileBlock(block, stream);
    EXPECT_TRUE(packed == stored) << packed.size() << " bytes instead of " << stored.size();

    std::vector<char> invalid;
    // 0xE9 is a UTF-8 lead byte that needs two continuation bytes, and the text ends after it, so
    // the packer must refuse it.
    EXPECT_FALSE(PackUtf8Text(Bytes("caf\xE9"), &invalid));  // ANSI, not UTF-8
}

TEST_F(SkinviewTest, Utf8AndUtf16FoldersRenderTheSamePicture)
{
    // Text outside ASCII shows whether the description was decoded as the engine's UTF-16.
    const std::string config = std::string("<directui><theme><dsfont><font name=\"f\" height=\"12\"/></dsfont>") +
                                "<dsstyle><style name=\"s\"><rect state=\"all\" fillcolor=\"RGB(255,255,255)\" fill=\"true\"/>"
                                "<text state=\"all\" font=\"f\" textcolor=\"RGB(0,0,0)\"/></style></dsstyle></theme>"
                                "<ducontrol><duwindow name=\"w\" width=\"90\" height=\"24\" style=\"s\" "
                                "text=\"\xE6\x9B\xB4\xE6\x96\xB0 caf\xC3\xA9\"/></ducontrol></directui>";
    const struct {
        const char* name;
        std::wstring folder;
    } cases[] = {
        {"UTF-16LE", FolderSkin(L"utf16", config)},
        {"UTF-8 with its declaration", RawFolderSkin(L"utf8decl", {{L"config.xml",
                                          "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n" + config}})},
        {"UTF-8 with its byte-order mark", RawFolderSkin(L"utf8bom", {{L"config.xml", "\xEF\xBB\xBF" + config}})},
        {"UTF-8 alone", RawFolderSkin(L"utf8", {{L"config.xml", config}})},
    };
    Picture first;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The picture is written beside each skin folder, as <folder>.png.
        const std::wstring out = c.folder + L".png";
        const Result result = RunSkinview(Quote(c.folder) + L" --png " + Quote(out) + L" --window w");
        EXPECT_EQ(0, result.exitCode);
        EXPECT_EQ(std::vector<std::string>{}, result.lines);
        Picture picture;
        ASSERT_TRUE(ReadPng(out, &picture));
        // The first picture becomes the reference; each later encoding must match it pixel for
        // pixel.
        if (first.pixels.empty()) {
            first = picture;
            continue;
        }
        EXPECT_TRUE(first.pixels == picture.pixels);
    }
}

TEST_F(SkinviewTest, ExampleSkinMatchesTheReadmePicture)
{
    const std::wstring out = folder_.File(L"backup_settings.png");
    // The example folder must render without warnings and match the picture kept beside it in
    // examples.
    const Result result = RunSkinview(Quote(SourcePath(L"examples/backup_settings")) + L" --png " + Quote(out) +
                                      L" --window backup_window");
    EXPECT_EQ(0, result.exitCode);
    EXPECT_EQ(std::vector<std::string>{}, result.lines);
    ExpectMatchesGolden(out, SourcePath(L"examples/backup_settings.png"), L"backup_settings");
}

TEST_F(SkinviewTest, ListsEachTemplatesControlTreeAfterPlacement)
{
    // --list prints each template's tree, two spaces deeper per level. Each entry gives the tag,
    // name, position and size after placement, whether it is hidden or hidden through an ancestor,
    // and after the bar the control's kind and text. Layouts are marked left out because their
    // children belong to the layout's parent, yet they are still listed with those children.
    const Result result = RunSkinview(Quote(ProductSkin()) + L" --list");
    EXPECT_EQ(0, result.exitCode);
    const std::vector<std::string> expected = {
        "duwindow \"update_window\" 0,0 198x80 | window \"澜羽-更新\"",
        "  layout \"download_layout\" 6,29 186x80 | left out (its children are its parent's)",
        "    static \"download_static\" 12,39 186x20 | static text \"\"",
        "  layout \"error_layout\" 6,29 186x80 | left out (its children are its parent's)",
        "    button \"redownload_btn\" 78,39 50x20 | push button \"重新下载\"",
        "    static \"download_error\" 12,39 60x20 | static text \"下载失败！\"",
        "  layout \"install_layout\" 6,29 186x80 hidden | left out (its children are its parent's)",
        "    button \"install_btn\" 126,64 56x20 hidden through install_layout | push button \"立即安装\"",
        "    static \"install_static\" 12,39 186x20 hidden through install_layout | static text "
        "\"更新下载完成，下次启动时安装\"",
        "  button \"close_btn\" 178,9 20x11 | push button \"关闭\"",
        "duwindow \"traymenu_window\" 0,0 104x31 | window \"澜羽更新菜单\"",
        "  button \"exit_btn\" 1,1 102x29 | push button \"退出\"",
    };
    EXPECT_EQ(expected, result.lines);
}

TEST_F(SkinviewTest, BadSkinsAndCommandsGetOneLineErrors)
{
    const std::wstring product = ProductSkin();
    // A file of plain text with a .zip name, which is neither an archive nor a folder.
    const std::wstring notZip = folder_.File(L"notes.zip");
    ASSERT_TRUE(WriteFileBytes(notZip, Bytes("these are notes, not an archive")));
    const std::wstring noConfig = folder_.File(L"noconfig.zip");
    // A valid archive that holds no config.xml.
    const std::vector<unsigned char> zip = BuildZip({{"logo.png", "x", false}});
    ASSERT_TRUE(WriteFileBytes(noConfig, std::vector<char>(zip.begin(), zip.end())));
    const std::wstring utf8 = folder_.File(L"utf8");
    CreateDirectoryW(utf8.c_str(), nullptr);
    // 0xE9 followed by '"' is not valid UTF-8, so this folder's description reads as ANSI.
    ASSERT_TRUE(WriteFileBytes(utf8 + L"\\config.xml", Bytes("<?xml version=\"1.0\"?>\n<directui text=\"caf\xE9\"/>")));
    const std::wstring bigEndian = folder_.File(L"utf16be");
    CreateDirectoryW(bigEndian.c_str(), nullptr);
    // The bytes FE FF mark the text as UTF-16BE.
    ASSERT_TRUE(WriteFileBytes(bigEndian + L"\\config.xml", Bytes(std::string("\xFE\xFF\0<", 4))));
    const std::wstring utf8Zip = folder_.File(L"utf8.zip");
    // UTF-8 is accepted in a folder but not inside an archive, which must hold UTF-16LE.
    const std::vector<unsigned char> utf8Archive = BuildZip({{"config.xml", "<directui/>", false}});
    ASSERT_TRUE(WriteFileBytes(utf8Zip, std::vector<char>(utf8Archive.begin(), utf8Archive.end())));
    const std::wstring broken = FolderSkin(L"broken", "<directui>\n  <theme>\n    <dsfont>\n  </theme>\n</directui>");
    // FolderSkin writes only the byte-order mark for "", which the parser reports as an empty
    // document.
    const std::wstring empty = FolderSkin(L"empty", "");
    const std::wstring noTheme = FolderSkin(L"notheme", "<directui><ducontrol><duwindow name=\"w\"/></ducontrol></directui>");
    const std::wstring noWindow = FolderSkin(L"nowindow", "<directui><theme/><ducontrol/></directui>");
    // Already quoted, so the cases append it as it is.
    const std::wstring out = Quote(folder_.File(L"out.png"));

    const struct {
        const char* name;
        std::wstring arguments;
        int exitCode;
        std::string message;
    } cases[] = {
        {"not a ZIP archive", Quote(notZip) + L" --list", 1,
         Narrow(notZip) + ": not a ZIP archive (a skin is a ZIP archive or a folder holding config.xml)"},
        {"no such skin", Quote(folder_.File(L"absent")) + L" --list", 1,
         Narrow(folder_.File(L"absent")) + ": no such file or folder"},
        {"archive without config.xml", Quote(noConfig) + L" --list", 1, "config.xml is missing or empty in the archive"},
        {"folder's config.xml in ANSI", Quote(utf8) + L" --list", 1,
         "config.xml is neither UTF-16LE nor UTF-8: it has bytes that UTF-8 does not allow (ANSI text?)"},
        {"folder's config.xml in UTF-16BE", Quote(bigEndian) + L" --list", 1,
         "config.xml is neither UTF-16LE nor UTF-8: it is UTF-16BE (byte-order mark FE FF)"},
        {"archive's config.xml in UTF-8 (the program reads archives as packed)", Quote(utf8Zip) + L" --list", 1,
         "config.xml is not UTF-16LE: it does not start with the byte-order mark FF FE (UTF-8 or ANSI text?)"},
        {"config.xml cut by a wrong end tag", Quote(broken) + L" --list", 1,
         "config.xml does not parse: the parser stopped at line 4, column 3: Error reading end tag."},
        {"description of its mark alone", Quote(empty) + L" --list", 1, "config.xml does not parse: Error document empty."},
        {"no theme", Quote(noTheme) + L" --list", 1, "config.xml has no <theme> inside <directui>"},
        {"no template", Quote(noWindow) + L" --list", 1,
         "config.xml has no window template (<duwindow name=\"...\"> inside <ducontrol>)"},
        {"missing template", Quote(product) + L" --png " + out + L" --window Update_Window", 1,
         "no window template named Update_Window (the skin has update_window, traymenu_window)"},
        {"missing control", Quote(product) + L" --png " + out + L" --window update_window --hover exit_btn", 1,
         "window update_window has no control named exit_btn"},
        {"hidden control", Quote(product) + L" --png " + out + L" --window update_window --press install_btn", 1,
         "control install_btn is not shown in window update_window"},
        {"changed control missing", Quote(product) + L" --png " + out + L" --window traymenu_window --hide x", 1,
         "window traymenu_window has no control named x"},
        {"unwritable picture", Quote(product) + L" --png " + Quote(folder_.File(L"absent\\out.png")) +
                                   L" --window traymenu_window", 1,
         Narrow(folder_.File(L"absent\\out.png")) + ": cannot be written"},
        {"--png without --window", Quote(product) + L" --png " + out, 2, "--png needs exactly one --window"},
        {"unknown option", Quote(product) + L" --zoom 2", 2, "unknown option --zoom"},
        {"bad size", Quote(product) + L" --png " + out + L" --window w --size 20x", 2,
         "--size wants WIDTHxHEIGHT in pixels, e.g. 201x90: 20x"},
        {"scale out of range", Quote(product) + L" --list --scale 900", 2,
         "--scale wants a percentage from 25 to 800, e.g. 150: 900"},
        {"no skin", L"--list", 2, "no skin given"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Result result = RunSkinview(c.arguments);
        EXPECT_EQ(c.exitCode, result.exitCode);
        ASSERT_FALSE(result.lines.empty());
        // Every error's first line starts with "skinview: ".
        EXPECT_EQ("skinview: " + c.message, result.lines[0]);
        // A usage error is followed by the usage; anything else is one line.
        EXPECT_EQ(c.exitCode == 2, result.lines.size() > 1);
    }
}

TEST_F(SkinviewTest, MissingImagesAreNamedAndTheWindowStillRenders)
{
    // The skin is 120×60 and still refers to the absent missing.png and the undefined 'nopic'.
    const std::wstring skin = FolderSkin(L"missing", SmallSkin(120));
    const std::wstring out = folder_.File(L"out.png");
    const Result result = RunSkinview(Quote(skin) + L" --png " + Quote(out) + L" --window w");
    EXPECT_EQ(0, result.exitCode);
    EXPECT_EQ((std::vector<std::string>{
                  "skinview: warning: image 'pic': 'missing.png' is missing",
                  "skinview: warning: style 'fill' uses image 'nopic', which the theme does not define",
              }),
              result.lines);
    Picture picture;
    ASSERT_TRUE(ReadPng(out, &picture));
    ASSERT_EQ(120, picture.width);
    ASSERT_EQ(60, picture.height);
    // Pixel (60,30) is at index 30*120+60 = 3660. The 40×20 button at 10,10 ends at x = 49, so
    // this pixel shows the window's own rect fill.
    EXPECT_EQ(0xFF285AA0u, picture.pixels[30 * 120 + 60]);  // the rect item still paints
}

TEST_F(SkinviewTest, ControlsWithUnknownTagsAreNamed)
{
    // The two unknown tags are mystery, inside a listbox, and nosuchcontrol, at window level. Each
    // is dropped together with its children, so the button 'inner' is never listed. A tag without
    // a name attribute is named ''.
    const std::string config = std::string("<directui>") + "<theme/>" +
                               "<ducontrol><duwindow name=\"w\" width=\"40\" height=\"30\">"
                               "<listbox name=\"list\"><scrollbar name=\"bar\"/><mystery name=\"m\"/></listbox>"
                               "<nosuchcontrol><button name=\"inner\"/></nosuchcontrol>"
                               "</duwindow></ducontrol></directui>";
    const std::wstring skin = FolderSkin(L"unknown", config);
    const Result result = RunSkinview(Quote(skin) + L" --list");
    EXPECT_EQ(0, result.exitCode);
    EXPECT_EQ((std::vector<std::string>{
                  "skinview: warning: window 'w': control mystery 'm' has a tag that creates no control, and is "
                  "left out with its children",
                  "skinview: warning: window 'w': control nosuchcontrol '' has a tag that creates no control, and is "
                  "left out with its children",
                  "duwindow \"w\" 0,0 40x30 | window \"\"",
                  "  listbox \"list\" 0,0 0x0 | list \"\"",
                  "    scrollbar \"bar\" 0,0 0x0 | scroll bar \"\" value \"0\"",
              }),
              result.lines);
}

// A skin the lint passes, with `theme` added to its styles (line 4), `windowAttributes` on its
// window (line 7) and `controls` in it (line 8).
std::string LintedSkin(const std::string& theme, const std::string& controls,
                       const std::string& windowAttributes = "width=\"100\" height=\"50\"")
{
    return "<directui>\n"
           "<theme>\n"
           "<dsfont><font name=\"f\" height=\"12\"/></dsfont>\n"
           "<dsstyle><style name=\"s\"><text state=\"all\" font=\"f\"/></style>" + theme + "</dsstyle>\n"
           "</theme>\n"
           "<ducontrol>\n"
           "<duwindow name=\"w\" style=\"s\" " + windowAttributes + ">\n" +
           controls + "\n"
           "</duwindow>\n"
           "</ducontrol>\n"
           "</directui>\n";
}

TEST_F(SkinviewTest, CheckNamesEachMistakeWhereItIs)
{
    const struct {
        const char* name;
        std::string theme;
        std::string controls;
        std::string windowAttributes;
        int exitCode;
        std::string line;
    } cases[] = {
        {"misspelt tag", "", "<buton name=\"b\"/>", "", 1,
         "config.xml:8:1: error: unknown tag <buton> (did you mean <button>?); it is left out with its children"},
        {"misspelt attribute", "", "<static name=\"b\" lft=\"2\"/>", "", 1,
         "config.xml:8:18: error: unknown attribute 'lft' on <static> (did you mean 'left'?)"},
        {"swapped letters", "", "<static name=\"b\" widht=\"2\"/>", "", 1,
         "config.xml:8:18: error: unknown attribute 'widht' on <static> (did you mean 'width'?)"},
        {"attribute of no control", "", "<static name=\"b\" flavour=\"mint\"/>", "", 1,
         "config.xml:8:18: error: unknown attribute 'flavour' on <static>"},
        {"library control's attribute", "", "<progress name=\"p\" progresspoz=\"0.5\"/>", "", 1,
         "config.xml:8:20: error: unknown attribute 'progresspoz' on <progress> (did you mean 'progresspos'?)"},
        {"size with a unit", "", "<static name=\"b\" width=\"12px\"/>", "", 1,
         "config.xml:8:18: error: width=\"12px\" on <static> 'b' is not a whole number or a percentage"},
        {"flag of another word", "", "<static name=\"b\" visible=\"yes\"/>", "", 1,
         "config.xml:8:18: error: visible=\"yes\" on <static> 'b' is not true or false"},
        {"colour out of range", "<style name=\"c\"><rect state=\"all\" fillcolor=\"RGB(300,0,0)\"/></style>",
         "<static name=\"b\" style=\"c\"/>", "", 1,
         "config.xml:4:96: error: fillcolor=\"RGB(300,0,0)\" on <rect> is not a colour RGB(r,g,b) of 0 to 255"},
        {"style not defined", "", "<static name=\"b\" style=\"nostyle\"/>", "", 1,
         "config.xml:8:18: error: <static> 'b' names style 'nostyle', which the theme does not define"},
        {"font not defined", "<style name=\"t\"><text state=\"all\" font=\"nofont\"/></style>",
         "<static name=\"b\" style=\"t\"/>", "", 1,
         "config.xml:4:96: error: <text> names font 'nofont', which the theme does not define"},
        {"image not defined", "<style name=\"i\"><image state=\"all\" picfile=\"nopic\"/></style>",
         "<static name=\"b\" style=\"i\"/>", "", 1,
         "config.xml:4:97: error: <image> names image 'nopic', which the theme does not define"},
        {"misspelt style item", "<style name=\"u\"><imag state=\"all\"/></style>", "<static name=\"b\" style=\"u\"/>",
         "", 1, "config.xml:4:78: error: unknown style item <imag> in style 'u' (did you mean <image>?); it is left out"},
        {"style never used", "<style name=\"spare\"/>", "", "", 0,
         "config.xml:4:62: warning: style 'spare' is defined but never used"},
        {"one name twice in a window", "", "<static name=\"b\"/><static name=\"b\"/>", "", 1,
         "config.xml:8:19: error: duplicate control name 'b' in window 'w'; lookups find the first (line 8)"},
        {"template without a width", "", "", "height=\"50\"", 1,
         "config.xml:7:1: error: window template 'w' has no size: width and height must be positive"},
        {"focusable control without a name", "", "<button name=\"b\" width=\"20\" height=\"20\"/>", "", 0,
         "config.xml:8:1: warning: <button> 'b' takes the focus but has no accessible name; give it accname, an "
         "acclabel, a text or a tooltip"},
        {"label that is not there", "", "<button name=\"b\" acclabel=\"nolabel\"/>", "", 1,
         "config.xml:8:1: error: <button> 'b' names acclabel 'nolabel', which its window does not have"},
        {"control outside its parent", "", "<static name=\"b\" left=\"90\" top=\"40\" width=\"20\" height=\"20\"/>", "",
         0, "config.xml:8:1: warning: control 'b' at 90,40 20x20 reaches outside its parent 'w' at 0,0 100x50 and is "
            "cut off"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty windowAttributes keeps LintedSkin's default of width 100 and height 50.
        const std::string config = c.windowAttributes.empty() ? LintedSkin(c.theme, c.controls)
                                                              : LintedSkin(c.theme, c.controls, c.windowAttributes);
        // Every case reuses the folder "lint". CreateDirectoryW fails on an existing folder, and
        // config.xml is simply written over.
        const Result result = RunSkinview(Quote(RawFolderSkin(L"lint", {{L"config.xml", config}})) + L" --check");
        EXPECT_EQ(c.exitCode, result.exitCode);
        // Each mistake must produce exactly its own finding and nothing else. Warnings alone leave
        // the exit code 0; any error makes it 1.
        EXPECT_EQ(std::vector<std::string>{c.line}, result.lines);
    }
    // Named by the skin, by a label or by its text (and placed in the Tab order): nothing to say.
    const Result named = RunSkinview(
        Quote(RawFolderSkin(L"lint", {{L"config.xml", LintedSkin("", "<static name=\"l\" text=\"Folder\"/>"
                                                                   "<button name=\"a\" accname=\"Close\"/>"
                                                                   "<button name=\"b\" acclabel=\"l\"/>"
                                                                   "<button name=\"c\" text=\"Go\" tabindex=\"1\"/>")}})) +
        L" --check");
    EXPECT_EQ(0, named.exitCode);
    EXPECT_EQ(std::vector<std::string>{}, named.lines);
    // The skin itself is clean.
    const Result clean = RunSkinview(Quote(RawFolderSkin(L"lint", {{L"config.xml", LintedSkin("", "")}})) + L" --check");
    EXPECT_EQ(0, clean.exitCode);
    EXPECT_EQ(std::vector<std::string>{}, clean.lines);
}

TEST_F(SkinviewTest, ScriptErrorsNameTheirPlaceInTheScript)
{
    const std::string config = LintedSkin("", "<button name=\"b\" text=\"Go\" width=\"40\" height=\"20\"/>");
    // A syntax error stops the script as it loads; --check counts it as an error. (The engine's
    // own description follows the place.)
    const std::wstring syntax =
        RawFolderSkin(L"syntax", {{L"config.xml", config}, {L"DirectUI.js", "var ready = true;\n  var x = ;\n"}});
    Result result = RunSkinview(Quote(syntax) + L" --check");
    EXPECT_EQ(1, result.exitCode);
    ASSERT_EQ(1u, result.lines.size());
    // Only the place prefix is fixed; the engine's own description after it is not compared.
    EXPECT_EQ(0u, result.lines[0].find("DirectUI.js:2:11: script error: ")) << result.lines[0];

    // A run-time error in a handler is reported when the handler runs.
    const std::wstring runtime = RawFolderSkin(
        L"runtime", {{L"config.xml", config},
                     {L"DirectUI.js", "function w_b_MouseLDown() {\n  var a = 1;\n  nothing.call(a);\n}\n"}});
    result = RunSkinview(Quote(runtime) + L" --png " + Quote(folder_.File(L"runtime.png")) + L" --window w --press b");
    // A script error raised while a handler runs is printed, but the exit code stays 0.
    EXPECT_EQ(0, result.exitCode);
    ASSERT_EQ(1u, result.lines.size());
    EXPECT_EQ(0u, result.lines[0].find("DirectUI.js:3:3: script error: ")) << result.lines[0];
}

TEST_F(SkinviewTest, FolderSkinsNamedOutsideTheCodePageOpen)
{
    // kForeignNames holds folder names outside the ANSI code page, which only mean something on
    // the code page the fixture expects.
    ASSERT_TRUE(HasExpectedCodePage()) << "code page " << GetACP();
    // The skin's image file is read from the folder too: a red square at the window's corner.
    Picture red;
    red.width = red.height = 4;
    // 0xFFFF0000 is opaque red in the same ARGB form as the fill colour 0xFF285AA0.
    red.pixels.assign(16, 0xFFFF0000u);
    for (const ForeignName& name : kForeignNames) {
        SCOPED_TRACE(name.script);
        const std::wstring skin = FolderSkin(name.name, SmallSkin(120));
        // Writing missing.png makes image 'pic' exist, so the red square paints at the window's
        // corner.
        ASSERT_TRUE(WritePng(skin + L"\\missing.png", red));
        // The output picture also carries the foreign name, so writing to such a path is exercised
        // as well as reading.
        const std::wstring out = skin + L"\\" + name.name + L".png";
        const Result result = RunSkinview(Quote(skin) + L" --png " + Quote(out) + L" --window w");
        EXPECT_EQ(0, result.exitCode);
        Picture picture;
        ASSERT_TRUE(ReadPng(out, &picture));
        ASSERT_EQ(120, picture.width);
        // Pixel (1,1) shows the image drawn in normal paint mode from the corner; the centre still
        // shows the rect fill.
        EXPECT_EQ(0xFFFF0000u, picture.pixels[1 * 120 + 1]);
        EXPECT_EQ(0xFF285AA0u, picture.pixels[30 * 120 + 60]);
    }
}

TEST_F(SkinviewTest, EditedFolderSkinReloadsWhereItsWindowStood)
{
    ASSERT_TRUE(ParkPointer());  // not over the window it opens
    const std::wstring skin = FolderSkin(L"live", SmallSkin(120));
    // Without --png skinview keeps its window open and watches the folder. The --hide naming an
    // absent control provokes the message checked below.
    Program live(Quote(skin) + L" --hide nosuch", L"skinview.exe");
    ASSERT_TRUE(live.started());
    // Reads lines until the expected one, skipping any others. It fails when ReadLine gives up
    // after kLineTimeoutMs.
    auto expectLine = [&live](const std::string& expected) {
        std::string line;
        while (live.ReadLine(line, kLineTimeoutMs)) {
            if (line == expected)
                return true;
        }
        ADD_FAILURE() << "no line " << expected << " (" << live.missed() << ")";
        return false;
    };
    // The lint's findings come first, and a change naming no control is reported.
    ASSERT_TRUE(expectLine("config.xml:1:27: error: image 'pic': file 'missing.png' is missing"));
    ASSERT_TRUE(expectLine("window w at 100,100 120x60"));
    ASSERT_TRUE(expectLine("skinview: window w has no control named nosuch"));
    HWND window = FindWindowW(L"skinview", L"w");
    ASSERT_NE(nullptr, window);
    // The window is moved to 300,200 so that the reload can be seen to keep the moved position
    // rather than the skin's 100,100.
    SetWindowPos(window, nullptr, 300, 200, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);

    // A save that breaks the description is reported; the window stays as it was.
    ASSERT_TRUE(WriteFileBytes(skin + L"\\config.xml", Utf16File("<directui>\n<theme>\n</directui>")));
    ASSERT_TRUE(expectLine("skinview: config.xml does not parse: the parser stopped at line 3, column 1: "
                           "Error reading end tag."));
    ASSERT_TRUE(expectLine("the previous skin stays until the folder changes again"));
    // A failed load keeps the old window open.
    EXPECT_TRUE(IsWindow(window));

    // The next save loads: a new window of the new size where the old one was moved to, with a
    // script that handles the click but not the press.
    ASSERT_TRUE(WriteFileBytes(skin + L"\\DirectUI.js", Utf16File("function w_b_BtnClick() {}\r\n")));
    ASSERT_TRUE(WriteFileBytes(skin + L"\\config.xml", Utf16File(SmallSkin(160))));
    ASSERT_TRUE(expectLine("config.xml:1:27: error: image 'pic': file 'missing.png' is missing"));
    // The new window has the skin's new width (160) but stands where the old one was moved.
    ASSERT_TRUE(expectLine("window w at 300,200 160x60"));
    ASSERT_TRUE(expectLine("reloaded"));
    // The old window has been destroyed; the new one is found again by class "skinview" and title
    // "w".
    EXPECT_FALSE(IsWindow(window));
    window = FindWindowW(L"skinview", L"w");
    ASSERT_NE(nullptr, window);
    RECT rect;
    GetWindowRect(window, &rect);
    EXPECT_EQ(300, rect.left);
    EXPECT_EQ(160, rect.right - rect.left);

    // The new window is live: a click reaches the button and prints the script handlers' names.
    // The real cursor goes there too (in two steps, as skinview moves it), so that the system's
    // mouse tracking sends no leave between the press and the release.
    SetCursorPos(329, 220);
    SetCursorPos(330, 220);
    const LPARAM at = MAKELPARAM(30, 20);
    // The messages are posted, so the window's thread handles the move, press and release in that
    // order.
    PostMessageW(window, WM_MOUSEMOVE, 0, at);
    PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageW(window, WM_LBUTTONUP, 0, at);
    // MouseLDown is reported as unhandled and BtnClick as handled, each under the
    // window_control_event name the script would define.
    EXPECT_TRUE(expectLine("event w_b_MouseLDown (no handler in the script)"));
    EXPECT_TRUE(expectLine("event w_b_BtnClick"));

    // Closing the last window ends the session.
    PostMessageW(window, WM_CLOSE, 0, 0);
    std::vector<std::string> rest;
    // Closing the only window ends the session with exit code 0.
    EXPECT_EQ(0, live.Finish(rest)) << live.missed();
}

}  // namespace
