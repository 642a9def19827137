"""The Python side of measure.h, for benchmarks that drive whole programs: the works take turns, each as often as the
others, and their medians are compared."""

import statistics

from tests.support.timing import alternate, seconds


def report(what, ours, yardstick, target):
    ratio = ours / yardstick
    print(f"{what:<56} {ours * 1000:9.1f} ms / {yardstick * 1000:9.1f} ms = {ratio:5.2f}  "
          f"(target {target:.2f}{'' if ratio <= target else ', missed'})", flush=True)


def median_by(results, key=lambda result: result):
    """The result in the middle by `key`: with an even count, the lower of the two."""
    return sorted(results, key=key)[(len(results) - 1) // 2]


def compare(what, target, ours, yardstick, rounds=5):
    times = alternate(lambda: seconds(ours), lambda: seconds(yardstick), rounds=rounds)
    report(what, *map(statistics.median, times), target)
