/*
 * Runs a call and returns the ComError it threw, or one with S_OK; any other exception passes
 * through.
 */
#include "testsupport/ComErrors.h"

namespace zq::test {

win::ComError raisedBy(const std::function<void()>& call) {
    try {
        call();
    } catch (const win::ComError& e) {
        return e;
    }
    return win::ComError(win::S_OK, "");
}

win::HRESULT codeOf(const std::function<void()>& call) {
    return raisedBy(call).code();
}

} // namespace zq::test
