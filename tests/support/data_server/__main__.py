"""The launcher of the stand-in data servers: python3 tests/support/data_server CERTIFICATE_FOLDER

Prints its port. Each connection to that port gets a server process of its own, which takes its
orders from the connection and ends with it. Tests hold the other end: see data_server.h.
"""

import os
import signal
import socket
import sys
from pathlib import Path

import control
from certificates import Certificates


def main():
    certificates = Certificates(Path(sys.argv[1]))
    listener = socket.create_server(("127.0.0.1", 0))
    signal.signal(signal.SIGCHLD, signal.SIG_IGN)  # Nobody waits for the servers.
    print(listener.getsockname()[1], flush=True)

    while True:
        connection, _ = listener.accept()
        if os.fork() == 0:
            listener.close()
            signal.signal(signal.SIGCHLD, signal.SIG_DFL)
            control.serve(connection, certificates)
            return
        connection.close()


main()
