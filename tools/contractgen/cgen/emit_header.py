"""A unit's header: its enumerations and classes with typed member accessors."""

from .emit_common import OBJECT_VALUES, VALUE_TYPES, UnitEmitter, list_type, qualified
from .naming import cpp_ident

# kind or value type -> accessor lines; {t} the C++ type, {i} the slot, {g}/{s} getter/setter
ACCESSORS = {
    "QString": ["const QString &{g}() const {{ return slotText({i}); }}",
                "void {s}(const QString &v) {{ setSlotText({i}, v); }}"],
    "bool": ["bool {g}() const {{ return slotBool({i}); }}",
             "void {s}(bool v) {{ setSlotInt({i}, v ? 1 : 0); }}"],
    "double": ["double {g}() const {{ return slotDouble({i}); }}",
               "void {s}(double v) {{ setSlotDouble({i}, v); }}"],
    "int": ["{t} {g}() const {{ return {t}(slotInt({i})); }}",
            "void {s}({t} v) {{ setSlotInt({i}, v); }}"],
    "Decimal": ["{t} *{g}() const {{ return slotDecimal({i}); }}",
                "void {s}({t} *v) {{ setSlotDecimal({i}, v); }}"],
    "DateTime": ["{t} *{g}() const {{ return slotDateTime({i}); }}",
                 "void {s}({t} *v) {{ setSlotDateTime({i}, v); }}"],
    "Enum": ["{t} {g}() const {{ return {t}(slotInt({i})); }}",
             "void {s}({t} v) {{ setSlotInt({i}, int(v)); }}"],
    "Object": ["{t} *{g}() const;", "void {s}({t} *v);"],
    "List": ["{t} {g}() {{ return {t}(slotList({i})); }}",
             "const {t} {g}() const {{ return {t}(slotList({i})); }}"],
    "Any": ["QVariant {g}() const {{ return slotAny({i}); }}",
            "void {s}(const QVariant &v) {{ setSlotAny({i}, v); }}"],
    "Bytes": ["QByteArray {g}() const {{ return slotBytes({i}); }}",
              "void {s}(const QByteArray &v) {{ setSlotBytes({i}, v); }}"],
    "Xml": ["const QString &{g}() const {{ return slotText({i}); }}",
            "void {s}(const QString &v) {{ setSlotText({i}, v); }}"],
}

# Objects are complete only after every class: their accessors are defined below them.
OBJECT_DEFINITIONS = [
    "inline {t} *{c}::{g}() const {{ return static_cast<{t} *>(slotObject({i})); }}",
    "inline void {c}::{s}({t} *v) {{ setSlotObject({i}, v); }}",
]


class HeaderEmitter(UnitEmitter):
    def text(self):
        ru = self.ru
        out = [self.banner(),
               "#pragma once", '#include "soap/Remotable.h"', "", f"namespace {self.u} {{", ""]
        classes = [e for e in ru.entities if e.role in ("type", "element")]
        for e in classes:
            out.append(f"class {e.name};")
        out.append("")
        for e in ru.entities:
            if e.role == "enum":
                out.append(self.enum_decl(e))
        out.append("")
        deferred = []
        for e in classes:
            if e.role == "element":
                out.extend(self.element_class(e))
            else:
                out.extend(self.type_class(e, deferred))
        out.extend(deferred)
        out += ["", "const ::soap::UnitInfo &unitInfo();", "", f"}}  // namespace {self.u}", ""]
        return "\n".join(out)

    def enum_decl(self, e):
        used = set()
        vals = []
        for v in e.decl.values:
            ident = cpp_ident(v, used)
            used.add(ident)
            vals.append(ident)
        return f"enum class {e.name} : int {{ {', '.join(vals)} }};"

    def element_class(self, e):
        return [f"class {e.name} : public {qualified(self.u, e.type_entity)} {{", "public:", f"    {e.name}();",
                "    static const ::soap::TypeInfo &staticType();", "};", ""]

    def type_class(self, e, deferred):
        out = [f"class {e.name} : public ::soap::TRemotable {{", "public:", f"    {e.name}();",
               "    static const ::soap::TypeInfo &staticType();"]
        idents = set()
        clash = {e.name} | ({e.element_entity.name} if e.element_entity else set())
        for i, (m, kind, target) in enumerate(e.members):
            ident = cpp_ident(m.name, idents | clash)
            idents.add(ident)
            out.extend(self.accessors(e, i, ident, kind, target, deferred))
            if m.flags & 1:
                out.append(f"    bool {ident}_Specified() const {{ return slotSpecified({i}); }}")
        out += ["protected:", f"    explicit {e.name}(const ::soap::TypeInfo &t) : ::soap::TRemotable(t) {{}}", "};", ""]
        return out

    def accessors(self, e, i, ident, kind, target, deferred):
        t, key = self.accessor_type(kind, target)
        if key not in ACCESSORS:
            raise AssertionError(kind)
        fields = {"t": t, "i": i, "g": ident, "s": "set" + ident, "c": e.name}
        if kind == "Object":
            deferred.extend(line.format(**fields) for line in OBJECT_DEFINITIONS)
        return ["    " + line.format(**fields) for line in ACCESSORS[key]]

    def accessor_type(self, kind, target):
        """-> (C++ type, ACCESSORS key) of one member."""
        if kind in VALUE_TYPES:
            t = VALUE_TYPES[kind]
            return t, t if t in ("QString", "bool", "double") else "int"
        if kind in OBJECT_VALUES:
            return OBJECT_VALUES[kind], kind
        if kind in ("Enum", "Object"):
            return qualified(self.u, target), kind
        if kind == "List":
            return list_type(self.u, target), kind
        return None, kind
