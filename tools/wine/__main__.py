"""Runs one Windows program in a scratch prefix, with its output and its full exit code."""

import argparse
import os
import signal
import sys
from pathlib import Path

from tools.wine import Prefix


def main(arguments=None):
    parser = argparse.ArgumentParser(prog="./dev run", description=__doc__)
    parser.add_argument("--display", action="store_true", help="give it a display: yours, or else Xvfb")
    parser.add_argument("--xvfb", action="store_true", help="give it a display that nobody sees")
    parser.add_argument("--timeout", type=int, help="fail after this many seconds")
    parser.add_argument("program", type=Path)
    parser.add_argument("arguments", nargs=argparse.REMAINDER)
    options = parser.parse_args(arguments)

    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    with Prefix(display=options.xvfb or options.display and os.environ.get("DISPLAY", True)) as prefix:
        process = prefix.start(options.program.resolve(), *options.arguments, stdout=None, stderr=None, cwd=Path.cwd())
        try:
            code = process.wait(options.timeout).code
        except (TimeoutError, RuntimeError) as error:
            sys.exit(str(error))
    print(f"exit code 0x{code:08X}", file=sys.stderr)
    return 0 if code == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
