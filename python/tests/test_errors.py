"""Errors arrive as the documented exceptions, with the programs' messages."""
import shutil
import warnings

import pytest

import duvore
from conftest import EXAMPLE, run_program, run_wave


def example_lines():
    return EXAMPLE.read_text().splitlines()


def bad_time_step(lines):
    lines[2] = "abc,4096"
    return lines


def too_many_subfaults(lines):
    lines[10] = "30000,15000,20,11,4"  # 220 sub-faults, above the capacity of 203
    return lines


@pytest.mark.parametrize("edit, error, status", [(bad_time_step, duvore.InputError, 2),
                                                 (too_many_subfaults, duvore.RunStop, 1)])
def test_input_errors_and_stops_carry_the_program_s_message(tmp_path, monkeypatch, edit, error,
                                                             status):
    (tmp_path / "varnak2x-in.csv").write_text("\n".join(edit(example_lines())) + "\n")
    done = run_program(tmp_path)
    assert done.returncode == status
    monkeypatch.chdir(tmp_path)
    with pytest.raises(error) as caught:
        duvore.read_scenario("varnak2x-in.csv")
    assert isinstance(caught.value, duvore.Error)
    message = str(caught.value)
    if error is duvore.InputError:
        # Standard error: "duvore2013: varnak2x-in.csv:3: cannot read the time step: ..."
        assert done.stderr == "duvore2013: " + message + "\n"
        assert isinstance(caught.value, ValueError)
        assert (caught.value.filename, caught.value.lineno) == ("varnak2x-in.csv", 3)
    else:
        # The stop's records, as the console shows them.
        assert "NF.GT.MFL" in message and message in done.stdout
        assert isinstance(caught.value, RuntimeError)


def test_missing_files_warnings_and_bad_values(tmp_path, monkeypatch, example_run):
    monkeypatch.chdir(tmp_path)
    with pytest.raises(duvore.InputError) as caught:
        duvore.read_scenario("nosuch.csv")
    assert str(caught.value) == "nosuch.csv: cannot open the input file: No such file or directory"
    assert (caught.value.filename, caught.value.lineno) == ("nosuch.csv", None)

    # The reader's warning (a read continued on the next line) as the program prints it.
    lines = example_lines()
    lines[-1] = "3,50000,30000"  # the Z of the last point on a line of its own
    (tmp_path / "varnak2x-in.csv").write_text("\n".join(lines + ["0"]) + "\n")
    done = run_program(tmp_path)
    with warnings.catch_warnings(record=True) as caught_warnings:
        warnings.simplefilter("always")
        duvore.read_scenario("varnak2x-in.csv")
    assert [str(w.message) + "\n" for w in caught_warnings] == [done.stderr]
    assert caught_warnings[0].category is UserWarning

    # A damaged result file and a missing site table, with duvore-wave's messages.
    shutil.copy(example_run / "grfault.axyz", tmp_path / "grfault.axyz")
    (tmp_path / "cut.axyz").write_text((tmp_path / "grfault.axyz").read_text()[:2000])
    for args, call in [(["cut.axyz", "--sign", "changed"],
                        lambda: duvore.read_result_file("cut.axyz", sign="changed")),
                       (["grfault.axyz", "--sign", "changed", "--site", "nosuch.csv"],
                        lambda: duvore.records(duvore.read_result_file("grfault.axyz", "changed"),
                                               site="nosuch.csv"))]:
        done = run_wave(tmp_path, *args)
        assert done.returncode == 2
        with pytest.raises(duvore.InputError) as caught:
            call()
        assert done.stderr == "duvore-wave: " + str(caught.value) + "\n"
    assert caught.value.filename == "nosuch.csv"

    # Values out of range: ValueError with what was wrong.
    g = duvore.read_result_file("grfault.axyz", sign="changed")
    for call in [lambda: duvore.records(g, kappa=-1), lambda: duvore.records(g, highpass=0),
                 lambda: duvore.intensity_measures(duvore.records(g), damping=1),
                 lambda: duvore.spectra(duvore.read_scenario(str(EXAMPLE)), [[1, 2]]),
                 lambda: duvore.gmpe.bssa14("PGD", 6, 10)]:
        with pytest.raises(ValueError):
            call()
