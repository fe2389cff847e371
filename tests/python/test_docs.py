"""docs/agents.md's tables are the package's own: the observation's fields and the scenarios."""

import pathlib
import re

import pitchcraft

DOC = pathlib.Path(__file__).resolve().parents[2] / "docs" / "agents.md"


def table_rows(heading):
    text = DOC.read_text()
    section = text.split(f"## {heading}\n", 1)[1].split("\n## ", 1)[0]
    rows = [line for line in section.splitlines() if line.startswith("| ")][1:]  # past the head
    return [[cell.strip().strip("`") for cell in row.strip("|").split("|")] for row in rows]


def test_observation_table_is_observation_fields():
    rows = table_rows("Observations")
    expected = [[f.name, str(f.offset), str(f.size), f.meaning] for f in pitchcraft.observation_fields()]
    assert rows == expected, "regenerate it: python -m pitchcraft._doc_tables"


def test_scenario_list_is_scenario_names():
    names = [row[0] for row in table_rows("Scenarios")]
    assert names == pitchcraft.scenario_names()


def test_action_table_has_every_direction_and_kick():
    rows = table_rows("Actions")
    assert [r[0] for r in rows] == [f"direction {d}" for d in range(pitchcraft.DIRECTIONS)] + [
        f"kick {k}" for k in range(pitchcraft.KICKS)]
    assert re.search(r"MultiDiscrete\(\[9, 5\]\)", DOC.read_text())


def test_the_guides_examples_run(tmp_path, monkeypatch):
    """Every Python block of the guide, in order, in a scratch folder: the quick start's whole
    match and its replay, the registry, the vector and the PettingZoo loops."""
    blocks = re.findall(r"```python\n(.*?)```", DOC.read_text(), re.S)
    assert len(blocks) >= 4
    monkeypatch.chdir(tmp_path)
    for block in blocks:
        exec(compile(block, str(DOC), "exec"), {})
    assert (tmp_path / "replay.html").stat().st_size > 0 and (tmp_path / "replay.jsonl").stat().st_size > 0
