"""What the host's file system saw happen to some folders and their entries, by inotify.

Every file operation of a Wine prefix is done by its wineserver before the program goes on, so once the program has
ended, all that it did is waiting to be read: no waiting for time is needed.
"""

import ctypes
import os
import struct

KINDS = {0x1: "access", 0x2: "modify", 0x4: "attrib", 0x8: "close_write", 0x10: "close_nowrite", 0x20: "open",
         0x40: "moved_from", 0x80: "moved_to", 0x100: "create", 0x200: "delete", 0x400: "delete_self",
         0x800: "move_self"}
EVERY_KIND = sum(KINDS)
_libc = ctypes.CDLL(None, use_errno=True)


class FileEvents:
    """Watches folders from its making; `taken()` gives (folder, kind, name) for each event since the last call.

    An event of the folder itself has the name "", one of an entry in it the entry's name. A listing is an "access".
    """

    def __init__(self, *folders):
        self._fd = _libc.inotify_init1(os.O_NONBLOCK | os.O_CLOEXEC)
        assert self._fd >= 0, os.strerror(ctypes.get_errno())
        self._folders = {}
        for folder in folders:
            watch = _libc.inotify_add_watch(self._fd, os.fsencode(folder), EVERY_KIND)
            assert watch >= 0, (folder, os.strerror(ctypes.get_errno()))
            self._folders[watch] = folder

    def taken(self):
        data = b""
        while True:
            try:
                data += os.read(self._fd, 1 << 16)
            except BlockingIOError:
                break
        events = []
        while data:
            watch, mask, _, length = struct.unpack_from("iIII", data)
            name = data[16:16 + length].rstrip(b"\0").decode()
            events += [(self._folders.get(watch), kind, name) for bit, kind in KINDS.items() if mask & bit]
            data = data[16 + length:]
        return events

    def close(self):
        os.close(self._fd)

    def __enter__(self):
        return self

    def __exit__(self, *_):
        self.close()
