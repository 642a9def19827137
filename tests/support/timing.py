"""The Python side of timing.h: times of two works compared in one run. The two take turns, each as often as the other,
and their medians are compared, which a sample that the load slowed does not move. Tests take the growth of a work with
its input this way, and bench/support/measure.py reports benchmarks."""

import statistics
import time

# As in timing.h: the larger input is GROWTH_SIZE_RATIO times the smaller one, and linear work stays below
# LINEAR_GROWTH_BOUND, half what work for each pair takes and twice what linear work does.
GROWTH_SIZE_RATIO = 4
LINEAR_GROWTH_BOUND = 8
GROWTH_ROUNDS = 5
# A sample repeats a work that takes less until it lasts so long, so that a short work rises above the noise.
SHORTEST_SAMPLE = 0.2


def seconds(work, clock=time.perf_counter):
    """The time that a work takes on the clock; or by time.process_time, the processor time, which, as in timing.h, does
    not grow while the work waits for a core that other programs hold."""
    start = clock()
    work()
    return clock() - start


def alternate(*works, rounds=5):
    """Runs the works in turn, `rounds` times each, and gives what each returned, a list for each work."""
    results = [[] for _ in works]
    for _ in range(rounds):
        for work, kept in zip(works, results):
            kept.append(work())
    return results


def _sampler(work, clock):
    """The time of one run of the work in a sample of at least SHORTEST_SAMPLE. As in timing.h, the number of runs
    doubles, untimed, until a sample lasts that long by the clock that counts it."""
    runs = 1
    while seconds(lambda: [work() for _ in range(runs)], clock) < SHORTEST_SAMPLE:
        runs *= 2
    return lambda: seconds(lambda: [work() for _ in range(runs)], clock) / runs


def time_growth(smaller, larger):
    """How the processor time of a work grows with its input: the median time of `larger` over that of `smaller`."""
    samplers = (_sampler(work, time.process_time) for work in (smaller, larger))
    smaller_times, larger_times = alternate(*samplers, rounds=GROWTH_ROUNDS)
    return statistics.median(larger_times) / statistics.median(smaller_times)


def growth_in_steps(smallest, make):
    """As GrowthInSteps in timing.h: the growth of the work that `make(count)` gives, from `smallest` on in three steps
    of GROWTH_SIZE_RATIO, a dict by the smaller size of each. A square cost that fixed costs hide at the smaller sizes
    shows at the larger ones."""
    sizes = [smallest * GROWTH_SIZE_RATIO ** step for step in range(4)]
    return {smaller: time_growth(make(smaller), make(larger)) for smaller, larger in zip(sizes, sizes[1:])}
