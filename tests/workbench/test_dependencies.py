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
        monkeypatch.setattr(debian, "offered_version", version)
        dependencies.prefix()
    assert len(keys) == 1 + len(SOURCES)
