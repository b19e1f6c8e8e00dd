#pragma once

// The calls that reach this process's objects on the session bus: the objects it exports
// (DBusExports) and, in a local server, its class factory at /Factory. Every node (/Factory,
// /objects, each object) answers Introspect and Peer, with or without the interface named; a
// call or value of a shape the member does not take gets a DISP_E_TYPEMISMATCH error reply.

#include "machine/ComError.h"

#include <QString>

namespace win::automation::dbus {

inline constexpr HRESULT CO_E_SERVER_STOPPING = static_cast<HRESULT>(0x80080008u);

// The unique bus name of the peer whose call this process is serving (the innermost one
// while calls nest), empty outside a call: an object made in CreateInstance learns its creator.
QString callingPeer();

// Answers the calls to exported objects from now on; whatever may export an object of this
// process (creating an object of another process, serving the factory) calls it first.
void serveObjects();
// Serves the in-process classes at /Factory (CreateInstance), as a local server does.
void serveFactory();
// Refused creations from now on: the server decided to end (CO_E_SERVER_STOPPING, on
// which a client starts a new server).
void refuseCreation();

} // namespace win::automation::dbus
