/*
 * Builds the five field tables from constant row arrays and frees them again. initialize turns
 * each Row array into a TListaCampos through build, which makes one heap TDeDadosParaJSON per row
 * and hands it to the list through add; from then on the list owns its entries and frees them in
 * its destructor. Each entry reports +1 when constructed and -1 when destroyed to countEntry, so a
 * counting definition can check that finalize freed every entry. The five global pointers are the
 * shared state: initialize does nothing while ListaCamposTitulo is set, and finalize clears each
 * pointer before deleting its table.
 */
#include "json/UDeDadosParaJSON.h"

#include "json/EntryCount.h"

namespace json {

// The five tables, null before initialize and again after finalize; allTables returns them in this
// order.
TListaCampos *ListaCamposTitulo = nullptr;
TListaCampos *ListaCamposImpressao = nullptr;
TListaCampos *ListaCamposCedente = nullptr;
TListaCampos *ListaCamposConta = nullptr;
TListaCampos *ListaCamposConvenio = nullptr;

namespace {

// One table row: key becomes the lookup key in the list, while column, api and type become the
// entry's constructor arguments.
struct Row {
    const char *key;
    const char *column;  // NomeColunaDataSet
    const char *api;     // NomeColunaAPI
    TJSONTipoCampo type;
};

// Key and source column are the same text; empty for a field without a source column.
const Row kTitulo[] = {
    {"LOCAL_PAGAMENTO", "LOCAL_PAGAMENTO", "TituloLocalPagamento", tpString},
    {"CONTA_CORRENTE_DEFAULT", "CONTA_CORRENTE_DEFAULT", "CedenteContaNumero", tpString},
    {"DIGITO_CONTA_CORRENTE_DEFAULT", "DIGITO_CONTA_CORRENTE_DEFAULT", "CedenteContaNumeroDV", tpString},
    {"ID_ESPECIE_COBRANCA", "ID_ESPECIE_COBRANCA", "CedenteConvenioNumero", tpString},
    {"CODIGO_BANCO", "CODIGO_BANCO", "CedenteContaCodigoBanco", tpString},
    {"CNPJ_CLIENTE", "CNPJ_CLIENTE", "SacadoCPFCNPJ", tpString},
    {"EMAIL_FINANCEIRO", "EMAIL_FINANCEIRO", "SacadoEmail", tpString},
    {"ENDERECO_NUMERO_PLUGBOLETO", "ENDERECO_NUMERO_PLUGBOLETO", "SacadoEnderecoNumero", tpString},
    {"BAIRRO", "BAIRRO", "SacadoEnderecoBairro", tpString},
    {"CEP", "CEP", "SacadoEnderecoCep", tpString},
    {"CIDADE", "CIDADE", "SacadoEnderecoCidade", tpString},
    {"COMPLEMENTO_CEDENTE", "COMPLEMENTO_CEDENTE", "SacadoEnderecoComplemento", tpString},
    {"ENDERECO", "ENDERECO", "SacadoEnderecoLogradouro", tpString},
    {"SacadoEnderecoPais", "SacadoEnderecoPais", "SacadoEnderecoPais", tpString},
    {"UF", "UF", "SacadoEnderecoUf", tpString},
    {"NOME_CLIENTE", "NOME_CLIENTE", "SacadoNome", tpString},
    {"SacadoTelefone", "SacadoTelefone", "SacadoTelefone", tpString},
    {"SacadoCelular", "SacadoCelular", "SacadoCelular", tpString},
    {"DATA_EMISSAO", "DATA_EMISSAO", "TituloDataEmissao", tpString},
    {"DATA_VENCIMENTO", "DATA_VENCIMENTO", "TituloDataVencimento", tpString},
    {"NUMERO_TITULO_BANCO", "NUMERO_TITULO_BANCO", "TituloNossoNumero", tpString},
    {"NUMERO_TITULO", "NUMERO_TITULO", "TituloNumeroDocumento", tpString},
    {"VALOR", "VALOR", "TituloValor", tpMoney},
    {"ACEITE_COBRANCA", "ACEITE_COBRANCA", "TituloAceite", tpString},
    {"TituloDocEspecie", "TituloDocEspecie", "TituloDocEspecie", tpString},
    {"", "", "TituloCodDesconto", tpString},
    {"DATA_DESCONTO", "DATA_DESCONTO", "TituloDataDesconto", tpString},
    {"DESCONTO", "DESCONTO", "TituloValorDescontoTaxa", tpString},
    {"", "", "TituloCodDesconto2", tpString},
    {"", "", "TituloDataDesconto2", tpString},
    {"", "", "TituloValorDescontoTaxa2", tpString},
    {"", "", "TituloCodigoJuros", tpString},
    {"", "", "TituloDataJuros", tpString},
    {"", "", "TituloValorJuros", tpString},
    {"TituloCodigoMulta", "TituloCodigoMulta", "TituloCodigoMulta", tpString},
    {"TituloDataMulta", "TituloDataMulta", "TituloDataMulta", tpString},
    {"MULTA", "MULTA", "TituloValorMultaTaxa", tpString},
    {"TituloCodProtesto", "TituloCodProtesto", "TituloCodProtesto", tpString},
    {"DIAS_PROTESTO", "DIAS_PROTESTO", "TituloPrazoProtesto", tpString},
    {"", "", "TituloCodBaixaDevolucao", tpString},
    {"", "", "TituloPrazoBaixa", tpString},
    {"", "", "TituloSacadorAvalista", tpString},
    {"", "", "TituloSacadorAvalistaEndereco", tpString},
    {"", "", "TituloSacadorAvalistaCidade", tpString},
    {"", "", "TituloSacadorAvalistaCEP", tpString},
    {"", "", "TituloSacadorAvalistaUF", tpString},
    {"", "", "TituloInscricaoSacadorAvalista", tpString},
    {"", "", "TituloEmissaoBoleto", tpString},
    {"", "", "TituloCategoria", tpString},
    {"", "", "TituloPostagemBoleto", tpString},
    {"", "", "TituloCodEmissaoBloqueto", tpString},
    {"", "", "TituloOutrosAcrescimos", tpString},
    {"", "", "TituloInformacoesAdicionais", tpString},
    {"", "", "TituloInstrucoes", tpString},
    {"", "", "TituloParcela", tpString},
    {"", "", "TituloVariacaoCarteira", tpString},
    {"", "", "TituloCodigoReferencia", tpString},
    {"", "", "TituloTipoCobranca", tpString},
};

// A single row whose key and column are the same text; its JSON field is typed tpInteger.
const Row kImpressao[] = {
    {"TIPO_IMPRESSAO_PLUGBOLETO", "TIPO_IMPRESSAO_PLUGBOLETO", "TipoImpressao", tpInteger},
};

// Keyed by the JSON field name; both names of the entry are empty.
const Row kCedente[] = {
    {"CedenteRazaoSocial", "", "", tpString},        {"CedenteNomeFantasia", "", "", tpString},
    {"CedenteCPFCNPJ", "", "", tpString},            {"CedenteEnderecoLogradouro", "", "", tpString},
    {"CedenteEnderecoNumero", "", "", tpString},     {"CedenteEnderecoComplemento", "", "", tpString},
    {"CedenteEnderecoBairro", "", "", tpString},     {"CedenteEnderecoCEP", "", "", tpString},
    {"CedenteEnderecoCidadeIBGE", "", "", tpString}, {"CedenteTelefone", "", "", tpString},
    {"CedenteEmail", "", "", tpString},
};

// Like kCedente, keyed by the account's JSON field names with both names empty; the last two
// fields are tpBoolean.
const Row kConta[] = {
    {"ContaCodigoBanco", "", "", tpString},       {"ContaAgencia", "", "", tpString},
    {"ContaAgenciaDV", "", "", tpString},         {"ContaNumero", "", "", tpString},
    {"ContaNumeroDV", "", "", tpString},          {"ContaTipo", "", "", tpString},
    {"ContaCodigoBeneficiario", "", "", tpString}, {"ContaCodigoEmpresa", "", "", tpString},
    {"ContaValidacaoAtiva", "", "", tpBoolean},   {"ContaImpressaoAtualizada", "", "", tpBoolean},
};

// The agreement's credential fields are names only; the tables never hold values.
const Row kConvenio[] = {
    {"ConvenioNumero", "", "", tpString},
    {"ConvenioDescricao", "", "", tpString},
    {"ConvenioCarteira", "", "", tpString},
    {"ConvenioEspecie", "", "", tpString},
    {"ConvenioPadraoCNAB", "", "", tpString},
    {"ConvenioReiniciarDiariamente", "", "", tpBoolean},
    {"ConvenioNumeroRemessa", "", "", tpString},
    {"ConvenioUtilizaVan", "", "", tpBoolean},
    {"Conta", "", "", tpInteger},
    {"ConvenioDensidaDeRemessa", "", "", tpInteger},
    {"ConvenioApiId", "", "", tpString},
    {"ConvenioApiKey", "", "", tpString},
    {"ConvenioApiSecret", "", "", tpString},
    {"ConvenioEstacao", "", "", tpString},
    {"ConvenioNossoNumeroBanco", "", "", tpBoolean},
};

// N is deduced from the array, so every row becomes one entry, added in array order. If a
// conversion, allocation or add throws, the partly built list is deleted, freeing the entries
// already added, and the exception passes on. add itself deletes an entry it could not store, so
// no entry is lost on either path.
template <std::size_t N> TListaCampos *build(const char *name, const Row (&rows)[N]) {
    auto *list = new TListaCampos(name);
    try {
        for (const Row &r : rows)
            list->add(QString::fromUtf8(r.key),
                      new TDeDadosParaJSON(QString::fromUtf8(r.column), QString::fromUtf8(r.api), r.type));
    } catch (...) {
        delete list;
        throw;
    }
    return list;
}

// Clears the caller's pointer before deleting, so code run during the deletion finds the table
// gone. A second release of the same pointer deletes null, which does nothing.
void release(TListaCampos *&ref) {
    TListaCampos *list = ref;
    ref = nullptr;
    delete list;
}

}  // namespace

// Looks the name up by the enumerator's value, which works because kNames lists the enumerators in
// declaration order starting at 0. A value outside tpString..tpMoney, such as a cast 7, gives "?"
// instead of reading past the array.
const char *tipoCampoName(TJSONTipoCampo tipo) {
    static const char *const kNames[] = {"tpString", "tpNumeric", "tpInteger", "tpBoolean",
                                         "tpDate", "tpDateTime", "tpMoney"};
    return (tipo >= tpString && tipo <= tpMoney) ? kNames[tipo] : "?";
}

TDeDadosParaJSON::TDeDadosParaJSON(const QString &ANomeColunaDataSet, const QString &ANomeColunaAPI,
                                   TJSONTipoCampo ATipoDoCampoJSon)
    : FNomeColunaDataSet(ANomeColunaDataSet), FNomeColunaAPI(ANomeColunaAPI), FTipoDoCampoJSON(ATipoDoCampoJSon) {
    // Counted only once the members are built: if copying a name throws, the body never runs and
    // the destructor is not called either, so +1 and -1 stay balanced.
    countEntry(1);
}

TDeDadosParaJSON::~TDeDadosParaJSON() { countEntry(-1); }

TListaCampos::~TListaCampos() {
    // Each entry is freed once and its slot cleared before the next.
    for (auto &pair : m_pairs) {
        TDeDadosParaJSON *e = pair.second;
        pair.second = nullptr;
        delete e;
    }
}

// Takes ownership even on failure: if emplace_back throws, the entry is deleted before the
// exception is rethrown, so the caller never frees it.
void TListaCampos::add(const QString &key, TDeDadosParaJSON *entry) {
    try {
        m_pairs.emplace_back(key, entry);
    } catch (...) {
        delete entry;
        throw;
    }
}

// A linear scan in insertion order, so the earliest of several equal keys wins. Because case is
// ignored, indexOf("valor") in ListaCamposTitulo finds the "VALOR" row.
int TListaCampos::indexOf(const QString &key) const {
    for (std::size_t i = 0; i < m_pairs.size(); ++i)
        if (m_pairs[i].first.compare(key, Qt::CaseInsensitive) == 0) return int(i);
    return -1;
}

// Returns the entry at indexOf's match, or nullptr when indexOf gives -1; the list keeps ownership
// of what it returns.
TDeDadosParaJSON *TListaCampos::find(const QString &key) const {
    const int i = indexOf(key);
    return i < 0 ? nullptr : m_pairs[std::size_t(i)].second;
}

// Reads the globals at the moment of the call, so the vector is a snapshot that a later initialize
// or finalize does not update.
std::vector<TListaCampos *> allTables() {
    return {ListaCamposTitulo, ListaCamposImpressao, ListaCamposCedente, ListaCamposConta, ListaCamposConvenio};
}

// Only ListaCamposTitulo is tested, because it is built first: once it is set, a second call
// returns at once. If any build throws, finalize releases the tables already built and clears all
// five pointers, so a later call starts again from nothing.
void initialize() {
    if (ListaCamposTitulo) return;
    try {
        ListaCamposTitulo = build("ListaCamposTitulo", kTitulo);
        ListaCamposImpressao = build("ListaCamposImpressao", kImpressao);
        ListaCamposCedente = build("ListaCamposCedente", kCedente);
        ListaCamposConta = build("ListaCamposConta", kConta);
        ListaCamposConvenio = build("ListaCamposConvenio", kConvenio);
    } catch (...) {
        finalize();
        throw;
    }
}

// Releases in the same order initialize builds. A null pointer passes through release harmlessly,
// so finalize may run after a partial initialize or more than once.
void finalize() {
    release(ListaCamposTitulo);
    release(ListaCamposImpressao);
    release(ListaCamposCedente);
    release(ListaCamposConta);
    release(ListaCamposConvenio);
}

}  // namespace json
