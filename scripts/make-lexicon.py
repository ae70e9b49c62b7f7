#!/usr/bin/env python3
"""Writes the Portuguese lexicon the pair pass reads: resources/lemmas.txt and resources/stoplist.txt.

lemmas.txt comes from two morphological dictionaries that Debian packages:
- Apertium's Portuguese analyser (apertium-por-cat): every form it knows, listed with lt-paradigm
  (lttoolbox-dev), with all its readings; verb forms with the enclitic "-se" too, since a hyphen
  belongs to words here;
- for the words of the European Portuguese word list (wportuguese) that Apertium does not know, the
  readings that Hunspell's pt_PT dictionary (hunspell-pt-pt) gives them by inflection alone (an
  analysis through a derivational affix, marked FSEM or PFSEM, gives a related word, not a lemma).
A form gets the line "form,lemma" unless one of its readings has the form itself as its lemma; among
several lemmas it takes the verb of which it is the past participle unless it is a noun too, else
the lemma that shares the longest beginning with the form, then the shorter, then the first in
alphabetical order (docs/files-and-formats.md, "Which lemma", says why).

stoplist.txt is the Snowball project's Portuguese stop list as PostgreSQL's text search ships it
(tsearch_data/portuguese.stop of the postgresql-NN package), followed by the words of
scripts/stoplist-additions.txt that it lacks (that file says why).

Both files are UTF-8 without a byte-order mark, with CR LF line ends, and hold only what the
program can read: lower-case runs of its word characters that Windows-1252 can hold.

    make-lexicon.py            regenerate both files in resources/
    make-lexicon.py --check    regenerate into memory and compare with resources/; exit status 0
                               when equal, 1 when they differ, 77 when a source package is missing

The options below name other sources, for another language (docs/files-and-formats.md, "Another language").
"""

import argparse
import glob
import os
import pathlib
import shutil
import subprocess
import sys

ANALYSER = "/usr/share/apertium/apertium-por-cat/por-cat.automorf.bin"
WORD_LIST = "/usr/share/dict/portuguese"
HUNSPELL_DICTIONARY = "/usr/share/hunspell/pt_PT"
STOP_LISTS = "/usr/share/postgresql/*/tsearch_data/portuguese.stop"
ENCLITIC = "se"
STOP_LIST_ADDITIONS = pathlib.Path(__file__).resolve().parent / "stoplist-additions.txt"
PACKAGES = "apertium-por-cat lttoolbox-dev wportuguese hunspell hunspell-pt-pt postgresql-15"

# A reading is (lemma, kind): NOUN or WORD for these parts of speech, PARTICIPLE for a verb's past
# participle, None for the others (pronouns, determiners, prepositions, conjunctions, proper
# nouns...), which count only as readings whose lemma may be the form itself.
NOUN, WORD, PARTICIPLE = "noun", "word", "participle"
CONTENT_TAGS = {"n", "adj", "adv", "num", "vblex", "vbser", "vbhaver", "vbmod"}
# Hunspell pt_PT's categories (CAT=) that give lemmas, with their kind: nouns and adjectives, which
# news text meets far more of than Apertium lists. Its verbs are left out: the conjugations of the
# rarer verbs that Apertium lacks would more than double the file and the time start-up takes to
# read it, for a gain that the evaluation in bench/ could not see.
HUNSPELL_CONTENT = {"nc": "noun", "adj": "word", "a_nc": "noun"}
VERB_TAGS = ("vblex", "vbser", "vbhaver", "vbmod")

# The program's word characters (core/pass/lexicon.h, IsWordChar) as Windows-1252 bytes.
WORD_BYTES = set(range(ord("a"), ord("z") + 1)) | set(range(ord("A"), ord("Z") + 1)) | set(range(ord("0"), ord("9") + 1))
WORD_BYTES |= {ord("-"), ord("_")}
WORD_BYTES |= {225, 233, 237, 243, 250, 253, 193, 201, 205, 211, 218, 221, 226, 234, 238, 244, 251, 194, 202, 206,
               212, 219, 227, 245, 195, 213, 224, 232, 236, 242, 249, 192, 200, 204, 210, 217, 228, 235, 239, 246,
               252, 255, 196, 203, 207, 214, 220, 159, 231, 199}


def is_program_word(text):
    """Whether the program reads the text as one lower-case word: every character a word character
    of Windows-1252, and no capital (the pass lower-cases words before it looks them up)."""
    try:
        data = text.encode("cp1252")
    except UnicodeEncodeError:
        return False
    return bool(data) and all(b in WORD_BYTES for b in data) and text == text.lower()


def paradigm(patterns, exclude=None):
    """The paths of the analyser that match the patterns, as (analysis, form) pairs."""
    command = ["lt-paradigm", "-a"] + (["-e", exclude] if exclude else []) + [ANALYSER]
    out = subprocess.run(command, input="\n".join(patterns) + "\n", capture_output=True, text=True, check=True).stdout
    for line in out.splitlines():
        analysis, colon, form = line.rpartition(":")
        if colon and analysis:
            yield analysis, form


def reading(analysis):
    """(lemma, kind) of an Apertium analysis; a contraction (de<pr>+o<det>) has no lemma of its
    own, a verb with an enclitic (tornar<vblex>...+se<prn>...) has the verb's."""
    parts = analysis.split("+")
    lemma, _, tags = parts[0].partition("<")
    pos = tags.split(">", 1)[0]
    if len(parts) > 1 and pos not in VERB_TAGS:
        return None, None
    if pos in VERB_TAGS and "<pp>" in parts[0]:
        return lemma, PARTICIPLE
    if pos == "n":
        return lemma, NOUN
    return lemma, WORD if pos in CONTENT_TAGS else None


def common_prefix(a, b):
    n = 0
    while n < min(len(a), len(b)) and a[n] == b[n]:
        n += 1
    return n


def choose_lemma(form, readings):
    """The form's lemma, or None when the form keeps itself."""
    if any(lemma is not None and lemma.lower() == form for lemma, _ in readings):
        return None
    lemmas = {(lemma.lower(), kind) for lemma, kind in readings if kind and lemma}
    lemmas = [(lemma, kind) for lemma, kind in lemmas if is_program_word(lemma)]
    if not lemmas:
        return None
    # A participle that is no noun ("cancelados") goes to its verb; one that is a noun too
    # ("estados", "resultados") and any other form go by the longest common beginning.
    verb_first = not any(kind == NOUN for _, kind in lemmas)
    return min(lemmas, key=lambda r: (not (verb_first and r[1] == PARTICIPLE), -common_prefix(form, r[0]),
                                      len(r[0]), r[0]))[0]


def hunspell_readings(words):
    """(stem, kind) readings of the words by Hunspell pt_PT, inflection only."""
    command = ["hunspell", "-i", "UTF-8", "-d", HUNSPELL_DICTIONARY, "-m"]
    out = subprocess.run(command, input="\n".join(words) + "\n", capture_output=True, text=True, check=True,
                         env=dict(os.environ, LC_ALL="C.UTF-8")).stdout
    return parse_hunspell_analyses(out)


def parse_hunspell_analyses(out):
    """The readings in Hunspell's -m output: one line an analysis, "form st:STEM [root's fields]
    +affix fields"; an analysis through a derivational affix (FSEM= or PFSEM=) is no reading."""
    readings = {}
    for line in out.splitlines():
        fields = line.split()
        stems = [f[3:] for f in fields if f.startswith("st:")]
        if len(fields) < 2 or len(stems) != 1 or "FSEM=" in line:  # PFSEM= too
            continue
        category = line.split("CAT=", 1)[1].split(",", 1)[0].split("]", 1)[0] if "CAT=" in line else ""
        readings.setdefault(fields[0], set()).add((stems[0], HUNSPELL_CONTENT.get(category)))
    return readings


def make_lemmas():
    readings = {}
    # Every path without an enclitic pronoun, then the verb forms with "-se" alone: all the
    # enclitic combinations would be millions of forms that news text rarely holds.
    paths = list(paradigm(["*<*>"], exclude="<enc>"))
    if ENCLITIC:
        paths += paradigm([f"*<{tag}><*>+{ENCLITIC}<prn><enc><*>" for tag in VERB_TAGS])
    for analysis, form in paths:
        readings.setdefault(form, set()).add(reading(analysis))
    # Hunspell only for the words Apertium does not know, so one dictionary decides each form.
    if HUNSPELL_DICTIONARY:
        words = {line.strip().lower() for line in pathlib.Path(WORD_LIST).read_text(encoding="utf-8").splitlines()}
        unknown = sorted(w for w in words if w and w not in readings and is_program_word(w))
        readings.update(hunspell_readings(unknown))
    entries = []
    for form, form_readings in readings.items():
        if not is_program_word(form):
            continue
        lemma = choose_lemma(form, form_readings)
        if lemma is not None:
            entries.append((form, lemma))
    entries.sort()
    return "".join(f"{form},{lemma}\r\n" for form, lemma in entries).encode("utf-8"), len(entries)


def make_stop_list():
    sources = sorted(glob.glob(STOP_LISTS))
    words = []
    for source in [pathlib.Path(sources[-1])] + ([STOP_LIST_ADDITIONS] if STOP_LIST_ADDITIONS else []):
        for line in source.read_text(encoding="utf-8").splitlines():
            for word in line.split("#", 1)[0].split():
                if is_program_word(word) and word not in words:
                    words.append(word)
    return "".join(f"{word}\r\n" for word in words).encode("utf-8"), len(words)


def main():
    global ANALYSER, ENCLITIC, HUNSPELL_DICTIONARY, WORD_LIST, STOP_LISTS, STOP_LIST_ADDITIONS
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--check", action="store_true", help="compare with the files in the resources folder")
    parser.add_argument("--resources", default=str(pathlib.Path(__file__).resolve().parent.parent / "resources"),
                        help="the folder of the two files")
    parser.add_argument("--analyser", default=ANALYSER, help="an Apertium analyser (*.automorf.bin)")
    parser.add_argument("--enclitic", default=ENCLITIC, help='the enclitic pronoun whose verb forms are listed ("" for none)')
    parser.add_argument("--hunspell", default=HUNSPELL_DICTIONARY,
                        help='a Hunspell dictionary whose analyses carry CAT= and FSEM= fields ("" for none)')
    parser.add_argument("--word-list", default=WORD_LIST, help="the words to ask the Hunspell dictionary about")
    parser.add_argument("--stop-list", default=STOP_LISTS, help="the stop list (a glob; the last match is read)")
    parser.add_argument("--stop-list-additions", default=str(STOP_LIST_ADDITIONS), help='words added to it ("" for none)')
    args = parser.parse_args()
    ANALYSER, ENCLITIC, HUNSPELL_DICTIONARY = args.analyser, args.enclitic, args.hunspell
    WORD_LIST, STOP_LISTS = args.word_list, args.stop_list
    STOP_LIST_ADDITIONS = pathlib.Path(args.stop_list_additions) if args.stop_list_additions else None

    sources = [("the analyser " + ANALYSER, os.path.exists(ANALYSER)),
               ("a stop list " + STOP_LISTS, bool(glob.glob(STOP_LISTS)))]
    if HUNSPELL_DICTIONARY:
        sources += [("the word list " + WORD_LIST, os.path.exists(WORD_LIST)),
                    ("the dictionary " + HUNSPELL_DICTIONARY, os.path.exists(HUNSPELL_DICTIONARY + ".dic"))]
    missing = [what for what, present in sources if not present]
    missing += [program for program in ["lt-paradigm"] + (["hunspell"] if HUNSPELL_DICTIONARY else [])
                if shutil.which(program) is None]
    if missing:
        print("missing: " + ", ".join(missing) + f"; install the Debian packages {PACKAGES}", file=sys.stderr)
        return 77

    status = 0
    for name, (data, count) in (("lemmas.txt", make_lemmas()), ("stoplist.txt", make_stop_list())):
        path = pathlib.Path(args.resources) / name
        if args.check:
            current = path.read_bytes() if path.exists() else b""
            if current == data:
                print(f"{path}: up to date ({count} lines)")
            else:
                old, new = set(current.splitlines()), set(data.splitlines())
                print(f"{path}: differs from what the packages give: {len(new - old)} lines to add, "
                      f"{len(old - new)} to remove (run scripts/make-lexicon.py)", file=sys.stderr)
                status = 1
        else:
            path.write_bytes(data)
            print(f"{path}: {count} lines")
    return status


if __name__ == "__main__":
    sys.exit(main())
