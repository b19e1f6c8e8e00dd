#pragma once

// What a call raised, for tests that check error codes: S_OK when it raised nothing.

#include "machine/ComError.h"

#include <functional>

namespace zq::test {

inline win::HRESULT codeOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const win::ComError& e) {
        return e.code();
    }
    return win::S_OK;
}

} // namespace zq::test
