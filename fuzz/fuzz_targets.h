// The fuzz targets, one per input surface of the client: the check's answer, version.dat, the
// skin archive, the skin description, images and cursors, skin scripts, and input sequences on
// the control library's controls.
#pragma once

#include "fuzz_mutate.h"
#include "fuzz_random.h"

#include <string>

struct FuzzTarget {
    const char* name;
    InputKind kind;
    // Cases of the short run in the default tests.
    int shortCases;
    // Once per process before the first case; sourceRoot is the repository (for shared fixtures).
    // False when the target cannot run.
    bool (*setUp)(const std::wstring& sourceRoot);
    // One case. Whatever the input, it must return: a crash or a hang is a finding.
    void (*run)(const std::string& input);
    // Targets that make their inputs themselves (scripts) have a generator; null for the others.
    std::string (*generate)(FuzzRandom& random);
};

extern const FuzzTarget kFuzzTargets[];
extern const size_t kFuzzTargetCount;
const FuzzTarget* FindFuzzTarget(const std::string& name);

// Each target's entry points, defined in its own file.
bool SetUpCheckTarget(const std::wstring& sourceRoot);
void RunCheckTarget(const std::string& input);
bool SetUpVersionTarget(const std::wstring& sourceRoot);
void RunVersionTarget(const std::string& input);
bool SetUpSkinTargets(const std::wstring& sourceRoot);
void RunSkinZipTarget(const std::string& input);
void RunSkinXmlTarget(const std::string& input);
bool SetUpImageTarget(const std::wstring& sourceRoot);
void RunImageTarget(const std::string& input);
bool SetUpScriptTarget(const std::wstring& sourceRoot);
void RunScriptTarget(const std::string& input);
std::string GenerateScript(FuzzRandom& random);
bool SetUpControlsTarget(const std::wstring& sourceRoot);
void RunControlsTarget(const std::string& input);
std::string GenerateControlCase(FuzzRandom& random);

// A whole file's bytes; false when it cannot be read.
bool ReadWholeFile(const std::wstring& path, std::string& bytes);
