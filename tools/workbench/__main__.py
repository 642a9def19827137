"""Builds, tests and runs Kiv Setup. Every command first installs what the machine lacks."""

import argparse
import os
import subprocess
import sys
from pathlib import Path

from tools.wine import __main__ as wine
from tools.wine import installation
from tools.workbench import debian, lint
from tools.workbench.shell import CHECKOUT, say
from tools.workbench.tree import BuildTree


def build(tree, options):
    """the binaries, in build/bin"""
    tree.build(*options.targets)


def test(tree, options):
    """all tests, or those in the folders of one name (base, trust, e2e)"""
    installation.template()
    tree.build(*([f"tests-{options.label}"] if options.label else []))
    chosen = ["--label-regex", f"^{options.label}$"] if options.label else []
    return subprocess.call(["ctest", "--test-dir", tree.folder, "--output-on-failure", "--no-tests=error",
                            "--no-label-summary", "--parallel", str(os.cpu_count()), *chosen,
                            "--tests-regex", options.only], stdin=subprocess.DEVNULL)


def demo(tree, options):
    """install the sample products with the real setup: by hand on a display, else by itself with screenshots;
    --keep keeps the prefix, and --installed OPTION... runs its installed setup (./dev demo --help)"""
    tree.build("sample", "browser_relay", "message_box_probe")
    return subprocess.call([sys.executable, "-m", "tools.demo", *options.demo_options], cwd=CHECKOUT)


def run(tree, options):
    """one Windows program in a scratch prefix, with its output and its full exit code"""
    places = [Path(options.program), *(tree.folder / folder / options.program for folder in ("bin", "tests", "bench"))]
    program = next((place for place in places if place.is_file()), None)
    if not program:
        raise RuntimeError(f"{options.program} is neither here nor in the build tree")
    return wine.main(["--display", str(program), *options.arguments])


def check(tree, options):
    """formatting, layering and clang-tidy, for everything or for some folders"""
    tree.configure()
    return 0 if lint.check(tree, options.paths) else 1


def reformat(_tree, _options):
    """rewrite the C++ files in the project's format"""
    lint.reformat()


def bench(tree, options):
    """the benchmarks, or one of them: each line has both times and their ratio"""
    folder = CHECKOUT / "bench"
    names = [options.name] if options.name else sorted({path.stem for path in folder.glob("*.[cp][py]*")})
    tree.build(*(f"bench-{name}" for name in names))
    for name in names:
        say(name)
        script = (folder / f"{name}.py").exists()
        module = [f"bench.{name}"] if script else ["tools.wine", tree.folder / f"bench/{name}_bench.exe"]
        subprocess.run([sys.executable, "-m", *module], check=True)


def parse_arguments():
    parser = argparse.ArgumentParser(prog="./dev", description=__doc__)
    parser.add_argument("--preset", choices=BuildTree.FOLDERS, default="release",
                        help="release is what ships; checked traps undefined behaviour")
    commands = parser.add_subparsers(metavar="COMMAND")

    def add(name, command, **settings):
        subparser = commands.add_parser(name, help=command.__doc__, description=command.__doc__, **settings)
        subparser.set_defaults(command=command)
        return subparser

    add("build", build).add_argument("targets", nargs="*", metavar="TARGET")
    # Its options, --help too, are the demo's own.
    add("demo", demo, add_help=False)
    testing = add("test", test)
    testing.add_argument("label", nargs="?", metavar="LABEL")
    testing.add_argument("--only", default=".", metavar="PATTERN", help="only the programs and scripts whose names match")
    running = add("run", run)
    running.add_argument("program", metavar="PROGRAM.exe")
    running.add_argument("arguments", nargs=argparse.REMAINDER, metavar="ARGS")
    add("lint", check).add_argument("paths", nargs="*", metavar="PATH")
    add("format", reformat)
    add("bench", bench).add_argument("name", nargs="?", metavar="NAME")

    parser.error = lambda message: parser.exit(2, f"{parser.format_help()}\n{message}\n")
    options, options.demo_options = parser.parse_known_args()
    if "command" not in options:
        parser.error("Name a command.")
    if options.demo_options and options.command is not demo:
        parser.error(f"unrecognized arguments: {' '.join(options.demo_options)}")
    return options


def main():
    options = parse_arguments()
    tree = BuildTree.of_preset(options.preset)
    os.environ["KIV_BUILD"] = str(tree.folder)
    try:
        debian.install_missing()
        return options.command(tree, options)
    except (RuntimeError, subprocess.CalledProcessError) as error:
        return str(error)


sys.exit(main())
