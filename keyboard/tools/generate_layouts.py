#!/usr/bin/env python3
"""Turns the keyboard data files of keyboard/layouts/ into the C++ tables of the library.

Usage: generate_layouts.py LAYOUT_DIR OUTPUT_CPP

Inputs (format described in keyboard/layouts/README.md):
  keyboards.tsv       the 48 keyboards: index, name, Windows layout id
  reference-keys.tsv  the keys of the reference keyboard with row, hand and finger
  xkb-layouts.tsv     XKB layout/variant -> Windows layout id
  *.kbd               one rule set each

Any inconsistency stops the build with file:line and the reason, so a mistyped rule never
reaches the program.
"""

import sys
from pathlib import Path


class DataError(Exception):
    pass


def fail(where, message):
    raise DataError(f"{where}: {message}")


def strip_comment(line):
    # '#' opens a comment at the start of a line or after a blank; characters are always
    # written as U+XXXX, so data never holds a '#'.
    for i, c in enumerate(line):
        if c == '#' and (i == 0 or line[i - 1] in ' \t'):
            return line[:i]
    return line


def data_lines(path):
    for number, raw in enumerate(path.read_text(encoding='utf-8').splitlines(), start=1):
        line = strip_comment(raw)
        # A trailing comment takes its blanks with it; otherwise only spaces go, so that the
        # last cell of a tab-separated line may be empty.
        line = line.rstrip() if len(line) < len(raw) else line.rstrip(' \r')
        if line.strip():
            yield f"{path.name}:{number}", line


def parse_char(text, where):
    if not (text.startswith('U+') and 4 <= len(text) - 2 <= 4):
        fail(where, f"character must be written U+XXXX, not '{text}'")
    try:
        code = int(text[2:], 16)
    except ValueError:
        fail(where, f"bad code point '{text}'")
    if code == 0:
        fail(where, "U+0000 is not a character")
    return code


def parse_int(text, where, allowed=None):
    if text == '-':
        return 0
    try:
        value = int(text)
    except ValueError:
        fail(where, f"'{text}' is not a number")
    if allowed is not None and value not in allowed:
        fail(where, f"{value} is not one of {sorted(allowed)}")
    return value


def read_reference_keys(path):
    keys = []
    for where, line in data_lines(path):
        cells = line.split('\t')
        if len(cells) != 5:
            fail(where, "expected key, character, row, hand, finger")
        key = parse_int(cells[0], where)
        keys.append((key, parse_char(cells[1], where), parse_int(cells[2], where, range(1, 5)),
                     parse_int(cells[3], where, (1, 2)), parse_int(cells[4], where, range(1, 5))))
    return keys


def read_keyboards(path):
    rows = []
    for where, line in data_lines(path):
        cells = line.split('\t')
        if len(cells) != 3:
            fail(where, "expected index, name, layout id")
        index, name, layout_id = cells
        if int(index) != len(rows):
            fail(where, f"keyboards must be numbered 0, 1, 2 ... in order; got {index}")
        if layout_id and (len(layout_id) != 8 or layout_id.upper() != layout_id
                          or any(c not in '0123456789ABCDEF' for c in layout_id)):
            fail(where, f"layout id '{layout_id}' is not 8 upper-case hexadecimal digits")
        rows.append((name, layout_id))
    return rows


def read_xkb(path):
    rows = []
    for where, line in data_lines(path):
        cells = line.split('\t')
        if len(cells) != 3 or not cells[0] or len(cells[2]) != 8:
            fail(where, "expected layout, variant (may be empty), 8-digit Windows layout id")
        rows.append(tuple(cells))
    return rows


class RuleSet:
    def __init__(self, name):
        self.name = name
        self.match = None
        self.keyboards = []
        self.absent = []
        self.chars = []    # [character, key, row, hand, finger, substitute]; 0 = no rule
        self.labels = []   # [key, label]
        self.accents = []  # [character, plain]
        self.parent = None


def read_rule_set(path, reference_key_ids, sets):
    rs = RuleSet(path.stem)
    replaced = set()
    for where, line in data_lines(path):
        word, *args = line.split()
        if word == 'match':
            if args not in (['code'], ['string']):
                fail(where, "match must be 'code' or 'string'")
            rs.match = args[0]
        elif word == 'keyboards':
            rs.keyboards = [parse_int(a, where, range(1, 48)) for a in args]
        elif word == 'inherits':
            parent = sets.get(args[0]) if len(args) == 1 else None
            if parent is None:
                fail(where, f"unknown rule set {' '.join(args)} (a parent must sort before its child)")
            rs.parent = parent.name
            rs.match = parent.match
            rs.absent = list(parent.absent)
            rs.chars = [list(r) for r in parent.chars]
            rs.labels = [list(r) for r in parent.labels]
            rs.accents = [list(r) for r in parent.accents]
        elif word == 'absent':
            rs.absent = [parse_int(a, where, (607, 609)) for a in args]
        elif word == 'char':
            if len(args) != 6:
                fail(where, "char needs: character key row hand finger substitute")
            row = [parse_char(args[0], where),
                   parse_int(args[1], where, reference_key_ids),
                   parse_int(args[2], where, range(1, 5)),
                   parse_int(args[3], where, (1, 2)),
                   parse_int(args[4], where, range(1, 5)),
                   0 if args[5] == '-' else parse_char(args[5], where)]
            if not any(row[1:]):
                fail(where, "a row without any rule")
            # In a child set a row replaces the parent's row of the same character, in place.
            if rs.parent and row[0] not in replaced:
                for i, old in enumerate(rs.chars):
                    if old[0] == row[0]:
                        rs.chars[i] = row
                        replaced.add(row[0])
                        break
                else:
                    rs.chars.append(row)
                    replaced.add(row[0])
            else:
                rs.chars.append(row)
        elif word == 'delete':
            if not rs.parent or len(args) != 1:
                fail(where, "delete needs one character and an inherited rule set")
            code = parse_char(args[0], where)
            if not any(r[0] == code for r in rs.chars):
                fail(where, f"{args[0]} has no row to delete")
            rs.chars = [r for r in rs.chars if r[0] != code]
        elif word == 'label':
            if len(args) != 2:
                fail(where, "label needs: key label")
            key = parse_int(args[0], where, reference_key_ids)
            label = parse_char(args[1], where)
            for old in rs.labels:
                if old[0] == key:
                    if not rs.parent:
                        fail(where, f"key {key} has two labels")
                    old[1] = label
                    break
            else:
                rs.labels.append([key, label])
        elif word == 'accent':
            if len(args) != 2:
                fail(where, "accent needs: character plain-character")
            rs.accents.append([parse_char(args[0], where), parse_char(args[1], where)])
        else:
            fail(where, f"unknown line kind '{word}'")
    where = path.name
    if rs.match is None:
        fail(where, "no 'match' line")
    if not rs.keyboards:
        fail(where, "no 'keyboards' line")
    substituted = [r[0] for r in rs.chars if r[5]]
    if len(substituted) != len(set(substituted)):
        # The substitution is listed in row order; it is only sound while no character has
        # two substitution rules, since then the order of its tests decides nothing.
        fail(where, "a character has two substitution rules")
    if rs.match == 'code':
        for r in rs.chars:
            try:
                chr(r[0]).encode('cp1252')
            except UnicodeEncodeError:
                fail(where, f"U+{r[0]:04X} has no Windows-1252 code and cannot match by code")
    return rs


def cpp_char(code):
    return f"u'\\u{code:04x}'" if code else "0"


def cpp_string(text):
    return '"' + ''.join(c if ' ' <= c < '\x7f' and c not in '"\\' else
                         ''.join(f"\\x{b:02x}\"\"" for b in c.encode('utf-8'))
                         for c in text) + '"'


def generate(layout_dir, output):
    reference = read_reference_keys(layout_dir / 'reference-keys.tsv')
    reference_key_ids = {k[0] for k in reference}
    keyboards = read_keyboards(layout_dir / 'keyboards.tsv')
    if len(keyboards) != 48:
        fail('keyboards.tsv', f"{len(keyboards)} keyboards instead of 48")
    xkb = read_xkb(layout_dir / 'xkb-layouts.tsv')

    sets = {}
    pending = sorted(layout_dir.glob('*.kbd'))
    # Parents first: a file that inherits waits until its parent has been read.
    while pending:
        progress = False
        for path in list(pending):
            first = next((l for _, l in data_lines(path) if l.startswith('inherits ')), None)
            if first and first.split()[1] not in sets:
                continue
            sets[path.stem] = read_rule_set(path, reference_key_ids, sets)
            pending.remove(path)
            progress = True
        if not progress:
            fail(pending[0].name, "inherits a rule set that does not exist")

    owner = {}
    for rs in sets.values():
        for k in rs.keyboards:
            if k in owner:
                fail(rs.name + '.kbd', f"keyboard {k} is also in {owner[k]}.kbd")
            owner[k] = rs.name
    missing = [k for k in range(1, 48) if k not in owner]
    if missing:
        fail('layouts', f"keyboards without a rule set: {missing}")

    names = sorted(sets)
    out = []
    w = out.append
    w("// Generated by keyboard/tools/generate_layouts.py from keyboard/layouts/. Do not edit.")
    w('#include "keyboard/LayoutTables.h"')
    w("")
    w("namespace {")
    w("")
    w("constexpr ReferenceKey kReferenceKeys[] = {")
    for key, ch, row, hand, finger in reference:
        w(f"    {{{key}, {cpp_char(ch)}, {row}, {hand}, {finger}}},")
    w("};")
    for n in names:
        rs = sets[n]
        ident = n.replace('-', '_')
        w("")
        w(f"constexpr CharRule kChars_{ident}[] = {{")
        for c, key, row, hand, finger, sub in rs.chars:
            w(f"    {{{cpp_char(c)}, {key}, {row}, {hand}, {finger}, {cpp_char(sub)}}},")
        w("};")
        w(f"constexpr LabelRule kLabels_{ident}[] = {{")
        for key, label in rs.labels:
            w(f"    {{{key}, {cpp_char(label)}}},")
        w("};")
        w(f"constexpr int kKeyboards_{ident}[] = {{{', '.join(map(str, rs.keyboards))}}};")
        if rs.accents:
            w(f"constexpr AccentRule kAccents_{ident}[] = {{")
            for c, plain in rs.accents:
                w(f"    {{{cpp_char(c)}, {cpp_char(plain)}}},")
            w("};")
    w("")
    w("const RuleSet kRuleSets[] = {")
    for n in names:
        rs = sets[n]
        ident = n.replace('-', '_')
        match = 'MatchKind::FirstCharCode' if rs.match == 'code' else 'MatchKind::WholeString'
        accents = f"kAccents_{ident}" if rs.accents else "{}"
        w(f"    {{{cpp_string(n)}, {match}, kChars_{ident}, kLabels_{ident}, {accents}, "
          f"{str(607 in rs.absent).lower()}, {str(609 in rs.absent).lower()}, kKeyboards_{ident}}},")
    w("};")
    w("")
    w("const KeyboardEntry kKeyboards[] = {")
    for i, (name, layout_id) in enumerate(keyboards):
        rules = f"&kRuleSets[{names.index(owner[i])}]" if i in owner else "nullptr"
        w(f"    {{{cpp_string(name)}, {cpp_string(layout_id)}, {rules}}},")
    w("};")
    w("")
    w("constexpr XkbLayoutId kXkbLayoutIds[] = {")
    for layout, variant, layout_id in xkb:
        w(f"    {{{cpp_string(layout)}, {cpp_string(variant)}, {cpp_string(layout_id)}}},")
    w("};")
    w("")
    w("} // namespace")
    w("")
    w("std::span<const ReferenceKey> referenceKeys() { return kReferenceKeys; }")
    w("std::span<const RuleSet> ruleSets() { return kRuleSets; }")
    w("std::span<const KeyboardEntry> keyboardTable() { return kKeyboards; }")
    w("std::span<const XkbLayoutId> xkbLayoutIds() { return kXkbLayoutIds; }")
    text = '\n'.join(out) + '\n'
    if not output.exists() or output.read_text(encoding='utf-8') != text:
        output.write_text(text, encoding='utf-8')


def main(argv):
    if len(argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    try:
        generate(Path(argv[1]), Path(argv[2]))
    except DataError as error:
        print(f"generate_layouts: {error}", file=sys.stderr)
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
