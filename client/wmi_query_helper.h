// WmiQueryHelper: a connection to the management instrumentation's root\cimv2 namespace for one
// WQL query. Construction initialises COM and connects; destruction releases both interfaces and
// undoes the COM initialisation.
#pragma once

#include "com_ptr.h"

#include <wbemidl.h>

#include <string>
#include <vector>

class WmiQueryHelper {
public:
    WmiQueryHelper();
    ~WmiQueryHelper();
    WmiQueryHelper(const WmiQueryHelper&) = delete;
    WmiQueryHelper& operator=(const WmiQueryHelper&) = delete;

    bool connected() const { return connected_; }

    // Runs the WQL query and appends the named property of every row, as text, in enumeration
    // order (booleans as "TRUE" or "FALSE"). False when not connected or the query fails.
    bool Query(const wchar_t* wql, const wchar_t* property, std::vector<std::wstring>& values);

private:
    bool comInitialized_ = false;
    bool connected_ = false;
    ComPtr<IWbemLocator> locator_;
    ComPtr<IWbemServices> services_;
};
