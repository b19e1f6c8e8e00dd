#!/usr/bin/python3
"""A client written with Debian's python3-dbus drives the test class over the session bus:
creates it, calls a method, sets properties and receives an event.

Usage: python_client.py SERVER DBUS_SESSION_CONF
Runs itself again on a private session bus, with a machine folder of its own."""

import os
import shutil
import subprocess
import sys
import tempfile

server, config = sys.argv[1], sys.argv[2]

if "ZQ_PRIVATE_BUS_DIR" not in os.environ:
    folder = tempfile.mkdtemp(prefix="zq-pybus-")
    os.makedirs(os.path.join(folder, "dbus-1", "services"))
    os.makedirs(os.path.join(folder, "machine"))
    env = dict(os.environ, XDG_DATA_HOME=folder, ZQ_PRIVATE_BUS_DIR=folder,
               ZQ_MACHINE=os.path.join(folder, "machine"))
    try:
        run = subprocess.run(["dbus-run-session", "--config-file=" + config, "--",
                              sys.executable, os.path.abspath(__file__)] + sys.argv[1:],
                             env=env, timeout=300)
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    sys.exit(run.returncode)

import dbus  # noqa: E402
import dbus.mainloop.glib  # noqa: E402
import dbus.service  # noqa: E402
from gi.repository import GLib  # noqa: E402

SERVICE = "org.zq.ZqAutomationTest"
IFACE = "org.zq.ZqAutomationTest._cTestObject"
EVENTS = "org.zq.ZqAutomationTest.__cTestObject"
CONNECTION_POINT = "org.zq.Automation.ConnectionPoint"

dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
subprocess.run([server, "--regserver"], check=True)
bus = dbus.SessionBus()
loop = GLib.MainLoop()
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAILED:", what)


factory = bus.get_object(SERVICE, "/Factory")  # activates the server
path = factory.CreateInstance("ZqAutomationTest.cTestObject",
                              dbus_interface="org.zq.Automation.ClassFactory")
obj = bus.get_object(bus.get_name_owner(SERVICE), path)
props = dbus.Interface(obj, dbus.PROPERTIES_IFACE)

props.Set(IFACE, "Name", "fran\u00e7ais")
check(props.Get(IFACE, "Name") == "fran\u00e7ais", "Name reads back")
props.Set(IFACE, "Flag", dbus.Int16(1))
check(props.Get(IFACE, "Flag") == 1, "a Boolean written as 1 reads back 1")
check(obj.Join(["a", "b"], "+", dbus.Int16(-1), dbus_interface=IFACE) == "A+B", "Join")
check(obj.Join(["x", "y"], dbus_interface=IFACE, signature="as") == "x,y",
      "Join with its optional arguments left out")


class Sink(dbus.service.Object):
    received = []

    @dbus.service.method(EVENTS, in_signature="sn")
    def Changed(self, text, flag):
        self.received.append((str(text), int(flag)))
        # The server waits for this call; reading a property meanwhile still works.
        self.received.append(str(props.Get(IFACE, "Name")))
        loop.quit()


sink = Sink(bus, "/sink")
cookie = obj.Advise(dbus.ObjectPath("/sink"), dbus_interface=CONNECTION_POINT)
props.Set(IFACE, "Flag", dbus.Int16(-1))
# Asynchronous, so that this process serves the event while the call runs.
obj.Fire("Elev\u00e9e", dbus_interface=IFACE, reply_handler=lambda: None,
         error_handler=lambda e: (failures.append(str(e)), loop.quit()))
GLib.timeout_add_seconds(60, lambda: (failures.append("no event within 60 s"), loop.quit()))
loop.run()
check(Sink.received == [("Elev\u00e9e", -1), "fran\u00e7ais"], "event received: %r" % Sink.received)
obj.Unadvise(cookie, dbus_interface=CONNECTION_POINT)

# Values of the wrong shape get an error reply, never take the server down. A proxy that
# does not introspect guesses the signatures, so Set sends its value bare (ssi, not ssv).
raw = bus.get_object(bus.get_name_owner(SERVICE), path, introspect=False)
raw_props = dbus.Interface(raw, dbus.PROPERTIES_IFACE)
raw_props.Set(IFACE, "Level", dbus.Int32(5))
check(props.Get(IFACE, "Level") == 5, "a bare Int32 sets an Integer property")
TYPE_MISMATCH = "org.zq.Automation.Error.E80020005"
def invoke_tagged(tag, payload):
    """Echo through the generic Invoke with one tagged value (yv) of our own making."""
    value = dbus.Struct((dbus.Byte(tag), payload), signature="yv")
    return raw.Invoke("Echo", -1, 1, [value], dbus.Array([], signature="s"),
                      dbus_interface="org.zq.Automation.Dispatch", signature="siia(yv)as")


check(int(invoke_tagged(4, dbus.Int32(12))[1]) == 12, "Echo through Invoke")
bad_calls = [
    ("Set of a structure", lambda: raw_props.Set(IFACE, "Level", dbus.Struct((1, 2)))),
    ("Set of an empty variant-less call", lambda: raw_props.Set(IFACE, "Level")),
    ("Set of a dictionary in a variant",
     lambda: props.Set(IFACE, "Level", dbus.Dictionary({"a": 1}, signature="sv"))),
    ("Echo of a dictionary", lambda: raw.Echo(dbus.Dictionary({"a": 1}, signature="si"),
                                              dbus_interface=IFACE)),
    ("Invoke of the wrong shape", lambda: raw.Invoke("Name", 0, 2, "x", dbus.Array([], signature="s"),
                                                     dbus_interface="org.zq.Automation.Dispatch")),
    ("Invoke of an Object tag holding a structure", lambda: invoke_tagged(8, dbus.Struct((1, 2)))),
    ("Invoke of a Long tag holding text", lambda: invoke_tagged(4, "12")),
    ("Invoke of a collection tag holding numbers",
     lambda: invoke_tagged(7, dbus.Array([1], signature="i"))),
    ("Advise of a number", lambda: raw.Advise(dbus.UInt32(3), dbus_interface=CONNECTION_POINT)),
]
for what, call in bad_calls:
    try:
        call()
        check(False, what + " was accepted")
    except dbus.DBusException as e:
        check(e.get_dbus_name() == TYPE_MISMATCH, "%s: %s" % (what, e.get_dbus_name()))
check(props.Get(IFACE, "Name") == "fran\u00e7ais", "the server survives bad values")

# Introspectable for a generic browser: the root lists the nodes, every node describes
# itself, with or without the interface named on the call.
owner = bus.get_name_owner(SERVICE)
def introspect(node, interface="org.freedesktop.DBus.Introspectable"):
    return str(bus.get_object(owner, node, introspect=False).Introspect(dbus_interface=interface))
check('<node name="Factory"/>' in introspect("/") and '<node name="objects"/>' in introspect("/"),
      "the root lists its nodes")
check('<node name="%s"/>' % path.split("/")[-1] in introspect("/objects"), "/objects lists objects")
check("org.zq.Automation.ClassFactory" in introspect("/Factory"), "/Factory introspects")
check("org.zq.Automation.ClassFactory" in introspect("/Factory", None),
      "/Factory introspects without the interface named")
check(IFACE in introspect(path, None), "an object introspects without the interface named")
raw.Ping(dbus_interface="org.freedesktop.DBus.Peer")
obj.Release(dbus_interface="org.zq.Automation.Dispatch")

print("python3-dbus client:", "%d failed" % len(failures) if failures else "all passed")
sys.exit(1 if failures else 0)
