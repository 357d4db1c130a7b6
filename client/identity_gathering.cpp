// IdentityGathering; see identity_gathering.h.
#include "identity_gathering.h"

#include <windows.h>

IdentityGathering::IdentityGathering() : ready_(CreateEventW(nullptr, TRUE, FALSE, nullptr))
{
    if (ready_)
        thread_.reset(CreateThread(nullptr, 0, &IdentityGathering::Run, this, 0, nullptr));
    if (!thread_)
        Gather();  // the values are gathered on every check, now or never
}

IdentityGathering::~IdentityGathering()
{
    if (thread_)
        WaitForSingleObject(thread_.get(), INFINITE);  // the gathering has its own bounded calls
}

DWORD WINAPI IdentityGathering::Run(void* self)
{
    static_cast<IdentityGathering*>(self)->Gather();
    return 0;
}

void IdentityGathering::Gather() noexcept
{
    try {
        identity_ = GatherClientIdentity();
        gathered_ = true;
    } catch (...) {  // std::bad_alloc: nothing crosses the thread's edge
        gathered_ = false;
    }
    if (ready_)
        SetEvent(ready_.get());
}

bool IdentityGathering::Take(ClientIdentity& identity)
{
    if (thread_)
        WaitForSingleObject(ready_.get(), INFINITE);  // the gathering has its own bounded calls
    if (!gathered_)
        return false;
    try {
        identity = identity_;
        return true;
    } catch (...) {
        return false;
    }
}
