// version.dat, the scrambled INI file the product's installer leaves beside the program.
// Byte i is XORed with key byte i for i < 6 and with key byte 0 from then on; the unscrambled
// bytes up to the first zero are the INI text.
#pragma once

#include <string>
#include <vector>

extern const char kVersionFileKey[6];

// Unscrambling and scrambling are the same XOR.
void ScrambleVersionBytes(std::vector<char>& bytes);

// Opens the file with open-always disposition (a missing file is created empty) and returns the
// unscrambled INI text of its first MiB at most; empty when the file cannot be opened or read.
std::string ReadVersionFileText(const std::wstring& path);

// The channel code text of section config, name code (case-insensitive); empty when absent.
std::string ChannelCodeFromIni(const std::string& iniText);
