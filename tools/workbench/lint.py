"""The checks that need no test: formatting, the order of the layers, and clang-tidy."""

import json
import os
import re
import shlex
import subprocess
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

from tools.workbench.shell import CHECKOUT, quietly, say
from tools.workbench.dependencies import HOST

DELIVERABLES = {"engine", "worker", "bootstrap", "ui"}
TIDIED = ("src/", "standins/", "sample/")


def _files(paths=()):
    listed = quietly("git", "ls-files", "--cached", "--others", "--exclude-standard", "--", *paths, cwd=CHECKOUT)
    return [name for name in listed.splitlines() if name.endswith((".h", ".c", ".cpp")) and (CHECKOUT / name).exists()]


def _complaints(commands):
    """Runs the commands side by side, and returns the output of those that fail."""

    def run(command):
        done = subprocess.run(command, cwd=CHECKOUT, capture_output=True, text=True, errors="replace")
        return done.stdout + done.stderr if done.returncode != 0 else None

    with ThreadPoolExecutor(os.cpu_count()) as pool:
        return [output for output in pool.map(run, commands) if output is not None]


def _clang_format(files, *options):
    batch = 50
    return _complaints(["clang-format", *options, *files[at:at + batch]] for at in range(0, len(files), batch))


def reformat():
    if complaints := _clang_format(_files(), "-i"):
        raise RuntimeError("\n".join(complaints))


def _layering(files):
    layers = re.findall(r"^kiv_library\((\w+)", (CHECKOUT / "src/CMakeLists.txt").read_text(), re.MULTILINE)
    complaints = []
    for name in (name for name in files if name.startswith("src/")):
        own = Path(name).parts[1]
        allowed = {own} | set(layers[:layers.index(own)]) - DELIVERABLES
        for included in re.findall(r'^#include "(\w+)/', (CHECKOUT / name).read_text(), re.MULTILINE):
            if included in layers and included not in allowed:
                complaints.append(f"{name}: {own} must not include from {included}")
    return complaints


def _clang_tidy(tree, files):
    headers = Path(quietly(f"{HOST}-g++-posix", "-print-file-name=include/c++").strip())
    target = [f"--target={HOST}", "-std=c++20", "-msse2", "-w",
              *(f"-isystem{folder}" for folder in (headers, headers / HOST, headers / "backward"))]
    commands = {}
    for unit in json.loads((tree.folder / "compile_commands.json").read_text()):
        name = os.path.relpath(unit["file"], CHECKOUT)
        if name in files and name.startswith(TIDIED):
            flags = shlex.split(unit["command"].replace("-isystem ", "-isystem"))
            commands[name] = ["clang-tidy", "--quiet", name, "--", *target,
                              *(flag for flag in flags if flag.startswith(("-D", "-I", "-isystem")))]
    return _complaints(commands.values())


def check(tree, paths):
    files = _files(paths)
    say(f"Checking {len(files)} files")
    complaints = _clang_format(files, "--dry-run", "--Werror") + _layering(files) + _clang_tidy(tree, set(files))
    print("\n".join(complaints) or "No complaints.")
    return not complaints
