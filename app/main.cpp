// Entry point of the update client: a GUI program that reads no command line.
#include "update_app.h"

#include <windows.h>

namespace {

CUpdateApp theApp;

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    return theApp.RunApplication(instance);
}
