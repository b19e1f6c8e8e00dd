#include "automation/ConnectionPoint.h"

#include <algorithm>

namespace win::automation {

DWORD ConnectionPoint::Advise(DispatchPtr sink) {
    if (!sink)
        throw ComError(E_INVALIDARG, "No sink to connect");
    DWORD cookie = nextCookie_++;
    if (nextCookie_ == 0)
        nextCookie_ = 1;
    sinks_.push_back({cookie, std::move(sink)});
    return cookie;
}

void ConnectionPoint::Unadvise(DWORD cookie) {
    auto it = std::find_if(sinks_.begin(), sinks_.end(),
                           [cookie](const Connection& c) { return c.cookie == cookie; });
    if (it == sinks_.end())
        throw ComError(CONNECT_E_NOCONNECTION, "No connection with this cookie");
    sinks_.erase(it);
}

void ConnectionPoint::Raise(std::string_view event, std::vector<Variant> args) {
    DISPID id = events_.idOfName(event);
    DispParams params;
    params.positional = std::move(args);
    // A sink may connect or disconnect sinks while it handles the event; a sink disconnected
    // meanwhile (by a handler, or with its client) is not called any more.
    std::vector<Connection> now = sinks_;
    for (const auto& connection : now) {
        const bool connected =
            std::any_of(sinks_.begin(), sinks_.end(), [&connection](const Connection& c) {
                return c.cookie == connection.cookie && c.sink == connection.sink;
            });
        if (!connected)
            continue;
        try {
            connection.sink->Invoke(id, InvokeKind::Method, params);
        } catch (const ComError&) {
            // A sink that fails (or whose client has gone) does not stop the others.
        }
    }
}

std::shared_ptr<EventSink> EventSink::create(const TypeInfo& events) {
    return std::shared_ptr<EventSink>(new EventSink(events));
}

Variant EventSink::unhandled(const MemberInfo&, std::vector<Variant>&) {
    return Variant();
}

} // namespace win::automation
