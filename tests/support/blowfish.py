"""Python's Blowfish, turned to read each half of a block as a little-endian number, as the setup's does."""

import array
import warnings

from cryptography.hazmat.primitives.ciphers import Cipher, modes

with warnings.catch_warnings(action="ignore"):
    from cryptography.hazmat.primitives.ciphers.algorithms import Blowfish


def _swapped(data):
    words = array.array("I", data)
    words.byteswap()
    return words.tobytes()


def encrypt(key, data):
    return _swapped(Cipher(Blowfish(key), modes.ECB()).encryptor().update(_swapped(data)))


def decrypt(key, data):
    return _swapped(Cipher(Blowfish(key), modes.ECB()).decryptor().update(_swapped(data)))
