#pragma once

// The count of live DispatchObjects, which a local server watches to know when to end.

#include <functional>

namespace win::automation::detail {

// Called (on the object's thread) each time the count of live objects falls to 0.
void setObjectsGoneCallback(std::function<void()> callback);

} // namespace win::automation::detail
