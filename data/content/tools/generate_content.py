#!/usr/bin/env python3
"""Generates the shipped course content of one or all languages.

Reads data/content/sources/<lang>.json (key order, names, lists) and the prose of
data/content/sources/<lang>/, draws the learning-course drills from the Debian word list
named in the JSON (wspanish, wcatalan, wbritish), and writes data/content/<lang>/:

  course1.txt .. course4.txt   courses, lessons and exercises (format in README.md)
  basedatos.tsv, articulos.tsv people and articles of the data-entry tests
  pulsoria.tsv                 the program data row
  language.txt                 database file, dictation voice and the characters the language's
                               main layout can type
  audio/<name>.txt             the spoken text of each dictation, named after its mp3

Every random choice is seeded, so a run gives the same files. The generated files are
committed; the build only reads them.
"""

import json
import math
import os
import random
import re
import sys
import textwrap
from collections import Counter

HERE = os.path.dirname(os.path.abspath(__file__))
CONTENT = os.path.dirname(HERE)
SOURCES = os.path.join(CONTENT, "sources")

LINE_WIDTH = 60          # model texts are broken into lines of at most this many characters
DRILL_WIDTH = 48         # drill lines are shorter: beginners read them at a glance
DRILL_LINES = 4
MAX_EXERCISES = 12       # a lesson holds at most 12 exercises (the lesson chooser relies on it)
CRLF = "\r\n"
# Control codes other than Enter and Escape are error keys in the data-entry tests, so the test
# tables avoid them.
ENTRY_ERROR_CODES = [code for code in range(32) if code not in (13, 27)]


class ContentError(Exception):
    pass


# ---------------------------------------------------------------------------------------------
# Small helpers

def cp1252_code(ch):
    try:
        return ch.encode("cp1252")[0]
    except UnicodeEncodeError:
        return None


def wrap(text, width=LINE_WIDTH):
    lines = textwrap.wrap(" ".join(text.split()), width=width, break_long_words=False,
                          break_on_hyphens=False)
    return CRLF.join(lines)


def lines_of(tokens, width=DRILL_WIDTH, max_lines=DRILL_LINES):
    """Joins tokens into at most max_lines lines of at most width characters."""
    lines, current = [], ""
    for token in tokens:
        candidate = token if not current else current + " " + token
        if len(candidate) <= width:
            current = candidate
            continue
        if current:
            lines.append(current)
        if len(lines) == max_lines:
            current = ""
            break
        current = token
    if current and len(lines) < max_lines:
        lines.append(current)
    return CRLF.join(lines)


def hms(seconds):
    seconds = int(seconds)
    return "%02d:%02d:%02d" % (seconds // 3600, seconds // 60 % 60, seconds % 60)


def timing(text, ppm):
    """Time limit, pace and minimum gross speed of an exercise.

    The limit lets a student who types at the minimum speed finish with a fifth to spare,
    rounded up to half minutes. `Velocidad` drives the model text's pacing highlight, whose
    interval is length x 1000 / Velocidad ms per character: it is set so that the highlight
    runs at the lesson's target pace, a third above the minimum."""
    length = len(text)
    seconds = max(60, math.ceil(length * 60 / ppm * 1.2 / 30) * 30)
    pace = ppm * 4 / 3
    velocidad = max(1, round(length * pace / 60))
    return hms(seconds), velocidad, ppm


# ---------------------------------------------------------------------------------------------
# Sources

def load_language(lang):
    with open(os.path.join(SOURCES, lang + ".json"), encoding="utf-8") as f:
        return json.load(f)


def read_prose(path):
    """LESSON:/TITLE: blocks; the paragraph after a TITLE is its text."""
    lessons = []
    with open(path, encoding="utf-8") as f:
        block = None
        for raw in f:
            line = raw.rstrip("\n")
            if line.startswith("#"):
                continue
            if line.startswith("LESSON:"):
                lessons.append({"name": line[7:].strip(), "exercises": []})
            elif line.startswith("TITLE:"):
                block = {"title": line[6:].strip(), "text": ""}
                lessons[-1]["exercises"].append(block)
            elif line.strip() and block is not None:
                block["text"] = (block["text"] + " " + line.strip()).strip()
    return lessons


WORD_RE = re.compile(r"[^\W\d_]+(?:·[^\W\d_]+)?", re.UNICODE)


def corpus_counts(prose_lessons):
    counts = Counter()
    for lesson in prose_lessons:
        for ex in lesson["exercises"]:
            for w in WORD_RE.findall(ex["text"]):
                counts[w.lower()] += 1
    return counts


def dictionary_words(path, excluded):
    words = []
    with open(path, encoding="utf-8") as f:
        for raw in f:
            w = raw.strip()
            letters = w.replace("·", "")  # Catalan "l·l" counts as letters
            if 2 <= len(w) <= 9 and w == w.lower() and letters.isalpha():
                words.append(w)
    # Abbreviations have no vowel; the excluded words are not for a school.
    words = [w for w in words if re.search("[aeiouyàáèéíïòóúü]", w) and w not in excluded]
    if "spanish" in path:
        # The list holds a few misspellings with a diaeresis; Spanish writes it only in gue, gui.
        words = [w for w in words if "ü" not in w or re.fullmatch(r"(?:[^ü]|(?<=g)ü(?=[ei]))*", w)]
    return words


# ---------------------------------------------------------------------------------------------
# Learning course

class WordPool:
    """Real words made only of allowed characters: the texts' own words first (they are the
    common ones), then words of the language's dictionary."""

    def __init__(self, corpus, dictionary, rng):
        self.corpus = [w for w, _ in corpus.most_common()]
        shuffled = list(dictionary)
        rng.shuffle(shuffled)
        shuffled.sort(key=lambda w: abs(len(w) - 5))
        self.dictionary = shuffled

    def pick(self, allowed, required, count):
        def ok(w):
            return all(c in allowed for c in w) and (not required or any(c in w for c in required))
        chosen = [w for w in self.corpus if len(w) >= 2 and ok(w)][:count]
        for w in self.dictionary:
            if len(chosen) >= count:
                break
            if w not in chosen and ok(w):
                chosen.append(w)
        return chosen


def drill_new_keys(new, anchors, rng):
    if all(anchors.get(k, k) == k for k in new):
        # The home row itself: each hand's keys in order, then the fingers paired across hands.
        left, right = "".join(new[:len(new) // 2]), "".join(new[len(new) // 2:])
        pairs = [a + b for a, b in zip(left[::-1], right)]
        tokens = [left, right, left[::-1], right[::-1]] * 2 + pairs * 2 + [p[::-1] for p in pairs] * 2
        return lines_of([left, right] * 3 + tokens + [left + " " + right] * 2 + tokens[::-1])
    tokens = []
    for k in new:
        a = anchors.get(k, k)
        tokens += [a + k + a, a + k + k + a, k + a + k, a + k + a + k]
    tokens = tokens * 4
    rng.shuffle(tokens)
    # The first line keeps the plain pattern so the first reach is seen before the mix.
    first = [anchors.get(k, k) + k + anchors.get(k, k) for k in new] * 3
    return lines_of(first + tokens)


def letter_groups(pool_chars, new, rng, count=40):
    groups = []
    for _ in range(count):
        size = rng.randint(3, 5)
        g = [rng.choice(pool_chars) for _ in range(size)]
        g[rng.randrange(size)] = rng.choice(new)
        groups.append("".join(g))
    return lines_of(groups)


def word_lines(words, rng, count=60):
    if not words:
        return ""
    seq = []
    while len(seq) < count:
        batch = list(words)
        rng.shuffle(batch)
        seq += batch
    return lines_of(seq)


def phrase_lines(words, rng, allowed, capital=False):
    """Series of words shaped like sentences with the punctuation already learned."""
    if not words:
        return ""
    tokens = []
    while len(" ".join(tokens)) < DRILL_WIDTH * DRILL_LINES + 20:
        n = rng.randint(3, 6)
        sentence = [rng.choice(words) for _ in range(n)]
        if capital:
            sentence[0] = sentence[0][0].upper() + sentence[0][1:]
        if "," in allowed and n > 4:
            sentence[2] += ","
        if "." in allowed:
            sentence[-1] += "."
        tokens += sentence
    return lines_of(tokens)


class LearningCourse:
    def __init__(self, lang, data, corpus, dictionary, prose_texts):
        self.lang = lang
        self.data = data
        self.learning = data["learning"]
        self.comments = self.learning["comments"]
        self.anchors = data["anchors"]
        self.rng = random.Random("learning-" + lang)
        self.words = WordPool(corpus, dictionary, self.rng)
        self.prose_texts = prose_texts

    def build(self):
        # Key drills follow key positions of the Spanish reference keyboard; only texts written
        # for that keyboard can be converted for another one.
        convertible = self.data["layout_name"] == "Spanish"
        allowed = set(" ")
        lessons = []
        letters_so_far = []
        for number, lesson_def in enumerate(self.learning["lessons"], start=1):
            new = lesson_def["keys"].split()
            allowed |= set(new)
            if lesson_def["kind"] == "letters":
                letters_so_far += [k for k in new if k.isalpha()]
            builder = getattr(self, "lesson_" + lesson_def["kind"])
            exercises = [(comment, text, convert and convertible)
                         for comment, text, convert in builder(new, allowed, letters_so_far) if text]
            if len(exercises) > MAX_EXERCISES:
                raise ContentError("lesson %d has more than %d exercises" % (number, MAX_EXERCISES))
            for _, text, _ in exercises:
                stray = {c for c in text if c not in allowed and c not in "\r\n"}
                if stray:
                    raise ContentError("%s lesson %d uses keys not yet introduced: %s"
                                       % (self.lang, number, "".join(sorted(stray))))
            lessons.append({"name": lesson_def["name"], "keys": lesson_def["keys"], "exercises": exercises,
                            "ppm": 30 + 4 * (number - 1)})
        return lessons

    # Each builder returns (comment, text, convert) triples; convert marks the pure key drills
    # whose characters follow key positions when another keyboard is in use.

    def lesson_letters(self, new, allowed, letters):
        c = self.comments
        rng = self.rng
        home = [k for k in self.learning["lessons"][0]["keys"].split()]
        letters_only = [k for k in sorted(allowed) if k != " " and (k.isalpha() or k in ",.;-/")]
        alpha = [k for k in letters_only if k.isalpha()]
        required = [k for k in new if k.isalpha()]
        words_new = self.words.pick(allowed, required, 40) if required else []
        words_all = self.words.pick(allowed, [], 60)
        out = [
            (c["new_keys"], drill_new_keys(new, self.anchors, rng), True),
            (c["with_home"], letter_groups(home + new, new, rng), True),
            (c["groups"], letter_groups(alpha, new, rng), True),
            (c["groups"], letter_groups(alpha + new, new, rng), True),
        ]
        if not required:
            # A punctuation key: practised after the words it follows.
            sign = new[-1] if new[-1] not in alpha else new[0]
            tokens = [w + sign for w in words_all]
            rng.shuffle(tokens)
            out.append((c["words_new"], word_lines(tokens, rng), False))
            out.append((c["words_new"], phrase_lines(words_all, rng, allowed), False))
        else:
            third = max(1, len(words_new) // 3)
            out.append((c["words_new"], word_lines(words_new[:third * 2], rng), False))
            out.append((c["words_new"], word_lines(words_new[third:], rng), False))
            out.append((c["words_new"], word_lines(words_new, rng), False))
        out.append((c["words_all"], word_lines(words_all, rng), False))
        out.append((c["phrases"], phrase_lines(words_all, rng, allowed), False))
        out.append((c["review"], phrase_lines(words_new + words_all, rng, allowed), False))
        return out

    def lesson_capitals(self, new, allowed, letters):
        c = self.comments
        rng = self.rng
        lower = [k for k in letters if k.upper() in new]
        pairs = [k.upper() + k for k in lower if k.upper() != "Ñ"]
        words = self.words.pick(allowed - set(new), [], 60)
        capitalised = [w[0].upper() + w[1:] for w in words if w[0].upper() in allowed and w[0] != "ñ"]
        names = [n for n in self.learning["capital_names"].split() if all(ch in allowed for ch in n)]
        out = [
            (c["capitals_drill"], lines_of(pairs * 2), True),
            (c["capitals_drill"], lines_of(rng.sample(pairs, len(pairs)) * 2), True),
            (c["capitals_words"], word_lines(capitalised, rng), False),
            (c["capitals_words"], word_lines(capitalised[::-1], rng), False),
            (c["capitals_names"], word_lines(names, rng), False),
            (c["capitals_names"], word_lines(names + capitalised[:10], rng), False),
            (c["phrases"], phrase_lines(words, rng, allowed, capital=True), False),
            (c["phrases"], phrase_lines(names + words, rng, allowed, capital=True), False),
            (c["review"], phrase_lines(words, rng, allowed, capital=True), False),
        ]
        return out

    def lesson_numbers(self, new, allowed, letters):
        c = self.comments
        rng = self.rng
        digits = sorted(k for k in allowed if k.isdigit())
        reach = [self.anchors.get(d, "a") + d + self.anchors.get(d, "a") for d in new]
        numbers = lambda: ["".join(rng.choice(digits) for _ in range(rng.randint(2, 4))) for _ in range(40)]
        nouns = [w for w in self.learning["number_words"].split() if all(ch in allowed for ch in w)]
        words = self.words.pick(allowed, [], 40)

        def with_words():
            tokens = []
            for _ in range(20):
                tokens += ["".join(rng.choice(digits) for _ in range(rng.randint(1, 3))),
                           rng.choice(nouns or words)]
            return lines_of(tokens)
        out = [
            (c["numbers_drill"], lines_of(reach * 6), True),
            (c["numbers_drill"], lines_of([d * 2 + " " + d for d in new] * 6), True),
            (c["numbers_groups"], lines_of(numbers()), False),
            (c["numbers_groups"], lines_of(numbers()), False),
            (c["numbers_words"], with_words(), False),
            (c["numbers_words"], with_words(), False),
            (c["numbers_words"], with_words(), False),
            (c["review"], lines_of([t for pair in zip(numbers(), words * 2) for t in pair]), False),
        ]
        return out

    def lesson_accents(self, new, allowed, letters):
        c = self.comments
        rng = self.rng
        small = [k for k in new if k == k.lower() and k.isalpha()]
        others = [k for k in new if not k.isalpha()]
        required = small + others
        words = self.words.pick(allowed, required, 50)
        capitals = [n for n in self.learning["capital_names"].split()
                    if all(ch in allowed for ch in n) and any(ch in new for ch in n)]
        drill = []
        for k in small:
            base = {"á": "a", "à": "a", "é": "e", "è": "e", "í": "i", "ï": "i", "ó": "o", "ò": "o",
                    "ú": "u", "ü": "u", "ç": "c"}.get(k, "a")
            drill += [base + k, k + base, base + k + base]
        if "·" in others:
            drill += ["l·l", "el·l", "al·l"]
        out = [(c["accents_drill"], lines_of(drill * 4), False)]
        third = max(1, len(words) // 3)
        out += [
            (c["accents_words"], word_lines(words[:third * 2], rng), False),
            (c["accents_words"], word_lines(words[third:], rng), False),
            (c["accents_words"], word_lines(words, rng), False),
        ]
        if capitals:
            out.append((c["capitals_names"], word_lines(capitals + words[:8], rng), False))
        general = self.words.pick(allowed, [], 40)
        out += [
            (c["phrases"], phrase_lines(words + general, rng, allowed, capital=True), False),
            (c["phrases"], phrase_lines(words + general, rng, allowed, capital=True), False),
            (c["review"], phrase_lines(words, rng, allowed, capital=True), False),
        ]
        return out

    def lesson_apostrophe(self, new, allowed, letters):
        c = self.comments
        rng = self.rng
        contractions = [w for w in self.learning["apostrophe_words"].split() if all(ch in allowed for ch in w)]
        words = self.words.pick(allowed, [], 40)
        quoted = ['"' + w + '"' for w in words[:20]]
        out = [
            (c["accents_drill"], lines_of([";'", "';", ";';", "l'l", ";\"", "\";", ";\";"] * 5), True),
            (c["accents_words"], word_lines(contractions, rng), False),
            (c["accents_words"], word_lines(contractions, rng), False),
            (c["accents_words"], word_lines(quoted, rng), False),
            (c["phrases"], phrase_lines(contractions + words, rng, allowed, capital=True), False),
            (c["phrases"], phrase_lines(contractions + quoted + words, rng, allowed, capital=True), False),
            (c["review"], phrase_lines(contractions + words, rng, allowed, capital=True), False),
        ]
        return out

    def punct_phrase(self, words, new, allowed, rng):
        p = self.learning["punct"]
        pieces = []
        while len(" ".join(pieces)) < DRILL_WIDTH * DRILL_LINES + 20:
            pieces.append(self.one_punct(words, new, allowed, rng, p))
        return lines_of(" ".join(pieces).split(" "))

    def one_punct(self, words, new, allowed, rng, p):
        ws = [rng.choice(words) for _ in range(rng.randint(2, 4))]
        cap = lambda s: s[0].upper() + s[1:]
        kind = rng.choice(new)
        if kind in ("?", "¿"):
            return p["question"][0] + cap(" ".join(ws)) + p["question"][1]
        if kind in ("!", "¡"):
            return p["exclaim"][0] + cap(" ".join(ws)) + p["exclaim"][1]
        if kind == ";":
            return cap(ws[0]) + "; " + " ".join(ws[1:]) + "."
        if kind == ":":
            return cap(ws[0]) + ": " + ", ".join(ws[1:]) + "."
        if kind == '"':
            return p["quote"][0] + " ".join(ws) + p["quote"][1]
        if kind in ("(", ")"):
            return cap(ws[0]) + " " + p["paren"][0] + " ".join(ws[1:]) + p["paren"][1] + "."
        if kind in ("[", "]"):
            return cap(ws[0]) + " " + p["bracket"][0] + " ".join(ws[1:]) + p["bracket"][1] + "."
        if kind == "-":
            return cap(ws[0]) + "-" + ws[1] + "."
        if kind == "'":
            vowel = [w for w in words if w[0] in "aeiouhàèéíòóú" and len(w) > 3] or words
            return cap(rng.choice(["l'", "d'"]) + rng.choice(vowel)) + "."
        if kind.lower() == "ü":
            umlaut = [w for w in words if "ü" in w]
            if umlaut:
                ws[rng.randrange(len(ws))] = rng.choice(umlaut)
            return cap(" ".join(ws)) + "."
        return cap(" ".join(ws)) + "."

    def lesson_punctuation(self, new, allowed, letters):
        c = self.comments
        rng = self.rng
        words = self.words.pick(allowed, [], 60)
        umlaut = self.words.pick(allowed, ["ü"], 20) if "ü" in new else []
        drill_keys = [k for k in new if not k.isalpha()]
        drill = []
        for k in drill_keys:
            a = self.anchors.get(k, "a")
            drill += [a + k + a, k + a + k, a + k]
        out = [(c["punct_drill"], lines_of(drill * 5), True)]
        if umlaut:
            out.append((c["accents_words"], word_lines(umlaut, rng), False))
        for _ in range(6):
            out.append((c["punct_phrases"], self.punct_phrase(words + umlaut, new, allowed, rng), False))
        out.append((c["review"], self.punct_phrase(words, new, allowed, rng), False))
        return out

    def lesson_symbols(self, new, allowed, letters):
        c = self.comments
        rng = self.rng
        drill = []
        for k in new:
            a = self.anchors.get(k, "a")
            drill += [a + k + a, k + k, a + k]
        samples = [s for s in self.learning["symbols_samples"] if all(ch in allowed for ch in s)]
        words = self.words.pick(allowed, [], 40)
        out = [(c["symbols_drill"], lines_of(drill * 5), True)]
        for _ in range(6):
            picked = rng.sample(samples, min(6, len(samples)))
            tokens = []
            for s in picked:
                tokens += [rng.choice(words), s + ","] if rng.random() < 0.5 else [s + ","]
            text = " ".join(tokens).rstrip(",") + "."
            out.append((c["symbols_use"], lines_of(text.split(" ")), False))
        return out

    def lesson_review(self, new, allowed, letters):
        c = self.comments
        texts = [t for t in self.prose_texts if all(ch in allowed for ch in t)]
        rng = random.Random("review-" + self.lang)
        rng.shuffle(texts)
        out = []
        for text in texts[:10]:
            out.append((c["text"], wrap(text, DRILL_WIDTH + 12), False))
        return out


# ---------------------------------------------------------------------------------------------
# Alphanumeric exercises

class Alphanumeric:
    def __init__(self, lang, data):
        self.lang = lang
        self.a = data["alphanumeric"]
        self.rng = random.Random("alphanumeric-" + lang)

    def number(self, value, decimals=0):
        whole = int(value)
        s = "{:,}".format(whole).replace(",", "\x00").replace("\x00", self.a["thousands"])
        if decimals:
            frac = int(round((value - whole) * 10 ** decimals))
            s += self.a["decimal"] + str(frac).zfill(decimals)
        return s

    def amount(self):
        v = self.rng.randint(1, 250000) / 100
        return self.a["currency_before"] + self.number(v, 2) + self.a["currency_after"]

    def date(self, long=None):
        r = self.rng
        d, m, y = r.randint(1, 28), r.randint(1, 12), r.randint(1950, 2030)
        if long is None:
            long = r.random() < 0.5
        if long:
            month = self.a["months"][m - 1]
            text = self.a["long_date"].format(d=d, month=month, y=y)
            if self.lang == "ca":
                # Catalan elides "de" before a vowel.
                text = text.replace("de a", "d'a").replace("de o", "d'o")
            return text
        return self.a["short_date"].format(dd="%02d" % d, mm="%02d" % m, yyyy=y)

    def code(self):
        r = self.rng
        return "%s-%d/%04d" % (r.choice(self.a["code_prefixes"]), r.randint(2015, 2030), r.randint(1, 9999))

    def time(self):
        return "%02d:%02d" % (self.rng.randint(7, 21), self.rng.choice(range(0, 60, 5)))

    def percent(self):
        v = self.rng.randint(1, 99)
        return ("%d%%" % v) if self.lang == "en" else ("%d %%" % v)

    def measure(self):
        r = self.rng
        v = r.randint(1, 999) / (10 if r.random() < 0.5 else 1)
        text = self.number(v, 1) if v != int(v) else str(int(v))
        return text + " " + r.choice(self.a["units"])

    def phone(self):
        r = self.rng
        if self.lang == "en":
            return "(%03d) 555-01%02d" % (r.randint(201, 989), r.randint(0, 99))
        return "%d%02d %03d %03d" % (r.choice([6, 9]), r.randint(10, 99), r.randint(0, 999), r.randint(0, 999))

    def zip(self):
        return "%05d" % self.rng.randint(1000, 52999)

    def nif(self):
        n = self.rng.randint(10000000, 99999999)
        return "%d%s" % (n, NIF_LETTERS[n % 23])

    def sentence(self):
        r = self.rng
        t = r.choice(self.a["sentences"])
        t1, t2 = sorted([self.time(), self.time()])
        return t.format(n=r.randint(100, 99999), date=self.date(), q=r.randint(2, 60), q2=r.randint(2, 40),
                        code=self.code(), amount=self.amount(), time=t1, time2=t2, small=r.randint(1, 12),
                        pct=self.percent(), phone=self.phone(), zip=self.zip())

    def lesson(self, index):
        r = self.rng
        makers = [
            lambda: [str(r.randint(0, 10 ** r.randint(1, 6))) for _ in range(40)],
            lambda: [self.number(r.randint(1000, 9999999) / 100, 2 if r.random() < 0.5 else 0) for _ in range(30)],
            lambda: [self.date(False) for _ in range(12)] + [self.date(True) for _ in range(6)],
            lambda: [self.amount() + (";" if self.lang != "en" else ",") for _ in range(20)],
            lambda: sum(([self.code(), self.zip(), self.nif(), self.phone() + ","] for _ in range(8)), []),
            None,
            lambda: sum(([self.time(), self.measure() + ",", self.percent()] for _ in range(10)), []),
            None,
        ]
        out = []
        for n in range(8):
            if index == 5:
                text = self.keypad(n)
            elif index == 7:
                text = wrap(" ".join(self.sentence() for _ in range(3)))
            else:
                tokens = makers[index]()
                text = lines_of(tokens, LINE_WIDTH, DRILL_LINES).rstrip(",;")
                text = re.sub(r"[,;](\r\n|$)", r"\1", text)
            out.append(("%s %d" % (self.a["comment"], n + 1), text, False))
        return out

    def keypad(self, n):
        """Figures in a column, each closed with Enter, as they are keyed on the keypad."""
        r = self.rng
        lines = []
        for _ in range(8):
            if n < 3:
                lines.append(str(r.randint(1, 99999)))
            elif n < 6:
                # Whole figures only: the keypad's decimal key gives a different sign per system.
                lines.append(str(r.randint(100000, 9999999)))
            else:
                ops = ["+", "-", "*", "/"]
                lines.append("%d %s %d" % (r.randint(1, 999), r.choice(ops), r.randint(1, 99)))
        return CRLF.join(lines)

    def build(self):
        lessons = []
        for i, name in enumerate(self.a["lessons"]):
            lessons.append({"name": name, "exercises": self.lesson(i), "ppm": 40 + 5 * i})
        return lessons


NIF_LETTERS = "TRWAGMYFPDXBNJZSQVHLCKE"


# ---------------------------------------------------------------------------------------------
# Speed course and dictations

def prose_course(prose, ppm_first, ppm_step):
    lessons = []
    for i, lesson in enumerate(prose):
        exercises = [(ex["title"], wrap(ex["text"]), False) for ex in lesson["exercises"]]
        lessons.append({"name": lesson["name"], "exercises": exercises, "ppm": ppm_first + ppm_step * i})
    return lessons


# ---------------------------------------------------------------------------------------------
# Data-entry tables

def people(lang, data, count=300):
    p = data["people"]
    rng = random.Random("people-" + lang)
    rows, seen = [], set()
    while len(rows) < count:
        first = rng.choice(p["first_names"])
        s1, s2 = rng.sample(p["surnames"], 2)
        name = "%s %s" % (first, s1) if lang == "en" else "%s %s %s" % (first, s1, s2)
        if name in seen:
            continue
        seen.add(name)
        town, zip_prefix, phone_prefix = rng.choice(p["towns"])
        address = p["address_format"].format(type=rng.choice(p["street_types"]),
                                             street=rng.choice(p["streets"]), number=rng.randint(1, 180))
        postal = zip_prefix + "%0*d" % (5 - len(zip_prefix), rng.randint(1, 10 ** (5 - len(zip_prefix)) - 1))
        rest_len = 9 - len(phone_prefix)
        digits = "%0*d" % (rest_len, rng.randint(0, 10 ** rest_len - 1))
        # Spanish numbers read in pairs after the prefix, with a group of three first when odd.
        head = 3 if rest_len % 2 else 0
        rest = " ".join(([digits[:head]] if head else []) +
                        [digits[i:i + 2] for i in range(head, rest_len, 2)])
        phone = p["phone_format"].format(prefix=phone_prefix, rest=rest, rest2="%02d" % rng.randint(0, 99))
        number = rng.randint(1000000, 99999999)
        nif = "%08d%s" % (number, NIF_LETTERS[number % 23])
        rows.append([str(len(rows) + 1), name, address, postal, town, phone, nif])
    return ["codigo", "Nombre", "Direccion", "C_POSTAL", "Poblacion", "Telefono", "NIF"], rows


def articles(lang, data, count=300):
    a = data["articles"]
    rng = random.Random("articles-" + lang)
    combos = []
    for prefix, name, first, second, base in a["items"]:
        for x in first:
            for y in second:
                combos.append((prefix, name, x, y, base))
    rng.shuffle(combos)
    combos = combos[:count]
    combos.sort(key=lambda c: (c[0], c[2], c[3]))
    counters = Counter()
    rows = []
    for prefix, name, x, y, base in combos:
        counters[prefix] += 1
        reference = "%s-%03d" % (prefix, counters[prefix] * 7 % 1000)
        definition = a["definition_format"].format(name=name, a=x, b=y)
        price = max(1, round(base * rng.uniform(0.8, 2.5)))
        rows.append([str(len(rows) + 1), reference, definition, str(price)])
    return ["CODIGO", "Articulo", "Definicion", "Precio"], rows


# ---------------------------------------------------------------------------------------------
# Output

def check_text(lang, typeable, where, text):
    bad = {c for c in text if c not in typeable and c not in " \r\n"}
    if bad:
        raise ContentError("%s %s: not typeable on the layout: %r" % (lang, where, "".join(sorted(bad))))
    if "\n" in text.replace("\r\n", ""):
        raise ContentError("%s %s: a line end that is not CR LF" % (lang, where))


def write_course(path, lang, number, course_type, name, lessons, typeable, audio=None):
    out = ["# Generated by tools/generate_content.py; edit the sources and run it again.", "",
           "COURSE %d" % number, "type: %d" % course_type, "name: %s" % name, ""]
    if len(lessons) >= 100:
        raise ContentError("too many lessons")
    for l_no, lesson in enumerate(lessons, start=1):
        out += ["LESSON %d" % l_no, "name: %s" % lesson["name"]]
        if "keys" in lesson:
            out.append("keys: %s" % lesson["keys"])
        out.append("")
        if not lesson["exercises"] or len(lesson["exercises"]) > MAX_EXERCISES:
            raise ContentError("%s course %d lesson %d: %d exercises" % (lang, number, l_no, len(lesson["exercises"])))
        for e_no, (comment, text, convert) in enumerate(lesson["exercises"], start=1):
            check_text(lang, typeable, "course %d lesson %d exercise %d" % (number, l_no, e_no), text)
            tiempo, velocidad, ppm = timing(text, lesson["ppm"])
            out += ["EXERCISE %d" % e_no, "comment: %s" % comment, "tiempo: %s" % tiempo,
                    "velocidad: %d" % velocidad, "ppm: %d" % ppm]
            if audio is not None:
                mp3 = "%s-%s-%02d-%02d.mp3" % (lang, audio["word"], l_no, e_no)
                out.append("mp3: %s" % mp3)
                with open(os.path.join(audio["dir"], mp3[:-4] + ".txt"), "w", encoding="utf-8") as f:
                    f.write(" ".join(text.split()) + "\n")
            if convert:
                out.append("convert: yes")
            out.append("text:")
            out += ["| " + line for line in text.split(CRLF)]
            out.append("")
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(out))


def write_tsv(path, header, rows, typeable, lang):
    for row in rows:
        for value in row:
            check_text(lang, typeable, os.path.basename(path), value)
            if "\t" in value or any(cp1252_code(ch) in ENTRY_ERROR_CODES for ch in value):
                raise ContentError("%s %s: value not fit for the data-entry tests: %r" % (lang, path, value))
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write("\t".join(header) + "\n")
        for row in rows:
            f.write("\t".join(row) + "\n")


def generate(lang):
    data = load_language(lang)
    out_dir = os.path.join(CONTENT, lang)
    audio_dir = os.path.join(out_dir, "audio")
    os.makedirs(audio_dir, exist_ok=True)
    for old in os.listdir(audio_dir):
        os.remove(os.path.join(audio_dir, old))
    typeable = set(data["typeable"])

    speed = read_prose(os.path.join(SOURCES, data["speed_source"]))
    dictation = read_prose(os.path.join(SOURCES, data["dictation_source"]))
    corpus = corpus_counts(speed + dictation)
    prose_texts = [ex["text"] for lesson in speed + dictation for ex in lesson["exercises"]]
    sentences = [s.strip() for t in prose_texts for s in re.split(r"(?<=[.!?])\s+", t) if len(s) > 30]
    review_texts = [" ".join(sentences[i:i + 3]) for i in range(0, len(sentences) - 3, 3)]
    words = dictionary_words(data["dictionary"], set(data["exclude_words"].split()))

    courses = data["courses"]
    learning = LearningCourse(lang, data, corpus, words, review_texts).build()
    write_course(os.path.join(out_dir, "course1.txt"), lang, 1, 1, courses["1"], learning, typeable)
    write_course(os.path.join(out_dir, "course2.txt"), lang, 2, 2, courses["2"],
                 Alphanumeric(lang, data).build(), typeable)
    write_course(os.path.join(out_dir, "course3.txt"), lang, 3, 3, courses["3"],
                 prose_course(speed, 60, 12), typeable)
    write_course(os.path.join(out_dir, "course4.txt"), lang, 4, 4, courses["4"],
                 prose_course(dictation, 50, 10), typeable,
                 audio={"word": data["audio_word"], "dir": audio_dir})

    header, rows = people(lang, data)
    write_tsv(os.path.join(out_dir, "basedatos.tsv"), header, rows, typeable, lang)
    header, rows = articles(lang, data)
    write_tsv(os.path.join(out_dir, "articulos.tsv"), header, rows, typeable, lang)
    write_tsv(os.path.join(out_dir, "pulsoria.tsv"), ["WEB", "ftp", "EXE"],
              [[data["pulsoria"]["WEB"], data["pulsoria"]["ftp"], "0"]], typeable, lang)
    with open(os.path.join(out_dir, "language.txt"), "w", encoding="utf-8", newline="\n") as f:
        f.write("# Generated by tools/generate_content.py.\n")
        f.write("# typeable: every character the %s layout types, besides the blank and Enter.\n"
                % data["layout_name"])
        f.write("database: %s\n" % data["database"])
        f.write("voice: %s\n" % data["voice"])
        f.write("typeable: %s\n" % data["typeable"])


def main(argv):
    langs = argv[1:] or ["es", "ca", "en"]
    try:
        for lang in langs:
            generate(lang)
            print("generated", lang)
    except ContentError as e:
        print("content error:", e, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
