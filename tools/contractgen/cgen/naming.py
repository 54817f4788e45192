"""C++ names: each unit's classes, and identifiers made from XML names."""
import re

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

# Within one XML name, which entity keeps the bare name: elements first, lists apart.
RANK = {"element": 0, "enum": 1, "type": 2, "alias": 3}


def cpp_ident(name, clash=()):
    ident = re.sub(r"[^A-Za-z0-9_]", "_", name)
    if not ident or ident[0].isdigit():
        ident = "_" + ident
    while ident in CPP_KEYWORDS or ident in clash:
        ident += "_"
    return ident


def name_entities(entities, err):
    """Gives every entity its class name; err(where, message) raises."""
    taken = {}
    for e in entities:
        explicit = e.given_name or (e.decl.element_class if e.role == "element" else e.decl.class_name)
        if explicit:
            if explicit in taken:
                err(e.decl.where, f"class name {explicit} given twice")
            e.name = explicit
            taken[explicit] = e
    groups = {}
    for e in entities:
        if e.name:
            continue
        g = ("list", e.xml) if e.role == "list" else ("class", e.xml)
        groups.setdefault(g, []).append(e)
    for (_, xml), members in groups.items():
        members.sort(key=lambda e: (RANK.get(e.role, 0), e.pos))
        n = 1
        for e in members:
            while True:
                cand = xml if n == 1 else f"{xml}{n}"
                n += 1
                if cand not in taken:
                    break
            e.name = cand
            taken[cand] = e
    for e in entities:
        if not re.fullmatch(r"[A-Za-z_][A-Za-z0-9_]*", e.name) or e.name in CPP_KEYWORDS:
            err(e.decl.where, f"class name {e.name!r} is not a C++ identifier; give class=")
