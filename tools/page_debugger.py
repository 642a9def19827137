"""The setup's page as the browser has it, through the browser's debugging port, for tools that work the page.

The test relay opens that port when the prefix's environment names DEBUGGING (tools/browser.py does so), on loopback,
and the browser names it in its profile's DevToolsActivePort.
"""

import base64
import itertools
import json
import os
from pathlib import Path

import websocket

DEBUGGING = "KIV_RELAY_DEBUGGING"
ACTIVE_PORT = "DevToolsActivePort"
START_PAGE = "setup_index.html"
TIME_LIMIT = 60
# Far longer than a picture takes, which is some milliseconds.
PICTURE_TIME_LIMIT = 5
LISTENING = "0A"  # The state of a listening socket in the kernel's tables.


def _listens(port, name):
    """Whether a process whose command line holds the name listens on that port."""
    sockets = set()
    for table in ("/proc/net/tcp", "/proc/net/tcp6"):
        with open(table) as lines:
            for fields in map(str.split, list(lines)[1:]):
                if fields[3] == LISTENING and int(fields[1].rsplit(":", 1)[1], 16) == port:
                    sockets.add(f"socket:[{fields[9]}]")
    for process in Path("/proc").glob("[0-9]*"):
        try:
            if name.encode() in (process / "cmdline").read_bytes() and \
                    any(os.readlink(handle) in sockets for handle in (process / "fd").iterdir()):
                return True
        except OSError:
            pass  # It has ended meanwhile, or is not ours to read.
    return False


class PageGone(RuntimeError):
    """The browser, or its page, has ended."""


class CallLost(Exception):
    """The browser gave no answer."""


class PageDebugger:
    """The start page of the setup that runs with this profile, once it is loaded."""

    @staticmethod
    def of(profile):
        """None until the browser of that profile has named its port and loaded the start page.

        A profile that a killed browser left names a port that another browser may have now: the port must be one that
        a process of this profile listens on.
        """
        try:
            port, path = (profile / ACTIVE_PORT).read_text().split()
            if not _listens(int(port), profile.name):
                return None
            connection = websocket.create_connection(f"ws://127.0.0.1:{port}{path}", timeout=TIME_LIMIT,
                                                     suppress_origin=True)
        except (OSError, ValueError, websocket.WebSocketException):
            return None
        debugger = PageDebugger(connection)
        if debugger.attach():
            return debugger
        debugger.close()
        return None

    def __init__(self, connection):
        self._connection = connection
        self._numbers = itertools.count(1)
        self._session = None

    def close(self):
        self._connection.close()

    def attach(self):
        targets = self.call("Target.getTargets", session=False)["targetInfos"]
        pages = [target for target in targets
                 if target["type"] == "page" and target["url"].split("?")[0].endswith("/" + START_PAGE)]
        if not pages:
            return False
        self._session = self.call("Target.attachToTarget", targetId=pages[0]["targetId"], flatten=True,
                                  session=False)["sessionId"]
        return True

    def call(self, method, session=True, timeout=TIME_LIMIT, **params):
        """A later answer to a call that timed out is skipped."""
        number = next(self._numbers)
        message = {"id": number, "method": method, "params": params}
        if session:
            message["sessionId"] = self._session
        try:
            self._connection.settimeout(timeout)
            self._connection.send(json.dumps(message))
            while (answer := json.loads(self._connection.recv())).get("id") != number:
                pass  # An event, which nobody asked for, or the answer to a call that timed out.
        except websocket.WebSocketTimeoutException:
            raise CallLost(method) from None
        except (OSError, websocket.WebSocketException) as error:
            raise PageGone(f"the browser is gone: {error}") from None
        if "error" in answer:
            raise PageGone(f"{method}: {answer['error'].get('message')}")
        return answer["result"]

    def evaluate(self, expression):
        """The value of a JavaScript expression in the page; a promise is waited for."""
        result = self.call("Runtime.evaluate", expression=expression, returnByValue=True, awaitPromise=True)
        if "exceptionDetails" in result:
            details = result["exceptionDetails"]
            raise PageGone(details.get("exception", {}).get("description", details.get("text")))
        return result["result"].get("value")

    def picture(self, x, y, width, height):
        """PNG bytes of what the page paints there, as the browser would show it now; None if it gives none.

        The browser never answers a call for a picture that meets a navigation, as a reload to another language is.
        """
        clip = {"x": x, "y": y, "width": width, "height": height, "scale": 1}
        try:
            return base64.b64decode(self.call("Page.captureScreenshot", timeout=PICTURE_TIME_LIMIT, format="png",
                                              clip=clip)["data"])
        except CallLost:
            return None
