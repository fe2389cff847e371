"""The table of scripts/bench_agents.sh: the agents' figures beside their goals and the peer.

Reads the folder that the script filled: cpp.json (Google Benchmark's JSON of
pitchcraft_agents_bench), python.txt (bench/agents_python.py) and peer_*.txt
(bench/peer/peer_football.py). Standard library only; a part that is missing or failed is
named with its error instead of its figures.
"""

from __future__ import annotations

import json
import sys
from pathlib import Path

FPS = 30  # host frames per second of match time: a match frame is 1/30 s of play
GOAL_PER_CORE = 350_000  # agent steps a second per core
GOAL_EFFICIENCY = 0.9  # of the one-thread rate per core, on every core
GOAL_OVERHEAD = 0.25  # of the match frame
GOAL_PEER = 1000  # times the peer's seconds of play per core


def medians(path: Path) -> tuple[dict[str, dict], dict[str, str]]:
    """The medians by run, and the errors of the runs that stopped with one."""
    data = json.loads(path.read_text())
    errors = {b["run_name"]: b.get("error_message", "") for b in data["benchmarks"] if b.get("error_occurred")}
    runs = {b["run_name"]: b for b in data["benchmarks"]
            if b.get("aggregate_name", "median") == "median" and not b.get("error_occurred")}
    return runs, errors


UNITS = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}


def real_seconds(run: dict) -> float:
    return run["real_time"] * UNITS[run.get("time_unit", "ns")]


def key_values(path: Path) -> dict[str, str]:
    values = {}
    for line in path.read_text().splitlines():
        key, _, value = line.partition(" ")
        values[key] = value
    return values


def runs(path: Path, kind: str) -> list[dict[str, str]]:
    found = []
    for line in path.read_text().splitlines():
        words = line.split()
        if words and words[0] == kind:
            found.append(dict(w.split("=", 1) for w in words[1:]))
    return found


def ns(seconds: float) -> str:
    return f"{seconds * 1e9:,.0f} ns".replace(",", " ")


def count(value: float) -> str:
    return f"{value:,.0f}".replace(",", " ")


def met(ok: bool) -> str:
    return "met" if ok else "not met"


def main() -> None:
    folder = Path(sys.argv[1])
    rows: list[tuple[str, str, str]] = []
    frame = None
    # Seconds of play a second per core, of one agent a match (the peer's like) and of the most
    # agents a match: one match on one thread, more on one thread, on the most threads.
    play_per_core: dict[str, float] = {}
    one_match_step = None  # the C++ step of one match, 22 agents, on one thread
    frame_share = None  # the share of that step's time inside its match frame (perf)

    cpp = folder / "cpp.json"
    if cpp.exists():
        m, errors = medians(cpp)
        for name, message in sorted(errors.items()):
            rows.append((name, "error: " + message, "-"))
        frame_run = m.get("BM_MatchFrame")
        step_run = m.get("BM_MatchEngineStep/manual_time")
        if frame_run:
            frame = real_seconds(frame_run)
            rows.append(("a match frame, one in-process match, 11 a side (engine step, host physics)", ns(frame), "-"))
        if step_run:
            rows.append(("  of which the engine's step", ns(real_seconds(step_run)), "-"))
        env_runs = sorted((b for name, b in m.items() if name.startswith("BM_VectorEnvStep/")),
                          key=lambda b: (int(b.get("frame_skip", 1)), int(b["agents"]),
                                         int(b["matches"]) // int(b["env_threads"]), int(b["env_threads"])))
        most_agents = max((int(b["agents"]) for b in env_runs), default=0)
        one: dict[tuple[int, int], float] = {}  # one thread's agent steps a second, by agents and matches
        for b in env_runs:
            agents, threads, matches = int(b["agents"]), int(b["env_threads"]), int(b["matches"])
            skip = int(b.get("frame_skip", 1))
            seconds = real_seconds(b)
            per_core = matches * agents / seconds / threads
            frame_per_core = seconds * threads / matches / skip
            if skip != 1:
                # Acting every skip frames: seconds of play beside the peer's, and the frame's cost.
                rows.append((f"vector env, {agents} agent(s) a match acting every {skip} frames ({skip / FPS:.2f} s), "
                             f"{matches} match(es) on {threads} thread(s)",
                             f"{count(per_core * threads)} agent steps/s, {ns(frame_per_core)} a match frame per core"
                             + (f", {(frame_per_core - frame) / frame:+.2f} against BM_MatchFrame's" if frame else ""),
                             "-"))
                play_per_core[f"{agents} agent(s) a match acting every {skip} frames, one match on one thread"] = \
                    per_core * skip / agents / FPS
                continue
            key = (agents, matches // threads)
            if threads == 1:
                one[key] = per_core
            what = f"vector env, {agents} agents a match, {matches} match(es) on {threads} thread(s)"
            figure = (f"{count(per_core * threads)} agent steps/s, {count(per_core)} per core, "
                      f"{ns(frame_per_core)} a match frame per core")
            goal = f"{count(GOAL_PER_CORE)} per core: {met(per_core >= GOAL_PER_CORE)}"
            if threads > 1 and key in one:
                efficiency = per_core / one[key]
                figure += f", {efficiency:.2f} of one thread's per core"
                goal += f"; {GOAL_EFFICIENCY}: {met(efficiency >= GOAL_EFFICIENCY)}"
            elif threads == 1 and frame:
                figure += f", {(frame_per_core - frame) / frame:+.2f} against BM_MatchFrame's"
            if matches == 1 and agents == 22:
                one_match_step = seconds
            rows.append((what, figure, goal))
            if agents in (1, most_agents):
                where = ("one match on one thread" if matches == 1 else "one thread" if threads == 1
                         else "the most threads")
                label = "1 agent a match (Person)" if agents == 1 else f"{agents} agents a match"
                play_per_core[f"{label}, {where}"] = per_core / agents / FPS
    else:
        rows.append(("the C++ benchmarks", "not run: " + (folder / "cpp.error").read_text().strip()
                     if (folder / "cpp.error").exists() else "not run", "-"))

    instructions = folder / "instructions.txt"
    if instructions.exists():
        counts: dict[str, dict[str, float]] = {}  # by mode: lines "MODE FUNCTION TOTAL STEPS"
        for line in instructions.read_text().splitlines():
            head, total, steps = line.rsplit(" ", 2)
            mode, function = head.split(" ", 1)
            counts.setdefault(mode, {})[function.split("(")[0].split("::")[-1]] = int(total) / int(steps)
        for mode, c in counts.items():
            step, frame_i, engine = c.get("step"), c.get("playFrame"), c.get("matchUpdate")
            label = {"Person": "1 agent (Person)", "Team0": "11 agents"}.get(mode, "22 agents")
            if step and frame_i:
                share = (step - frame_i) / frame_i
                rows.append((f"instructions a step, one match, {label} (callgrind)",
                             f"the environment's step {count(step)}, its match frame {count(frame_i)}"
                             + (f" (the engine's step {count(engine)})" if engine else "")
                             + f": the environment {share:+.2f} of the frame",
                             f"overhead {GOAL_OVERHEAD}: {met(share <= GOAL_OVERHEAD)}"))

    perf = folder / "perf.txt"
    if perf.exists():
        shares = {}
        for line in perf.read_text().splitlines():
            words = line.split()
            if len(words) >= 4 and words[0].endswith("%"):
                name = " ".join(words[3:]).split(" -")[0].strip()
                for key in ("BM_VectorEnvStep", "MatchDriver::play", "Game::gameUpdate", "VectorEnv::Impl::observe"):
                    if name.endswith(key):
                        shares[key] = float(words[0].rstrip("%"))
        total, inside = shares.get("BM_VectorEnvStep"), shares.get("MatchDriver::play")
        if total and inside:
            frame_share = inside / total
            share = (total - inside) / inside
            frame_share_pct = inside
            rows.append(("time of a step, one match, 22 agents (perf samples)",
                         f"the match frame {frame_share_pct:.0f} % (the engine's step {shares.get('Game::gameUpdate', 0):.0f} %), "
                         f"the environment {total - inside:.0f} % (observations {shares.get('VectorEnv::Impl::observe', 0):.0f} %): "
                         f"{share:+.2f} of the frame", f"overhead {GOAL_OVERHEAD}: {met(share <= GOAL_OVERHEAD)}"))
        else:
            rows.append(("time of a step (perf)", perf.read_text().strip() or "no samples", "-"))

    python = folder / "python.txt"
    if python.exists():
        text = python.read_text()
        if text.startswith("error"):
            rows.append(("the pitchcraft package", text.strip(), "-"))
        for line in text.splitlines():
            if line.startswith("failed "):
                what, _, message = line.partition(": ")
                rows.append((what, "error: " + message, "-"))
        # The bound form's calls each copy the actions in first: that copy, timed alone, is not the call's.
        copies = {(int(r["matches"]), int(r["agents"])): float(r["copy_ns"]) * 1e-9 for r in runs(python, "copy")}
        for kind, label in (("core", "Python, pitchcraft._core.VectorEnv"),
                            ("core_bound", "Python, pitchcraft._core.VectorEnv, arrays bound once"),
                            ("gymnasium", "Python, MatchVectorEnv")):
            for r in runs(python, kind):
                threads, matches, agents = int(r["threads"]), int(r["matches"]), int(r["agents"])
                per_core = float(r["agent_steps_per_second"]) / threads
                frame_per_core = float(r["ns_per_match_frame"]) * 1e-9 * threads
                if kind == "core_bound":
                    frame_per_core -= copies.get((matches, agents), 0.0) * threads / matches
                figure = (f"{count(per_core * threads)} agent steps/s, {count(per_core)} per core, "
                          f"{ns(frame_per_core)} a match frame per core")
                goal = "-"
                if matches == 1 and kind != "gymnasium" and agents == 22 and one_match_step:
                    call = frame_per_core - one_match_step
                    figure += f", the call from Python {ns(call)}"
                    if frame_share:
                        # The environment's own time (its step less the frame inside it) and the
                        # call, against the frame.
                        inside = one_match_step * frame_share
                        overhead = (frame_per_core - inside) / inside
                        figure += f"; with the environment's own time: {overhead:+.2f} of the frame inside"
                        goal = f"overhead {GOAL_OVERHEAD}: {met(overhead <= GOAL_OVERHEAD)}"
                rows.append((f"{label}, {agents} agent(s) a match, {matches} matches on {threads} thread(s)", figure, goal))
    else:
        rows.append(("the pitchcraft package", "not measured", "-"))

    for path in sorted(folder.glob("peer_*.txt")):
        v = key_values(path)
        if "error" in v:
            rows.append((f"the peer ({path.stem})", "error: " + v["error"], "-"))
            continue
        threads = int(v["threads"])
        peer_per_core = float(v["play_seconds_per_second"]) / threads
        rows.append((f"the peer, {v['peer']}, {v['envs']} env(s) on {threads} thread(s), obs {v['observation']}",
                     f"{float(v['steps_per_second']):.0f} steps/s, {peer_per_core:.1f} s of play/s per core "
                     f"({v['seconds_of_play_per_step']} s a step)", "-"))
        if threads == 1:
            for where, ours in play_per_core.items():
                ratio = ours / peer_per_core
                rows.append((f"  the vector env on {where} against it, s of play/s per core",
                             f"{ours:.0f} against {peer_per_core:.1f}: {ratio:.0f} times",
                             f"{GOAL_PEER}: {met(ratio >= GOAL_PEER)}"))

    width = max(len(r[0]) for r in rows)
    for what, figure, goal in rows:
        print(f"{what:<{width}} | {figure} | {goal}")


if __name__ == "__main__":
    main()
