"""The GIL is released while the module computes: another Python thread runs meanwhile."""
import threading
import time

import numpy as np

import duvore
from conftest import EXAMPLE


def test_python_runs_in_another_thread_while_spectra_compute():
    s = duvore.read_scenario(str(EXAMPLE))
    # 600 points: about 40 million terms, a second or so on two cores.
    x, y = np.meshgrid(np.linspace(-20e3, 50e3, 30), np.linspace(-25e3, 25e3, 20))
    points = np.column_stack([x.ravel(), y.ravel(), np.zeros(x.size)])
    entered, finished = threading.Event(), threading.Event()
    span = {}

    def simulate():
        entered.set()
        t0 = time.monotonic()
        duvore.spectra(s, points)
        span["call"] = time.monotonic() - t0
        finished.set()

    worker = threading.Thread(target=simulate)
    worker.start()
    entered.wait()
    # Python work of a few tens of milliseconds. With the GIL held through the call, this thread
    # would get at most one switch interval (5 ms) before the call and then wait for its end.
    t0 = time.monotonic()
    total = sum(i * i for i in range(300_000))
    span["work"] = time.monotonic() - t0
    done_first = not finished.is_set()
    worker.join()
    assert total > 0
    assert done_first, f"the work took {span['work']:.3f} s, the call {span['call']:.3f} s"
    assert span["work"] < span["call"]
