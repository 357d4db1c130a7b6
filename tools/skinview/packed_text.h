// The text members of a skin as the build's packer (tools/skin_packer/skin_packer.py) stores them:
// kept as UTF-8 in a skin folder, stored as UTF-16LE with the byte-order mark FF FE, an XML
// declaration's encoding told "UTF-16". skinview converts a UTF-8 folder this way so that the
// engine reads what the program will; its tests compare the result with the packer's archive.
#pragma once

#include <string>
#include <vector>

// Whether a member of this name is text the packer converts (.xml and .js, any case).
bool IsPackedTextName(const std::wstring& name);

// The packer's bytes for UTF-8 text (a leading UTF-8 byte-order mark is dropped); false when the
// bytes are not UTF-8.
bool PackUtf8Text(const std::vector<char>& utf8, std::vector<char>* packed);
