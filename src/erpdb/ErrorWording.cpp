// Wording of database errors for the user. One table serves both backends: SQLite runs it in
// C++, PostgreSQL gets it as the body of pkg_erro.mensagem_erro. Texts of SQLite, PostgreSQL and
// the Oracle-style codes the ERP's older messages carry are all recognised.

#include <QRegularExpression>

#include "erpdb/ErpDb.h"
#include "erpdb/Internal.h"

namespace erpdb {
namespace detail {

const std::vector<ErrorRule> &errorRules() {
    static const std::vector<ErrorRule> rules = {
        {"ORA-00001|unique constraint|duplicate key value|is not unique|must be unique",
         "Registro duplicado: já existe um registro com esta chave."},
        {"ORA-02292|child record found|update or delete on table .* violates foreign key constraint",
         "Este registro não pode ser excluído ou alterado: há outros registros que dependem dele."},
        {"ORA-02291|parent key not found|insert or update on table .* violates foreign key constraint",
         "O registro faz referência a um cadastro que não existe."},
        {"FOREIGN KEY constraint failed|violates foreign key constraint",
         "Operação não permitida: o registro está vinculado a outros cadastros."},
        {"ORA-01400|ORA-01407|cannot insert NULL|cannot update .* to NULL|NOT NULL constraint failed|violates not-null constraint",
         "Campo obrigatório não informado."},
        {"ORA-12899|ORA-01438|ORA-01401|value too large|value larger than specified precision|value too long|"
         "numeric field overflow|string or blob too big|out of range for type|integer out of range",
         "Valor muito grande para o campo."},
        {"ORA-00054|ORA-00060|resource busy|deadlock detected|database is locked|database table is locked|"
         "could not obtain lock|lock timeout",
         "Registro em uso por outro usuário. Tente novamente em alguns instantes."},
        {"ORA-03113|ORA-03114|ORA-03135|ORA-01012|ORA-12170|ORA-12541|ORA-12560|end-of-file on communication channel|"
         "not connected to ORACLE|server closed the connection unexpectedly|no connection to the server|"
         "terminating connection|connection to server .* failed|could not connect to server|could not receive data from server|"
         "could not send data to server|SSL SYSCALL error|disk I/O error|unable to open database file",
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
