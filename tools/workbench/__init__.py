"""What ./dev does: prepare the machine, build, test, lint and measure."""
