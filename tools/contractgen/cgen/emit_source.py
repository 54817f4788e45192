"""A unit's source: its registration tables as designated initialisers, and the unit list."""

from .emit_common import UnitEmitter, c_bool, c_str, info_sym, init, qualified
from .model import PRIMITIVES
from .resolver import carried_kind, method_info, param_infos

DIRECTIONS = {"in": 0, "var": 1, "out": 2}
NO_RESULT = init([("name", '""'), ("kind", "::soap::Kind::Text"), ("type", "nullptr"), ("direction", 2),
                  ("hasInfo", "false"), ("flags", 0), ("ns", "nullptr"), ("itemName", "nullptr")])


def kind_target(kind, target):
    return f"::soap::Kind::{kind}", "nullptr" if target is None else f"&{info_sym(target)}"


def type_info(e, type_kind, ns, parent="nullptr", members="nullptr", member_count=0, item_kind="Object",
              item_type="nullptr", enum_values="nullptr", enum_count=0, create="nullptr"):
    return f"const ::soap::TypeInfo {info_sym(e)} = " + init([
        ("typeKind", f"::soap::TypeKind::{type_kind}"), ("name", c_str(e.name)), ("xmlName", c_str(e.xml)),
        ("ns", ns), ("parent", parent), ("members", members), ("memberCount", member_count),
        ("itemKind", f"::soap::Kind::{item_kind}"),
        ("itemType", item_type), ("enumValues", enum_values), ("enumCount", enum_count), ("create", create)]) + ";"


def creator(e):
    return f"[]() -> ::soap::TRemotable * {{ return new {e.name}; }}"


class SourceEmitter(UnitEmitter):
    def text(self):
        ru = self.ru
        out = [self.banner(),
               f'#include "contracts/{self.u}.h"', "", f"namespace {self.u} {{", "", "namespace {", ""]
        for e in ru.entities:
            out.append(f"extern const ::soap::TypeInfo {info_sym(e)};")
        out.append("")
        for e in ru.entities:
            out.extend(self.entity_tables(e))
        out.append("")
        out.extend(self.interface_tables())
        regs = self.type_regs(out)
        out += ["", "}  // namespace", ""]
        out.extend(self.constructors())
        out.append("")
        out.extend(self.unit_info(len(regs)))
        out += ["", f"}}  // namespace {self.u}", ""]
        return "\n".join(out)

    def entity_tables(self, e):
        ns = c_str(self.ru.lib.namespaces[e.alias])
        if e.role == "type":
            out = self.member_table(e)
            members = f"mi_{e.name}" if e.members else "nullptr"
            return out + [type_info(e, "Class", ns, members=members, member_count=len(e.members), create=creator(e))]
        if e.role == "element":
            t = e.type_entity
            members = f"mi_{t.name}" if t.members else "nullptr"
            return [type_info(e, "Class", ns, parent=f"&{info_sym(t)}", members=members, member_count=len(t.members),
                              create=creator(e))]
        if e.role == "list":
            ikind, itarget = carried_kind(*e.item[:2])
            return [type_info(e, "List", ns, item_kind=ikind, item_type=kind_target(ikind, itarget)[1])]
        if e.role == "enum":
            return [f"const char *const ev_{e.name}[] = {{{', '.join(c_str(v) for v in e.decl.values)}}};",
                    type_info(e, "Enum", ns, item_kind="Enum", enum_values=f"ev_{e.name}",
                              enum_count=len(e.decl.values))]
        if e.role == "alias":
            return [type_info(e, "Alias", ns, item_kind=PRIMITIVES[e.decl.item][0])]
        return []

    def member_table(self, e):
        if not e.members:
            return []
        out = [f"const ::soap::MemberInfo mi_{e.name}[] = {{"]
        for m, kind, target in e.members:
            k, t = kind_target(kind, target)
            out.append("    " + init([("name", c_str(m.name)), ("kind", k), ("type", t), ("flags", m.flags)]) + ",")
        out.append("};")
        return out

    def interface_tables(self):
        out = []
        interfaces = self.ru.unit.interfaces
        for iface in interfaces:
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
        if interfaces:
            out.append("const ::soap::InterfaceInfo ii[] = {")
            for iface in interfaces:
                out.append("    " + init([
                    ("name", c_str(iface.name)), ("ns", c_str(self.ru.lib.namespaces[iface.ns])),
                    ("encoding", c_str(iface.encoding)), ("action", c_str(iface.action)),
                    ("document", c_bool(iface.document)), ("operations", f"od_{iface.name}"),
                    ("operationCount", len(iface.ops))]) + ",")
            out.append("};")
        return out

    def type_regs(self, out):
        """Appends the rename tables and the registration list to out; -> the list's rows."""
        regs = []
        for e in self.ru.entities:
            rn = "nullptr"
            count = 0
            if e.role == "type":
                items = [(m.name, m.item) for m, _, _ in e.members if m.item]
                if items:
                    out.append(f"const ::soap::Rename rn_{e.name}[] = {{" + ", ".join(
                        init([("member", c_str(a)), ("itemName", c_str(b))]) for a, b in items) + "};")
                    rn, count = f"rn_{e.name}", len(items)
            regs.append("    " + init([("type", f"&{info_sym(e)}"), ("renames", rn), ("renameCount", count)]) + ",")
        out.append("const ::soap::TypeReg regs[] = {")
        out.extend(regs)
        out.append("};")
        return regs

    def constructors(self):
        out = []
        for e in self.ru.entities:
            if e.role == "type":
                out.append(f"{e.name}::{e.name}() : ::soap::TRemotable({info_sym(e)}) {{}}")
            elif e.role == "element":
                out.append(f"{e.name}::{e.name}() : {qualified(self.u, e.type_entity)}({info_sym(e)}) {{}}")
            else:
                continue
            out.append(f"const ::soap::TypeInfo &{e.name}::staticType() {{ return {info_sym(e)}; }}")
        return out

    def unit_info(self, type_count):
        nif = len(self.ru.unit.interfaces)
        fields = init([("name", c_str(self.u)), ("order", self.ru.unit.order),
                       ("interfaces", "ii" if nif else "nullptr"), ("interfaceCount", nif), ("types", "regs"),
                       ("typeCount", type_count)])
        return ["const ::soap::UnitInfo &unitInfo() {", f"    static const ::soap::UnitInfo info = {fields};",
                "    return info;", "}"]

    def one_param(self, name, resolved, direction, info):
        kind, target, _ = resolved
        k = carried_kind(kind, target)[0]
        t = kind_target(k, target)[1]  # an alias keeps its own type
        has = info is not None
        ns = c_str(self.ru.lib.namespaces[info["ns"]]) if has and info["ns"] else "nullptr"
        item = c_str(info["item"]) if has and info["item"] else "nullptr"
        return init([("name", c_str(name)), ("kind", f"::soap::Kind::{k}"), ("type", t), ("direction", DIRECTIONS[direction]),
                     ("hasInfo", c_bool(has)), ("flags", info["flags"] if has else 0), ("ns", ns),
                     ("itemName", item)])

    def param_descs(self, iface, op):
        return [self.one_param(p.name, resolved, p.direction, info) for p, resolved, info in param_infos(iface, op)]

    def op_desc(self, iface, op, oi):
        mi, ret_name, rinfo = method_info(iface, op)
        if op.resolved_result:
            result = self.one_param(ret_name or "return", op.resolved_result, "out", rinfo)
        else:
            result = NO_RESULT
        return init([("name", c_str(op.name)), ("params", f"pd_{iface.name}_{oi}" if op.params else "nullptr"),
                     ("paramCount", len(op.params)), ("hasResult", c_bool(op.resolved_result)), ("result", result),
                     ("hasInfo", c_bool(mi)), ("returnName", c_str(ret_name)), ("flags", mi["flags"] if mi else 0)])


def units_source(units):
    out = ["// Generated by contractgen; do not edit.", '#include "contracts/Units.h"', ""]
    for u in units:
        out.append(f"namespace {u.unit.name} {{ const ::soap::UnitInfo &unitInfo(); }}")
    out += ["", "namespace contracts {", "", "const std::vector<const ::soap::UnitInfo *> &allUnits() {",
            "    static const std::vector<const ::soap::UnitInfo *> units = {"]
    for u in units:
        out.append(f"        &::{u.unit.name}::unitInfo(),")
    out += ["    };", "    return units;", "}", "", "}  // namespace contracts", ""]
    return "\n".join(out)
