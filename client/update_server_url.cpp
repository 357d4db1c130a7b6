// The update server's check URL, alone in its file: the program reads it from this one place, so
// a test copy of the program can point it at another loopback port.
#include "update_check.h"
#include "update_server_url.h"

const char kUpdateCheckUrl[] = QUARROW_UPDATE_URL;
