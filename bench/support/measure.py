"""The Python side of measure.h, for benchmarks that drive whole programs."""

import time


def seconds(work):
    start = time.perf_counter()
    work()
    return time.perf_counter() - start


def report(what, ours, yardstick, target):
    ratio = ours / yardstick
    print(f"{what:<56} {ours * 1000:9.1f} ms / {yardstick * 1000:9.1f} ms = {ratio:5.2f}  "
          f"(target {target:.2f}{'' if ratio <= target else ', missed'})", flush=True)


def compare(what, target, ours, yardstick, rounds=3):
    times = [(seconds(ours), seconds(yardstick)) for _ in range(rounds)]
    report(what, *map(min, zip(*times)), target)
