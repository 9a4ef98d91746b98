"""What a test has arranged in front of the server's usual answers, and what it wants to look at."""

import threading
import time
from dataclasses import dataclass

import packets
from http_host import Response


@dataclass
class Script:
    match: str
    times: int  # Negative for ever.
    status: int
    headers: list
    body: bytes
    usual_body: bool
    announce_length: bool
    drop: bool
    cut_after: int | None = None
    trickle_ms: int = 0
    step_bytes: int = 0
    steps: object = None


class Scenario:
    def __init__(self, usual_answer, record):
        self.latency = 0
        self._usual_answer = usual_answer
        self._record = record
        self._changed = threading.Condition()
        self._requests = []
        self._holds = set()
        self._scripts = []
        self.steps = None  # Those of the newest script that sends its body in steps.

    def requests(self, match):
        with self._changed:
            return [request for request in self._requests if _matches(request, match)]

    def hold(self, match):
        with self._changed:
            self._holds.add(match)

    def release(self, match):
        with self._changed:
            self._holds = self._holds - {match} if match else set()
            self._changed.notify_all()

    def add_script(self, script):
        with self._changed:
            self._scripts.insert(0, script)
            if script.step_bytes:
                script.steps = self.steps = Steps(script.step_bytes)

    def clear_scripts(self):
        with self._changed:
            self._scripts.clear()

    def answer(self, request):
        request.sql = packets.sql_of(request.body)
        with self._changed:
            if self._record:
                self._requests.append(request)
            self._changed.wait_for(lambda: not any(_matches(request, m) for m in self._holds))
            script = self._take_script(request)
        if self.latency:
            time.sleep(self.latency)

        if not script:
            return self._usual_answer(request)
        if script.drop:
            return None
        body = self._usual_answer(request).body if script.usual_body else script.body
        return Response(
            script.status,
            body,
            script.headers,
            script.announce_length,
            script.cut_after,
            script.trickle_ms / 1000,
            script.steps,
        )

    def _take_script(self, request):
        for script in self._scripts:
            if script.times != 0 and _matches(request, script.match):
                script.times -= 1
                return script
        return None


class Steps:
    """Lets a body go a piece at a time, so that a test can move its clock on between the pieces."""

    def __init__(self, size):
        self.size = size
        self._changed = threading.Condition()
        self._allowed = 0
        self._sent = 0
        self._ended = False

    def send(self, connection, body):
        try:
            for start in range(0, len(body), self.size):
                with self._changed:
                    self._changed.wait_for(lambda: self._allowed > self._sent)
                connection.sendall(body[start : start + self.size])
                with self._changed:
                    self._sent += 1
                    self._changed.notify_all()
        finally:
            with self._changed:
                self._ended = True
                self._changed.notify_all()

    def take(self):
        """Lets the next piece go. True once it has been handed to the connection; false when the
        body has all gone or the other side has left."""
        with self._changed:
            self._allowed += 1
            self._changed.notify_all()
            self._changed.wait_for(lambda: self._sent >= self._allowed or self._ended, timeout=60)
            return self._sent >= self._allowed


def _matches(request, match):
    return match in request.target or match in request.sql
