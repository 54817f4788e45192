/*
 * Answers small questions about the current session, each on a short-lived query bound to the
 * module's database name, whose text setStatement picks per dialect from session_sql. ValorDoCampo
 * builds its statement from the caller's names and binds only the key. Where the dialect has a
 * column-type statement, typedKey first asks the key column's type, then either normalises the key
 * text and wraps the placeholder in a cast, or decides that no row can match. ParametrosDaSessao
 * reads the session rows and then deletes them on the same query.
 */
#include "datamodule/U_ORVEL.h"

#include <QRegularExpression>
#include <cmath>

#include "datamodule/DataBaseName.h"
#include "datamodule/SessionStatements.h"
#include "db/Dialect.h"
#include "db/Query.h"

using db::setStatement;

namespace {

// Gives each helper a query of its own that lives only until the helper returns.
struct TempQuery {
    db::Query q;
    TempQuery() { q.setDatabaseName(DataBaseName()); }
};

// Only a to z: accented letters stay as stored.
QString upperAscii(QString s) {
    // Shifts each code point by the distance from 'a' to 'A': "Frigorífico" becomes "FRIGORíFICO".
    for (QChar &c : s)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z')) c = QChar(c.unicode() - 'a' + 'A');
    return s;
}

// The key as text: a whole number gives its digits without decimals.
QString keyText(const QVariant &v) {
    if (!v.isValid() || v.isNull()) return QString();
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        // A finite whole double prints without decimals or exponent, so 42.0 gives "42", while 2.5
        // keeps its shortest form "2.5".
        if (std::isfinite(d) && d == std::trunc(d)) return QString::number(d, 'f', 0);
        return QString::number(d, 'g', QLocale::FloatingPointShortest);
    }
    case QMetaType::QDate: return v.toDate().toString(Qt::ISODate);
    case QMetaType::QDateTime: return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    default: return v.toString();
    }
}

// Where the dialect checks a key value against its column's type (session_sql::kKeyColumnType):
// the column's type is asked first (no row is read), text that cannot be such a value answers
// "no row", and the rest is compared through an explicit cast.
enum class KeyCheck { Bind, NoRow };

struct TypedKey {
    KeyCheck check = KeyCheck::Bind;
    QString placeholder = QStringLiteral(":1");
    QString text;
};

TypedKey typedKey(db::Query &q, const QString &typeStatement, const QString &text) {
    TypedKey k;
    k.text = text;
    // The type statement selects the key column under a false condition, so Open yields the
    // column's type and no row; closing again frees the query for the lookup.
    q.Close();
    q.SQL().setText(typeStatement);
    q.Open();
    const db::FieldType type = q.fieldType(0);
    q.Close();

    // Groups: sign, whole digits, fraction digits, and an exponent of one to four digits;
    // surrounding spaces are allowed.
    static const QRegularExpression number(
        QStringLiteral("^\\s*([+-]?)([0-9]*)(?:\\.([0-9]*))?(?:[eE]([+-]?[0-9]{1,4}))?\\s*$"));
    const auto m = number.match(text);
    // Needs at least one digit in the whole or the fraction part, so "+" or "." alone is not a
    // number.
    const bool isNumber = m.hasMatch() && (!m.captured(2).isEmpty() || !m.captured(3).isEmpty());
    if (type == db::FieldType::Integer) {
        bool ok = false;
        qint64 n = 0;
        // Without an exponent the digits are read exactly: "+12.00" gives 12, "-0.5" matches no
        // row, and ".0" reads as 0.
        if (isNumber && m.captured(4).isEmpty()) {
            // Digits as written; a fraction other than zeros is a value no integer column holds.
            if (QString(m.captured(3)).remove(QLatin1Char('0')).isEmpty()) {
                const QString whole = m.captured(2).isEmpty() ? QStringLiteral("0") : m.captured(2);
                n = (m.captured(1) + whole).toLongLong(&ok);  // beyond 64 bits: not ok
            }
        } else if (isNumber) {
            // With an exponent the value goes through a double: "1e3" gives 1000, while "1.5e0" is
            // not whole; the bound keeps the cast to qint64 in range.
            const double d = text.trimmed().toDouble(&ok);
            ok = ok && std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9.2e18;
            n = ok ? qint64(d) : 0;
        }
        // Text that is not a number at all, such as "abc", also lands here and ends the lookup
        // with no row.
        if (!ok) {
            k.check = KeyCheck::NoRow;
            return k;
        }
        k.text = QString::number(n);
        k.placeholder = QStringLiteral("CAST(:1 AS bigint)");
    } else if (type == db::FieldType::Float) {
        bool ok = false;
        const double d = isNumber ? text.trimmed().toDouble(&ok) : 0.0;
        if (!ok || !std::isfinite(d)) {
            k.check = KeyCheck::NoRow;
            return k;
        }
        // A floating column keeps the caller's text as typed, only trimmed, once it reads as a
        // finite number.
        k.text = text.trimmed();
        k.placeholder = QStringLiteral("CAST(:1 AS numeric)");
    }
    return k;
}

}  // namespace

QString NomeDaEmpresa(double codigo_empresa) {
    if (codigo_empresa <= 0) return QStringLiteral("<Todas>");
    TempQuery t;
    setStatement(t.q, session_sql::kNomeDaEmpresa);
    t.q.ParamByName(QStringLiteral("empresa")).setAsFloat(codigo_empresa);
    t.q.Open();
    if (t.q.Eof()) return QString();
    return upperAscii(t.q.FieldByName(QStringLiteral("NOME")).AsString());
}

QImage LogotipoDaEmpresa() {
    try {
        TempQuery t;
        setStatement(t.q, session_sql::kLogotipo);
        t.q.Open();
        if (t.q.Eof()) return QImage();
        db::Field &f = t.q.FieldByName(QStringLiteral("LOGOTIPO"));
        if (f.IsNull()) return QImage();
        QImage image;
        if (!image.loadFromData(f.AsBytes())) return QImage();
        return image;
    } catch (...) {
        return QImage();
    }
}

QString UsuarioConectado() {
    TempQuery t;
    setStatement(t.q, session_sql::kUsuario);
    t.q.Open();
    if (t.q.Eof()) return QString();
    return t.q.FieldByName(QStringLiteral("USER")).AsString();
}

QVariant ValorDoCampo(const QString &tabela, const QString &campo, const QString &chave,
                      const QString &condicao, const QVariant &valor) {
    TempQuery t;
    t.q.setReadOnly(true);  // table, column and condition are the caller's texts
    QString text = keyText(valor);
    QString placeholder = QStringLiteral(":1");
    // Empty text means the dialect needs no type check, and the key is bound as keyText gave it.
    const QString typeStatement = db::text(session_sql::kKeyColumnType, db::dialectOf(t.q));
    if (!typeStatement.isEmpty()) {
        const TypedKey k = typedKey(t.q, typeStatement.arg(chave, tabela), text);
        // Returning before the lookup keeps a key the column cannot hold from raising a conversion
        // error.
        if (k.check == KeyCheck::NoRow) return QVariant();
        text = k.text;
        placeholder = k.placeholder;
    }
    // The query may still hold the type statement, so it is closed and its text cleared before the
    // lookup is built.
    t.q.Close();
    t.q.SQL().Clear();
    t.q.SQL().Add(QStringLiteral("SELECT ") + campo + QStringLiteral(" FROM ") + tabela +
                  QStringLiteral(" WHERE ") + chave + QStringLiteral(" = ") + placeholder);
    // The condition is wrapped in parentheses, so an OR inside it stays joined to the key test by
    // the AND.
    if (!condicao.isEmpty()) t.q.SQL().Add(QStringLiteral("AND (") + condicao + QStringLiteral(")"));
    t.q.ParamByName(QStringLiteral("1")).setAsString(text);
    t.q.Open();
    if (t.q.Eof()) return QVariant();
    return t.q.value(0);
}

QVariant EmpresaCorrente() {
    TempQuery t;
    setStatement(t.q, session_sql::kGetEmpresa);
    t.q.Open();
    return QVariant(int(t.q.FieldByName(QStringLiteral("EMPRESA")).AsInteger()));
}

QDateTime DataHoraDoServidor() {
    TempQuery t;
    setStatement(t.q, session_sql::kServerClock);
    t.q.Open();
    db::Field &f = t.q.FieldByName(QStringLiteral("Data"));
    QDateTime value = f.AsDateTime();
    // SQLite's datetime() answers with text that AsDateTime may not convert; that text is then
    // parsed in the yyyy-MM-dd HH:mm:ss form it has.
    if (!value.isValid() && !f.IsNull())
        value = QDateTime::fromString(f.AsString().trimmed(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    t.q.Close();
    return value;
}

QString ParametrosDaSessao() {
    TempQuery t;
    setStatement(t.q, session_sql::kSessionRows);
    t.q.Open();
    QString text;
    for (; !t.q.Eof(); t.q.Next()) {
        QString name = t.q.FieldByName(QStringLiteral("name")).AsString();
        // The prefix is cut from the name: the row "*BDE*SERVER NAME" with value "X" becomes the
        // line "SERVER NAME=X".
        name.remove(QStringLiteral("*BDE*"));
        text += name + QLatin1Char('=') + t.q.FieldByName(QStringLiteral("c_value")).AsString() + QLatin1Char('\n');
    }
    // Deletes the same rows it has just read, so the parameters are handed over only once.
    setStatement(t.q, session_sql::kSessionRowsDelete);
    t.q.ExecSQL();
    return text;
}
