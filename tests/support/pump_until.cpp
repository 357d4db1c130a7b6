// Pumping messages until a condition holds.
#include "pump_until.h"

bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs, const std::function<void(const MSG&)>& onMessage)
{
    const DWORD start = GetTickCount();
    bool quit = false;
    WPARAM quitCode = 0;
    bool held = false;
    for (;;) {
        if (done()) {
            held = true;
            break;
        }
        // Unsigned subtraction keeps the elapsed time right across the tick count's wraparound.
        if (GetTickCount() - start > timeoutMs)
            break;
        MSG msg;
        if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            // With nothing queued it sleeps up to 10 ms or until input arrives, so done() is
            // polled at least that often.
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
            continue;
        }
        if (msg.message == WM_QUIT) {
            quit = true;
            quitCode = msg.wParam;
            // The quit is held back, not obeyed, so the wait still ends only on done() or the
            // limit.
            continue;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
        if (onMessage)
            onMessage(msg);
    }
    if (quit)
        PostQuitMessage(static_cast<int>(quitCode));
    return held;
}
