// Waiting for a condition on a thread that owns windows: its messages are dispatched meanwhile, so
// the windows it waits on keep working. Every wait has a limit.
#pragma once

#include <windows.h>

#include <functional>

// Dispatches this thread's messages until done() holds or timeoutMs has passed; true when it
// held. onMessage (when given) runs after each dispatched message. A quit message met on the way is
// posted again once the wait ends, so a test that expects one still finds it.
bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs,
               const std::function<void(const MSG&)>& onMessage = nullptr);
