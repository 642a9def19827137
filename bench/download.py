"""Downloads 200 MiB to a file, with the HTTP client and with the curl program of the same build."""

import os
from pathlib import Path

from bench.support.measure import compare
from tests.support.http_server import HttpServer
from tools.wine import Prefix
from tools.workbench.tree import BuildTree

MIB = 1 << 20
build = BuildTree.current()

with Prefix() as wine, HttpServer() as server:
    source, saved = wine.drive_c / "source", wine.drive_c / "saved"
    server.routes.update({"/small": os.urandom(MIB), "/large": source})
    source.write_bytes(server.routes["/small"] * 200)

    def download(size, *command):
        output = wine.run(*command, saved).check().text
        assert saved.stat().st_size == size
        saved.unlink()
        return output

    def ours(path="/large", size=200 * MIB):
        return int(download(size, build.bench / "download_bench.exe", server.url(path)))

    def curl():
        download(200 * MIB, Path(build.settings["KIV_LIBRARIES"]) / "bin/curl.exe", "-s", server.url("/large"), "-o")

    compare("200 MiB to a file / curl", 1.1, ours, curl, rounds=5)
    small, large = ours("/small", MIB) / MIB, ours() / MIB
    print(f"peak memory, 200 MiB less 1 MiB: {large:.1f} - {small:.1f} = {large - small:.1f} MiB (target 8)")
