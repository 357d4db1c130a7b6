// The product's skin: the ZIP archive built from this folder (config.xml and its images) and
// compiled into the program as a byte array.
#pragma once

extern const unsigned char kSkinArchive[];
extern const unsigned long kSkinArchiveSize;
