#pragma once

// How Variants travel in D-Bus messages. Two encodings:
// - generic calls (our own clients): every value as a tagged struct (yv), so that Boolean
//   numbers, Integer against Long, Empty and Missing all survive the crossing;
// - typed members (any D-Bus client, from the introspection data): the declared type's own
//   D-Bus type (Boolean and Integer n, Long i, Double d, String s, collection as, object o,
//   Variant v).
// Objects are exported to the peer the message goes to, and come back as proxies.

#include "automation/DBusWire.h"
#include "automation/Dispatch.h"

#include <QString>
#include <QVariant>

namespace win::automation::dbus {

// An object of another process as this one holds it (its proxy): it goes back as the
// address it came from.
class RemoteReference {
public:
    virtual ~RemoteReference() = default;
    virtual const QString& service() const = 0;
    virtual const QString& path() const = 0;
    virtual const QString& interfaceName() const = 0;
};

// Makes the proxy of an object of another process (DBusProxy's makeProxy); `interfaceName`
// is "" when the address does not say.
using ProxyMaker = DispatchPtr (*)(const QString& service, const QString& path,
                                   const QString& interfaceName);

// The object as it goes to `peer`: a local object is exported (one reference more for the
// peer), a proxy goes back as the address it came from.
WireObject exportObject(const DispatchPtr& object, const QString& peer);
// Gives back what exportObject took for a peer that will never receive the object.
void withdrawObject(const WireObject& object, const QString& peer);
// The object an address from `sender` names, by the peer rule: an object of the sender (its
// proxy, made by `proxyFor`), or one of ours that was handed to the sender. Any other
// address is refused: one of ours it was not handed as disconnected (RPC_E_DISCONNECTED), one
// of a third process with E_ACCESSDENIED.
DispatchPtr importObject(const WireObject& object, const QString& sender, ProxyMaker proxyFor);

WireValue toWire(const Variant& value, const QString& peer);
Variant fromWire(const WireValue& wire, const QString& sender, ProxyMaker proxyFor);

QVariant toTyped(const Variant& value, VarType declared, const QString& peer);
Variant fromTyped(const QVariant& value, VarType declared, const QString& sender,
                  ProxyMaker proxyFor);

} // namespace win::automation::dbus
