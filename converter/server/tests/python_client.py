#!/usr/bin/python3
"""A client of the conversion server written with python3-dbus alone: creates the object,
reads QualityList, adds files, connects its own event sink and runs a batch.

Usage: python_client.py DOCUMENT...   (the documents need not exist: the batch refuses them)
Prints one line per step; exits 0 when every step went as expected."""

import sys

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

SERVICE = "org.zq.ZintorLib"
INTERFACE = "org.zq.ZintorLib._cZintorConverter"
EVENTS = "org.zq.ZintorLib.__cZintorConverter"
CONNECTION_POINT = "org.zq.Automation.ConnectionPoint"
DISPATCH = "org.zq.Automation.Dispatch"
PROPERTIES = "org.freedesktop.DBus.Properties"
FACTORY = "org.zq.Automation.ClassFactory"


class Sink(dbus.service.Object):
    def __init__(self, bus, path, loop):
        super().__init__(bus, path)
        self.loop = loop
        self.seen = []

    @dbus.service.method(EVENTS, in_signature="", out_signature="")
    def BatchStarted(self):
        self.seen.append("BatchStarted")

    @dbus.service.method(EVENTS, in_signature="", out_signature="")
    def BatchTerminated(self):
        self.seen.append("BatchTerminated")
        self.loop.quit()

    @dbus.service.method(EVENTS, in_signature="ss", out_signature="")
    def BeginConvertion(self, src, dst):
        self.seen.append("BeginConvertion")

    @dbus.service.method(EVENTS, in_signature="ss", out_signature="")
    def FileConverted(self, src, dst):
        self.seen.append("FileConverted")

    @dbus.service.method(EVENTS, in_signature="ssn", out_signature="")
    def EndConvertion(self, src, dst, ok):
        self.seen.append("EndConvertion")

    @dbus.service.method(EVENTS, in_signature="n", out_signature="")
    def OnProgress(self, percent):
        self.seen.append("OnProgress")


def main(documents):
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    loop = GLib.MainLoop()

    factory = bus.get_object(SERVICE, "/Factory")
    path = factory.CreateInstance("ZintorLib.cZintorConverter", dbus_interface=FACTORY)
    print("created", path)
    # Not introspected: the proxy would then insist on every declared argument, and this client
    # leaves AddFile's optional destination out.
    converter = bus.get_object(SERVICE, path, introspect=False)
    typed = dbus.Interface(converter, INTERFACE)
    properties = dbus.Interface(converter, PROPERTIES)

    quality = [str(s) for s in properties.Get(INTERFACE, "QualityList")]
    print("QualityList", quality)
    if quality != ["Default", "Low", "Medium", "High"]:
        return 1

    for document in documents:
        typed.AddFile(document)
    typed.AddFile(documents[0], "C:\\out\\named.pdf")  # dst given positionally

    sink = Sink(bus, "/sink", loop)
    cookie = dbus.Interface(converter, CONNECTION_POINT).Advise(dbus.ObjectPath("/sink"))
    print("advised", int(cookie))

    typed.StartBatch()
    if sink.seen:
        print("events before the call returned:", sink.seen)
        return 1
    GLib.timeout_add_seconds(120, loop.quit)  # a bound on the wait
    loop.run()
    print("events", sink.seen)
    if sink.seen != ["BatchStarted", "BatchTerminated"]:
        return 1

    err_type = int(properties.Get(INTERFACE, "ErrType"))
    print("ErrType", err_type)
    if err_type != 0:  # ErrGestion left at None: the refusal fills nothing
        return 1

    dbus.Interface(converter, CONNECTION_POINT).Unadvise(cookie)
    dbus.Interface(converter, DISPATCH).Release()
    print("released")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:] or ["C:\\docs\\missing.doc"]))
