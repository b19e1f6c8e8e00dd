#pragma once

// The classes the office stand-ins' local server offers.

#include "automation/LocalServer.h"

namespace zq::office {

win::automation::LocalServerInfo OfficeServer();

} // namespace zq::office
