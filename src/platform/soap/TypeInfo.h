#pragma once
// Static descriptions of contract types and interfaces, as the contract generator emits them.
// Plain data, so ~1,000 classes cost tables, not code.

#include <cstdint>

namespace soap {

class TRemotable;

// What one value (member, list item, parameter) holds.
enum class Kind : std::uint8_t {
    Text, WText, Int8U, Int16, Int32, Int64, Bool, Double, Decimal, DateTime, Any, Bytes, Xml,
    Enum, Object, List
};

enum class TypeKind : std::uint8_t { Builtin, Class, List, Enum, Alias };

// Member and parameter flag bits, as the registries hold them.
enum MemberFlag : std::uint32_t {
    IS_OPTN = 1,   // optional: written only when specified
    IS_UNBD = 2,   // unbounded: list items repeated without a wrapper
    IS_NLBL = 4,   // nillable
    IS_UNQL = 8,   // unqualified element name
    IS_REF = 128,  // reference to a schema element
};

struct TypeInfo;

struct MemberInfo {
    const char *name;
    Kind kind;
    const TypeInfo *type;  // Enum, Object, List: the type; else null
    std::uint32_t flags;
};

struct TypeInfo {
    TypeKind typeKind;
    const char *name;     // class name: the registered name
    const char *xmlName;  // XML name
    const char *ns;       // namespace, may hold {setting} placeholders
    const TypeInfo *parent;  // element class: its type class
    const MemberInfo *members;
    std::uint16_t memberCount;
    Kind itemKind;             // List: item kind; Alias/Builtin: the primitive
    const TypeInfo *itemType;  // List of Enum/Object: the item type
    const char *const *enumValues;
    std::uint16_t enumCount;
    TRemotable *(*create)();
};

struct ParamDesc {
    const char *name;
    Kind kind;
    const TypeInfo *type;
    std::uint8_t direction;  // 0 in, 1 in-out, 2 out
    bool hasInfo;            // registered with RegisterParamInfo
    std::uint32_t flags;
    const char *ns;        // attribute Namespace, or null
    const char *itemName;  // attribute ArrayItemName, or null
};

struct OperationDesc {
    const char *name;
    const ParamDesc *params;
    std::uint16_t paramCount;
    bool hasResult;
    ParamDesc result;
    bool hasInfo;  // registered with RegisterMethodInfo
    const char *returnName;
    std::uint32_t flags;
};

struct InterfaceInfo {
    const char *name;
    const char *ns;
    const char *encoding;
    const char *action;  // {ns} stands for the namespace
    bool document;
    const OperationDesc *operations;
    std::uint16_t operationCount;
};

struct Rename {
    const char *member;
    const char *itemName;
};

struct TypeReg {
    const TypeInfo *type;
    const Rename *renames;
    std::uint16_t renameCount;
};

struct UnitInfo {
    const char *name;
    int order;
    const InterfaceInfo *interfaces;
    std::uint16_t interfaceCount;
    const TypeReg *types;
    std::uint32_t typeCount;
};

}  // namespace soap
