"""Prints docs/agents.md's observation table from observation_fields(), for pasting when the
layout changes (tests/python/test_docs.py holds the document to it):
python -m pitchcraft._doc_tables"""

from . import observation_fields


def observation_table():
    rows = ["| field | offset | size | meaning |", "|---|---|---|---|"]
    rows += [f"| `{f.name}` | {f.offset} | {f.size} | {f.meaning} |" for f in observation_fields()]
    return "\n".join(rows)


if __name__ == "__main__":
    print(observation_table())
