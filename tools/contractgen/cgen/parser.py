"""Description files into the model: one Library holding namespaces, shared types and units."""
import os

from .lexer import Cursor, logical_lines, tokenize
from .model import FLAG_BITS, PRIMITIVES, Decl, DescError, Interface, Library, Member, Operation, Param, TypeRef, Unit

DECL_HEADS = ("type", "list", "enum", "alias")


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


class FileState:
    """What one file's parse has seen so far."""

    def __init__(self, path, lib):
        self.path = path
        self.lib = lib
        self.is_unit = path.endswith(".contract")
        self.unit = None
        self.block = None  # current Decl or Interface
        self.base = os.path.basename(path)

    def need_unit_file(self, where, what):
        if not self.is_unit:
            raise DescError(f"{where}: {what} only in a .contract file")


def parse_file(path, lib):
    st = FileState(path, lib)
    for no, indented, text in logical_lines(path):
        where = f"{st.base}:{no}"
        cur = Cursor(tokenize(text, where), where)
        if indented:
            if st.block is None:
                raise DescError(f"{where}: indented line outside a type, enum or interface")
            parse_child(st.block, cur, where)
            continue
        st.block = None
        parse_statement(st, cur, where)
    if st.is_unit and st.unit is None:
        raise DescError(f"{st.base}: no 'unit' statement")


def parse_statement(st, cur, where):
    head = cur.word("a statement")
    if head == "unit":
        parse_unit(st, cur, where)
        return
    if st.is_unit and st.unit is None:
        raise DescError(f"{where}: a .contract file starts with 'unit'")
    if head == "ns":
        parse_namespace(st.lib, cur, where)
    elif head in DECL_HEADS:
        st.block = parse_decl(head, cur, where)
        if st.is_unit:
            st.unit.items.append(("decl", st.block))
        else:
            st.lib.shared.setdefault(st.block.key(), []).append(st.block)
    elif head == "use":
        st.need_unit_file(where, "'use'")
        st.unit.items.extend(parse_use(cur, where))
    elif head == "interface":
        st.need_unit_file(where, "'interface'")
        st.block = parse_interface(cur, where)
        st.unit.interfaces.append(st.block)
    else:
        raise DescError(f"{where}: unknown statement {head!r}")


def parse_unit(st, cur, where):
    st.need_unit_file(where, "'unit'")
    if st.unit is not None:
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
    st.unit = Unit(name, order, st.path, where)
    st.unit.elements_all = elements_all
    st.lib.units.append(st.unit)


def parse_namespace(lib, cur, where):
    alias = cur.word("an alias")
    if alias in ("class", "element"):
        raise DescError(f"{where}: '{alias}' is reserved")
    cur.punct("=")
    value = cur.value()
    cur.expect_end()
    if alias in lib.namespaces and lib.namespaces[alias] != value:
        raise DescError(f"{where}: namespace alias {alias} already means {lib.namespaces[alias]!r}")
    lib.namespaces[alias] = value


def parse_use(cur, where):
    """-> the unit items of one 'use' statement."""
    kind = None
    if cur.peek()[1] in DECL_HEADS and cur.peek(1)[0] == "w":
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
    return [("use", kind, ref, names) for ref in refs]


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
            parse_decl_value(d, cur, where)
        else:
            parse_decl_option(d, cur, where)
    if head != "type" and (d.element or d.ordinal):
        raise DescError(f"{where}: element/order only for types")
    if head == "alias" and d.item is None:
        raise DescError(f"{where}: alias needs '= primitive'")
    return d


def parse_decl_value(d, cur, where):
    if d.kind == "alias":
        prim = cur.word("a primitive")
        if prim not in PRIMITIVES:
            raise DescError(f"{where}: alias of {prim!r}: not a primitive")
        d.item = prim
    else:
        parse_enum_values(d, cur)


def parse_decl_option(d, cur, where):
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
            op.params.append(parse_param(cur, where))
            if cur.accept(")"):
                break
            cur.punct(",")
    if cur.accept("->"):
        op.result = TypeRef(cur.word("the result type"), where)
        if cur.peek() == ("p", "["):
            op.result_info = parse_bracket_info(cur)
    if not cur.at_end():
        op.method_info = parse_method_info(cur, where)
    cur.expect_end()
    names = [p.name for p in op.params]
    if len(set(names)) != len(names):
        raise DescError(f"{where}: repeated parameter name in {op.name}")
    return op


def parse_param(cur, where):
    direction = "in"
    if cur.peek()[1] in ("var", "out") and cur.peek(1)[0] == "w":
        direction = cur.word()
    name = cur.word("a parameter name")
    cur.punct(":")
    ref = TypeRef(cur.word("a type"), where)
    info = None
    if cur.peek() == ("p", "["):
        info = parse_bracket_info(cur)
    return Param(name, ref, direction, info, where)


def parse_method_info(cur, where):
    if cur.word("info[...]") != "info":
        raise DescError(f"{where}: expected info[...]")
    cur.punct("[")
    flags, item, ns, ret = parse_flags_and_item(cur, allow_ns=True)
    cur.punct("]")
    if item or ns:
        raise DescError(f"{where}: method info takes return= and flags")
    return {"flags": flags, "return": ret}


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
