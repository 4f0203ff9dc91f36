// Date texts of requirements: the forms a project holds in date columns and tagged values
// ("2024-05-01 10:20:30", "2024-05-01T10:20:30", "2024/05/01", "2024/May/01") to OLE dates.
#pragma once

#include <string_view>

namespace tessaly {

// False for an empty text or one that is no date.
bool ParseDateText(std::string_view text, double& oleDate);
// The present local date and time.
double NowOleDate();

}  // namespace tessaly
