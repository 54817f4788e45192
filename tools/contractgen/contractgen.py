#!/usr/bin/env python3
"""Turns the service contract descriptions (docs/contracts.md) into C++ classes and
registration tables.

    contractgen.py --check FILE...                 parse and resolve, report errors
    contractgen.py --out DIR FILE...               write contracts/UNIT.h, UNIT.cpp, units.cpp
    contractgen.py --list FILE...                  print the unit names in load order
"""
import argparse
import os
import re
import sys

FLAG_BITS = {"optional": 1, "unbounded": 2, "nillable": 4, "unqualified": 8, "ref": 128}

# primitive -> (run-time kind, XML Schema name)
PRIMITIVES = {
    "string": ("Text", "string"),
    "wstring": ("WText", "string"),
    "int": ("Int32", "int"),
    "short": ("Int16", "short"),
    "byte": ("Int8U", "unsignedByte"),
    "long": ("Int64", "long"),
    "boolean": ("Bool", "boolean"),
    "double": ("Double", "double"),
    "decimal": ("Decimal", "decimal"),
    "dateTime": ("DateTime", "dateTime"),
    "any": ("Any", "anyType"),
    "stream": ("Bytes", "base64Binary"),
    "xml": ("Xml", "schema"),
}

CPP_KEYWORDS = set("""alignas alignof and and_eq asm auto bitand bitor bool break case catch char
char8_t char16_t char32_t class compl concept const consteval constexpr constinit const_cast
continue co_await co_return co_yield decltype default delete do double dynamic_cast else enum
explicit export extern false float for friend goto if inline int long mutable namespace new
noexcept not not_eq nullptr operator or or_eq private protected public register
reinterpret_cast requires return short signed sizeof static static_assert static_cast struct
switch template this thread_local throw true try typedef typeid typename union unsigned using
virtual void volatile wchar_t while xor xor_eq
emit signals slots foreach forever Q_EMIT Q_SIGNALS Q_SLOTS NULL
staticType soapType""".split())


class DescError(Exception):
    pass


# ---------------------------------------------------------------- lexing

TOKEN_RE = re.compile(r'\s*(?:(->)|("(?:[^"\\]|\\.)*")|([()\[\],:=])|([A-Za-z0-9_.%?{}/-]+(?::[A-Za-z0-9_.%?{}/-]+)*))')


def tokenize(text, where):
    tokens = []
    pos = 0
    text = text.rstrip()
    while pos < len(text):
        if text[pos].isspace():
            pos += 1
            continue
        m = TOKEN_RE.match(text, pos)
        if not m or m.end() == pos:
            raise DescError(f"{where}: unexpected character {text[pos]!r}")
        arrow, quoted, punct, word = m.groups()
        if arrow:
            tokens.append(("p", "->"))
        elif quoted is not None:
            tokens.append(("s", re.sub(r'\\(.)', r'\1', quoted[1:-1])))
        elif punct:
            tokens.append(("p", punct))
        else:
            tokens.append(("w", word))
        pos = m.end()
    return tokens


def strip_comment(line):
    out = []
    in_str = False
    i = 0
    while i < len(line):
        c = line[i]
        if in_str:
            out.append(c)
            if c == "\\" and i + 1 < len(line):
                out.append(line[i + 1])
                i += 1
            elif c == '"':
                in_str = False
        elif c == '"':
            in_str = True
            out.append(c)
        elif c == "#":
            break
        else:
            out.append(c)
        i += 1
    return "".join(out).rstrip()


def logical_lines(path):
    """Yields (lineno, indented, text) with continuation lines joined."""
    with open(path, encoding="utf-8") as f:
        raw = f.read().split("\n")
    pending = None
    for no, line in enumerate(raw, 1):
        text = strip_comment(line)
        if not text.strip():
            if pending is not None:
                continue
            continue
        if pending is not None:
            pno, pind, ptext = pending
            ptext = ptext + " " + text.strip()
            pending = (pno, pind, ptext)
        else:
            pending = (no, text[0].isspace(), text.strip())
        if pending[2].endswith(",") or pending[2].endswith("("):
            continue
        yield pending
        pending = None
    if pending is not None:
        yield pending


class Cursor:
    def __init__(self, tokens, where):
        self.t = tokens
        self.i = 0
        self.where = where

    def peek(self, k=0):
        j = self.i + k
        return self.t[j] if j < len(self.t) else (None, None)

    def at_end(self):
        return self.i >= len(self.t)

    def next(self):
        if self.at_end():
            raise DescError(f"{self.where}: unexpected end of line")
        tok = self.t[self.i]
        self.i += 1
        return tok

    def word(self, what="a name"):
        kind, val = self.next()
        if kind != "w":
            raise DescError(f"{self.where}: expected {what}, found {val!r}")
        return val

    def value(self):
        kind, val = self.next()
        if kind not in ("w", "s"):
            raise DescError(f"{self.where}: expected a value, found {val!r}")
        return val

    def punct(self, p):
        kind, val = self.next()
        if kind != "p" or val != p:
            raise DescError(f"{self.where}: expected {p!r}, found {val!r}")

    def accept(self, p):
        kind, val = self.peek()
        if kind == "p" and val == p:
            self.i += 1
            return True
        return False

    def expect_end(self):
        if not self.at_end():
            raise DescError(f"{self.where}: unexpected {self.peek()[1]!r}")


# ---------------------------------------------------------------- model

class TypeRef:
    """An unresolved type reference as written."""

    def __init__(self, text, where):
        self.text = text
        self.where = where
        self.nullable = text.endswith("?")
        base = text[:-1] if self.nullable else text
        self.mode = "xml"
        if base.startswith("class:"):
            self.mode, base = "class", base[6:]
        elif base.startswith("element:"):
            self.mode, base = "element", base[8:]
        if ":" in base:
            self.alias, self.name = base.split(":", 1)
        else:
            self.alias, self.name = None, base
        if self.nullable and not (self.mode == "xml" and self.alias is None and self.name in PRIMITIVES):
            raise DescError(f"{where}: only primitives can be nullable ({text})")

    def primitive(self):
        if self.mode == "xml" and self.alias is None and self.name in PRIMITIVES:
            return self.name
        return None


class Member:
    def __init__(self, name, ref, flags, item, where):
        self.name, self.ref, self.flags, self.item, self.where = name, ref, flags, item, where


class Decl:
    """A type, list, enumeration or alias as described (shared between units)."""

    def __init__(self, kind, alias, xml, where):
        self.kind = kind  # type | list | enum | alias
        self.alias = alias
        self.xml = xml
        self.where = where
        self.class_name = None
        self.element = None  # True/False/None (unit default)
        self.element_class = None
        self.ordinal = False
        self.members = []
        self.item = None  # list item TypeRef / alias primitive name
        self.values = []

    def key(self):
        return (self.alias, self.xml)


class Param:
    def __init__(self, name, ref, direction, info, where):
        self.name, self.ref, self.direction, self.info, self.where = name, ref, direction, info, where


class Operation:
    def __init__(self, name, where):
        self.name = name
        self.where = where
        self.params = []
        self.result = None
        self.result_info = None
        self.method_info = None  # dict(return=, flags=)


class Interface:
    def __init__(self, name, where):
        self.name = name
        self.where = where
        self.ns = None
        self.encoding = ""
        self.action = ""
        self.document = False
        self.info_rule = "none"
        self.ops = []


class Unit:
    def __init__(self, name, order, path, where):
        self.name = name
        self.order = order
        self.path = path
        self.where = where
        self.elements_all = False
        self.interfaces = []
        self.items = []  # ("decl", Decl) | ("use", kind or None, TypeRef, {class names given})


class Library:
    def __init__(self):
        self.namespaces = {}  # alias -> text
        self.shared = {}  # (alias, xml) -> [Decl]
        self.units = []


def parse_flags_and_item(cur, allow_ns=False):
    flags = 0
    item = None
    ns = None
    ret = None
    while not cur.at_end():
        kind, val = cur.peek()
        if kind == "p" and val in ("]",):
            break
        w = cur.word("a flag")
        if w in FLAG_BITS:
            flags |= FLAG_BITS[w]
        elif w == "item":
            cur.punct("=")
            item = cur.value()
        elif w == "ns" and allow_ns:
            cur.punct("=")
            ns = cur.word("a namespace alias")
        elif w == "return" and allow_ns:
            cur.punct("=")
            ret = cur.value()
        else:
            raise DescError(f"{cur.where}: unknown flag {w!r}")
    return flags, item, ns, ret


def parse_bracket_info(cur):
    cur.punct("[")
    flags, item, ns, ret = parse_flags_and_item(cur, allow_ns=True)
    cur.punct("]")
    if ret is not None:
        raise DescError(f"{cur.where}: return= belongs in info[...]")
    return {"flags": flags, "item": item, "ns": ns}


def parse_file(path, lib):
    is_unit = path.endswith(".contract")
    unit = None
    block = None  # current Decl or Interface
    base = os.path.basename(path)
    for no, indented, text in logical_lines(path):
        where = f"{base}:{no}"
        cur = Cursor(tokenize(text, where), where)
        if indented:
            if block is None:
                raise DescError(f"{where}: indented line outside a type, enum or interface")
            parse_child(block, cur, where)
            continue
        block = None
        head = cur.word("a statement")
        if head == "unit":
            if not is_unit:
                raise DescError(f"{where}: 'unit' only in a .contract file")
            if unit is not None:
                raise DescError(f"{where}: second 'unit' statement")
            name = cur.word("the unit name")
            order = None
            elements_all = False
            while not cur.at_end():
                k = cur.word("an option")
                cur.punct("=")
                v = cur.value()
                if k == "order":
                    order = int(v)
                elif k == "elements" and v == "all":
                    elements_all = True
                else:
                    raise DescError(f"{where}: unknown unit option {k}={v}")
            if order is None:
                raise DescError(f"{where}: unit needs order=N")
            unit = Unit(name, order, path, where)
            unit.elements_all = elements_all
            lib.units.append(unit)
            continue
        if is_unit and unit is None:
            raise DescError(f"{where}: a .contract file starts with 'unit'")
        if head == "ns":
            alias = cur.word("an alias")
            if alias in ("class", "element"):
                raise DescError(f"{where}: '{alias}' is reserved")
            cur.punct("=")
            value = cur.value()
            cur.expect_end()
            if alias in lib.namespaces and lib.namespaces[alias] != value:
                raise DescError(f"{where}: namespace alias {alias} already means {lib.namespaces[alias]!r}")
            lib.namespaces[alias] = value
        elif head in ("type", "list", "enum", "alias"):
            block = parse_decl(head, cur, where)
            if is_unit:
                unit.items.append(("decl", block))
            else:
                lib.shared.setdefault(block.key(), []).append(block)
        elif head == "use":
            if not is_unit:
                raise DescError(f"{where}: 'use' only in a .contract file")
            kind = None
            if cur.peek()[1] in ("type", "list", "enum", "alias") and cur.peek(1)[0] == "w":
                kind = cur.word()
            refs = []
            while True:
                ref = TypeRef(cur.word("a type"), where)
                if ref.mode != "xml" or ref.alias is None:
                    raise DescError(f"{where}: use needs ALIAS:Name")
                refs.append(ref)
                if not cur.accept(","):
                    break
            # class=/element-class= name this unit's copy where the naming rule would not
            names = {}
            while not cur.at_end():
                k = cur.word("class= or element-class=")
                if k not in ("class", "element-class"):
                    raise DescError(f"{where}: unknown use option {k!r}")
                cur.punct("=")
                names[k] = cur.value()
            if names and len(refs) > 1:
                raise DescError(f"{where}: class names on a 'use' of one reference only")
            for ref in refs:
                unit.items.append(("use", kind, ref, names))
        elif head == "interface":
            if not is_unit:
                raise DescError(f"{where}: 'interface' only in a .contract file")
            block = parse_interface(cur, where)
            unit.interfaces.append(block)
        else:
            raise DescError(f"{where}: unknown statement {head!r}")
    if is_unit and unit is None:
        raise DescError(f"{base}: no 'unit' statement")


def parse_decl(head, cur, where):
    ref = TypeRef(cur.word("ALIAS:Name"), where)
    if ref.mode != "xml" or ref.alias is None:
        raise DescError(f"{where}: {head} needs ALIAS:Name")
    d = Decl(head, ref.alias, ref.name, where)
    if head == "list":
        if cur.word("'of'") != "of":
            raise DescError(f"{where}: expected 'of'")
        d.item = TypeRef(cur.word("the item type"), where)
    while not cur.at_end():
        kind, val = cur.peek()
        if kind == "p" and val == "=" and head in ("enum", "alias"):
            cur.next()
            if head == "alias":
                prim = cur.word("a primitive")
                if prim not in PRIMITIVES:
                    raise DescError(f"{where}: alias of {prim!r}: not a primitive")
                d.item = prim
            else:
                parse_enum_values(d, cur)
            continue
        w = cur.word("an option")
        if w == "element":
            d.element = True
        elif w == "noelement":
            d.element = False
        elif w in ("class", "element-class", "order"):
            cur.punct("=")
            v = cur.value()
            if w == "class":
                d.class_name = v
            elif w == "element-class":
                d.element_class = v
                d.element = True
            elif v == "ordinal":
                d.ordinal = True
            else:
                raise DescError(f"{where}: order={v}: only 'ordinal'")
        else:
            raise DescError(f"{where}: unknown option {w!r}")
    if head != "type" and (d.element or d.ordinal):
        raise DescError(f"{where}: element/order only for types")
    if head == "alias" and d.item is None:
        raise DescError(f"{where}: alias needs '= primitive'")
    return d


def parse_enum_values(d, cur):
    while not cur.at_end():
        d.values.append(cur.value())
        if not cur.accept(","):
            break


def parse_child(block, cur, where):
    if isinstance(block, Interface):
        if cur.word("'op'") != "op":
            raise DescError(f"{where}: expected 'op'")
        block.ops.append(parse_op(cur, where))
        return
    if block.kind == "enum":
        parse_enum_values(block, cur)
        cur.expect_end()
        return
    if block.kind != "type":
        raise DescError(f"{where}: a {block.kind} has no indented lines")
    names = [cur.word("a member name")]
    while cur.accept(","):
        names.append(cur.word("a member name"))
    cur.punct(":")
    ref = TypeRef(cur.word("a type"), where)
    if ref.nullable:
        raise DescError(f"{where}: members are not written nullable; use the nillable flag")
    flags, item, _, _ = parse_flags_and_item(cur)
    cur.expect_end()
    for n in names:
        block.members.append(Member(n, ref, flags, item, where))


def parse_interface(cur, where):
    iface = Interface(cur.word("the interface name"), where)
    while not cur.at_end():
        k = cur.word("an option")
        cur.punct("=")
        v = cur.value()
        if k == "ns":
            iface.ns = v
        elif k == "encoding":
            iface.encoding = v
        elif k == "action":
            iface.action = v
        elif k == "style":
            if v not in ("document", "rpc"):
                raise DescError(f"{where}: style is document or rpc")
            iface.document = v == "document"
        elif k == "info":
            if v not in ("none", "wcf"):
                raise DescError(f"{where}: info is none or wcf")
            iface.info_rule = v
        else:
            raise DescError(f"{where}: unknown interface option {k}")
    if iface.ns is None:
        raise DescError(f"{where}: interface needs ns=")
    return iface


def parse_op(cur, where):
    op = Operation(cur.word("the operation name"), where)
    cur.punct("(")
    if not cur.accept(")"):
        while True:
            direction = "in"
            if cur.peek()[1] in ("var", "out") and cur.peek(1)[0] == "w":
                direction = cur.word()
            name = cur.word("a parameter name")
            cur.punct(":")
            ref = TypeRef(cur.word("a type"), where)
            info = None
            if cur.peek() == ("p", "["):
                info = parse_bracket_info(cur)
            op.params.append(Param(name, ref, direction, info, where))
            if cur.accept(")"):
                break
            cur.punct(",")
    if cur.accept("->"):
        op.result = TypeRef(cur.word("the result type"), where)
        if cur.peek() == ("p", "["):
            op.result_info = parse_bracket_info(cur)
    if not cur.at_end():
        if cur.word("info[...]") != "info":
            raise DescError(f"{where}: expected info[...]")
        cur.punct("[")
        flags, item, ns, ret = parse_flags_and_item(cur, allow_ns=True)
        cur.punct("]")
        if item or ns:
            raise DescError(f"{where}: method info takes return= and flags")
        op.method_info = {"flags": flags, "return": ret}
    cur.expect_end()
    names = [p.name for p in op.params]
    if len(set(names)) != len(names):
        raise DescError(f"{where}: repeated parameter name in {op.name}")
    return op


# ---------------------------------------------------------------- resolution per unit

class Entity:
    """One registered entity of a unit: a copy of a Decl with the unit's names."""

    def __init__(self, decl, role, pos):
        self.decl = decl
        self.role = role  # type | element | list | enum | alias
        self.pos = pos
        self.name = None
        self.type_entity = None  # element -> its type entity
        self.element_entity = None
        self.members = []  # resolved: (Member, kind, target Entity or None)
        self.item = None  # list: (kind, Entity or None, xmlname)
        self.given_name = None  # class name given by the unit's 'use'

    @property
    def xml(self):
        return self.decl.xml

    @property
    def alias(self):
        return self.decl.alias


def cpp_ident(name, clash=()):
    ident = re.sub(r"[^A-Za-z0-9_]", "_", name)
    if not ident or ident[0].isdigit():
        ident = "_" + ident
    while ident in CPP_KEYWORDS or ident in clash:
        ident += "_"
    return ident


class ResolvedUnit:
    def __init__(self, unit, lib):
        self.unit = unit
        self.lib = lib
        self.entities = []  # registration order
        self.by_key = {}  # (alias, xml) -> [entities of role type/list/enum/alias]
        self.by_class = {}
        self.resolve()

    def err(self, where, msg):
        raise DescError(f"{where}: {msg} (unit {self.unit.name})")

    def resolve(self):
        lib = self.lib
        used = set()
        pos = 0
        for item in self.unit.items:
            if item[0] == "decl":
                decls = [item[1]]
            else:
                _, kind, ref, names = item
                decls = lib.shared.get((ref.alias, ref.name), [])
                if kind:
                    decls = [d for d in decls if d.kind == kind]
                if not decls:
                    self.err(ref.where, f"no shared description of {ref.text}")
                if len(decls) > 1:
                    self.err(ref.where, f"{ref.text} is described more than once; say 'use type|list|enum|alias'")
            for d in decls:
                if id(d) in used:
                    self.err(d.where if item[0] == "decl" else item[2].where, f"{d.alias}:{d.xml} used twice")
                used.add(id(d))
                if d.alias not in lib.namespaces:
                    self.err(d.where, f"unknown namespace alias {d.alias}")
                role = d.kind
                e = Entity(d, role, pos)
                if item[0] == "use":
                    e.given_name = names.get("class")
                pos += 1
                self.entities.append(e)
                self.by_key.setdefault(d.key(), []).append(e)
                if d.kind == "type":
                    want_element = d.element if d.element is not None else self.unit.elements_all
                    if want_element:
                        el = Entity(d, "element", pos)
                        if item[0] == "use":
                            el.given_name = names.get("element-class")
                        pos += 1
                        el.type_entity = e
                        e.element_entity = el
                        self.entities.append(el)
        self.name_entities()
        for e in self.entities:
            self.by_class[e.name] = e
        for e in self.entities:
            if e.role == "type":
                self.resolve_members(e)
            elif e.role == "list":
                e.item = self.resolve_ref(e.decl.item, e.decl.where, allow_element=False)
        for iface in self.unit.interfaces:
            if iface.ns not in lib.namespaces:
                self.err(iface.where, f"unknown namespace alias {iface.ns}")
            seen = set()
            for op in iface.ops:
                if op.name in seen:
                    self.err(op.where, f"operation {op.name} twice in {iface.name}")
                seen.add(op.name)
                op.resolved = [self.resolve_ref(p.ref, p.where, allow_element=True) for p in op.params]
                op.resolved_result = self.resolve_ref(op.result, op.where, allow_element=True) if op.result else None
                for p in op.params:
                    if p.info and p.info["ns"] and p.info["ns"] not in lib.namespaces:
                        self.err(p.where, f"unknown namespace alias {p.info['ns']}")

    def name_entities(self):
        taken = {}
        for e in self.entities:
            explicit = e.given_name or (e.decl.element_class if e.role == "element" else e.decl.class_name)
            if explicit:
                if explicit in taken:
                    self.err(e.decl.where, f"class name {explicit} given twice")
                e.name = explicit
                taken[explicit] = e
        rank = {"element": 0, "enum": 1, "type": 2, "alias": 3}
        groups = {}
        for e in self.entities:
            if e.name:
                continue
            g = ("list", e.xml) if e.role == "list" else ("class", e.xml)
            groups.setdefault(g, []).append(e)
        for (_, xml), members in groups.items():
            members.sort(key=lambda e: (rank.get(e.role, 0), e.pos))
            n = 1
            for e in members:
                while True:
                    cand = xml if n == 1 else f"{xml}{n}"
                    n += 1
                    if cand not in taken:
                        break
                e.name = cand
                taken[cand] = e
        for e in self.entities:
            if not re.fullmatch(r"[A-Za-z_][A-Za-z0-9_]*", e.name) or e.name in CPP_KEYWORDS:
                self.err(e.decl.where, f"class name {e.name!r} is not a C++ identifier; give class=")

    def lookup(self, ref, where):
        if ref.mode == "class":
            e = self.by_class.get(ref.name)
            if e is None:
                self.err(where, f"no class named {ref.name}")
            return e
        if ref.alias is not None:
            cands = self.by_key.get((ref.alias, ref.name), [])
        else:
            cands = [es for k, es in self.by_key.items() if k[1] == ref.name]
            if len(cands) > 1:
                self.err(where, f"{ref.name} is in several namespaces ({', '.join(es[0].alias for es in cands)}); write ALIAS:{ref.name}")
            cands = cands[0] if cands else []
        if not cands:
            self.err(where, f"type {ref.text} is not carried by this unit (add it or 'use' it)")
        return cands[0]

    def resolve_ref(self, ref, where, allow_element):
        """-> (kind, entity or None, nullable)"""
        prim = ref.primitive()
        if prim:
            return (PRIMITIVES[prim][0], None, ref.nullable)
        e = self.lookup(ref, where)
        if ref.mode == "element":
            if not allow_element:
                self.err(where, "element: only for parameters and results")
            if e.element_entity is None:
                self.err(where, f"{ref.text}: the type has no element class")
            e = e.element_entity
        return (kind_of(e), e, False)

    def resolve_members(self, e):
        d = e.decl
        members = list(d.members)
        if d.ordinal:
            members.sort(key=lambda m: m.name.encode("utf-16-be"))
        names = [m.name for m in members]
        if len(set(names)) != len(names):
            dup = sorted({n for n in names if names.count(n) > 1})
            self.err(d.where, f"member {dup[0]} twice in {d.xml}")
        for m in members:
            kind, target, _ = self.resolve_ref(m.ref, m.where, allow_element=False)
            if m.item and kind != "List":
                self.err(m.where, f"item= on {m.name}, which is not a list")
            if kind == "Alias":
                kind = PRIMITIVES[target.decl.item][0]
                target = None
            e.members.append((m, kind, target))


def kind_of(entity):
    return {"type": "Object", "element": "Object", "list": "List", "enum": "Enum", "alias": "Alias"}[entity.role]


def load_library(paths):
    lib = Library()
    # Shared descriptions first, so a unit may use what any .types file holds.
    for p in sorted(paths, key=lambda p: (not p.endswith(".types"), p)):
        parse_file(p, lib)
    orders = {}
    for u in lib.units:
        if u.order in orders:
            raise DescError(f"{u.where}: order={u.order} also used by unit {orders[u.order]}")
        orders[u.order] = u.name
    names = [u.name for u in lib.units]
    if len(set(names)) != len(names):
        raise DescError("two units with one name")
    lib.units.sort(key=lambda u: u.order)
    return lib


# ---------------------------------------------------------------- code generation

def c_str(s):
    if s is None:
        return "nullptr"
    out = ['"']
    for ch in s.encode("utf-8"):
        c = chr(ch)
        if c in '"\\':
            out.append("\\" + c)
        elif 32 <= ch < 127 and c != "?":
            out.append(c)
        else:
            out.append(f'\\{ch:03o}')
    out.append('"')
    return "".join(out)


VALUE_TYPES = {
    "Text": "QString", "WText": "QString", "Int32": "qint32", "Int16": "qint16", "Int8U": "quint8",
    "Int64": "qint64", "Bool": "bool", "Double": "double",
}


class Emitter:
    def __init__(self, ru):
        self.ru = ru
        self.u = ru.unit.name
        self.member_idents = {}

    def q(self, e):
        return f"::{self.u}::{e.name}"

    def info_sym(self, e):
        return f"ti_{e.name}"

    def cpp_type(self, kind, target):
        """C++ type of a member value, for accessors."""
        if kind in VALUE_TYPES:
            return VALUE_TYPES[kind]
        if kind == "Decimal":
            return "::soap::TXSDecimal*"
        if kind == "DateTime":
            return "::soap::TXSDateTime*"
        if kind == "Enum":
            return self.q(target)
        if kind == "Object":
            return self.q(target) + "*"
        raise AssertionError(kind)

    def list_type(self, target):
        ikind, itarget, _ = target.item
        if ikind == "Alias":
            ikind, itarget = PRIMITIVES[itarget.decl.item][0], None
        if ikind == "Object":
            return f"::soap::ObjectList<{self.q(itarget)}>"
        if ikind == "Enum":
            return f"::soap::ValueList<{self.q(itarget)}>"
        if ikind in VALUE_TYPES:
            return f"::soap::ValueList<{VALUE_TYPES[ikind]}>"
        if ikind in ("Decimal", "DateTime"):
            return f"::soap::ObjectList<{self.cpp_type(ikind, None)[:-1]}>"
        if ikind == "Any":
            return "::soap::ValueList<QVariant>"
        if ikind == "Bytes":
            return "::soap::ValueList<QByteArray>"
        raise DescError(f"{target.decl.where}: lists of {ikind} are not supported")

    def header(self):
        ru = self.ru
        out = [f"// Generated from {os.path.basename(ru.unit.path)} by contractgen; do not edit.",
               "#pragma once", '#include "soap/Remotable.h"', "", f"namespace {self.u} {{", ""]
        classes = [e for e in ru.entities if e.role in ("type", "element")]
        for e in classes:
            out.append(f"class {e.name};")
        out.append("")
        for e in ru.entities:
            if e.role == "enum":
                used = set()
                vals = []
                for v in e.decl.values:
                    ident = cpp_ident(v, used)
                    used.add(ident)
                    vals.append(ident)
                out.append(f"enum class {e.name} : int {{ {', '.join(vals)} }};")
        out.append("")
        deferred = []
        for e in classes:
            if e.role == "element":
                t = e.type_entity
                out.append(f"class {e.name} : public {self.q(t)} {{")
                out.append("public:")
                out.append(f"    {e.name}();")
                out.append("    static const ::soap::TypeInfo &staticType();")
                out.append("};")
                out.append("")
                continue
            out.append(f"class {e.name} : public ::soap::TRemotable {{")
            out.append("public:")
            out.append(f"    {e.name}();")
            out.append("    static const ::soap::TypeInfo &staticType();")
            idents = set()
            for i, (m, kind, target) in enumerate(e.members):
                ident = cpp_ident(m.name, idents | {e.name} | ({e.element_entity.name} if e.element_entity else set()))
                idents.add(ident)
                setter = "set" + ident
                if kind in VALUE_TYPES:
                    t = VALUE_TYPES[kind]
                    getter = {"QString": "slotText", "qint32": "slotInt", "qint16": "slotInt",
                              "quint8": "slotInt", "qint64": "slotInt", "bool": "slotBool",
                              "double": "slotDouble"}[t]
                    if t == "QString":
                        out.append(f"    const QString &{ident}() const {{ return slotText({i}); }}")
                        out.append(f"    void {setter}(const QString &v) {{ setSlotText({i}, v); }}")
                    elif t == "bool":
                        out.append(f"    bool {ident}() const {{ return slotBool({i}); }}")
                        out.append(f"    void {setter}(bool v) {{ setSlotInt({i}, v ? 1 : 0); }}")
                    elif t == "double":
                        out.append(f"    double {ident}() const {{ return slotDouble({i}); }}")
                        out.append(f"    void {setter}(double v) {{ setSlotDouble({i}, v); }}")
                    else:
                        out.append(f"    {t} {ident}() const {{ return {t}({getter}({i})); }}")
                        out.append(f"    void {setter}({t} v) {{ setSlotInt({i}, v); }}")
                elif kind == "Decimal":
                    out.append(f"    ::soap::TXSDecimal *{ident}() const {{ return slotDecimal({i}); }}")
                    out.append(f"    void {setter}(::soap::TXSDecimal *v) {{ setSlotDecimal({i}, v); }}")
                elif kind == "DateTime":
                    out.append(f"    ::soap::TXSDateTime *{ident}() const {{ return slotDateTime({i}); }}")
                    out.append(f"    void {setter}(::soap::TXSDateTime *v) {{ setSlotDateTime({i}, v); }}")
                elif kind == "Enum":
                    et = self.q(target)
                    out.append(f"    {et} {ident}() const {{ return {et}(slotInt({i})); }}")
                    out.append(f"    void {setter}({et} v) {{ setSlotInt({i}, int(v)); }}")
                elif kind == "Object":
                    ot = self.q(target)
                    out.append(f"    {ot} *{ident}() const;")
                    out.append(f"    void {setter}({ot} *v);")
                    deferred.append(f"inline {ot} *{e.name}::{ident}() const {{ return static_cast<{ot} *>(slotObject({i})); }}")
                    deferred.append(f"inline void {e.name}::{setter}({ot} *v) {{ setSlotObject({i}, v); }}")
                elif kind == "List":
                    lt = self.list_type(target)
                    out.append(f"    {lt} {ident}() {{ return {lt}(slotList({i})); }}")
                    out.append(f"    const {lt} {ident}() const {{ return {lt}(slotList({i})); }}")
                elif kind == "Any":
                    out.append(f"    QVariant {ident}() const {{ return slotAny({i}); }}")
                    out.append(f"    void {setter}(const QVariant &v) {{ setSlotAny({i}, v); }}")
                elif kind == "Bytes":
                    out.append(f"    QByteArray {ident}() const {{ return slotBytes({i}); }}")
                    out.append(f"    void {setter}(const QByteArray &v) {{ setSlotBytes({i}, v); }}")
                elif kind == "Xml":
                    out.append(f"    const QString &{ident}() const {{ return slotText({i}); }}")
                    out.append(f"    void {setter}(const QString &v) {{ setSlotText({i}, v); }}")
                else:
                    raise AssertionError(kind)
                if m.flags & 1:
                    out.append(f"    bool {ident}_Specified() const {{ return slotSpecified({i}); }}")
            out.append("protected:")
            out.append(f"    explicit {e.name}(const ::soap::TypeInfo &t) : ::soap::TRemotable(t) {{}}")
            out.append("};")
            out.append("")
        out.extend(deferred)
        out.append("")
        out.append("const ::soap::UnitInfo &unitInfo();")
        out.append("")
        out.append(f"}}  // namespace {self.u}")
        out.append("")
        return "\n".join(out)

    def source(self):
        ru = self.ru
        lib = ru.lib
        out = [f"// Generated from {os.path.basename(ru.unit.path)} by contractgen; do not edit.",
               f'#include "contracts/{self.u}.h"', "", f"namespace {self.u} {{", "", "namespace {", ""]
        for e in ru.entities:
            out.append(f"extern const ::soap::TypeInfo {self.info_sym(e)};")
        out.append("")

        def kind_target(kind, target):
            if target is None:
                return f"::soap::Kind::{kind}", "nullptr"
            return f"::soap::Kind::{kind}", f"&{self.info_sym(target)}"

        for e in ru.entities:
            sym = self.info_sym(e)
            ns = c_str(lib.namespaces[e.alias])
            if e.role == "type":
                if e.members:
                    out.append(f"const ::soap::MemberInfo mi_{e.name}[] = {{")
                    for m, kind, target in e.members:
                        k, t = kind_target(kind, target)
                        out.append(f"    {{{c_str(m.name)}, {k}, {t}, {m.flags}}},")
                    out.append("};")
                members = f"mi_{e.name}" if e.members else "nullptr"
                out.append(f"const ::soap::TypeInfo {sym} = {{::soap::TypeKind::Class, {c_str(e.name)}, {c_str(e.xml)}, {ns}, "
                           f"nullptr, {members}, {len(e.members)}, ::soap::Kind::Object, nullptr, nullptr, 0, "
                           f"[]() -> ::soap::TRemotable * {{ return new {e.name}; }}}};")
            elif e.role == "element":
                t = e.type_entity
                members = f"mi_{t.name}" if t.members else "nullptr"
                out.append(f"const ::soap::TypeInfo {sym} = {{::soap::TypeKind::Class, {c_str(e.name)}, {c_str(e.xml)}, {ns}, "
                           f"&{self.info_sym(t)}, {members}, {len(t.members)}, ::soap::Kind::Object, nullptr, nullptr, 0, "
                           f"[]() -> ::soap::TRemotable * {{ return new {e.name}; }}}};")
            elif e.role == "list":
                ikind, itarget, _ = e.item
                if ikind == "Alias":
                    ikind, itarget = PRIMITIVES[itarget.decl.item][0], None
                k, t = kind_target(ikind, itarget)
                out.append(f"const ::soap::TypeInfo {sym} = {{::soap::TypeKind::List, {c_str(e.name)}, {c_str(e.xml)}, {ns}, "
                           f"nullptr, nullptr, 0, {k}, {t}, nullptr, 0, nullptr}};")
            elif e.role == "enum":
                out.append(f"const char *const ev_{e.name}[] = {{{', '.join(c_str(v) for v in e.decl.values)}}};")
                out.append(f"const ::soap::TypeInfo {sym} = {{::soap::TypeKind::Enum, {c_str(e.name)}, {c_str(e.xml)}, {ns}, "
                           f"nullptr, nullptr, 0, ::soap::Kind::Enum, nullptr, ev_{e.name}, {len(e.decl.values)}, nullptr}};")
            elif e.role == "alias":
                k = PRIMITIVES[e.decl.item][0]
                out.append(f"const ::soap::TypeInfo {sym} = {{::soap::TypeKind::Alias, {c_str(e.name)}, {c_str(e.xml)}, {ns}, "
                           f"nullptr, nullptr, 0, ::soap::Kind::{k}, nullptr, nullptr, 0, nullptr}};")
        out.append("")
        # interfaces
        for iface in ru.unit.interfaces:
            for oi, op in enumerate(iface.ops):
                params = self.param_descs(iface, op)
                if params:
                    out.append(f"const ::soap::ParamDesc pd_{iface.name}_{oi}[] = {{")
                    out.extend("    " + p + "," for p in params)
                    out.append("};")
            out.append(f"const ::soap::OperationDesc od_{iface.name}[] = {{")
            for oi, op in enumerate(iface.ops):
                out.append("    " + self.op_desc(iface, op, oi) + ",")
            out.append("};")
        if ru.unit.interfaces:
            out.append("const ::soap::InterfaceInfo ii[] = {")
            for iface in ru.unit.interfaces:
                ns = lib.namespaces[iface.ns]
                out.append(f"    {{{c_str(iface.name)}, {c_str(ns)}, {c_str(iface.encoding)}, {c_str(iface.action)}, "
                           f"{'true' if iface.document else 'false'}, od_{iface.name}, {len(iface.ops)}}},")
            out.append("};")
        renames = []
        regs = []
        for e in ru.entities:
            rn = "nullptr"
            count = 0
            if e.role == "type":
                items = [(m.name, m.item) for m, _, _ in e.members if m.item]
                if items:
                    out.append(f"const ::soap::Rename rn_{e.name}[] = {{" +
                               ", ".join(f"{{{c_str(a)}, {c_str(b)}}}" for a, b in items) + "};")
                    rn, count = f"rn_{e.name}", len(items)
            regs.append(f"    {{&{self.info_sym(e)}, {rn}, {count}}},")
        out.append("const ::soap::TypeReg regs[] = {")
        out.extend(regs)
        out.append("};")
        out.append("")
        out.append("}  // namespace")
        out.append("")
        for e in ru.entities:
            if e.role == "type":
                out.append(f"{e.name}::{e.name}() : ::soap::TRemotable({self.info_sym(e)}) {{}}")
                out.append(f"const ::soap::TypeInfo &{e.name}::staticType() {{ return {self.info_sym(e)}; }}")
            elif e.role == "element":
                out.append(f"{e.name}::{e.name}() : {self.q(e.type_entity)}({self.info_sym(e)}) {{}}")
                out.append(f"const ::soap::TypeInfo &{e.name}::staticType() {{ return {self.info_sym(e)}; }}")
        out.append("")
        nif = len(ru.unit.interfaces)
        out.append("const ::soap::UnitInfo &unitInfo() {")
        out.append(f"    static const ::soap::UnitInfo info = {{{c_str(self.u)}, {ru.unit.order}, "
                   f"{'ii' if nif else 'nullptr'}, {nif}, regs, {len(regs)}}};")
        out.append("    return info;")
        out.append("}")
        out.append("")
        out.append(f"}}  // namespace {self.u}")
        out.append("")
        return "\n".join(out)

    def wcf_info(self, kind, target, nullable):
        ns_of = (lambda e: e.alias)
        if kind in ("Text", "WText"):
            return {"flags": 4, "ns": None, "item": None}
        if kind == "Object":
            return {"flags": 4, "ns": ns_of(target), "item": None}
        if kind == "List":
            ikind, itarget, _ = target.item
            item = itarget.xml if itarget is not None else PRIMITIVES_BY_KIND.get(ikind)
            return {"flags": 4, "ns": ns_of(target), "item": item}
        if kind == "Enum":
            return {"flags": 0, "ns": ns_of(target), "item": None}
        if kind == "Alias":
            if target.decl.item == "stream":
                return {"flags": 0, "ns": ns_of(target), "item": None}
            return {"flags": 4, "ns": ns_of(target), "item": None}
        if nullable:
            return {"flags": 4, "ns": None, "item": None}
        return None

    def one_param(self, name, kind, target, direction, info, nullable):
        lib = self.ru.lib
        k = kind
        t = "nullptr" if target is None else f"&{self.info_sym(target)}"
        if k == "Alias":
            k = PRIMITIVES[target.decl.item][0]
        has = info is not None
        flags = info["flags"] if has else 0
        ns = c_str(lib.namespaces[info["ns"]]) if has and info["ns"] else "nullptr"
        item = c_str(info["item"]) if has and info["item"] else "nullptr"
        d = {"in": 0, "var": 1, "out": 2}[direction]
        return (f"{{{c_str(name)}, ::soap::Kind::{k}, {t}, {d}, {'true' if has else 'false'}, {flags}, {ns}, {item}}}")

    def param_descs(self, iface, op):
        out = []
        for p, (kind, target, nullable) in zip(op.params, op.resolved):
            info = p.info
            if info is None and iface.info_rule == "wcf":
                info = self.wcf_info(kind, target, nullable)
            out.append(self.one_param(p.name, kind, target, p.direction, info, nullable))
        return out

    def op_desc(self, iface, op, oi):
        mi = op.method_info
        if mi is None and iface.info_rule == "wcf":
            mi = {"return": op.name + "Result", "flags": 1 | 4}
        ret_name = mi["return"] if mi and mi["return"] else (op.name + "Result" if mi else None)
        if op.resolved_result:
            kind, target, nullable = op.resolved_result
            rinfo = op.result_info
            if rinfo is None and iface.info_rule == "wcf":
                rinfo = self.wcf_info(kind, target, nullable)
            result = self.one_param(ret_name or "return", kind, target, "out", rinfo, nullable)
        else:
            result = '{"", ::soap::Kind::Text, nullptr, 2, false, 0, nullptr, nullptr}'
        params = f"pd_{iface.name}_{oi}" if op.params else "nullptr"
        return (f"{{{c_str(op.name)}, {params}, {len(op.params)}, {'true' if op.resolved_result else 'false'}, {result}, "
                f"{'true' if mi else 'false'}, {c_str(ret_name)}, {mi['flags'] if mi else 0}}}")


PRIMITIVES_BY_KIND = {v[0]: v[1] for k, v in PRIMITIVES.items() if k != "wstring"}


def units_source(units):
    out = ["// Generated by contractgen; do not edit.", '#include "soap/Units.h"', ""]
    for u in units:
        out.append(f"namespace {u.unit.name} {{ const ::soap::UnitInfo &unitInfo(); }}")
    out.append("")
    out.append("namespace contracts {")
    out.append("")
    out.append("const std::vector<const ::soap::UnitInfo *> &allUnits() {")
    out.append("    static const std::vector<const ::soap::UnitInfo *> units = {")
    for u in units:
        out.append(f"        &::{u.unit.name}::unitInfo(),")
    out.append("    };")
    out.append("    return units;")
    out.append("}")
    out.append("")
    out.append("}  // namespace contracts")
    out.append("")
    return "\n".join(out)


def write_if_changed(path, text):
    try:
        with open(path, encoding="utf-8") as f:
            if f.read() == text:
                return
    except OSError:
        pass
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path + ".tmp", "w", encoding="utf-8") as f:
        f.write(text)
    os.replace(path + ".tmp", path)


def main(argv):
    ap = argparse.ArgumentParser()
    ap.add_argument("--check", action="store_true")
    ap.add_argument("--list", action="store_true")
    ap.add_argument("--out")
    ap.add_argument("files", nargs="+")
    a = ap.parse_args(argv)
    try:
        lib = load_library(a.files)
        resolved = [ResolvedUnit(u, lib) for u in lib.units]
    except DescError as e:
        print(f"contractgen: {e}", file=sys.stderr)
        return 1
    if a.list:
        print("\n".join(u.name for u in lib.units))
    if a.check:
        for ru in resolved:
            counts = {}
            for e in ru.entities:
                counts[e.role] = counts.get(e.role, 0) + 1
            ops = sum(len(i.ops) for i in ru.unit.interfaces)
            print(f"{ru.unit.name}: {len(ru.unit.interfaces)} interfaces, {ops} operations, "
                  f"{counts.get('type', 0)} type classes, {counts.get('element', 0)} element classes, "
                  f"{counts.get('list', 0)} lists, {counts.get('enum', 0)} enumerations, {counts.get('alias', 0)} aliases")
    if a.out:
        for ru in resolved:
            em = Emitter(ru)
            write_if_changed(os.path.join(a.out, "contracts", ru.unit.name + ".h"), em.header())
            write_if_changed(os.path.join(a.out, ru.unit.name + ".cpp"), em.source())
        write_if_changed(os.path.join(a.out, "units.cpp"), units_source(resolved))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
