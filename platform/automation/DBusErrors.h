#pragma once

// Automation errors across the bus: a ComError travels as the D-Bus error
// "org.zq.Automation.Error.E<8 hex digits>" with its description as the message; the bus's
// own errors become the codes a COM client sees (a server that has gone: 0x800706BA, a call
// that lost its server midway: 0x800706BE).

#include "machine/ComError.h"

#include <QDBusMessage>

namespace win::automation::dbus {

QDBusMessage errorReply(const QDBusMessage& call, const ComError& error);
ComError comErrorOf(const QDBusMessage& errorMessage);

} // namespace win::automation::dbus
