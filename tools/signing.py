"""Authenticode signatures, made by osslsigncode. The setup accepts only those that carry a time stamp."""

import argparse
from pathlib import Path

from tools.certificates import Identity
from tools.workbench import debian
from tools.workbench.shell import quietly


def osslsigncode():
    """Debian 12's own version cannot stamp the time without a server."""
    return debian.backported_program("osslsigncode", "osslsigncode")


def sign(source, target, signer, time_stamper, digest="sha256"):
    """time_stamper is an Identity, the address of an RFC 3161 server, or None for no time stamp."""
    if isinstance(time_stamper, Identity):
        stamp = ["-TSA-certs", time_stamper.certificate, "-TSA-key", time_stamper.key]
    else:
        stamp = ["-ts", time_stamper] if time_stamper else []
    Path(target).unlink(missing_ok=True)
    quietly(osslsigncode(), "sign", "-h", digest, "-certs", signer.certificate, "-key", signer.key, *stamp,
            "-in", source, "-out", target)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--certificate", type=Path, required=True)
    parser.add_argument("--key", type=Path, required=True)
    parser.add_argument("--time-stamper", required=True, help="a server's address, or the stem of a .pem and .key pair")
    parser.add_argument("source", type=Path)
    parser.add_argument("target", type=Path)
    options = parser.parse_args()
    stamper = options.time_stamper if "://" in options.time_stamper else Identity.at(options.time_stamper)
    options.target.parent.mkdir(parents=True, exist_ok=True)
    sign(options.source, options.target, Identity(options.certificate, options.key), stamper)


if __name__ == "__main__":
    main()
