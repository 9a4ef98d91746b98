"""One page in headless Chromium, driven over its DevTools pipe. Tests reach it through browser.h."""

import base64
import contextlib
import fcntl
import json
import os
import select
import shutil
import signal
import tempfile
from urllib.parse import urlsplit

_PATIENCE = 60  # Seconds. Chromium starts slowly on a busy machine.
_ORDERS_FD, _ANSWERS_FD = 3, 4  # Where Chromium looks for its pipe.
_KEY_CODES = {"Backspace": 8, "Tab": 9, "Enter": 13, "Escape": 27}

_FLAGS = [
    "--headless",
    "--remote-debugging-pipe",
    "--disable-gpu",
    "--disable-dev-shm-usage",
    "--disable-extensions",
    "--no-first-run",
    # Parts of the browser's own window, which cost a third of its start.
    "--no-startup-window",
    "--disable-features=InitialWebUI,WebUIOmniboxPopup,WebUIOmniboxAimPopup",
    # Nothing may leave this machine.
    "--disable-background-networking",
    "--disable-component-update",
    "--disable-quic",
    "--disable-sync",
    "--no-proxy-server",
    "--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE localhost",
]


class DevToolsError(Exception):
    pass


class Chromium:
    """The process and its pipe. It also ends by itself when the pipe is closed."""

    def __init__(self, on_event):
        program = shutil.which("chromium")
        if not program:
            raise FileNotFoundError("chromium is not on the PATH")
        self._on_event = on_event
        self._home = tempfile.mkdtemp(prefix="chromium-")
        self._received = b""
        self._last_id = 0

        its_orders, orders = _pipe()
        self._answers, its_answers = _pipe()
        self._orders = open(orders, "wb")
        sandbox = ["--no-sandbox"] if os.geteuid() == 0 else []  # It refuses root otherwise.
        folders = dict.fromkeys(["HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "TMPDIR"], self._home)
        self._pid = os.posix_spawn(
            program,
            [program, *_FLAGS, *sandbox, f"--user-data-dir={self._home}/profile"],
            os.environ | folders,
            file_actions=[
                (os.POSIX_SPAWN_DUP2, its_orders, _ORDERS_FD),
                (os.POSIX_SPAWN_DUP2, its_answers, _ANSWERS_FD),
            ],
            setsid=True,
        )
        os.close(its_orders)
        os.close(its_answers)

    def close(self):
        os.killpg(self._pid, signal.SIGKILL)
        os.waitpid(self._pid, 0)
        shutil.rmtree(self._home, ignore_errors=True)

    def call(self, method, session=None, **params):
        """Gives the result. The events that come before it go to `on_event`."""
        self._last_id += 1
        order = {"id": self._last_id, "method": method, "params": params}
        if session:
            order["sessionId"] = session
        self._orders.write(json.dumps(order).encode() + b"\0")
        self._orders.flush()
        while (message := self._receive(method)).get("id") != self._last_id:
            self._on_event(message.get("method"), message.get("params"))
        if "error" in message:
            raise DevToolsError(message["error"]["message"])
        return message["result"]

    def _receive(self, method):
        while b"\0" not in self._received:
            ready, _, _ = select.select([self._answers], [], [], _PATIENCE)
            if not ready or not (more := os.read(self._answers, 1 << 16)):
                raise RuntimeError(f"Chromium does not answer {method}")
            self._received += more
        text, self._received = self._received.split(b"\0", 1)
        return json.loads(text)


def _pipe():
    """Its ends lie above the numbers that Chromium gets them under, so neither overwrites one."""
    ends = os.pipe()
    moved = [fcntl.fcntl(end, fcntl.F_DUPFD_CLOEXEC, _ANSWERS_FD + 1) for end in ends]
    for end in ends:
        os.close(end)
    return moved


class Browser:
    """Each public method is a command."""

    def __init__(self):
        self._faults = []
        self._posts = []
        self._chromium = Chromium(self._note)

    def close(self):
        self._chromium.close()

    def start(self, width, height):
        target = self._chromium.call("Target.createTarget", url="about:blank")
        attached = self._chromium.call("Target.attachToTarget", flatten=True, **target)
        self._session = attached["sessionId"]
        for domain in "Page", "Runtime", "Network":
            self._call(f"{domain}.enable")
        self._call("Emulation.setFocusEmulationEnabled", enabled=True)
        size = {"width": width, "height": height, "deviceScaleFactor": 1, "mobile": False}
        self._call("Emulation.setDeviceMetricsOverride", **size)
        # The dialogs do this to every page.
        self._call("Page.addScriptToEvaluateOnNewDocument", source="Object.freeze(Object);")

    def visit(self, text):
        if error := self._call("Page.navigate", url=text).get("errorText"):
            raise RuntimeError(error)

    def evaluate(self, text):
        """The value of the script. None also while one document gives way to the next."""
        with contextlib.suppress(DevToolsError):
            answer = self._call("Runtime.evaluate", expression=text, returnByValue=True)
            if "exceptionDetails" in answer:
                raise RuntimeError(answer["result"].get("description"))
            return answer["result"].get("value")

    def click(self, x, y):
        for kind in "mousePressed", "mouseReleased":
            self._call("Input.dispatchMouseEvent", type=kind, x=x, y=y, button="left", clickCount=1)

    def type(self, text):
        self._call("Input.insertText", text=text)

    def press(self, text):
        key = {"key": text, "windowsVirtualKeyCode": _KEY_CODES[text]}
        self._call("Input.dispatchKeyEvent", type="keyDown", text="\r" * (text == "Enter"), **key)
        self._call("Input.dispatchKeyEvent", type="keyUp", **key)

    def go_offline(self):
        self._call("Network.setBlockedURLs", urls=["*"])

    def screenshot(self):
        return base64.b64decode(self._call("Page.captureScreenshot")["data"])

    def frames(self):
        """The addresses that the frames inside the page show, in document order."""

        def below(tree):
            for child in tree.get("childFrames", []):
                yield child["frame"]["url"]
                yield from below(child)

        return list(below(self._call("Page.getFrameTree")["frameTree"]))

    def posts(self):
        self.evaluate("0")  # Brings in the events so far.
        return self._posts

    def faults(self):
        self.evaluate("0")
        return self._faults

    def take_faults(self):
        """The faults so far, which then no longer fail the test."""
        taken, self._faults = self.faults(), []
        return taken

    def _call(self, method, **params):
        return self._chromium.call(method, self._session, **params)

    def _note(self, event, details):
        if event == "Runtime.exceptionThrown":
            thrown = details["exceptionDetails"]
            self._faults.append(thrown.get("exception", {}).get("description", thrown["text"]))
        elif event == "Network.requestWillBeSent":
            self._note_request(details["request"])
        elif event == "Network.responseReceived":
            response = details["response"]
            if "/rr/" in response["url"] and response["status"] != 200:
                self._faults.append(f"{response['url']} is missing")

    def _note_request(self, request):
        url = urlsplit(request["url"])
        if url.scheme != "data" and url.hostname != "localhost":
            self._faults.append(f"{request['url']} is not the add-in's")
        if request["method"] == "POST":
            content_type = request["headers"].get("Content-Type")
            self._posts.append(f"{url.path} {content_type} {request.get('postData')}")
