/*
 * Implements the out-of-line parts of TRemotable and its slot helpers. A slot holds either an
 * inline value or a heap object whose type follows from the member's Kind, so every release goes
 * through releaseItem by kind. List slots own a lazily created vector of item slots: clearing
 * frees each item and keeps the empty vector, while releaseSlot also deletes the vector. Setters
 * for owned pointers take ownership and mark the slot specified.
 */
#include "soap/Remotable.h"

#include "soap/ObjectCount.h"

#include <QVariant>

namespace soap {

Error::Error(const QString &message, qint64 line, qint64 column)
    : base::Error(message), m_line(line), m_column(column) {}

// Creates the vector on first use; a list slot whose p is still null counts as an empty list
// everywhere else.
ListData &listOf(Slot &slot) {
    if (!slot.p) slot.p = new ListData;
    return *static_cast<ListData *>(slot.p);
}

const ListData *listIfAny(const Slot &slot) { return static_cast<const ListData *>(slot.p); }

const Slot &itemAt(const Slot *list, int i) {
    const ListData *l = listIfAny(*list);
    const int n = l ? int(l->size()) : 0;
    // An empty or never-created list gives n = 0, so any index throws, with a message such as
    // "list index 0 outside 0..-1".
    if (i < 0 || i >= n) throw Error(QStringLiteral("list index %1 outside 0..%2").arg(i).arg(n - 1));
    return (*l)[std::size_t(i)];
}

// Deletes through the pointer type matching the kind and nulls p; text, numbers, booleans and
// enumerations live inline, so the default case has nothing to free.
static void releaseItem(Slot &item, Kind itemKind) {
    switch (itemKind) {
    case Kind::Object: delete static_cast<TRemotable *>(item.p); item.p = nullptr; break;
    case Kind::Decimal: delete static_cast<TXSDecimal *>(item.p); item.p = nullptr; break;
    case Kind::DateTime: delete static_cast<TXSDateTime *>(item.p); item.p = nullptr; break;
    case Kind::Any: delete static_cast<QVariant *>(item.p); item.p = nullptr; break;
    case Kind::Bytes: delete static_cast<QByteArray *>(item.p); item.p = nullptr; break;
    default: break;
    }
}

void clearList(Slot &slot, Kind itemKind) {
    auto *list = static_cast<ListData *>(slot.p);
    if (!list) return;
    for (Slot &item : *list) releaseItem(item, itemKind);
    list->clear();
}

void releaseSlot(Slot &slot, Kind kind, Kind itemKind) {
    if (kind == Kind::List) {
        clearList(slot, itemKind);
        delete static_cast<ListData *>(slot.p);
        slot.p = nullptr;
    } else if (kind == Kind::Object || kind == Kind::Decimal || kind == Kind::DateTime || kind == Kind::Any ||
               kind == Kind::Bytes) {
        releaseItem(slot, kind);
    }
}

// A type with no members still gets one slot. countObject(1) is balanced by countObject(-1) in the
// destructor.
TRemotable::TRemotable(const TypeInfo &type) : m_type(&type), m_slots(new Slot[type.memberCount ? type.memberCount : 1]) {
    countObject(1);
}

// Lists of objects first (items, then the list), then object, decimal and date-time members,
// each in member order; each pointer is cleared before the next, so nothing is freed twice.
TRemotable::~TRemotable() {
    const int n = m_type->memberCount;
    for (int i = 0; i < n; ++i) {
        const MemberInfo &m = m_type->members[i];
        // A list member without a type description is released with Kind::Text as its item kind,
        // so only the vector is freed, not anything its items point to.
        if (m.kind == Kind::List) releaseSlot(m_slots[i], Kind::List, m.type ? m.type->itemKind : Kind::Text);
    }
    for (int i = 0; i < n; ++i) {
        const MemberInfo &m = m_type->members[i];
        if (m.kind != Kind::List) releaseSlot(m_slots[i], m.kind, m.kind);
    }
    delete[] m_slots;
    countObject(-1);
}

void TRemotable::setSlotDecimal(int i, TXSDecimal *v) {
    // Passing back the pointer already held keeps it alive instead of deleting the object about to
    // be stored; any other previous object is deleted, and the slot owns v from here on.
    if (m_slots[i].p != v) delete static_cast<TXSDecimal *>(m_slots[i].p);
    m_slots[i].p = v;
    m_slots[i].specified = true;
}

void TRemotable::setSlotDateTime(int i, TXSDateTime *v) {
    if (m_slots[i].p != v) delete static_cast<TXSDateTime *>(m_slots[i].p);
    m_slots[i].p = v;
    m_slots[i].specified = true;
}

void TRemotable::setSlotObject(int i, TRemotable *v) {
    if (m_slots[i].p != v) delete static_cast<TRemotable *>(m_slots[i].p);
    m_slots[i].p = v;
    m_slots[i].specified = true;
}

QVariant anyOf(const Slot &s) { return s.p ? *static_cast<const QVariant *>(s.p) : QVariant(); }
// Reuses an existing QVariant by assignment and allocates only when the slot holds none;
// releaseItem with Kind::Any frees it.
void setAny(Slot &s, const QVariant &v) {
    if (s.p) *static_cast<QVariant *>(s.p) = v;
    else s.p = new QVariant(v);
}
QByteArray bytesOf(const Slot &s) { return s.p ? *static_cast<const QByteArray *>(s.p) : QByteArray(); }
void setBytes(Slot &s, const QByteArray &v) {
    if (s.p) *static_cast<QByteArray *>(s.p) = v;
    else s.p = new QByteArray(v);
}
QVariant ListValue<QVariant>::get(const Slot &s) { return anyOf(s); }
void ListValue<QVariant>::set(Slot &s, const QVariant &v) { setAny(s, v); }

QVariant TRemotable::slotAny(int i) const { return anyOf(m_slots[i]); }
void TRemotable::setSlotAny(int i, const QVariant &v) {
    setAny(m_slots[i], v);
    m_slots[i].specified = true;
}
QByteArray TRemotable::slotBytes(int i) const { return bytesOf(m_slots[i]); }
void TRemotable::setSlotBytes(int i, const QByteArray &v) {
    setBytes(m_slots[i], v);
    m_slots[i].specified = true;
}

}  // namespace soap
