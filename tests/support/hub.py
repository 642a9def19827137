"""The stand-in for the hub's library, jappapix.dll, as the tests see it."""

KEY = r"HKLM\Software\Kiv\Jyx"


def register(wine, build):
    wine.builtin("reg", "add", KEY, "/v", "AppApi1_x86", "/d", wine.name(build.tests / "jappapix.dll"), "/f").check()


def take_calls(wine):
    """The calls since the last look, each as its name and its text."""
    log = wine.drive_c / "hub.log"
    lines = log.read_text().splitlines() if log.exists() else []
    log.unlink(missing_ok=True)
    return [tuple(line.split(" ", 1)) for line in lines]
