"""The control connection. A message is two u32 sizes, then JSON and raw bytes of those sizes."""

import json
import socket
import struct

from browser import Browser
from http_host import HttpHost
from routes import Routes
from scenario import Scenario, Script
from shop import Shop

_SIZES = struct.Struct("<II")


class Commands:
    """Each method is a command. It gets the message's members, and its bytes as `payload`."""

    def __init__(self, certificates):
        self._certificates = certificates
        self._browser = None

    def open(self, products, customers, user, password, tls, trusted, binary_pinboards, record):
        self._shop = Shop(products, customers)
        routes = Routes(self._shop, user, password, binary_pinboards)
        self._scenario = Scenario(routes.answer, record)
        context = self._certificates.server_context(trusted) if tls else None
        self._host = HttpHost(self._scenario.answer, context)
        self._host.start()
        return self._host.port

    def start(self):
        self._host.start()

    def stop(self):
        self._host.stop()

    def execute(self, sql):
        rows = self._shop.execute(sql)
        return [["" if value is None else str(value) for value in row] for row in rows]

    def requests(self, match):
        return [
            {
                "method": request.method,
                "target": request.target,
                "headers": request.headers,
                "body": request.body.decode("latin-1"),
                "sql": request.sql,
            }
            for request in self._scenario.requests(match)
        ]

    def count(self, match):
        return len(self._scenario.requests(match))

    def latency(self, milliseconds):
        self._scenario.latency = milliseconds / 1000

    def hold(self, match):
        self._scenario.hold(match)

    def release(self, match):
        self._scenario.release(match)

    def step(self):
        return self._scenario.steps.take()

    def script(self, payload=b"", **members):
        self._scenario.add_script(Script(body=payload, **members))

    def clear_scripts(self):
        self._scenario.clear_scripts()

    def sign(self, payload, publisher):
        return self._certificates.sign(payload, publisher)

    def browser(self, order, **members):
        self._browser = self._browser or Browser()
        return getattr(self._browser, order)(**members)

    def close_browser(self):
        if self._browser:
            self._browser.close()
            self._browser = None


def serve(connection, certificates):
    """Obeys until the other side goes away."""
    connection.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
    commands = Commands(certificates)
    stream = connection.makefile("rb")
    try:
        while sizes := stream.read(_SIZES.size):
            text, payload = (stream.read(size) for size in _SIZES.unpack(sizes))
            connection.sendall(_obey(commands, json.loads(text), payload))
    except ConnectionError:
        pass
    finally:
        commands.close_browser()


def _obey(commands, members, payload):
    if payload:
        members["payload"] = payload
    try:
        result = getattr(commands, members.pop("command"))(**members)
    except Exception as error:
        return _message({"error": repr(error)})
    return _message({}, result) if isinstance(result, bytes) else _message({"result": result})


def _message(members, payload=b""):
    text = json.dumps(members).encode()
    return _SIZES.pack(len(text), len(payload)) + text + payload
