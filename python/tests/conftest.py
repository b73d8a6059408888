"""Fixtures of the module's tests: the built programs and a run of the shipped example.

ctest runs these tests with the module's interpreter and sets PYTHONPATH to the build's python/
folder, DUVORE_SOURCE_DIR and the programs' paths (cmake/python.cmake).
"""
import os
import shutil
import subprocess
from pathlib import Path

import pytest

SOURCE_DIR = Path(os.environ.get("DUVORE_SOURCE_DIR", Path(__file__).resolve().parents[2]))
EXAMPLE = SOURCE_DIR / "examples" / "varnak2x-in.csv"


def program(name):
    path = os.environ.get(name)
    if not path:
        pytest.fail(f"{name} is not set (run the tests through ctest)")
    return path


def run_program(folder, input_name="varnak2x-in.csv"):
    """duvore2013 in `folder` on `input_name`, as a user runs it."""
    return subprocess.run([program("DUVORE_PROGRAM_EXECUTABLE")], cwd=folder,
                          input=input_name + "\n", capture_output=True, text=True)


def run_wave(folder, *args):
    return subprocess.run([program("DUVORE_WAVE_EXECUTABLE"), *args], cwd=folder,
                          capture_output=True, text=True)


@pytest.fixture(scope="module")
def example_run(tmp_path_factory):
    """A folder with the shipped example and the outputs of duvore2013 on it."""
    folder = tmp_path_factory.mktemp("example")
    shutil.copy(EXAMPLE, folder / "varnak2x-in.csv")
    done = run_program(folder)
    assert done.returncode == 0, done.stderr
    (folder / "console.txt").write_text(done.stdout)
    return folder


def csv_table(path):
    """The rows of a CSV file of duvore-wave without its '#' header lines: (columns, rows)."""
    lines = [l for l in Path(path).read_text().splitlines() if not l.startswith("#")]
    return lines[0].split(","), [l.split(",") for l in lines[1:]]


def printed(value, digits):
    """`value` rounded to `digits` significant digits, as the E format of the files prints it."""
    return float(f"{value:.{digits - 1}e}")
