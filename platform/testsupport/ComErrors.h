#pragma once

// What a call raised, for tests that check automation errors.

#include "machine/ComError.h"

#include <functional>

namespace zq::test {

// The ComError the call threw; one with S_OK and no description when it threw none.
win::ComError raisedBy(const std::function<void()>& call);
// Its code alone: S_OK when the call raised nothing.
win::HRESULT codeOf(const std::function<void()>& call);

} // namespace zq::test
