// The SOAP XML reader on untrusted documents: anything it does not accept is a soap::Error,
// and what it accepts writes out as a document that reads back to the same text.
// Input: one byte choosing the reader (a contract object, or an operation's request or
// response), two bytes choosing the operation, then the document.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

#include "contracts/Units.h"
#include "soap/LiveObjects.h"
#include "soap/Xml.h"

namespace {

struct Operation {
    const soap::InterfaceInfo *intf;
    QString name;
};

const std::vector<Operation> &operations() {
    static const std::vector<Operation> all = [] {
        contracts::initializeUnits();
        std::vector<Operation> ops;
        for (const soap::UnitInfo *u : contracts::allUnits())
            for (int i = 0; i < u->interfaceCount; ++i)
                for (int o = 0; o < u->interfaces[i].operationCount; ++o)
                    ops.push_back({&u->interfaces[i], QString::fromUtf8(u->interfaces[i].operations[o].name)});
        return ops;
    }();
    return all;
}

template <class Read, class Write> void checkStable(const QByteArray &xml, Read read, Write write) {
    QByteArray once;
    try {
        once = write(*read(xml));
    } catch (const soap::Error &) {
        return;
    }
    // Written by us, it must read, and read the same.
    try {
        if (write(*read(once)) != once) std::abort();
    } catch (const soap::Error &) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 3) return 0;
    const std::vector<Operation> &ops = operations();
    const int mode = data[0] % 3;
    const Operation &op = ops[((size_t(data[1]) << 8) | data[2]) % ops.size()];
    const QByteArray xml(reinterpret_cast<const char *>(data + 3), qsizetype(size - 3));
    switch (mode) {
    case 0:
        checkStable(xml, [](const QByteArray &x) { return soap::readXml(x); },
                    [](const soap::TRemotable &o) { return soap::writeXml(o); });
        break;
    case 1:
        checkStable(xml, [&](const QByteArray &x) { return soap::readRequest(*op.intf, op.name, x); },
                    [](const soap::OperationMessage &m) { return soap::writeRequest(m); });
        break;
    default:
        checkStable(xml, [&](const QByteArray &x) { return soap::readResponse(*op.intf, op.name, x); },
                    [](const soap::OperationMessage &m) { return soap::writeResponse(m); });
        break;
    }
    if (soap::liveObjects() != 0) std::abort();  // nothing kept after a failure
    return 0;
}
