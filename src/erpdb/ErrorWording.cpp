// Wording of database errors for the user. One table serves both backends: SQLite runs it in
// C++, PostgreSQL gets it as the body of pkg_erro.mensagem_erro. Rules match codes only, never
// the server's text, which changes with its language: the code in front of the text
// ("SQLSTATE 23505: ...", "SQLite 19/2067: ...", see db::Error::codedMessage) and the
// Oracle-style codes that the ERP's older messages carry.

#include <QRegularExpression>

#include "erpdb/ErpDb.h"
#include "erpdb/Internal.h"

namespace erpdb {
namespace detail {

const std::vector<ErrorRule> &errorRules() {
    static const std::vector<ErrorRule> rules = {
        {"^SQLSTATE 23505:|^SQLite 19/(1555|2067|2579):|ORA-00001",
         "Registro duplicado: já existe um registro com esta chave."},
        {"ORA-02292",
         "Este registro não pode ser excluído ou alterado: há outros registros que dependem dele."},
        {"ORA-02291",
         "O registro faz referência a um cadastro que não existe."},
        // Neither server tells a missing parent from a remaining child by code.
        {"^SQLSTATE 23503:|^SQLite 19/787:",
         "Operação não permitida: o registro está vinculado a outros cadastros."},
        {"^SQLSTATE 23502:|^SQLite 19/1299:|ORA-01400|ORA-01407",
         "Campo obrigatório não informado."},
        {"^SQLSTATE (22001|22003):|^SQLite 18/|ORA-12899|ORA-01438|ORA-01401",
         "Valor muito grande para o campo."},
        {"^SQLSTATE (55P03|40P01):|^SQLite (5|6)/|ORA-00054|ORA-00060",
         "Registro em uso por outro usuário. Tente novamente em alguns instantes."},
        {"^SQLSTATE (08...|57P01|57P02|57P03):|^SQLite (10|14)/|"
         "ORA-03113|ORA-03114|ORA-03135|ORA-01012|ORA-12170|ORA-12541|ORA-12560",
         "A conexão com o banco de dados foi perdida. Verifique a rede e entre novamente no sistema."},
    };
    return rules;
}

}  // namespace detail

QString mensagemErro(const QString &text) {
    struct Compiled {
        QRegularExpression re;
        QString message;
    };
    static const std::vector<Compiled> compiled = [] {
        std::vector<Compiled> c;
        for (const auto &r : detail::errorRules())
            c.push_back({QRegularExpression(QString::fromUtf8(r.pattern), QRegularExpression::CaseInsensitiveOption |
                                                                               QRegularExpression::DotMatchesEverythingOption),
                         QString::fromUtf8(r.message)});
        return c;
    }();
    for (const auto &c : compiled)
        if (c.re.match(text).hasMatch()) return c.message;
    return text;
}

}  // namespace erpdb
