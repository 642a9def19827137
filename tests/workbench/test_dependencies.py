"""When the cross-built libraries are built again."""

from tools.workbench import debian, dependencies

# Debian builds zlib for Windows itself, from the source that minizip comes from.
SOURCES = {"openssl": "openssl", "curl": "curl", "zlib": "libz-mingw-w64-dev", "bzip2": "bzip2", "7zip": "7zip"}


def test_an_update_of_any_source_builds_the_libraries_again(monkeypatch):
    keys = set()
    monkeypatch.setattr(dependencies, "entry", lambda name, key, make: keys.add(repr(key)))
    for updated in [None, *SOURCES.values()]:
        def version(package, updated=updated):
            return "2" if package == updated else "1"
        monkeypatch.setattr(debian, "version", version)
        monkeypatch.setattr(debian, "offered_versions", lambda packages, version=version: {
            package: version(package) for package in packages})
        dependencies.prefix()
    assert len(keys) == 1 + len(SOURCES)


def test_the_offered_versions_are_asked_again_only_when_the_package_lists_change(monkeypatch, tmp_path):
    """Reading the lists takes a second, and every command needs the versions."""
    lists, asked = tmp_path / "lists", []
    lists.mkdir()
    (lists / "main_Packages").write_text("1")
    monkeypatch.setattr(debian, "LISTS", lists)
    monkeypatch.setattr(debian, "CACHE", tmp_path / "cache")
    monkeypatch.setattr(debian, "quietly", lambda *command: asked.append(command) or (
        f"curl:\n  Installed: (none)\n  Candidate: 7.{len(asked)}\n7zip:\n  Candidate: 22\n"))
    answers = [debian.offered_versions(["curl", "7zip", "none"]) for _ in range(2)]
    (lists / "main_Packages").write_text("22")
    answers.append(debian.offered_versions(["curl", "7zip", "none"]))
    assert answers == [{"curl": "7.1", "7zip": "22", "none": None}] * 2 + [{"curl": "7.2", "7zip": "22", "none": None}]
    assert asked == [("apt-cache", "policy", "curl", "7zip", "none")] * 2
