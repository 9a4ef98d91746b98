"""Runs a command that has a stand-in name server for its DNS: with_name_server.py COMMAND...

Wine asks the servers of /etc/resolv.conf on port 53, so the command gets a file and a network of
its own, and the host's stay untouched. Its other sockets are made by the running wineserver and
still reach the host's loopback. Exits with 77 where the system does not allow such namespaces.
"""

import fcntl
import pathlib
import re
import socket
import struct
import subprocess
import sys
import tempfile
import threading

import namespaces

# The build that the tests run, as its source names it; the record offers the next one.
SOURCE = pathlib.Path(__file__).parents[2] / "addin" / "config" / "addin_context.h"
BUILD = int(re.search(r"kBuildNumber = (\d+);", SOURCE.read_text())[1])

# The TXT records of versions.test, each with its strings. Only one string is to be believed.
NAME = b"\x08versions\x04test\x00"
RECORDS = [[b""], [b"beta:d=1|all:d=%d;r=7" % (BUILD + 1), b"|all:d=2"], [b"all:d=3"]]

HEADER = struct.Struct(">2sHHHHH")
ANSWERED, NO_SUCH_NAME = 0x8180, 0x8183
POINTER_TO_QUESTION, TXT, INTERNET = 0xC00C, 16, 1
SIOCSIFFLAGS, IFF_UP = 0x8914, 1


def reply_to(query):
    question = query[HEADER.size : query.index(0, HEADER.size) + 5]
    known = question == NAME + struct.pack(">HH", TXT, INTERNET)
    records = RECORDS if known else []
    reply = HEADER.pack(query[:2], ANSWERED if known else NO_SUCH_NAME, 1, len(records), 0, 0)
    reply += question
    for strings in records:
        data = b"".join(bytes([len(string)]) + string for string in strings)
        reply += struct.pack(">HHHIH", POINTER_TO_QUESTION, TXT, INTERNET, 0, len(data)) + data
    return reply


def serve(server):
    while True:
        query, client = server.recvfrom(512)
        server.sendto(reply_to(query), client)


def run_inside(user, group, *command):
    server = socket.socket(type=socket.SOCK_DGRAM)
    fcntl.ioctl(server, SIOCSIFFLAGS, struct.pack("16sH22x", b"lo", IFF_UP))
    server.bind(("127.0.0.1", 53))
    threading.Thread(target=serve, args=[server], daemon=True).start()

    with tempfile.NamedTemporaryFile("w") as configuration:
        print("nameserver 127.0.0.1", file=configuration, flush=True)
        subprocess.run(["mount", "--bind", configuration.name, "/etc/resolv.conf"], check=True)
        return namespaces.call_as_user(user, group, *command)


def main(*arguments):
    if arguments[0] == "--inside":
        return run_inside(*arguments[1:])
    return namespaces.enter(__file__, *arguments)


sys.exit(main(*sys.argv[1:]))
