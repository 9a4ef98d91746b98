"""Runs a command in a network whose only adapter has a hardware address that begins with 00, as on
many virtual machines: with_virtual_adapter.py COMMAND...

The wineserver reads the adapter list, so the command gets a server of its own, started and ended
inside. It runs on a layer over the Wine prefix, which takes the server's writes and goes with it,
so the prefix and its running server stay untouched. Exits with 77 where the system allows no such
namespace, device or layer.
"""

import fcntl
import os
import socket
import struct
import subprocess
import sys
import tempfile

import namespaces

ADDRESS = bytes.fromhex("000c29123456")
TUNSETIFF, IFF_TAP, IFF_NO_PI = 0x400454CA, 0x0002, 0x1000
SIOCSIFFLAGS, SIOCSIFHWADDR, IFF_UP, ARPHRD_ETHER = 0x8914, 0x8924, 1, 1

# Ends the server that the command started, once the command has ended.
RUN_AND_STOP_SERVER = '"$@"; status=$?; wineserver -k; wineserver -w; exit $status'


def make_adapter():
    """The adapter lives while the returned file is open."""
    tap = open("/dev/net/tun", "r+b", buffering=0)
    fcntl.ioctl(tap, TUNSETIFF, struct.pack("16sH22x", b"eth0", IFF_TAP | IFF_NO_PI))
    with socket.socket(type=socket.SOCK_DGRAM) as control:
        hardware = struct.pack("16sH6s16x", b"eth0", ARPHRD_ETHER, ADDRESS)
        fcntl.ioctl(control, SIOCSIFHWADDR, hardware)
        for name in b"eth0", b"lo":
            fcntl.ioctl(control, SIOCSIFFLAGS, struct.pack("16sH22x", name, IFF_UP))
    return tap


def mount(kind, options, target):
    return subprocess.call(["mount", "-t", kind, "-o", options, kind, target]) == 0


def cover_wine(user, layer):
    """Makes where Wine's programs find their server, and what they see of the prefix, this
    namespace's alone."""
    prefix = os.environ.get("WINEPREFIX", os.path.expanduser("~/.wine"))
    servers = f"/tmp/.wine-{user}"
    os.makedirs(servers, mode=0o700, exist_ok=True)
    upper, work = f"{layer}/upper", f"{layer}/work"
    os.mkdir(upper)
    os.mkdir(work)
    layered = f"lowerdir={prefix},upperdir={upper},workdir={work}"
    return mount("tmpfs", "mode=700", servers) and mount("overlay", layered, prefix)


def run_inside(user, group, layer, *command):
    try:
        adapter = make_adapter()
    except OSError:
        return namespaces.SKIPPED
    if not cover_wine(user, layer):
        return namespaces.SKIPPED
    with adapter:
        return namespaces.call_as_user(user, group, "sh", "-c", RUN_AND_STOP_SERVER, "sh", *command)


def main(*arguments):
    if arguments[0] == "--inside":
        return run_inside(*arguments[1:])
    with tempfile.TemporaryDirectory() as layer:
        return namespaces.enter(__file__, layer, *arguments)


sys.exit(main(*sys.argv[1:]))
