#pragma once

// The client side of an object of another process: every call is a D-Bus method call that
// waits for its reply while the thread keeps serving the calls and timers that reach it
// (the apartment rule; callers must expect re-entrancy).

#include "automation/ConnectionPoint.h"
#include "automation/DBusValues.h"

#include <QDBusMessage>
#include <QString>
#include <chrono>
#include <memory>

namespace win::automation::dbus {

// Sends the call and waits for its reply, without a time limit unless its destination has a
// bound (setCallBound); an error reply throws the matching ComError. A call that outlasts its
// bound ends the destination's process (endPeer) and throws RPC_E_TIMEOUT.
QDBusMessage callAndWait(const QDBusMessage& call);
// The same with a bound of its own (a creation, sent to a well-known name).
QDBusMessage callAndWait(const QDBusMessage& call, std::chrono::milliseconds bound);

// Every later call to the objects of that peer (its unique name) waits at most `bound`.
void setCallBound(const QString& peer, std::chrono::milliseconds bound);
// Ends the process behind a name with SIGKILL (a stopped one too) and waits, a few seconds
// at most, until the bus has let go of its connection.
void endPeer(const QString& name);
// False once the peer's connection has left the bus (it ended, or endPeer ended it).
bool peerConnected(const QString& peer);

// The proxy of an object of another process, for the values that bring one (a ProxyMaker).
DispatchPtr makeProxy(const QString& service, const QString& path, const QString& interfaceName);

class RemoteObject : public IDispatch, public RemoteReference {
public:
    // Calls go to the generic Invoke, which our own objects answer with every kind of member
    // and argument, or (a client's sink) to the typed D-Bus methods of its event interface,
    // which any D-Bus client can implement.
    enum class Calls { Generic, Typed };

    // `interfaceName` is the D-Bus interface of the object's type ("" when unknown), that of
    // `type` when it is given. With `type` (its description, known here), member names are
    // looked up here; without it the peer is asked once per name for all its objects of that
    // interface (for an object of no known interface, for all its proxies of that path).
    // A sink's call waits for its client without a bound, but once this process is asked to
    // end (TerminationSignals.h) 5 s more at most (RPC_E_CALL_CANCELED then). A client that did
    // not answer so, or whose connection is found gone, is dropped at once (dropPeer).
    RemoteObject(QString service, QString path, QString interfaceName = {},
                 const TypeInfo* type = nullptr, Calls calls = Calls::Generic);
    ~RemoteObject() override;

    DISPID GetIDOfName(std::string_view name) override;
    Variant Invoke(DISPID id, InvokeKind kind, const DispParams& params) override;
    const TypeInfo* typeInfo() const override { return type_; }
    IConnectionPoint* connectionPoint() override;

    const QString& service() const override { return service_; }
    const QString& path() const override { return path_; }
    const QString& interfaceName() const override { return interfaceName_; }

private:
    Variant invokeTyped(DISPID id, InvokeKind kind, const DispParams& params);
    QDBusMessage callSink(const QDBusMessage& call);

    QString service_;
    QString path_;
    QString interfaceName_;
    const TypeInfo* type_;
    Calls calls_;
    std::unique_ptr<IConnectionPoint> connectionPoint_;
};

} // namespace win::automation::dbus
