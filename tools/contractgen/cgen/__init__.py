"""The contract generator: parser (lexer, parser), resolver and naming, emitters."""
from .emit_common import write_if_changed
from .emit_header import HeaderEmitter
from .emit_source import SourceEmitter, units_source
from .model import DescError
from .parser import load_library
from .resolver import ResolvedUnit


class Emitter:
    """Both files of one resolved unit."""

    def __init__(self, ru):
        self.ru = ru
        self._source = SourceEmitter(ru)

    def header(self):
        return HeaderEmitter(self.ru).text()

    def source(self):
        return self._source.text()

    def param_descs(self, iface, op):
        return self._source.param_descs(iface, op)

    def op_desc(self, iface, op, oi):
        return self._source.op_desc(iface, op, oi)


__all__ = ["DescError", "Emitter", "ResolvedUnit", "load_library", "units_source", "write_if_changed"]
