// Targets "skin_zip" (archive bytes through LoadSkinFromMemory) and "skin_xml" (config.xml text in
// an archive with the product's images); both load the skin and exercise every window template.
#include "fuzz_engine.h"
#include "fuzz_targets.h"

bool SetUpSkinTargets(const std::wstring& sourceRoot) { return StartEngine(sourceRoot); }

void RunSkinZipTarget(const std::string& input)
{
    RunSkinArchive(std::vector<unsigned char>(input.begin(), input.end()));
}

void RunSkinXmlTarget(const std::string& input) { RunSkinArchive(BuildSkinArchive(input)); }
