// What the engine targets share: the engine started once, skin archives built in memory with the
// product's images, and a loaded skin exercised on real windows (attach every template, paint,
// resize, mouse over and click every control, destroy).
#pragma once

#include <windows.h>

#include <string>
#include <vector>

class duWindowManager;

// COM, the engine and the host window class; once per process. False when any step fails.
bool StartEngine(const std::wstring& sourceRoot);

// A skin archive: config.xml from UTF-8 text (stored as UTF-16LE with its mark), the product's
// images, and DirectUI.js from UTF-8 text when it is not empty.
std::vector<unsigned char> BuildSkinArchive(const std::string& configUtf8, const std::string& scriptUtf8 = {});

// The product's own description, as UTF-8 text.
const std::string& ProductConfigXml();

// Every window template of the loaded skin attached to a window of its own and put through
// paints, resizes and mouse input; the windows are destroyed before it returns.
void ExerciseSkin(duWindowManager* manager);

// Loads, exercises and releases the skin of an archive.
void RunSkinArchive(const std::vector<unsigned char>& archive);

// Handles whatever the case left posted, without waiting.
void DrainMessages();
