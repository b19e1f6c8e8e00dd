#pragma once

// The objects this process shows on the session bus: every local object sent to another
// process is exported at /objects/<n> with a count of references per peer; a peer's proxy
// gives its reference back with Release, and a peer that leaves the bus (a crash included)
// gives all of its references back at once. An object nobody references any more is
// withdrawn from the bus.
// Every node (/Factory, /objects, each object) answers Introspect and Peer, with or without
// the interface named; a call or value of a shape the member does not take gets a
// DISP_E_TYPEMISMATCH error reply.

#include "automation/DBusValues.h"
#include "automation/Dispatch.h"

#include <QDBusConnection>

namespace win::automation::dbus {

inline constexpr HRESULT CO_E_SERVER_STOPPING = static_cast<HRESULT>(0x80080008u);

// The session bus (the message loop made, our wire types registered, our objects served);
// CO_E_SERVER_EXEC_FAILURE when there is no session bus.
QDBusConnection bus();
// This process's unique name on the bus.
QString ownName();

// The object as it goes to `peer`: a local object is exported (one reference more for the
// peer), a proxy goes back as the address it came from.
WireObject exportObject(const DispatchPtr& object, const QString& peer);
// Gives back a reference taken by exportObject when the peer will never receive it.
void releaseExport(const QString& path, const QString& peer);
// The object an address names: a local one, or a proxy for an object of another process.
DispatchPtr importObject(const WireObject& object);

// The unique bus name of the peer whose call this process is serving (the innermost one
// while calls nest), empty outside a call: an object made in CreateInstance learns its creator.
QString callingPeer();

// Serves the in-process classes at /Factory (CreateInstance), as a local server does.
void serveFactory();
// Refused creations from now on: the server decided to end (CO_E_SERVER_STOPPING, on
// which a client starts a new server).
void refuseCreation();
// Objects exported at the moment.
std::size_t exportedObjects();

} // namespace win::automation::dbus
