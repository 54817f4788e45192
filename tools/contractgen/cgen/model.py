"""The description model: what a parsed .contract or .types file holds, before resolution."""


class DescError(Exception):
    pass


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

PRIMITIVES_BY_KIND = {v[0]: v[1] for k, v in PRIMITIVES.items() if k != "wstring"}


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
