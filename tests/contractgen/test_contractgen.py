#!/usr/bin/env python3
"""The description parser and the per-unit naming rule, on small descriptions."""
import os
import sys
import tempfile
import textwrap
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "tools", "contractgen"))
import contractgen as cg  # noqa: E402


def resolve(files):
    """files: {name: text} -> {unit: {(role, xml or name): class name}} or raises DescError."""
    with tempfile.TemporaryDirectory() as d:
        paths = []
        for name, text in files.items():
            p = os.path.join(d, name)
            with open(p, "w", encoding="utf-8") as f:
                f.write(textwrap.dedent(text))
            paths.append(p)
        lib = cg.load_library(paths)
        out = {}
        for u in lib.units:
            ru = cg.ResolvedUnit(u, lib)
            out[u.name] = ru
        return out


def names(ru):
    return [(e.role, e.alias, e.xml, e.name) for e in ru.entities]


SHARED = """
ns A = "{datacontract}A"
ns B = "{datacontract}B"
type A:Veiculo
  Placa: string optional nillable
type B:Veiculo
  Placa: string optional nillable
enum A:UnidadeMedida = Kg, Ton
type B:UnidadeMedida
  Codigo: int optional
"""


class NamingRule(unittest.TestCase):
    def test_cases(self):
        cases = [
            # (unit body, expected [(role, alias, xml, class)])
            ("use A:Veiculo\n", [("type", "A", "Veiculo", "Veiculo2"), ("element", "A", "Veiculo", "Veiculo")]),
            ("use A:Veiculo, B:Veiculo\n",
             [("type", "A", "Veiculo", "Veiculo3"), ("element", "A", "Veiculo", "Veiculo"),
              ("type", "B", "Veiculo", "Veiculo4"), ("element", "B", "Veiculo", "Veiculo2")]),
            ("use A:UnidadeMedida, B:UnidadeMedida\n",
             [("enum", "A", "UnidadeMedida", "UnidadeMedida2"), ("type", "B", "UnidadeMedida", "UnidadeMedida3"),
              ("element", "B", "UnidadeMedida", "UnidadeMedida")]),
            ("use B:UnidadeMedida, A:UnidadeMedida\n",  # order of statements does not change the rule
             [("type", "B", "UnidadeMedida", "UnidadeMedida3"), ("element", "B", "UnidadeMedida", "UnidadeMedida"),
              ("enum", "A", "UnidadeMedida", "UnidadeMedida2")]),
            ("use A:Veiculo\nlist A:ArrayOfVeiculo of A:Veiculo\nlist B:ArrayOfVeiculo of A:Veiculo\n",
             [("type", "A", "Veiculo", "Veiculo2"), ("element", "A", "Veiculo", "Veiculo"),
              ("list", "A", "ArrayOfVeiculo", "ArrayOfVeiculo"), ("list", "B", "ArrayOfVeiculo", "ArrayOfVeiculo2")]),
            ("use A:Veiculo\ntype C:Veiculo class=Carro noelement\n  X: int\n",
             [("type", "A", "Veiculo", "Veiculo2"), ("element", "A", "Veiculo", "Veiculo"), ("type", "C", "Veiculo", "Carro")]),
        ]
        for body, expected in cases:
            with self.subTest(body=body):
                units = resolve({"s.types": SHARED, "u.contract": 'unit U order=1 elements=all\nns C = "urn:c"\n' + body})
                self.assertEqual(names(units["U"]), expected)

    def test_one_type_two_units_two_names(self):
        units = resolve({
            "s.types": SHARED,
            "u1.contract": "unit U1 order=1 elements=all\nuse A:Veiculo, B:Veiculo\n",
            "u2.contract": "unit U2 order=2 elements=all\nuse B:Veiculo\n",
        })
        self.assertIn(("type", "B", "Veiculo", "Veiculo4"), names(units["U1"]))
        self.assertIn(("type", "B", "Veiculo", "Veiculo2"), names(units["U2"]))
        self.assertEqual([u.unit.name for u in units.values()], ["U1", "U2"])

    def test_members_in_ordinal_order(self):
        units = resolve({"u.contract": """\
            unit U order=1
            ns A = "urn:a"
            type A:T order=ordinal
              CanalEntrega, CTes: string optional
              Ab, AB, a: int optional
            """})
        t = units["U"].entities[0]
        self.assertEqual([m.name for m, _, _ in t.members], ["AB", "Ab", "CTes", "CanalEntrega", "a"])


class Errors(unittest.TestCase):
    def test_cases(self):
        cases = [
            ("unit U order=1\nns A = \"urn:a\"\ntype A:T\n  x: B:Missing\n", "not carried"),
            ("unit U order=1\nns A = \"urn:a\"\nns B = \"urn:b\"\ntype A:T\n  x: int\ntype B:T\n  y: int\ntype A:U\n  z: T\n",
             "several namespaces"),
            ("unit U order=1\ntype Z:T\n  x: int\n", "unknown namespace alias"),
            ("unit U order=1\nns A = \"urn:a\"\ntype A:T\n  x: int\n  x: string\n", "twice"),
            ("unit U order=1\nns A = \"urn:a\"\ntype A:T\n  x: int bogus\n", "unknown flag"),
            ("unit U order=1\nns A = \"urn:a\"\ntype A:T class=X\n  x: int\ntype A:S class=X\n  y: int\n", "given twice"),
            ("ns A = \"urn:a\"\n", "starts with 'unit'"),
            ("unit U order=1\nns A = \"urn:a\"\ninterface I ns=A\n  op f(a: int, a: int)\n", "repeated parameter"),
            ("unit U order=1\nns A = \"urn:a\"\ntype A:T\n  x: int item=y\n", "not a list"),
        ]
        for text, message in cases:
            with self.subTest(text=text):
                with self.assertRaises(cg.DescError) as ctx:
                    resolve({"u.contract": text})
                self.assertIn(message, str(ctx.exception))


class WcfParameterRule(unittest.TestCase):
    def test_kinds(self):
        units = resolve({"u.contract": """\
            unit U order=1 elements=all
            ns S = "{dotnet}"
            ns A = "{datacontract}A"
            ns R = "{arrays}"
            ns M = "{message}"
            interface I ns=S encoding="utf-8" action="{ns}I/%operationName%" style=document info=wcf
              op Op(t: string, o: A:T, l: R:ArrayOfint, e: A:E, s: M:StreamBody, n: int, b: boolean?, x: decimal [nillable]) -> A:T
            type A:T
              v: int optional
            enum A:E = X, Y
            list R:ArrayOfint of int
            alias M:StreamBody = stream
            """})
        em = cg.Emitter(units["U"])
        iface = units["U"].unit.interfaces[0]
        op = iface.ops[0]
        params = em.param_descs(iface, op)
        self.assertEqual('{.name = "t", .kind = ::soap::Kind::Text, .type = nullptr, .direction = 0, '
                         '.hasInfo = true, .flags = 4, .ns = nullptr, .itemName = nullptr}', params[0])
        tail = ".hasInfo = {}, .flags = {}, .ns = {}, .itemName = {}}}"
        self.assertTrue(params[1].endswith(tail.format("true", 4, '"{datacontract}A"', "nullptr")), params[1])
        self.assertTrue(params[2].endswith(tail.format("true", 4, '"{arrays}"', '"int"')), params[2])
        self.assertTrue(params[3].endswith(tail.format("true", 0, '"{datacontract}A"', "nullptr")), params[3])
        self.assertIn('.kind = ::soap::Kind::Bytes, .type = &ti_StreamBody', params[4])  # the alias stays named
        self.assertTrue(params[4].endswith(tail.format("true", 0, '"{message}"', "nullptr")), params[4])
        self.assertTrue(params[5].endswith(tail.format("false", 0, "nullptr", "nullptr")), params[5])  # plain int
        self.assertTrue(params[6].endswith(tail.format("true", 4, "nullptr", "nullptr")), params[6])  # nullable
        self.assertTrue(params[7].endswith(tail.format("true", 4, "nullptr", "nullptr")), params[7])  # explicit
        desc = em.op_desc(iface, op, 0)
        self.assertIn('.result = {.name = "OpResult", .kind = ::soap::Kind::Object', desc)
        self.assertTrue(desc.endswith('.hasInfo = true, .returnName = "OpResult", .flags = 5}'), desc)


class SourceTree(unittest.TestCase):
    def test_the_descriptions_in_the_tree_resolve(self):
        d = os.path.join(os.path.dirname(__file__), "..", "..", "src", "contracts")
        files = [os.path.join(d, f) for f in os.listdir(d) if f.endswith((".contract", ".types"))]
        lib = cg.load_library(files)
        for u in lib.units:
            source = cg.Emitter(cg.ResolvedUnit(u, lib)).source()
            # every table row names its fields, so a reordered struct fails to compile
            rows = [line for line in source.split("\n") if line.startswith("    {")]
            self.assertTrue(rows, u.name)
            for line in rows:
                self.assertTrue(line.startswith("    {."), line)


if __name__ == "__main__":
    unittest.main()
