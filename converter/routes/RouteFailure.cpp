#include "routes/RouteFailure.h"

#include <stdexcept>

namespace zintor {

std::int32_t ErrorNumberOf(win::HRESULT code) {
    const auto bits = static_cast<std::uint32_t>(code);
    if ((bits & 0xFFFF0000u) == 0x800A0000u)
        return static_cast<std::int32_t>(bits & 0xFFFFu);
    return code;
}

namespace {

// An application that did not answer and was ended, and a call the application itself gave
// up (ERROR_TIMEOUT), as the end-of-job wait does.
constexpr std::int32_t kCallTimedOut = static_cast<std::int32_t>(0x8001011Fu);
constexpr std::int32_t kTimeout = static_cast<std::int32_t>(0x800705B4u);

} // namespace

bool PendingError::TimedOut() const {
    return pending_ && (number_ == kCallTimedOut || number_ == kTimeout);
}

void PendingError::Record(std::int32_t number, std::string description) {
    if (TimedOut())
        return;
    pending_ = true;
    number_ = number;
    description_ = std::move(description);
}

void PendingError::RecordCurrentException() {
    try {
        throw;
    } catch (const win::ComError& e) {
        Record(ErrorNumberOf(e.code()), e.description());
    } catch (const std::exception& e) {
        Record(win::E_FAIL, e.what());
    } catch (...) {
        Record(win::E_FAIL, "Unspecified error");
    }
}

} // namespace zintor
