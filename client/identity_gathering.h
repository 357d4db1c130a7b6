// The check's identity values gathered on a helper thread while the check's connection is made:
// the thread reads and writes only the product's registry key and asks the IP helper (or WMI
// and COM on its own apartment), never a window or an engine object.
#pragma once

#include "identity.h"
#include "scoped_handle.h"

class IdentityGathering {
public:
    // Starts gathering; when no thread can be started, gathers on the caller's thread at once.
    IdentityGathering();
    // Waits for the thread to end: its registry writes end before the check does.
    ~IdentityGathering();
    IdentityGathering(const IdentityGathering&) = delete;
    IdentityGathering& operator=(const IdentityGathering&) = delete;

    // Waits for the values (not for the thread's end, which takes a while longer); false when
    // they could not be gathered (out of memory). Never throws.
    bool Take(ClientIdentity& identity);

private:
    static DWORD WINAPI Run(void* self);
    void Gather() noexcept;

    ScopedHandle ready_;  // set once identity_ and gathered_ are written
    ScopedHandle thread_;
    bool gathered_ = false;
    ClientIdentity identity_;
};
