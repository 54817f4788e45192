#pragma once
// XML for contract objects and operation messages, driven by the registrations alone.
// The reader takes untrusted input: every failure is a soap::Error with line and column.

#include <QByteArray>
#include <QString>
#include <memory>

#include "soap/Remotable.h"

namespace soap {

constexpr qsizetype kMaxDocumentBytes = 32 * 1024 * 1024;
constexpr int kMaxDepth = 64;

extern const char *const kSoapEnvelopeNs;
extern const char *const kXsiNs;

// The object as an element named by its registered XML name in its namespace.
QByteArray writeXml(const TRemotable &object, bool indent = true);
// Reads a document whose root element names a registered class (looked up by namespace and
// XML name). Throws soap::Error.
std::unique_ptr<TRemotable> readXml(const QByteArray &xml);
// The same, requiring the root to be `expected` (or a class registered under its name).
std::unique_ptr<TRemotable> readXml(const QByteArray &xml, const TypeInfo &expected);

// An operation's message: its parameters as members, in order (request: in and in-out;
// response: the result, then in-out and out). Flags come from the parameter registrations.
class OperationMessage;
std::unique_ptr<OperationMessage> newRequest(const InterfaceInfo &intf, const QString &operation);
std::unique_ptr<OperationMessage> newResponse(const InterfaceInfo &intf, const QString &operation);

struct MessageShape;
// Holds the message's member table; a base before Message, so it outlives the members.
struct MessageShapeHolder {
    explicit MessageShapeHolder(std::unique_ptr<MessageShape> shape);
    ~MessageShapeHolder();
    const TypeInfo &shapeType() const;
    std::unique_ptr<MessageShape> m_shape;
};

class OperationMessage : private MessageShapeHolder, public Message {
public:
    ~OperationMessage() override;
    const OperationDesc &operation() const { return *m_op; }
    const InterfaceInfo &interfaceInfo() const { return *m_intf; }
    bool isResponse() const { return m_response; }
    int indexOf(const QString &name) const;  // -1 when absent
    QString itemName(int member) const;
    // Generic setters for callers without generated classes.
    void setText(int member, const QString &v) { setSlotText(member, v); }
    void setInt(int member, qint64 v) { setSlotInt(member, v); }
    void setDouble(int member, double v) { setSlotDouble(member, v); }
    void setObject(int member, TRemotable *v) { setSlotObject(member, v); }
    void setDecimal(int member, TXSDecimal *v) { setSlotDecimal(member, v); }
    void setDateTime(int member, TXSDateTime *v) { setSlotDateTime(member, v); }
    void setAnyValue(int member, const QVariant &v) { setSlotAny(member, v); }
    void setBytesValue(int member, const QByteArray &v) { setSlotBytes(member, v); }

private:
    friend std::unique_ptr<OperationMessage> makeMessage(const InterfaceInfo &, const QString &, bool);
    OperationMessage(std::unique_ptr<MessageShape> shape, const InterfaceInfo &intf, const OperationDesc &op,
                     bool response);
    const InterfaceInfo *m_intf;
    const OperationDesc *m_op;
    bool m_response;
};

// SOAP 1.1 envelopes: document/literal (wrapped in the operation's element) or rpc.
QByteArray writeRequest(const OperationMessage &request, QString *soapAction = nullptr);
QByteArray writeResponse(const OperationMessage &response);
std::unique_ptr<OperationMessage> readRequest(const InterfaceInfo &intf, const QString &operation, const QByteArray &xml);
std::unique_ptr<OperationMessage> readResponse(const InterfaceInfo &intf, const QString &operation, const QByteArray &xml);

// Fills every member (and parameter) with a sample value so an integrator sees the whole
// shape. Credential parameters and members get a masked placeholder, never a real value.
void fillSample(TRemotable &object, int depth = 0);
bool isCredentialName(const QString &name);

}  // namespace soap
