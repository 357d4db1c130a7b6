// The control library's registration of all its families.
#include "du_control_library.h"

namespace {

using RegisterFamily = void (*)();

// Factory order of the families; later families add their line here.
const RegisterFamily kFamilies[] = {
    duRegisterScrollControls,
    duRegisterListControls,
    duRegisterIndicatorControls,
    duRegisterRichStaticControls,
    duRegisterMenuControls,
    duRegisterNavigationControls,
    duRegisterHostedControls,
    duRegisterViewControls,
    duRegisterListCtrlControls,
    duRegisterTextEntryControls,
    duRegisterMLEditControls,
};

}  // namespace

void duRegisterControlLibrary()
{
    for (RegisterFamily family : kFamilies)
        family();
    duRegisterControlAccessibility();
}
