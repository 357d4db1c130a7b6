// Resource identifiers of the update program.
#pragma once

#define IDI_QUARROW 128
#define IDD_UPDATE_DIALOG 102

#define QUARROW_VERSION_NUMBERS 2, 0, 51, 2510
#define QUARROW_VERSION_TEXT "2.0.51.2510"
