#pragma once
// Vocabulary of the bank-slip web service: database column -> JSON field and JSON type.
// Built at load, freed at unload; nothing in the module reads it.

#include <QString>
#include <utility>
#include <vector>

namespace json {

enum TJSONTipoCampo { tpString, tpNumeric, tpInteger, tpBoolean, tpDate, tpDateTime, tpMoney };
const char *tipoCampoName(TJSONTipoCampo tipo);

class TDeDadosParaJSON {
public:
    TDeDadosParaJSON(const QString &ANomeColunaDataSet, const QString &ANomeColunaAPI,
                     TJSONTipoCampo ATipoDoCampoJSon);
    ~TDeDadosParaJSON();
    TDeDadosParaJSON(const TDeDadosParaJSON &) = delete;
    TDeDadosParaJSON &operator=(const TDeDadosParaJSON &) = delete;

    const QString &NomeColunaDataSet() const { return FNomeColunaDataSet; }
    const QString &NomeColunaAPI() const { return FNomeColunaAPI; }
    TJSONTipoCampo TipoDoCampoJSON() const { return FTipoDoCampoJSON; }

private:
    QString FNomeColunaDataSet;
    QString FNomeColunaAPI;
    TJSONTipoCampo FTipoDoCampoJSON;
};

// An ordered, unsorted list of (key, owned entry) pairs; keys may be empty and repeat.
class TListaCampos {
public:
    explicit TListaCampos(const char *name) : m_name(name) {}
    ~TListaCampos();  // frees every entry, first to last
    TListaCampos(const TListaCampos &) = delete;
    TListaCampos &operator=(const TListaCampos &) = delete;

    const char *name() const { return m_name; }
    void add(const QString &key, TDeDadosParaJSON *entry);  // takes the entry
    int count() const { return int(m_pairs.size()); }
    const QString &key(int i) const { return m_pairs[std::size_t(i)].first; }
    TDeDadosParaJSON *entry(int i) const { return m_pairs[std::size_t(i)].second; }
    // The first pair whose key matches, letters compared without regard to case; -1: none.
    int indexOf(const QString &key) const;
    TDeDadosParaJSON *find(const QString &key) const;

private:
    const char *m_name;
    std::vector<std::pair<QString, TDeDadosParaJSON *>> m_pairs;
};

extern TListaCampos *ListaCamposTitulo;
extern TListaCampos *ListaCamposImpressao;
extern TListaCampos *ListaCamposCedente;
extern TListaCampos *ListaCamposConta;
extern TListaCampos *ListaCamposConvenio;

// The five tables in their order (null entries before load and after unload).
std::vector<TListaCampos *> allTables();

void initialize();  // builds the five tables, once per load
void finalize();    // frees them in table order and clears each reference

}  // namespace json
