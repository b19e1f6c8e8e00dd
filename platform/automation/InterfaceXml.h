#pragma once

// The D-Bus introspection data of an exported object, generated from its type description.

#include "automation/TypeInfo.h"

#include <QString>

namespace win::automation::dbus {

// <interface> elements: the typed interface (methods and properties with their dispatch
// identifiers, optional arguments and defaults as annotations; each enumeration of its values
// as an annotation "org.zq.Automation.Enum.<name>" = "Name=0 Other=1 ...", and the property
// that takes one names it in "org.zq.Automation.Enum"), the generic dispatch interface and,
// when `events` is given, the connection point.
QString introspectObject(const TypeInfo* type, const TypeInfo* events);
QString introspectFactory();
// The whole answer to org.freedesktop.DBus.Introspectable.Introspect: the standard
// interfaces and `interfaces`.
QString introspectionDocument(const QString& interfaces);

inline constexpr const char* kIntrospectableInterface = "org.freedesktop.DBus.Introspectable";
inline constexpr const char* kPeerInterface = "org.freedesktop.DBus.Peer";

} // namespace win::automation::dbus
