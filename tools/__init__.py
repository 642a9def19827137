"""Kiv Setup's tools: the workbench behind ./dev, the packers, the log reader and the Wine runner."""
