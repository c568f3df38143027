#!/usr/bin/env python3
"""Builds the C++ of the localisation library from its data files.

Inputs (tab-separated, one header row, UTF-8):
  text_objects.tsv  holder, variable, class: which object holds which text object
  texts.tsv         class, property, catalan, english, english_origin: the per-screen texts
  shared_texts.tsv  property, catalan, english, english_origin: the texts of CIdioma itself
                    (english_origin: "given" with the original program, "added" where it had
                    none, "written" where both texts are ours, "none" where English has no
                    text on purpose)
  messages.tsv      code, catalan, english, title_catalan, title_english, note: the message
                    catalogue; in texts "\\r" is a line break, "{1}" the first insert and
                    "{Nom_MDB}" the language's database name; an empty title keeps the caller's.
  own_messages.tsv  key, spanish, catalan, english: the messages this program adds, in all
                    three languages; "\\r" is a line break, "{1}" ... "{9}" the inserts (the
                    same in all three texts); lines starting with "#" and empty lines are notes.
                    A message that counts has two rows: its key, whose texts say every count
                    but one, and the key followed by "WhenOne", whose texts say one; in both, {1}
                    is the count.

Outputs: TextClasses.h (one class per text class, one accessor per property, the base of
CIdioma with its shared texts and text objects), TextClasses.cpp (the tables) and
MessageCatalogue.cpp (the catalogue table), OwnMessageKeys.h (one constant per key, typed by
its number of inserts, so an unknown key or a wrong count fails the build; a counting message's
two rows make one constant of its own type) and OwnMessages.cpp (their texts).

The data is checked first; any fault stops the build with a message naming file and line.
"""
import argparse
import os
import re
import sys

ROOT_HOLDER = "CIdioma"
ROOT_BASE = "CIdiomaTexts"
IDENT = re.compile(r"^[A-Za-z_][A-Za-z0-9_]*$")
CPP_KEYWORDS = {
    "alignas", "alignof", "and", "asm", "auto", "bool", "break", "case", "catch", "char",
    "class", "const", "continue", "default", "delete", "do", "double", "else", "enum",
    "explicit", "export", "extern", "false", "float", "for", "friend", "goto", "if", "inline",
    "int", "long", "mutable", "namespace", "new", "not", "operator", "or", "private",
    "protected", "public", "register", "return", "short", "signed", "sizeof", "static",
    "struct", "switch", "template", "this", "throw", "true", "try", "typedef", "union",
    "unsigned", "using", "virtual", "void", "volatile", "while", "xor",
}
# Members that a generated accessor must not hide: those of every text object, and for the
# shared texts those of CIdioma too.
TEXT_OBJECT_MEMBERS = {
    "setIdioma", "byName", "textClass", "textAt", "language", "passIdiomaToChildren",
}
CIDIOMA_MEMBERS = TEXT_OBJECT_MEMBERS | {
    "Idioma", "TECLADO", "setTECLADO", "Teclat", "Total_Idiomes", "Nom_Idioma", "Codi_Idioma",
    "Total_Teclados", "Nom_Teclat", "Traduccio", "MessageBox", "MsgBox_Catala",
    "MsgBox_Angles", "setTextObjectsIdioma", "showCatalogued",
}


ORIGINS = {"given", "added", "written", "none"}


class DataError(Exception):
    pass


def read_tsv(path, columns, notes=False):
    rows = []
    with open(path, encoding="utf-8", newline="") as f:
        lines = f.read().split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    if not lines or lines[0].split("\t") != columns:
        raise DataError(f"{path}:1: header must be {' / '.join(columns)}")
    for number, line in enumerate(lines[1:], start=2):
        if line.endswith("\r"):
            raise DataError(f"{path}:{number}: Windows line end")
        if notes and (line == "" or line.startswith("#")):
            continue
        fields = line.split("\t")
        if len(fields) != len(columns):
            raise DataError(f"{path}:{number}: {len(fields)} fields, expected {len(columns)}")
        rows.append((number, dict(zip(columns, fields))))
    return rows


def cpp_string(text):
    """An ASCII-only C++ literal holding the UTF-8 bytes of text."""
    out = ['"']
    for byte in text.encode("utf-8"):
        ch = chr(byte)
        if ch == '"' or ch == "\\":
            out.append("\\" + ch)
        elif ch == "\r":
            out.append("\\r")
        elif byte < 0x20 or byte >= 0x7F:
            out.append("\\%03o" % byte)
        else:
            out.append(ch)
    out.append('"')
    return "".join(out)


def check_name(path, number, name, what):
    if not IDENT.match(name) or name in CPP_KEYWORDS:
        raise DataError(f"{path}:{number}: {what} '{name}' is not a usable C++ name")


def load(data_dir):
    objects_path = os.path.join(data_dir, "text_objects.tsv")
    texts_path = os.path.join(data_dir, "texts.tsv")
    shared_path = os.path.join(data_dir, "shared_texts.tsv")

    children = {}  # holder -> [(variable, class)]
    holder_of = {}
    for number, row in read_tsv(objects_path, ["holder", "variable", "class"]):
        for key in ("holder", "variable", "class"):
            check_name(objects_path, number, row[key], key)
        if row["class"] in holder_of:
            raise DataError(f"{objects_path}:{number}: class {row['class']} held twice")
        holder_of[row["class"]] = row["holder"]
        children.setdefault(row["holder"], []).append((row["variable"], row["class"]))
    for holder in children:
        if holder != ROOT_HOLDER and holder not in holder_of:
            raise DataError(f"{objects_path}: holder {holder} is itself held by nobody")

    properties = {}  # class -> [(name, catalan, english)]
    for number, row in read_tsv(texts_path, ["class", "property", "catalan", "english",
                                             "english_origin"]):
        cls, name = row["class"], row["property"]
        if cls not in holder_of:
            raise DataError(f"{texts_path}:{number}: class {cls} is not in text_objects.tsv")
        check_name(texts_path, number, name, "property")
        props = properties.setdefault(cls, [])
        add_property(texts_path, number, props, name, row, children.get(cls, []),
                     TEXT_OBJECT_MEMBERS)
    for cls in holder_of:
        if cls not in properties:
            raise DataError(f"{texts_path}: class {cls} has no properties")

    shared = []
    for number, row in read_tsv(shared_path, ["property", "catalan", "english",
                                              "english_origin"]):
        check_name(shared_path, number, row["property"], "property")
        add_property(shared_path, number, shared, row["property"], row,
                     children.get(ROOT_HOLDER, []), CIDIOMA_MEMBERS)
    return children, holder_of, properties, shared


def add_property(path, number, props, name, row, child_list, reserved):
    lowered = name.lower()
    if any(p[0].lower() == lowered for p in props):
        raise DataError(f"{path}:{number}: property {name} repeated (letter case ignored)")
    if name in reserved or any(v.lower() == lowered or ("set" + v).lower() == lowered
                               for v, _ in child_list):
        raise DataError(f"{path}:{number}: property {name} clashes with a member")
    if row["english_origin"] not in ORIGINS:
        raise DataError(f"{path}:{number}: english_origin must be one of {sorted(ORIGINS)}")
    if (row["english"] == "") != (row["english_origin"] == "none"):
        raise DataError(f"{path}:{number}: property {name}: empty English only with origin none")
    if row["catalan"] == "":
        raise DataError(f"{path}:{number}: property {name} has no Catalan text")
    for column in ("catalan", "english"):
        if "\r" in row[column] or "\\" in row[column]:
            raise DataError(f"{path}:{number}: property {name} holds a line break or backslash")
    props.append((name, row["catalan"], row["english"]))


def load_messages(data_dir):
    path = os.path.join(data_dir, "messages.tsv")
    messages = []
    seen = set()
    token = re.compile(r"\{([^}]*)\}")
    for number, row in read_tsv(path, ["code", "catalan", "english", "title_catalan",
                                       "title_english", "note"]):
        try:
            code = int(row["code"])
        except ValueError:
            raise DataError(f"{path}:{number}: code '{row['code']}' is not a number")
        if code in seen:
            raise DataError(f"{path}:{number}: code {code} repeated")
        seen.add(code)
        fields = {}
        for column in ("catalan", "english", "title_catalan", "title_english"):
            value = row[column]
            for name in token.findall(value):
                if name not in ("1", "Nom_MDB"):
                    raise DataError(f"{path}:{number}: unknown insert {{{name}}}")
            if "\\" in value.replace("\\r", ""):
                raise DataError(f"{path}:{number}: a backslash other than \\r in {column}")
            fields[column] = value.replace("\\r", "\r")
        if not fields["catalan"] or not fields["english"]:
            raise DataError(f"{path}:{number}: message {code} lacks a text")
        messages.append((code, fields))
    messages.sort(key=lambda m: m[0])
    return messages


def emit_header(children, holder_of, properties, shared):
    out = []
    w = out.append
    w("#pragma once")
    w("// Generated by localisation/tools/generate_texts.py from the localisation data files;")
    w("// edit the data, not this file.")
    w("")
    w('#include "localisation/TextObject.h"')
    w("")
    w("#include <memory>")
    w("")
    w("namespace TextTables {")
    for cls in holder_of:
        w(f"extern const TextClass {cls};")
    w(f"extern const TextClass {ROOT_HOLDER};")
    w("}")
    w("")

    order = []

    def visit(holder):
        for _, cls in children.get(holder, []):
            visit(cls)
            order.append(cls)

    visit(ROOT_HOLDER)
    for cls in order:
        emit_class(w, cls, cls, children.get(cls, []), properties[cls], final=True,
                   table=cls, public_ctor=True)
    emit_class(w, ROOT_BASE, ROOT_HOLDER, children[ROOT_HOLDER], shared, final=False,
               table=ROOT_HOLDER, public_ctor=False)
    return "\n".join(out) + "\n"


def emit_class(w, name, holder, child_list, props, final, table, public_ctor):
    w(f"class {name}{' final' if final else ''} : public TextObject")
    w("{")
    w("public:")
    if public_ctor:
        w(f"    {name}() : TextObject(TextTables::{table}) {{}}")
    for variable, cls in child_list:
        w(f"    {cls}* {variable}() const {{ return m_{variable}.get(); }}")
        w(f"    void set{variable}(std::unique_ptr<{cls}> object) "
          f"{{ m_{variable} = std::move(object); }}")
    if child_list and public_ctor:
        w("    // Creates the missing children, then gives every one the language.")
        w("    void setIdioma(int nIdioma) override")
        w("    {")
        w("        TextObject::setIdioma(nIdioma);")
        w("        passIdiomaToChildren(nIdioma);")
        w("    }")
    for index, (prop, _, _) in enumerate(props):
        w(f"    QString {prop}() const {{ return textAt({index}); }}")
    if not public_ctor:
        w("")
        w("protected:")
        w(f"    {name}() : TextObject(TextTables::{table}) {{}}")
        w("    // Creates the missing text objects, then gives every one the language.")
        w("    void setTextObjectsIdioma(int nIdioma) { passIdiomaToChildren(nIdioma); }")
    if child_list:
        w("")
        w("private:")
        w("    void passIdiomaToChildren(int nIdioma)")
        w("    {")
        for variable, cls in child_list:
            w(f"        if (!m_{variable})")
            w(f"            m_{variable} = std::make_unique<{cls}>();")
            w(f"        m_{variable}->setIdioma(nIdioma);")
        w("    }")
        w("")
        for variable, cls in child_list:
            w(f"    std::unique_ptr<{cls}> m_{variable};")
    w("};")
    w("")


def emit_tables(children, holder_of, properties, shared):
    out = []
    w = out.append
    w("// Generated by localisation/tools/generate_texts.py from the localisation data files;")
    w("// edit the data, not this file.")
    w('#include "localisation/TextClasses.h"')
    w("")
    w("namespace TextTables {")
    w("namespace {")
    for cls, props in list(properties.items()) + [(ROOT_HOLDER, shared)]:
        w(f"const TextProperty k{cls}[] = {{")
        for prop, catalan, english in props:
            w(f"    {{{cpp_string(prop)}, {cpp_string(catalan)}, {cpp_string(english)}}},")
        w("};")
    w("}")
    w("")
    for cls in list(properties) + [ROOT_HOLDER]:
        w(f"const TextClass {cls}{{{cpp_string(cls)}, k{cls}}};")
    w("}")
    w("")

    created = []

    def visit(holder):
        for _, cls in children.get(holder, []):
            created.append(cls)
            visit(cls)

    visit(ROOT_HOLDER)
    w("std::span<const TextClass* const> screenTextClasses()")
    w("{")
    w("    static const TextClass* const classes[] = {")
    for cls in created:
        w(f"        &TextTables::{cls},")
    w("    };")
    w("    return classes;")
    w("}")
    return "\n".join(out) + "\n"


def emit_messages(messages):
    out = []
    w = out.append
    w("// Generated by localisation/tools/generate_texts.py from messages.tsv; edit the data.")
    w('#include "localisation/MessageCatalogue.h"')
    w("")
    w("std::span<const CatalogueMessage> messageCatalogue()")
    w("{")
    w("    static const CatalogueMessage messages[] = {")
    for code, f in messages:
        w(f"        {{{code}, {cpp_string(f['catalan'])},")
        w(f"         {cpp_string(f['english'])},")
        w(f"         {cpp_string(f['title_catalan'])}, {cpp_string(f['title_english'])}}},")
    w("    };")
    w("    return messages;")
    w("}")
    return "\n".join(out) + "\n"


OWN_INSERT = re.compile(r"\{([^}]*)\}")
OWN_KEY = re.compile(r"^[A-Z][A-Za-z0-9]*$")
LANGUAGES = ("spanish", "catalan", "english")


def load_own_messages(data_dir):
    path = os.path.join(data_dir, "own_messages.tsv")
    messages = []
    seen = set()
    for number, row in read_tsv(path, ["key", *LANGUAGES], notes=True):
        key = row["key"]
        if not OWN_KEY.match(key) or key in CPP_KEYWORDS:
            raise DataError(f"{path}:{number}: key '{key}' must be a C++ name in CamelCase")
        if key in seen:
            raise DataError(f"{path}:{number}: key {key} repeated")
        seen.add(key)
        inserts = None
        texts = []
        for language in LANGUAGES:
            text = row[language]
            if not text.strip():
                raise DataError(f"{path}:{number}: {key} has no {language} text")
            if "\\" in text.replace("\\r", ""):
                raise DataError(f"{path}:{number}: {key}: a backslash other than \\r in {language}")
            found = set()
            for name in OWN_INSERT.findall(text):
                if not re.fullmatch(r"[1-9]", name):
                    raise DataError(f"{path}:{number}: {key}: unknown insert {{{name}}} in {language}")
                found.add(int(name))
            if found != set(range(1, len(found) + 1)):
                raise DataError(f"{path}:{number}: {key}: inserts of {language} must be {{1}} to {{n}}")
            if inserts is not None and found != inserts:
                raise DataError(f"{path}:{number}: {key}: the three texts must have the same inserts")
            inserts = found
            texts.append(text.replace("\\r", "\r"))
        messages.append((key, texts, len(inserts)))
    check_counting(path, messages)
    return messages


SINGULAR = "WhenOne"


def check_counting(path, messages):
    """A "...WhenOne" row is the singular of the row named without it: both exist, take the same
    inserts, the count among them, and say something else."""
    by_key = {key: (texts, inserts) for key, texts, inserts in messages}
    for key, texts, inserts in messages:
        if not key.endswith(SINGULAR) or key == SINGULAR:
            continue
        plural = key[:-len(SINGULAR)]
        if plural not in by_key:
            raise DataError(f"{path}: {key} is the singular of {plural}, which is missing")
        plural_texts, plural_inserts = by_key[plural]
        if inserts != plural_inserts or inserts < 1:
            raise DataError(f"{path}: {key} and {plural} must take the same inserts, {{1}} the count")
        for language, one, other in zip(LANGUAGES, texts, plural_texts):
            if one == other:
                raise DataError(f"{path}: {key} says in {language} what {plural} says")


def counting_keys(messages):
    """The keys that count: key -> (row of the plural, row of the singular)."""
    index = {key: i for i, (key, _, _) in enumerate(messages)}
    return {key[:-len(SINGULAR)]: (index[key[:-len(SINGULAR)]], i)
            for key, i in index.items()
            if key.endswith(SINGULAR) and key != SINGULAR and key[:-len(SINGULAR)] in index}


def emit_own_keys(messages):
    out = []
    w = out.append
    w("#pragma once")
    w("// Generated by localisation/tools/generate_texts.py from own_messages.tsv; edit the data.")
    w('#include "localisation/MsgKey.h"')
    w("")
    w("// One constant per message; its type carries the number of inserts the texts take. A")
    w("// message that counts is one constant of the counting type, naming both its rows.")
    w("namespace Msg {")
    counting = counting_keys(messages)
    singulars = {key + SINGULAR for key in counting}
    for index, (key, _, inserts) in enumerate(messages):
        if key in singulars:
            continue
        if key in counting:
            other, one = counting[key]
            w(f"inline constexpr MsgCountKey<{inserts}> {key}{{{other}, {one}}};")
        else:
            w(f"inline constexpr MsgKey<{inserts}> {key}{{{index}}};")
    w("}")
    return "\n".join(out) + "\n"


def emit_own_table(messages):
    out = []
    w = out.append
    w("// Generated by localisation/tools/generate_texts.py from own_messages.tsv; edit the data.")
    w('#include "localisation/OwnMessages.h"')
    w("")
    w("std::span<const OwnMessage> ownMessages()")
    w("{")
    if not messages:
        w("    return {};")
        w("}")
        return "\n".join(out) + "\n"
    w("    static const OwnMessage messages[] = {")
    for key, texts, inserts in messages:
        w(f"        {{{cpp_string(key)}, {inserts},")
        w(f"         {{{cpp_string(texts[0])},")
        w(f"          {cpp_string(texts[1])},")
        w(f"          {cpp_string(texts[2])}}}}},")
    w("    };")
    w("    return messages;")
    w("}")
    return "\n".join(out) + "\n"


def write(path, text):
    """Writes only a changed file, so that the sources that include an unchanged one are not
    rebuilt."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    try:
        with open(path, encoding="utf-8") as f:
            if f.read() == text:
                return
    except OSError:
        pass
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--data", required=True, help="folder of the .tsv files")
    parser.add_argument("--out", required=True, help="folder for the generated files")
    args = parser.parse_args()
    try:
        children, holder_of, properties, shared = load(args.data)
        messages = load_messages(args.data)
        own_messages = load_own_messages(args.data)
    except DataError as error:
        print(f"generate_texts: {error}", file=sys.stderr)
        return 1
    write(os.path.join(args.out, "TextClasses.h"),
                     emit_header(children, holder_of, properties, shared))
    write(os.path.join(args.out, "TextClasses.cpp"),
                     emit_tables(children, holder_of, properties, shared))
    write(os.path.join(args.out, "MessageCatalogue.cpp"), emit_messages(messages))
    write(os.path.join(args.out, "OwnMessageKeys.h"), emit_own_keys(own_messages))
    write(os.path.join(args.out, "OwnMessages.cpp"), emit_own_table(own_messages))
    return 0


if __name__ == "__main__":
    sys.exit(main())
