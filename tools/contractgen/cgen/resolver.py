"""One unit's entities: copies of the descriptions it carries, named, with references resolved."""
from .model import PRIMITIVES, PRIMITIVES_BY_KIND, DescError
from .naming import name_entities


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


def kind_of(entity):
    return {"type": "Object", "element": "Object", "list": "List", "enum": "Enum", "alias": "Alias"}[entity.role]


def carried_kind(kind, target):
    """An alias is carried as its primitive: -> (kind, target)."""
    if kind == "Alias":
        return PRIMITIVES[target.decl.item][0], None
    return kind, target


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
        self.collect_entities()
        name_entities(self.entities, self.err)
        for e in self.entities:
            self.by_class[e.name] = e
        for e in self.entities:
            if e.role == "type":
                self.resolve_members(e)
            elif e.role == "list":
                e.item = self.resolve_ref(e.decl.item, e.decl.where, allow_element=False)
        for iface in self.unit.interfaces:
            self.resolve_interface(iface)

    def decls_of(self, item):
        """The descriptions one unit item stands for."""
        if item[0] == "decl":
            return [item[1]]
        _, kind, ref, _ = item
        decls = self.lib.shared.get((ref.alias, ref.name), [])
        if kind:
            decls = [d for d in decls if d.kind == kind]
        if not decls:
            self.err(ref.where, f"no shared description of {ref.text}")
        if len(decls) > 1:
            self.err(ref.where, f"{ref.text} is described more than once; say 'use type|list|enum|alias'")
        return decls

    def collect_entities(self):
        used = set()
        for item in self.unit.items:
            names = item[3] if item[0] == "use" else {}
            for d in self.decls_of(item):
                if id(d) in used:
                    self.err(d.where if item[0] == "decl" else item[2].where, f"{d.alias}:{d.xml} used twice")
                used.add(id(d))
                if d.alias not in self.lib.namespaces:
                    self.err(d.where, f"unknown namespace alias {d.alias}")
                e = self.add_entity(d, d.kind, names.get("class"))
                self.by_key.setdefault(d.key(), []).append(e)
                want_element = d.element if d.element is not None else self.unit.elements_all
                if d.kind == "type" and want_element:
                    el = self.add_entity(d, "element", names.get("element-class"))
                    el.type_entity = e
                    e.element_entity = el

    def add_entity(self, decl, role, given_name):
        e = Entity(decl, role, len(self.entities))
        e.given_name = given_name
        self.entities.append(e)
        return e

    def resolve_interface(self, iface):
        lib = self.lib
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
            kind, target = carried_kind(kind, target)
            e.members.append((m, kind, target))


# ---------------------------------------------------------------- what each operation registers

def wcf_info(kind, target, nullable):
    """The parameter information the wcf rule registers for one value, or None."""
    if kind in ("Text", "WText"):
        return {"flags": 4, "ns": None, "item": None}
    if kind == "Object":
        return {"flags": 4, "ns": target.alias, "item": None}
    if kind == "List":
        ikind, itarget, _ = target.item
        item = itarget.xml if itarget is not None else PRIMITIVES_BY_KIND.get(ikind)
        return {"flags": 4, "ns": target.alias, "item": item}
    if kind == "Enum":
        return {"flags": 0, "ns": target.alias, "item": None}
    if kind == "Alias":
        if target.decl.item == "stream":
            return {"flags": 0, "ns": target.alias, "item": None}
        return {"flags": 4, "ns": target.alias, "item": None}
    if nullable:
        return {"flags": 4, "ns": None, "item": None}
    return None


def param_infos(iface, op):
    """-> [(Param, (kind, target, nullable), info or None)] for each parameter of op."""
    out = []
    for p, resolved in zip(op.params, op.resolved):
        info = p.info
        if info is None and iface.info_rule == "wcf":
            info = wcf_info(*resolved)
        out.append((p, resolved, info))
    return out


def method_info(iface, op):
    """-> (method info or None, the return name or None, the result's info or None)."""
    mi = op.method_info
    if mi is None and iface.info_rule == "wcf":
        mi = {"return": op.name + "Result", "flags": 1 | 4}
    ret_name = mi["return"] if mi and mi["return"] else (op.name + "Result" if mi else None)
    rinfo = None
    if op.resolved_result:
        rinfo = op.result_info
        if rinfo is None and iface.info_rule == "wcf":
            rinfo = wcf_info(*op.resolved_result)
    return mi, ret_name, rinfo
