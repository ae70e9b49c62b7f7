#!/usr/bin/env python3
"""Runs two builds of velnor-agree on the same random judges' files and checks that they print
and write the same bytes: standard output, standard error, exit status, CSV, JSON and consensus.

    bench/compare_agree.py OLD/tools/velnor-agree NEW/tools/velnor-agree [--rounds N] [--seed S]

The files mix what the program meets in practice and at its edges: Windows-1252 and UTF-8
files (with and without a byte-order mark) in one comparison, CR LF, LF and CR line breaks,
segment numbers with leading zeros and segments that are no numbers, records in both
directions and repeated, blank and malformed lines, records cut short, two to five judges, and
a few rounds with hundreds of types (the confusion table as a list).
"""
import argparse
import os
import random
import subprocess
import sys
import tempfile

TYPES = ["Elaboration", "Summary", "Equivalence", "Cause", "Contradiction", "Elaboração", "Síntese", "Histórico",
         "Follow-up", "Cause, result"]


def record(rng, docs, segs, types, judge):
    a, b = rng.choice(docs), rng.choice(docs)
    sa, sb = rng.choice(segs), rng.choice(segs)
    if rng.random() < 0.5:
        a, b, sa, sb = b, a, sb, sa
    return [f'<R SDID="{a}" SSENT="{sa}" TDID="{b}" TSENT="{sb}">',
            f'<RELATION TYPE="{rng.choice(types)}" JUDGE="{judge}"/>', "</R>"]


def judge_file(rng, docs, segs, types, name, encoding):
    lines = []
    for _ in range(rng.randint(0, 60) if len(types) < 15 else 400):
        r = rng.random()
        if r < 0.04:
            lines.append(rng.choice(["", "   ", "\t", "garbage", "<R SDID=\"x\">", "</R>", "<RELATION TYPE=\"E\" JUDGE=\"j\"/>"]))
        elif r < 0.07:
            lines.extend(record(rng, docs, segs, types, name)[: rng.randint(1, 2)])  # cut short
        else:
            lines.extend(record(rng, docs, segs, types, rng.choice([name, name, name, name + "2"])))
    if lines and rng.random() < 0.3:  # a repeat of an earlier record
        lines.extend(lines[: 3])
    breaks = rng.choice(["\r\n", "\r\n", "\n", "\r", "mixed"])
    text = ""
    for line in lines:
        text += line + (rng.choice(["\r\n", "\n", "\r"]) if breaks == "mixed" else breaks)
    if text and rng.random() < 0.3:
        text = text.rstrip("\r\n")  # no break after the last line
    if encoding == "cp1252":
        return text.encode("cp1252", errors="replace")
    data = text.encode("utf-8")
    return (b"\xef\xbb\xbf" + data) if encoding == "bom" else data


def run(binary, folder, names, outputs):
    for path in outputs.values():
        if os.path.exists(path):
            os.remove(path)
    args = [binary, "--csv", outputs["csv"], "--json", outputs["json"], "--consensus", outputs["consensus"]] + names
    done = subprocess.run(args, cwd=folder, capture_output=True)
    files = {}
    for key, path in outputs.items():
        files[key] = open(path, "rb").read() if os.path.exists(path) else None
    return done.returncode, done.stdout, done.stderr, files


LIST_HEADING = b" pairs of types that are not zero:\n"


def confusion_set_apart(old, new):
    """A confusion table of more than 20 types is a matrix in the old output and a list of its
    cells that are not zero in the new one. Checks that both say the same (the old matrix's
    cells that are not zero, in order, are the new list, in the table and in the JSON), then
    gives both outputs with the confusion taken out, for the comparison of the rest."""
    import json
    old_json, new_json = json.loads(old[3]["json"]), json.loads(new[3]["json"])
    oc, nc = old_json.pop("confusion"), new_json.pop("confusion")
    cells = [[a, b, n] for a, row in enumerate(oc["counts"]) for b, n in enumerate(row) if n]
    same = oc["types"] == nc["types"] and oc["units"] == nc["units"] and nc["cells"] == cells
    # The new table's list: one line per cell, judge 1's type, judge 2's type, units.
    text = new[1].decode("utf-8")
    start = text.index("\nconfusion over")
    listed = text[start:].split("\n")[3:]
    listed = [line.split() for line in listed[: len(cells)]]
    same = same and listed == [[nc["types"][a], nc["types"][b], str(n)] for a, b, n in cells]

    def without(output, mark_end):
        code, out, err, files = output
        start = out.index(b"\nconfusion over")
        end = out.find(b"\nconsensus:", start)
        out = out[:start] + (out[end:] if end >= 0 else b"")
        files = dict(files, json=mark_end)
        return code, out, err, files

    return without(old, json.dumps(old_json)), without(new, json.dumps(new_json) if same else "confusion differs")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("old")
    parser.add_argument("new")
    parser.add_argument("--rounds", type=int, default=500)
    parser.add_argument("--seed", type=int, default=22)
    options = parser.parse_args()
    options.old, options.new = os.path.abspath(options.old), os.path.abspath(options.new)
    rng = random.Random(options.seed)
    failures = many_types = 0
    with tempfile.TemporaryDirectory() as folder:
        outputs = {k: os.path.join(folder, "out." + k) for k in ("csv", "json", "consensus")}
        for round_ in range(options.rounds):
            docs = rng.sample(["one.seg", "two.seg", "três.seg", "a", "b"], rng.randint(1, 3))
            segs = rng.sample(["1", "2", "3", "007", "7", "10", "0", "x", "1a", "", "12345678901"], rng.randint(2, 6))
            types = rng.sample(TYPES, rng.randint(1, 5))
            if round_ % 25 == 24:  # many types: the confusion table as a list of cells
                types = [f"T{k}" for k in range(rng.randint(15, 300))]
                segs = [str(k) for k in range(1, 16)]
            names = []
            for j in range(2 if round_ % 25 == 24 else rng.randint(2, 5)):
                name = f"judge{j}.qor"
                encoding = rng.choice(["cp1252", "utf8", "bom", "cp1252"])
                with open(os.path.join(folder, name), "wb") as f:
                    f.write(judge_file(rng, docs, segs, types, f"J{j}", encoding))
                names.append(name)
            old = run(options.old, folder, names, outputs)
            new = run(options.new, folder, names, outputs)
            if LIST_HEADING in new[1]:
                old, new = confusion_set_apart(old, new)
                many_types += 1
            if old != new:
                failures += 1
                print(f"round {round_}: outputs differ", file=sys.stderr)
                for k, (a, b) in enumerate(zip(old, new)):
                    if a != b:
                        print(f"  part {k}:\n    old {a!r:.400}\n    new {b!r:.400}", file=sys.stderr)
                if failures >= 5:
                    break
    print(f"{options.rounds if not failures else round_ + 1} rounds ({many_types} with the confusion as a list), "
          f"{failures} with different outputs")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
