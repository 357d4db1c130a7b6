// The update check's POST as a bare program sends it: libcurl only, the compiled-in URL with
// representative identity values, the answer discarded.
#pragma once

// true when the exchange succeeded.
bool SendBareCheck();
