"""HTTP/1.1 with keep-alive on a loopback port, one thread for each connection."""

import contextlib
import http.client
import socket
import threading
import time
from dataclasses import dataclass, field


@dataclass
class Request:
    method: str
    target: str
    headers: dict  # By lower-case name.
    body: bytes
    sql: str = ""


@dataclass
class Response:
    status: int = 200
    body: bytes = b""
    headers: list = field(default_factory=list)
    announce_length: bool = True
    cut_after: int | None = None
    trickle: float = 0  # Seconds before each byte of the body, which then comes one at a time.
    steps: object = None  # Sends the body `steps.size` bytes at a time, each when it is let go.

    def ends_connection(self):
        return self.cut_after is not None or not self.announce_length

    def send(self, connection):
        status_line = f"HTTP/1.1 {self.status} {http.client.responses.get(self.status, 'Unknown')}"
        framing = "Connection: close"
        if self.announce_length:
            framing = f"Content-Length: {len(self.body)}"
        head = "\r\n".join([status_line, *self.headers, framing, "", ""]).encode("latin-1")
        body = self.body[: self.cut_after]
        if self.steps:
            connection.sendall(head)
            self.steps.send(connection, body)
            return
        if not self.trickle:
            connection.sendall(head + body)
            return
        connection.sendall(head)
        for byte in body:
            time.sleep(self.trickle)
            connection.sendall(bytes([byte]))


class HttpHost:
    """`answer` turns a Request into a Response, or into None to drop the connection."""

    def __init__(self, answer, tls_context):
        self._answer = answer
        self._tls_context = tls_context
        self._connections = set()
        self._listener = None

        # Bound but never listening, this keeps the port ours while the host is stopped.
        self._reservation = socket.socket()
        self._reservation.bind(("127.0.0.1", 0))
        self._reservation.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.port = self._reservation.getsockname()[1]

    def start(self):
        if self._listener:
            return
        self._listener = socket.create_server(("127.0.0.1", self.port), backlog=256)
        self._acceptor = _start_thread(self._accept, self._listener)

    def stop(self):
        if not self._listener:
            return
        _shut_down(self._listener)
        self._acceptor.join()
        self._listener.close()
        self._listener = None
        for connection in list(self._connections):
            _shut_down(connection)

    def _accept(self, listener):
        with contextlib.suppress(OSError):
            while True:
                connection, _ = listener.accept()
                self._connections.add(connection)
                _start_thread(self._serve, connection)

    def _serve(self, connection):
        with connection, contextlib.suppress(OSError):
            connection.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
            if self._tls_context:
                # Wrapping takes a socket over, and stop() still needs this one.
                with self._tls_context.wrap_socket(connection.dup(), server_side=True) as secure:
                    self._converse(secure)
            else:
                self._converse(connection)
        self._connections.discard(connection)

    def _converse(self, connection):
        with connection.makefile("rb") as stream:
            while (request := _read_request(stream)) and (response := self._answer(request)):
                response.send(connection)
                if response.ends_connection():
                    return


def _read_request(stream):
    words = stream.readline().decode("latin-1").split()
    if len(words) != 3 or not words[2].startswith("HTTP/"):
        return None
    headers = {}
    while line := stream.readline().decode("latin-1").strip():
        name, _, value = line.partition(":")
        headers[name.lower()] = value.strip()
    return Request(words[0], words[1], headers, stream.read(int(headers.get("content-length", 0))))


def _start_thread(target, *arguments):
    thread = threading.Thread(target=target, args=arguments, daemon=True)
    thread.start()
    return thread


def _shut_down(open_socket):
    with contextlib.suppress(OSError):
        open_socket.shutdown(socket.SHUT_RDWR)
