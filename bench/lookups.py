"""Where one list is looked up in another, four times as many against once: the headers that a product keeps and the
order of products that require one another (lookups.cpp), and an entry of a control file chosen for each of as many
components as it has entries, up to the limit."""

from bench.support.measure import report
from tools.packages import Offer, control_file
from tools.wine import Prefix
from tools.workbench.tree import BuildTree

TARGET = 5
build = BuildTree.current()
limit = int(build.settings["KIV_CONTROL_FILE_ENTRY_LIMIT"])

with Prefix() as wine:
    print(wine.run(build.bench / "lookups_bench.exe", timeout=900).check().text, end="", flush=True)
    paths = []
    for count in (limit // 4, limit):
        paths.append(wine.drive_c / f"{count}.ctf")
        paths[-1].write_bytes(control_file([Offer(f"p{n}.bin", 1, f"c{n}", 1) for n in range(count)]))
    answer = dict(field.split("=") for field in wine.run(build.tests / "package_probe.exe", "choosing",
                                                         *map(wine.name, paths), timeout=900).check().text.split())
    assert answer["result"] == "0", answer
    report("an entry for each component, four times as many / once", float(answer["larger"]),
           float(answer["smaller"]), TARGET)
