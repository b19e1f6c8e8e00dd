#pragma once

// Events: a connection point per object. A sink (any dispatch object that implements the
// event interface) connects and disconnects; raising an event calls every connected sink in
// the order they connected and returns when they have all returned.
//
// Client side:
//
//   auto sink = EventSink::create(calculatorEvents());
//   sink->on("Changed", [](std::string text) { ... });   // events without a handler are ignored
//   DWORD cookie = object->connectionPoint()->Advise(sink);
//   ...
//   object->connectionPoint()->Unadvise(cookie);
//
// Server side, inside a DispatchObject: events().Raise("Changed", {Variant(text)});
// Across processes the sink is called over D-Bus and may call back into the server while the
// server waits for it.

#include "automation/Dispatch.h"

#include <cstddef>
#include <string_view>
#include <vector>

namespace win::automation {

inline constexpr HRESULT CONNECT_E_NOCONNECTION = static_cast<HRESULT>(0x80040200u);

class IConnectionPoint {
public:
    virtual ~IConnectionPoint() = default;
    // The cookie that Unadvise takes; never 0.
    virtual DWORD Advise(DispatchPtr sink) = 0;
    // CONNECT_E_NOCONNECTION for a cookie that is not connected.
    virtual void Unadvise(DWORD cookie) = 0;
};

class ConnectionPoint : public IConnectionPoint {
public:
    explicit ConnectionPoint(const TypeInfo& events) : events_(events) {}

    DWORD Advise(DispatchPtr sink) override;
    void Unadvise(DWORD cookie) override;

    const TypeInfo& eventType() const { return events_; }
    std::size_t sinkCount() const { return sinks_.size(); }

    // Calls the event on every sink connected now, in order, but not on one disconnected
    // meanwhile. A sink whose call fails with an automation error (a client that has gone) is
    // skipped; the others are still called.
    void Raise(std::string_view event, std::vector<Variant> args = {});
    void Raise(const MethodId& event, std::vector<Variant> args = {}) {
        Raise(event.name, std::move(args));
    }

private:
    struct Connection {
        DWORD cookie;
        DispatchPtr sink;
    };
    const TypeInfo& events_;
    std::vector<Connection> sinks_;
    DWORD nextCookie_ = 1;
};

// A sink built from an event interface's type description and a handler per event.
class EventSink : public DispatchObject {
public:
    static std::shared_ptr<EventSink> create(const TypeInfo& events);

    template <class F> EventSink& on(std::string_view event, F&& handler) {
        onMethod(event, std::forward<F>(handler));
        return *this;
    }
    template <class F> EventSink& on(const MethodId& event, F&& handler) {
        return on(event.name, std::forward<F>(handler));
    }

protected:
    explicit EventSink(const TypeInfo& events) : DispatchObject(events) {}
    Variant unhandled(const MemberInfo& member, std::vector<Variant>& args) override;
};

} // namespace win::automation
