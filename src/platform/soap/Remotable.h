#pragma once
// The remotable base of every contract class. Members live in the base's slot array; the
// generated classes add thin typed accessors, so a thousand classes stay cheap to compile.

#include <QString>
#include <cstddef>
#include <vector>

#include "base/Error.h"
#include "soap/TypeInfo.h"
#include "soap/XSTypes.h"

class QVariant;

namespace soap {

// A failure of the run-time: a bad value, a malformed document, an unknown name.
class Error : public base::Error {
public:
    explicit Error(const QString &message, qint64 line = 0, qint64 column = 0);
    qint64 line() const { return m_line; }
    qint64 column() const { return m_column; }

private:
    qint64 m_line, m_column;
};

// One member value. Which union field is live follows from the member's kind.
struct Slot {
    union {
        qint64 i;
        double d;
        void *p;  // Decimal, DateTime, Object: owned object; List: std::vector<Slot>; Any, Bytes: owned value
    };
    QString s;  // Text, WText, Xml
    bool specified = false;
    Slot() : i(0) {}
};

using ListData = std::vector<Slot>;

// Releases what a slot of `kind` owns (object items of a list first, then the list).
void releaseSlot(Slot &slot, Kind kind, Kind itemKind);

class TRemotable {
public:
    virtual ~TRemotable();
    TRemotable(const TRemotable &) = delete;
    TRemotable &operator=(const TRemotable &) = delete;

    const TypeInfo &soapType() const { return *m_type; }
    // Generic access for the XML writer and reader.
    Slot &slotAt(int i) { return m_slots[i]; }
    const Slot &slotAt(int i) const { return m_slots[i]; }

protected:
    explicit TRemotable(const TypeInfo &type);

    bool slotSpecified(int i) const { return m_slots[i].specified; }
    const QString &slotText(int i) const { return m_slots[i].s; }
    void setSlotText(int i, const QString &v) {
        m_slots[i].s = v;
        m_slots[i].specified = true;
    }
    qint64 slotInt(int i) const { return m_slots[i].i; }
    void setSlotInt(int i, qint64 v) {
        m_slots[i].i = v;
        m_slots[i].specified = true;
    }
    bool slotBool(int i) const { return m_slots[i].i != 0; }
    double slotDouble(int i) const { return m_slots[i].d; }
    void setSlotDouble(int i, double v) {
        m_slots[i].d = v;
        m_slots[i].specified = true;
    }
    TXSDecimal *slotDecimal(int i) const { return static_cast<TXSDecimal *>(m_slots[i].p); }
    void setSlotDecimal(int i, TXSDecimal *v);
    TXSDateTime *slotDateTime(int i) const { return static_cast<TXSDateTime *>(m_slots[i].p); }
    void setSlotDateTime(int i, TXSDateTime *v);
    TRemotable *slotObject(int i) const { return static_cast<TRemotable *>(m_slots[i].p); }
    void setSlotObject(int i, TRemotable *v);
    Slot *slotList(int i) const { return &m_slots[i]; }
    QVariant slotAny(int i) const;
    void setSlotAny(int i, const QVariant &v);
    QByteArray slotBytes(int i) const;
    void setSlotBytes(int i, const QByteArray &v);

    friend class Message;

private:
    const TypeInfo *m_type;
    Slot *m_slots;
};

ListData &listOf(Slot &slot);  // creates the list on first use
const ListData *listIfAny(const Slot &slot);
// One item; an index outside the list throws soap::Error instead of reading past it.
const Slot &itemAt(const Slot *list, int i);

// A list member seen as a list of owned objects. Adding or clearing marks the member
// specified; the container frees the items.
template <class T> class ObjectList {
public:
    explicit ObjectList(Slot *slot) : m_slot(slot) {}
    int size() const {
        const ListData *l = listIfAny(*m_slot);
        return l ? int(l->size()) : 0;
    }
    bool isEmpty() const { return size() == 0; }
    T *at(int i) const { return static_cast<T *>(itemAt(m_slot, i).p); }
    T *operator[](int i) const { return at(i); }
    void append(T *item) {
        ListData &l = listOf(*m_slot);
        l.emplace_back();
        l.back().p = item;
        m_slot->specified = true;
    }
    void clear();
    void markSpecified() { m_slot->specified = true; }

private:
    Slot *m_slot;
};

template <class T> struct ListValue {
    static T get(const Slot &s) { return T(s.i); }
    static void set(Slot &s, const T &v) { s.i = qint64(v); }
};
template <> struct ListValue<QString> {
    static QString get(const Slot &s) { return s.s; }
    static void set(Slot &s, const QString &v) { s.s = v; }
};
template <> struct ListValue<double> {
    static double get(const Slot &s) { return s.d; }
    static void set(Slot &s, double v) { s.d = v; }
};
template <> struct ListValue<bool> {
    static bool get(const Slot &s) { return s.i != 0; }
    static void set(Slot &s, bool v) { s.i = v ? 1 : 0; }
};
QVariant anyOf(const Slot &s);
void setAny(Slot &s, const QVariant &v);
QByteArray bytesOf(const Slot &s);
void setBytes(Slot &s, const QByteArray &v);
template <> struct ListValue<QVariant> {
    static QVariant get(const Slot &s);
    static void set(Slot &s, const QVariant &v);
};
template <> struct ListValue<QByteArray> {
    static QByteArray get(const Slot &s) { return bytesOf(s); }
    static void set(Slot &s, const QByteArray &v) { setBytes(s, v); }
};

// A list member of plain values (text, numbers, enumerations).
template <class T> class ValueList {
public:
    explicit ValueList(Slot *slot) : m_slot(slot) {}
    int size() const {
        const ListData *l = listIfAny(*m_slot);
        return l ? int(l->size()) : 0;
    }
    bool isEmpty() const { return size() == 0; }
    T at(int i) const { return ListValue<T>::get(itemAt(m_slot, i)); }
    T operator[](int i) const { return at(i); }
    void append(const T &v) {
        ListData &l = listOf(*m_slot);
        l.emplace_back();
        ListValue<T>::set(l.back(), v);
        m_slot->specified = true;
    }
    void clear();
    void markSpecified() { m_slot->specified = true; }

private:
    Slot *m_slot;
};

void clearList(Slot &slot, Kind itemKind);

template <class T> void ObjectList<T>::clear() {
    clearList(*m_slot, Kind::Object);
    m_slot->specified = true;
}
template <> inline void ObjectList<TXSDecimal>::clear() {
    clearList(*m_slot, Kind::Decimal);
    m_slot->specified = true;
}
template <> inline void ObjectList<TXSDateTime>::clear() {
    clearList(*m_slot, Kind::DateTime);
    m_slot->specified = true;
}
template <class T> void ValueList<T>::clear() {
    clearList(*m_slot, Kind::Int64);
    m_slot->specified = true;
}
template <> inline void ValueList<QVariant>::clear() {
    clearList(*m_slot, Kind::Any);
    m_slot->specified = true;
}
template <> inline void ValueList<QByteArray>::clear() {
    clearList(*m_slot, Kind::Bytes);
    m_slot->specified = true;
}

// A request or response of an operation: its parameters as members.
class Message : public TRemotable {
public:
    explicit Message(const TypeInfo &type) : TRemotable(type) {}
};

}  // namespace soap
