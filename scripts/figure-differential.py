#!/usr/bin/python3
"""Saves the figure documents of the driver and compares a later run with them byte for byte.

Run by hand (not in CI: the hostile requests take minutes), with Debian's interpreter:

    /usr/bin/python3 scripts/figure-differential.py save    DIR [build/tools/tal-json/tal-json]
    /usr/bin/python3 scripts/figure-differential.py compare DIR [build/tools/tal-json/tal-json]

The requests: every capability's worked example (its structured example), the figure inputs named
in the tables of the driver's figure tests (tools/tal-json/*figures*_test.py), made-up distance
matrices and trees (a fixed seed), every documented question and template of the model pack (read
with an "ask" request; the figures of the reading it picks), and the figure requests of
scripts/hostile-requests.py --figures. Every request is a "figures" request
without the clock, so the answer depends on its inputs alone. "save" writes DIR/answers.tsv (label,
SHA-256 of the answer line, count of figure documents) and every answer in full under DIR/answers/
(numbered, compressed); "compare" sends the same requests, lists every answer that differs and
writes its new answer under DIR/new/ beside the saved one. The exit status is 1 when one differs or is missing.

Keep DIR outside the repository (under /tmp): it holds the state of one tree, not a reference.
"""

import argparse
import ast
import glob
import gzip
import hashlib
import importlib.util
import json
import os
import random
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def load_hostile():
    spec = importlib.util.spec_from_file_location("hostile_requests", os.path.join(ROOT, "scripts", "hostile-requests.py"))
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    module.REQUEST_KIND = "figures"
    return module


def figures_line(key, inputs):
    request = {"key": key, "inputs": inputs, "clock": False}
    return json.dumps({"figures": request}, ensure_ascii=False).encode("utf-8", "surrogatepass")


def pack_records():
    for path in sorted(glob.glob(os.path.join(ROOT, "data", "model", "pack", "*.json"))):
        with open(path, encoding="utf-8") as f:
            fragment = json.load(f)
        yield from fragment.get("procedures", [])


def example_requests():
    """(label, line) of every worked example."""
    for record in pack_records():
        example = record.get("structured_example") or ""
        try:
            call = ast.parse(example.strip(), mode="eval").body
            arguments = {k.arg: ast.literal_eval(k.value) for k in call.keywords}
        except (SyntaxError, ValueError, AttributeError):
            continue
        yield f"example {record['key']}", figures_line(record["key"], arguments)


def test_requests():
    """(label, line) of the figure inputs the driver's figure tests name in their tables."""
    folder = os.path.join(ROOT, "tools", "tal-json")
    sys.path.insert(0, folder)
    for path in sorted(glob.glob(os.path.join(folder, "*figures*_test.py"))):
        name = os.path.splitext(os.path.basename(path))[0]
        spec = importlib.util.spec_from_file_location(name, path)
        module = importlib.util.module_from_spec(spec)
        spec.loader.exec_module(module)
        for variable, value in sorted(vars(module).items()):
            if not isinstance(value, (list, tuple)):
                continue
            for n, row in enumerate(value):
                if (isinstance(row, tuple) and len(row) >= 2 and isinstance(row[0], str) and row[0].startswith("bio_")
                        and isinstance(row[1], dict)):
                    yield f"test {name}.{variable}[{n}] {row[0]}", figures_line(row[0], row[1])


def matrix_text(rows):
    return "; ".join(" ".join(f"{x:.3f}".rstrip("0").rstrip(".") if x else "0" for x in row) for row in rows)


def generated_requests():
    """(label, line) of made-up distance matrices and trees, the same on every run."""
    rng = random.Random(41)
    for n in range(200):
        taxa = 3 + n % 10
        dims = 2 + n % 3
        points = [[rng.uniform(0, 10) for _ in range(dims)] for _ in range(taxa)]
        rows = [[round(sum((a - b) ** 2 for a, b in zip(p, q)) ** 0.5, 3) for q in points] for p in points]
        for i in range(taxa):
            for j in range(taxa):
                if i != j and rows[i][j] == 0:
                    rows[i][j] = 0.001
        text = matrix_text(rows)
        yield f"generated upgma {n}", figures_line("bio_upgma", {"D": text})
        yield f"generated neighbour joining {n}", figures_line("bio_neighbor_joining", {"D": text})
    for n in range(100):
        leaves = [chr(65 + k) for k in range(2 + n % 9)]
        nodes = [f"{leaf}:{rng.randint(1, 99) / 10}" for leaf in leaves]
        while len(nodes) > 1:
            i = rng.randrange(len(nodes) - 1)
            joined = f"({nodes[i]},{nodes[i + 1]})"
            nodes[i:i + 2] = [joined + (f":{rng.randint(1, 99) / 10}" if len(nodes) > 2 else "")]
        tree = nodes[0] + ";"
        taxa = " ".join(rng.sample(leaves, 1 + n % len(leaves)))
        yield f"generated faith pd {n}", figures_line("bio_faith_pd", {"tree": tree, "taxa": taxa})


# Written forms of genotypes and trees that readers could take apart differently.
GENOTYPES = ["Aa", "aA", "AA", "aa", "AaBb", "aAbB", "AaBbCc", "AaBbCcDd", "Aa Bb", " Aa", "Aa ", "A a", "AaAa", "Ab",
             "Aa/Bb", "\u00e9\u00e9", "AaB", ""]
TREES = ["((A:1,B:2):3,(C:4,D:5):6);", "( (A:1, B:2):3 , (C:4,D:5):6 ) ;", "((A:1,B:2):3,(C:4,D:5):6)95:1;",
         "((A:1,B:2):3,(C:4,D:5):6", "((A:1,B:2):3,(C:4,D:5):6));", "((A:inf,B:2):3,(C:4,D:5):6);",
         "((A:NaN,B:2):3,(C:4,D:5):6);", "(('A':1,B:2):3,(C:4,D:5):6);", "((A:1,A:2):3,(C:4,D:5):6);",
         "((A\u00a0:1,B:2):3,(C:4,D:5):6);", "((A:1e,B:2):3,(C:4,D:5):6);", "((A:.5,B:5.):+3,(C:1E1,D:5):6);",
         "(A:1,B:2);;", "(A:1,B:2); ;", "((A,B),(C,D));", "(A)", "A"]


def reader_requests():
    """(label, line) of the cross figures over written genotypes and the tree figures over written trees."""
    for p1 in GENOTYPES:
        for p2 in ("Aa", "aA", "AaBb"):
            for child in ("Aa", "aa", "AaBb"):
                inputs = {"parent1": p1, "parent2": p2, "offspring": child}
                yield f"genotypes {p1!r} {p2!r} {child!r}", figures_line("bio_cross_genotype_probability", inputs)
            yield f"genotypes ratio {p1!r} {p2!r}", figures_line("bio_cross_phenotype_ratio", {"parent1": p1, "parent2": p2})
    for tree in TREES:
        yield f"tree faith {tree!r}", figures_line("bio_faith_pd", {"tree": tree, "taxa": "A C"})
        yield f"tree fitch {tree!r}", figures_line("bio_fitch_parsimony", {"tree": tree, "states": "A:AC B:AG C:CC D:CG"})
        yield f"tree rf {tree!r}", figures_line("bio_robinson_foulds", {"tree1": tree, "tree2": "((A,C),(B,D));"})


def question_texts():
    seen = set()
    for record in pack_records():
        for text in record.get("questions", []) + record.get("templates", []):
            if text not in seen:
                seen.add(text)
                yield record["key"], text


def reading_of(answer):
    """The figures request of the reading an ask answer picks (its "request" member), or None."""
    request = answer.get("request") if isinstance(answer, dict) else None
    if not isinstance(request, dict) or not isinstance(request.get("key"), str):
        return None
    figures = {"key": request["key"], "inputs": request.get("inputs") or {}, "clock": False}
    if isinstance(request.get("target"), str):
        figures["target"] = request["target"]
    return json.dumps({"figures": figures}, ensure_ascii=False).encode("utf-8", "surrogatepass")


def question_requests(driver, timeout):
    """(label, line) of the figures of every documented question's reading."""
    for key, text in question_texts():
        kind, payload = driver.ask(json.dumps({"ask": text}, ensure_ascii=False).encode("utf-8"), timeout)
        reading = None
        if kind == "answer":
            try:
                reading = reading_of(json.loads(payload.decode("utf-8")))
            except (UnicodeDecodeError, ValueError):
                pass
        if reading is None:
            yield f"question {key} {text!r} (no reading)", None
            continue
        yield f"question {key} {text!r}", reading


def documents_in(payload):
    try:
        answer = json.loads(payload.decode("utf-8"))
    except (UnicodeDecodeError, ValueError):
        return 0
    return sum(1 for r in answer if isinstance(r, dict) and "svg" in r) if isinstance(answer, list) else 0


def run(program, timeout, want_hostile):
    """(label, answer bytes or a failure word) per request, in a fixed order."""
    hostile = load_hostile()
    driver = hostile.Driver(program)
    try:
        for section in (example_requests, test_requests, generated_requests, reader_requests):
            for label, line in section():
                kind, payload = driver.ask(line, timeout)
                yield label, payload if kind == "answer" else f"<{kind}>".encode()
        for label, line in list(question_requests(driver, timeout)):
            if line is None:
                yield label, b"<no reading>"
                continue
            kind, payload = driver.ask(line, timeout)
            yield label, payload if kind == "answer" else f"<{kind}>".encode()
        if want_hostile:
            for label, line in hostile.requests():
                if not line.startswith(b'{"figures"'):
                    line = line.replace(b'{"solve"', b'{"figures"', 1)
                kind, payload = driver.ask(line, timeout)
                yield f"hostile {label}", payload if kind == "answer" else f"<{kind}>".encode()
    finally:
        driver.stop()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("mode", choices=["save", "compare"])
    parser.add_argument("dir")
    parser.add_argument("program", nargs="?", default=os.path.join(ROOT, "build", "tools", "tal-json", "tal-json"))
    parser.add_argument("--timeout", type=float, default=60.0)
    parser.add_argument("--no-hostile", action="store_true", help="only the worked examples and the questions")
    args = parser.parse_args()

    saved = {}
    if args.mode == "compare":
        with open(os.path.join(args.dir, "answers.tsv"), encoding="utf-8") as f:
            for row in f:
                label, digest, count = row.rstrip("\n").rsplit("\t", 2)
                saved[label] = (digest, int(count))
    else:
        os.makedirs(os.path.join(args.dir, "answers"), exist_ok=True)

    rows = []
    differ = []
    labels = set()
    documents = 0
    for n, (label, payload) in enumerate(run(args.program, args.timeout, not args.no_hostile)):
        if label in labels:  # the hostile script names a few requests alike; number them apart
            label = f"{label} #{n}"
        labels.add(label)
        digest = hashlib.sha256(payload).hexdigest()
        count = documents_in(payload)
        documents += count
        rows.append(f"{label}\t{digest}\t{count}\n")
        if args.mode == "save":
            with gzip.open(os.path.join(args.dir, "answers", f"{n:05d}.json.gz"), "wb") as f:
                f.write(label.encode("utf-8", "surrogatepass") + b"\n" + payload + b"\n")
        elif label not in saved:
            differ.append(f"new: {label}")
        elif saved[label][0] != digest:
            differ.append(f"differs: {label} (n {n:05d}, documents {saved[label][1]} -> {count})")
            os.makedirs(os.path.join(args.dir, "new"), exist_ok=True)
            with gzip.open(os.path.join(args.dir, "new", f"{n:05d}.json.gz"), "wb") as f:
                f.write(label.encode("utf-8", "surrogatepass") + b"\n" + payload + b"\n")

    if args.mode == "save":
        with open(os.path.join(args.dir, "answers.tsv"), "w", encoding="utf-8") as f:
            f.writelines(rows)
        print(f"saved {len(rows)} answers holding {documents} figure documents in {args.dir}")
        return 0
    missing = set(saved) - labels
    differ += [f"missing: {label}" for label in sorted(missing)]
    for line in differ:
        print(line)
    print(f"compared {len(rows)} answers holding {documents} figure documents: "
          f"{len(rows) - len(differ) + len(missing)} identical, {len(differ)} differ or are missing")
    return 1 if differ else 0


if __name__ == "__main__":
    sys.exit(main())
