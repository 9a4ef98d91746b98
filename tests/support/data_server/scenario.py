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


class Scenario:
    def __init__(self, usual_answer, record):
        self.latency = 0
        self._usual_answer = usual_answer
        self._record = record
        self._changed = threading.Condition()
        self._requests = []
        self._holds = set()
        self._scripts = []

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
        )

    def _take_script(self, request):
        for script in self._scripts:
            if script.times != 0 and _matches(request, script.match):
                script.times -= 1
                return script
        return None


def _matches(request, match):
    return match in request.target or match in request.sql
