// The common part of named resources.
#include "resources/du_res_base.h"

LPCWSTR duResBase::GetName()
{
    return name_;
}

void duResBase::SetName(LPCWSTR name)
{
    duCopyString(name_, name);
}
