"""The example of docs/python.md is the script python/examples/pga_distance.py, and it runs."""
import pydoc
import re
import subprocess
import sys

import duvore
from conftest import SOURCE_DIR

SCRIPT = "python/examples/pga_distance.py"


def test_the_documented_example_is_the_script_and_runs(tmp_path):
    doc = (SOURCE_DIR / "docs" / "python.md").read_text()
    block = re.search(r"<!-- " + re.escape(SCRIPT) + r" -->\n```python\n(.*?)```", doc, re.S)
    assert block, f"docs/python.md shows {SCRIPT} after a line <!-- {SCRIPT} -->"
    assert block.group(1) == (SOURCE_DIR / SCRIPT).read_text()
    figure = tmp_path / "pga-distance.png"
    done = subprocess.run([sys.executable, SCRIPT, "examples/varnak2x-in.csv", str(figure)],
                          cwd=SOURCE_DIR, capture_output=True, text=True)
    assert done.returncode == 0, done.stderr
    assert "238 sites" in done.stdout and figure.read_bytes().startswith(b"\x89PNG")
    assert "![" in doc and (SOURCE_DIR / "docs" / "python-pga-distance.png").is_file()


def test_help_shows_the_docstrings():
    text = "".join(pydoc.render_doc(m, renderer=pydoc.plaintext) for m in (duvore, duvore.gmpe))
    for expected in ("read_scenario(path: str)", "class InputError", "class Spectra",
                     "the GIL released", "bssa14(", "realization_seeds("):
        assert expected in text, expected
