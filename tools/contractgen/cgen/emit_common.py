"""What the header and source emitters share: literals, names, list types, initialisers."""
import os

from .model import DescError
from .resolver import carried_kind

VALUE_TYPES = {
    "Text": "QString", "WText": "QString", "Int32": "qint32", "Int16": "qint16", "Int8U": "quint8",
    "Int64": "qint64", "Bool": "bool", "Double": "double",
}

OBJECT_VALUES = {"Decimal": "::soap::TXSDecimal", "DateTime": "::soap::TXSDateTime"}
PLAIN_LISTS = {"Any": "QVariant", "Bytes": "QByteArray"}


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


def c_bool(b):
    return "true" if b else "false"


def init(fields):
    """A designated initialiser: fields is [(member, C++ text)] in declaration order."""
    return "{" + ", ".join(f".{k} = {v}" for k, v in fields) + "}"


def qualified(unit, e):
    return f"::{unit}::{e.name}"


def info_sym(e):
    return f"ti_{e.name}"


def list_type(unit, target):
    """The C++ accessor type of a list entity."""
    ikind, itarget = carried_kind(*target.item[:2])
    if ikind == "Object":
        return f"::soap::ObjectList<{qualified(unit, itarget)}>"
    if ikind == "Enum":
        return f"::soap::ValueList<{qualified(unit, itarget)}>"
    if ikind in VALUE_TYPES:
        return f"::soap::ValueList<{VALUE_TYPES[ikind]}>"
    if ikind in OBJECT_VALUES:
        return f"::soap::ObjectList<{OBJECT_VALUES[ikind]}>"
    if ikind in PLAIN_LISTS:
        return f"::soap::ValueList<{PLAIN_LISTS[ikind]}>"
    raise DescError(f"{target.decl.where}: lists of {ikind} are not supported")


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


class UnitEmitter:
    """What the header and source emitters share: the unit and the first line of its files."""

    def __init__(self, ru):
        self.ru = ru
        self.u = ru.unit.name

    def banner(self):
        return f"// Generated from {os.path.basename(self.ru.unit.path)} by contractgen; do not edit."

