// The folder of the running test executable: the build copies the programs a test starts (and
// the fake installer) beside it.
#pragma once

#include <string>

std::wstring OwnFolder();
