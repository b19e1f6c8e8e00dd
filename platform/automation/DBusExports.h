#pragma once

// The objects of this process that other processes hold: every local object sent to another
// process is exported at /objects/<n> with a count of references per peer. A peer gives its
// references back one at a time (Release), or all at once when it leaves the bus (a crash
// included), which also disconnects the event sinks it connected. An object nobody
// references any more is withdrawn. The table watches a peer on the bus only while it holds
// something (the bus allows a connection only so many match rules). The calls that reach
// exported objects are answered by DBusObjects.

#include "automation/Dispatch.h"

#include <QString>
#include <vector>

namespace win::automation::dbus {

// The path of `object` for `peer`, with one reference more for the peer.
QString exportFor(const DispatchPtr& object, const QString& peer);
// Gives back one of the peer's references to the object at `path`.
void releaseExport(const QString& path, const QString& peer);

// The exported object at `path`, but only for a peer the object was handed to (it created
// it, or got it in a reply or an event): to every other peer it does not exist.
DispatchPtr exportedObjectFor(const QString& path, const QString& peer);
// The names under /objects of the objects the peer holds.
std::vector<QString> exportedNamesFor(const QString& peer);

// A sink of `peer` connected to the events of the object at `path` with `cookie`: it is
// disconnected when the peer leaves the bus, unless the peer disconnects it first.
void noteSink(const QString& path, const QString& peer, DWORD cookie);
void forgetSink(const QString& path, const QString& peer, DWORD cookie);
// Gives back everything the peer holds and disconnects its sinks, as when it leaves the bus:
// for a peer found gone (or given up) before the bus says so.
void dropPeer(const QString& peer);

} // namespace win::automation::dbus
