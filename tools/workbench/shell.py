"""Where the checkout lies, and how the tools run the machine's programs and tell a person what they are doing."""

import subprocess
import sys
from pathlib import Path

CHECKOUT = Path(__file__).resolve().parents[2]


def say(text):
    print(f"== {text}", file=sys.stderr, flush=True)


def quietly(*command, **options):
    """Runs a command and returns its output, which is shown only when the command fails."""
    done = subprocess.run([str(word) for word in command], stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT, text=True, errors="replace", **options)
    if done.returncode != 0:
        raise RuntimeError(f"{' '.join(done.args)} failed:\n{done.stdout[-6000:]}")
    return done.stdout
