"""Runs Windows programs in scratch Wine prefixes."""

from tools.wine.prefix import Prefix, Process, Result, host_processes, wait_until, windows_path

__all__ = ["Prefix", "Process", "Result", "host_processes", "wait_until", "windows_path"]
