// The demo data set: a few companies of a cattle-slaughter business in the south of Brazil, with
// their production lines, cattle owners, agents, carriers and the purchase orders of two months.
//
// Everything derives from the seed through a counter-based generator (one stream per entity and
// per order), with integer arithmetic only, so the same seed gives the same rows on any machine.

#include "erpdb/DemoModel.h"

#include <QBuffer>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "db/Types.h"

namespace erpdb::detail {

namespace {

// Scrambles a 64-bit value: adds a fixed odd constant, then runs two xor-shift and multiply rounds
// and a final xor-shift. Unsigned overflow wraps, so the result is the same on every platform.
uint64_t mix(uint64_t z) {
    z += 0x9e3779b97f4a7c15ULL;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

class Rng {
public:
    // The state comes from nested mixes of seed, stream and id, so each stream and id pair starts
    // from its own state; orders, animals and entities with the same number do not share values.
    Rng(uint64_t seed, uint64_t stream, uint64_t id) : m_s(mix(seed ^ mix(stream * 0x100000001b3ULL ^ mix(id)))) {}
    // Counter-based: the state only advances by a constant and each output is a mix of it, so the
    // n-th draw of a stream is fixed by its seed, stream and id.
    uint64_t next() { return mix(m_s += 0x9e3779b97f4a7c15ULL); }
    // Modulo reduction; n must be positive, because a zero n divides by zero.
    int64_t below(int64_t n) { return int64_t(next() % uint64_t(n)); }
    // Both ends are inclusive: range(1, 24) gives one of the 24 values from 1 to 24.
    int64_t range(int64_t lo, int64_t hi) { return lo + below(hi - lo + 1); }
    // Per-thousand odds: chance(800) is true for draws 0 to 799, that is 80 percent of the time.
    bool chance(int permille) { return below(1000) < permille; }

private:
    uint64_t m_s;
};

// One stream per kind of draw, starting at 1, so order 5 and animal 5 draw different values.
enum Stream : uint64_t { kOrderStream = 1, kAnimalStream, kEntityStream, kCityStream, kCarrierStream };

struct City {
    const char *name;
    const char *uf;
};
// A city's id is its index plus 1, as written to orvel_fin.cidade.
const City kCities[] = {
    {"Sant'Ana do Livramento", "RS"}, {"São Gabriel", "RS"}, {"Bagé", "RS"}, {"Alegrete", "RS"},
    {"Uruguaiana", "RS"}, {"Dom Pedrito", "RS"}, {"Lavras do Sul", "RS"}, {"Cachoeira do Sul", "RS"},
    {"Santa Maria", "RS"}, {"Júlio de Castilhos", "RS"}, {"Vacaria", "RS"}, {"Itaqui", "RS"},
    {"São Borja", "RS"}, {"Rosário do Sul", "RS"}, {"Quaraí", "RS"}, {"Pinheiro Machado", "RS"},
    {"Piratini", "RS"}, {"Canguçu", "RS"}, {"Jaguarão", "RS"}, {"Herval", "RS"},
    {"Encruzilhada do Sul", "RS"}, {"Caçapava do Sul", "RS"}, {"São Sepé", "RS"}, {"Tupanciretã", "RS"},
    {"Cruz Alta", "RS"}, {"Ijuí", "RS"}, {"Santo Ângelo", "RS"}, {"São Luiz Gonzaga", "RS"},
    {"Palmeira das Missões", "RS"}, {"Erechim", "RS"}, {"Passo Fundo", "RS"}, {"Santa Vitória do Palmar", "RS"},
    {"Lages", "SC"}, {"Curitibanos", "SC"}, {"São Joaquim", "SC"}, {"Campos Novos", "SC"},
    {"Guarapuava", "PR"}, {"Palmas", "PR"}, {"Umuarama", "PR"}, {"Paranavaí", "PR"},
    {"Campo Grande", "MS"}, {"Três Lagoas", "MS"}, {"Aquidauana", "MS"}, {"Corumbá", "MS"},
    {"Cáceres", "MT"}, {"Rondonópolis", "MT"}, {"Jataí", "GO"}, {"Araguaína", "TO"},
};
constexpr int kCityCount = int(sizeof kCities / sizeof kCities[0]);

const char *const kMaleFirst[] = {
    "João", "José", "Antônio", "Sebastião", "Luís", "Márcio", "Inácio", "Otávio", "Rogério", "Fábio",
    "Cláudio", "Vinícius", "Júlio", "Gustavo", "Rodrigo", "Ênio", "Valdir", "Olavo", "Teodoro", "Nélson",
    "Aurélio", "Leônidas", "Caetano", "Ademir", "Moisés", "Lauro", "Ivo", "Jerônimo"};
const char *const kFemaleFirst[] = {
    "Maria", "Ana", "Conceição", "Márcia", "Lúcia", "Cecília", "Inês", "Fátima", "Helena", "Letícia",
    "Mônica", "Tânia", "Vitória", "Glória", "Irene", "Rosângela"};
const char *const kSurnames[] = {
    "Araújo", "Gonçalves", "Magalhães", "Simões", "Brandão", "Assunção", "Falcão", "Guimarães", "Nóbrega",
    "Romão", "Tavares", "Valério", "Vieira", "Pereira", "Silveira", "Lemos", "Câmara", "Fagundes",
    "Saldanha", "Dornelles", "Lopes", "Ribeiro", "Mendonça", "Prestes", "Quevedo", "Sepúlveda", "Antunes",
    "Göttems", "Müller", "Schäfer", "Lângaro", "Azambuja", "Trindade", "Cardoso", "Estêvão", "Peçanha",
    "Jardim", "Brum", "Conceição", "Medeiros", "Hübner", "Fontoura"};
const char *const kPlaces[] = {
    "Cerro Azul", "Três Coxilhas", "Santa Cecília", "São Jerônimo", "Capão Bonito", "Sanga Funda",
    "Boa Vista", "Passo do Rosário", "Invernada Velha", "Campo Alegre", "Águas Claras", "Ipê Amarelo",
    "Cruzeiro do Sul", "Rincão dos Mouras", "Butiá", "Umbu", "Esperança", "Harmonia", "Querência",
    "Estância Velha", "Coqueiros", "Pedra Grande", "Lajeado Grande", "São Luís"};

// Element counts of the fixed arrays, and a uniform choice from one of them through below.
template <class T, size_t N>
constexpr int64_t count(const T (&)[N]) { return int64_t(N); }
template <class T, size_t N>
const T &pick(Rng &r, const T (&a)[N]) { return a[r.below(int64_t(N))]; }

// One company row and the parameters written for it. funrural 150 is written as 1.50 and
// fundesaCents 128 as 1.28. color1 and color2 paint the logo and go unused when logo is false.
struct Company {
    int code;
    const char *name;
    const char *unit;     // purchase unit
    int funrural;         // percent, 2 decimals
    int fundesaCents;     // per head
    bool fundesaFemales;  // FUNDESA rows for female species too
    bool fundesaAny;
    bool logo;
    QRgb color1, color2;
};
// Listed in code order; companyNames returns them in this order, and orderTerms indexes them by
// code - 1.
const Company kCompanies[] = {
    {1, "Frigorífico Coxilha Grande S.A.", "KG", 150, 128, true, true, true, 0xff8b1a1a, 0xffe0b04a},
    {2, "Charqueadas Reunidas do Pampa Ltda.", "ARROBA", 150, 115, true, true, true, 0xff1f4e79, 0xff9cc3e6},
    {3, "Matadouro Serra do Caverá Ltda.", "KG", 120, 0, false, false, true, 0xff2e6b2e, 0xffb5d99c},
    {4, "Cooperativa de Carnes São Gonçalo", "ARROBA", 20, 128, false, true, false, 0, 0},
};

struct Line {
    int id, company;
    const char *descricao;
    int ativa;
    const char *tipo;
};
const Line kLines[] = {
    {1, 1, "Abate de Bovinos – Coxilha Grande", 1, "M"},
    {2, 1, "Desossa e Cortes Especiais", 1, "D"},
    {3, 1, "Abate de Bovinos (linha antiga)", 0, "M"},
    {4, 2, "Abate de Bovinos – Charqueadas do Pampa", 1, "M"},
    {5, 2, "Graxaria e Subprodutos", 1, "G"},
    {6, 3, "Abate Bovino – Turno Único", 1, "M"},
    {7, 3, "Charque e Industrializados", 1, "I"},
    {8, 4, "Abate de Bovinos – Cooperativa São Gonçalo", 1, "M"},
    {9, 4, "Miúdos e Triparia", 0, "S"},
};
const int kSlaughterLine[] = {0, 1, 4, 6, 8};  // active slaughter line of each company
constexpr int kOldLine = 3;                     // inactive slaughter line of company 1

struct Species {
    int id;
    const char *descricao;
    char sexo;
    int minLive, maxLive;  // kg, one decimal
};
// The order of this list matters: SpeciesSim::species indexes it, and drawLots uses indexes 0, 2
// and 4 for males and 1 and 3 for females.
const Species kSpecies[] = {
    {1, "Boi", 'M', 3800, 5600}, {2, "Vaca", 'F', 3300, 4800}, {3, "Novilho", 'M', 3200, 4600},
    {4, "Novilha", 'F', 2900, 4000}, {5, "Touro", 'M', 5200, 7800},
};
const char *const kTipificacao[] = {
    "Macho jovem (0 a 2 dentes)", "Macho adulto (4 a 8 dentes)", "Fêmea jovem (0 a 4 dentes)",
    "Fêmea adulta (6 a 8 dentes)", "Touro e tourunos", "Animal condenado"};
// The tipificação id of the last entry (index 5 plus 1), used for the condemned animal's price
// row.
constexpr int kCondemned = 6;

struct Pendente {
    int company;
    int day;  // from the start of the period
    const char *chave, *especie, *documento, *descricao;
};
// day is added to the first day of the period, so 33 lands 33 days after it.
const Pendente kPendentes[] = {
    {1, 33, "NE 104233/1", "CTE", "104233", "Conta contábil do transportador não informada no cadastro."},
    {1, 33, "NE 104234/1", "CTE", "104234", "Centro de custo inativo para a linha de produção."},
    {2, 40, "NFP 88812", "NFP", "88812", "Histórico padrão não encontrado para a operação de compra de gado."},
};

// ---- per-order structure ----

struct SpeciesSim {
    int species = 0;  // index into kSpecies
    // A tipificação id, 1-based, unlike species.
    int tip = 0;
    int heads = 0;
    bool otherRow = false;
    // firstAnimal is the id of the row's first animal and also the stream id its weights are drawn
    // from; otherPriceId is set only when otherRow is true.
    int64_t firstAnimal = 0, priceId = 0, otherPriceId = 0;
};
struct LotSim {
    // release is -1 when the lot has no release date.
    int64_t id = 0, day = 0, release = -1;
    int seq = 0, nSpecies = 0;
    SpeciesSim sp[2];
    int64_t zeroPriceId = 0;  // a condemned animal priced with no weight
};
struct NprSim {
    int64_t id = 0, firstItem = 0;
    int heads = 0, nItems = 0;
    // Heads of up to two items; only the first nItems entries are used.
    int itemHeads[2] = {0, 0};
};
struct NeSim {
    int64_t seq = 0, valorCents = 0;
    // complemento holds the number of the invoice this one complements, or 0 for an ordinary
    // invoice; carrier is an index among the carriers, not an entity id.
    int numero = 0, carrier = 0, origem = 0, modal = 0, complemento = 0, nDocs = 0;
    const char *especie = nullptr, *serie = nullptr, *serieComplemento = nullptr;
    // Ids of the producer invoices the freight invoice covers; complements cover none.
    int64_t docs[2] = {0, 0};
};
struct OrderSim {
    int64_t id = 0;
    int company = 0, line = 0;
    int64_t owner = 0, agent = 0;  // entity ids; agent 0: none
    char tipoAbate = 'P', tipoFrete = 'C';
    int pesoMorto = 0;
    int64_t priceV = 0, priceM = 0;  // cents per kg or per arroba
    std::vector<LotSim> lots;
    std::vector<NprSim> nprs;
    std::vector<NeSim> nes;
};

QByteArray companyLogo(const Company &c) {
    // A drawn emblem: no text, so it needs no fonts and looks the same everywhere.
    QImage img(240, 96, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, false);
    QLinearGradient band(0, 0, 240, 0);
    band.setColorAt(0, QColor::fromRgb(c.color1));
    band.setColorAt(1, QColor::fromRgb(c.color2));
    p.fillRect(QRect(0, 78, 240, 10), band);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgb(c.color1));
    p.drawEllipse(QRect(8, 6, 70, 70));
    // stylised head with horns
    QPainterPath head;
    head.moveTo(22, 22);
    head.lineTo(34, 30);
    head.lineTo(52, 30);
    head.lineTo(64, 22);
    head.lineTo(58, 40);
    head.lineTo(50, 64);
    head.lineTo(36, 64);
    head.lineTo(28, 40);
    head.closeSubpath();
    p.setBrush(QColor::fromRgb(c.color2));
    p.drawPath(head);
    p.setBrush(QColor::fromRgb(c.color1));
    p.drawRect(QRect(38, 52, 10, 6));
    // bars standing for the name
    for (int i = 0; i < 3; ++i) {
        p.setBrush(i == 0 ? QColor::fromRgb(c.color1) : QColor::fromRgb(c.color2));
        p.drawRect(QRect(92, 14 + i * 20, 136 - i * 30, 12));
    }
    p.end();
    // Saved as BMP into memory; these bytes become the logo blob of orvel_fis.empresa.
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "BMP");
    return out;
}

}  // namespace

// Derives every row on demand. The fixed tables come straight from the arrays, while the order
// tables replay the orders one by one. Each pass starts from the same counters, so every table
// sees the same ids.
struct DemoModel::Impl {
    uint64_t seed;
    int orders;
    int64_t firstDay, lastDay;
    int64_t owners, agents, carriers, suppliers;

    // pass state: ids and the carriers' next invoice numbers
    int64_t lotId = 0, priceId = 0, animalId = 0, nprId = 0, itemId = 0, neSeq = 0;
    std::vector<int> carrierNext;
    OrderSim o;
    std::string s1, s2;

    Impl(int n, uint64_t sd, int64_t last) : seed(sd), orders(n), firstDay(firstDayFor(last)), lastDay(last) {
        // Entity counts grow with the number of orders but keep a floor: 600 orders give 100
        // owners, 6 agents, 8 carriers and 4 suppliers.
        owners = std::max<int64_t>(30, n / 6);
        agents = std::max<int64_t>(6, n / 150);
        carriers = std::max<int64_t>(8, n / 120);
        suppliers = std::max<int64_t>(4, n / 1000);
    }

    // Entity ids run without gaps: owners from 1, then agents, carriers and suppliers. With the
    // counts above, agents start at 101, carriers at 107 and suppliers at 115, and the last id is
    // 118.
    int64_t firstAgent() const { return owners + 1; }
    int64_t firstCarrier() const { return owners + agents + 1; }
    int64_t firstSupplier() const { return owners + agents + carriers + 1; }
    int64_t entities() const { return owners + agents + carriers + suppliers; }
    // id 1 gives code 1003 and id 2 gives code 1006.
    static int64_t codigo(int64_t entityId) { return 1000 + entityId * 3; }
    // Depends on the entity id alone, not on draw order, so every table gives an entity the same
    // city, between 1 and kCityCount.
    int city(int64_t entityId) const { return 1 + int(mix(seed ^ mix(kCityStream ^ mix(uint64_t(entityId)))) % kCityCount); }

    // 80 percent male first names, then optionally a second first name and a second surname;
    // adding or reordering a draw changes every later name.
    void personName(Rng &r, std::string &out) {
        out = r.chance(800) ? pick(r, kMaleFirst) : pick(r, kFemaleFirst);
        if (r.chance(300)) (out += ' ') += pick(r, kMaleFirst);
        (out += ' ') += pick(r, kSurnames);
        if (r.chance(500)) (out += ' ') += pick(r, kSurnames);
    }

    void entityName(int64_t id, std::string &out) {
        // The entity's own stream, so its name does not depend on which table asks or in what
        // order.
        Rng r(seed, kEntityStream, uint64_t(id));
        if (id < firstAgent()) {  // cattle owner: a person or a farm
            if (r.chance(250)) {
                const int kind = int(r.below(5));
                static const char *const prefix[] = {"Agropecuária ", "Fazenda ", "Estância ", "Granja ", "Cabanha "};
                out = prefix[kind];
                out += pick(r, kPlaces);
                if (kind == 0) out += " Ltda.";
            } else {
                personName(r, out);
            }
        } else if (id < firstCarrier()) {
            personName(r, out);
        } else if (id < firstSupplier()) {
            switch (r.below(5)) {
            case 0: out = "Transportes "; out += pick(r, kSurnames); out += " Ltda."; break;
            case 1: out = "Transportadora "; out += pick(r, kPlaces); out += " Ltda."; break;
            case 2: out = "Rodoviário "; out += pick(r, kSurnames); out += " & Filhos"; break;
            case 3: out = "Expresso "; out += pick(r, kPlaces); break;
            default: personName(r, out); out += " Transportes ME"; break;
            }
        } else {
            switch (r.below(3)) {
            case 0: out = "Casa Agropecuária "; out += pick(r, kPlaces); break;
            case 1: out = "Comércio de Sal Mineral "; out += pick(r, kSurnames); break;
            default: out = "Clínica Veterinária "; out += pick(r, kPlaces); break;
            }
        }
    }

    // Must run before each replay of the orders. The counters number lots, prices, animals,
    // invoices and items in simulation order, and a pass that did not restart them would give ids
    // that differ from those of the other tables.
    void startPass() {
        lotId = priceId = animalId = nprId = itemId = neSeq = 0;
        carrierNext.assign(size_t(carriers), 0);
        // Each carrier's first invoice number lies between 1000 and 90999 and depends only on the
        // seed and the carrier index.
        for (int64_t c = 0; c < carriers; ++c) carrierNext[size_t(c)] = 1000 + int(mix(seed ^ mix(kCarrierStream ^ mix(uint64_t(c)))) % 90000);
    }

    // One order and everything under it, drawn from the order's own stream in a fixed sequence.
    void simulate(int64_t id) {
        Rng r(seed, kOrderStream, uint64_t(id));
        o.id = id;
        // The first order of each company ends on the last day, so a period of just that day has rows.
        const bool lastDayOrder = id <= int64_t(count(kCompanies));
        orderTerms(r, lastDayOrder);
        const int heads = drawLots(r);
        // Shifting after drawLots leaves the draws unchanged; only the days move.
        if (lastDayOrder) moveToLastDay();

        // producer invoices: one per truck
        const int64_t t = r.below(100);
        // 20, 30, 30 and 20 percent for one to four trucks.
        int trucks = t < 20 ? 1 : t < 50 ? 2 : t < 80 ? 3 : 4;
        const bool freight = r.chance(940);
        // Without freight there are at most two trucks, and never more trucks than heads, so each
        // producer invoice holds at least one head.
        if (!freight) trucks = std::min(trucks, 2);
        trucks = std::min(trucks, heads);
        producerInvoices(r, trucks, heads);
        // o is reused between orders, so the previous order's freight invoices are dropped here
        // even when this order gets none.
        o.nes.clear();
        if (freight) freightInvoices(r, trucks);
    }

    // company, line, people, kinds and prices of the order
    void orderTerms(Rng &r, bool lastDayOrder) {
        // Drawn for every order, although the last-day orders ignore it.
        const int64_t c = r.below(100);
        // Otherwise companies 1 to 4 take 38, 27, 22 and 13 percent of the orders.
        o.company = lastDayOrder ? int(o.id) : c < 38 ? 1 : c < 65 ? 2 : c < 87 ? 3 : 4;
        // Company 1 uses its inactive old line in 1.5 percent of its orders; this draw is made
        // only for company 1.
        o.line = (o.company == 1 && r.chance(15)) ? kOldLine : kSlaughterLine[o.company];
        o.owner = 1 + r.below(owners);
        o.agent = r.chance(650) ? firstAgent() + r.below(agents) : 0;
        o.tipoAbate = r.chance(970) ? 'P' : 'T';
        o.pesoMorto = r.chance(550) ? 1 : 0;
        o.tipoFrete = r.chance(850) ? 'C' : 'F';
        // Prices are in cents per unit: for KG, 9.80 to 11.80 live and 19.00 to 23.00 dead; for
        // ARROBA, 147.00 to 177.00 and 285.00 to 345.00.
        if (qstrcmp(kCompanies[o.company - 1].unit, "KG") == 0) {
            o.priceV = r.range(980, 1180);
            o.priceM = r.range(1900, 2300);
        } else {
            o.priceV = r.range(14700, 17700);
            o.priceM = r.range(28500, 34500);
        }
    }

    // the order's lots and their species rows; the order's head count
    int drawLots(Rng &r) {
        const int64_t nl = r.below(100);
        // 72, 22 and 6 percent for one, two and three lots.
        const int nLots = nl < 72 ? 1 : nl < 94 ? 2 : 3;
        o.lots.resize(size_t(nLots));
        const bool condemned = r.chance(15);
        // Leaves room for the up to two extra days each later lot may add. With a 61-day period
        // and three lots, the start lies at most 56 days in and the last lot at most 60. The max
        // keeps the range valid for a period too short for this.
        int64_t day = firstDay + r.range(0, std::max<int64_t>(0, lastDay - firstDay - 2 * (nLots - 1)));
        int heads = 0;
        for (int l = 0; l < nLots; ++l) {
            LotSim &lot = o.lots[size_t(l)];
            lot = LotSim();
            if (l > 0) day += r.range(0, 2);  // 0: a second lot on the same day
            lot.id = ++lotId;
            lot.day = day;
            lot.seq = l + 1;
            // 96 percent of lots get a release date 0 to 3 days after slaughter.
            lot.release = r.chance(960) ? day + r.range(0, 3) : -1;
            bool male = r.chance(750);
            const bool female = r.chance(450);
            // A lot has one or two species rows: a male one, a female one or both, never none.
            if (!male && !female) male = true;
            if (male) {
                SpeciesSim &s = lot.sp[lot.nSpecies++];
                const int64_t m = r.below(100);
                // Boi 60, Novilho 30 and Touro 10 percent, each with its matching tipificação.
                s.species = m < 60 ? 0 : m < 90 ? 2 : 4;
                s.tip = s.species == 0 ? (r.chance(500) ? 1 : 2) : s.species == 2 ? 1 : 5;
            }
            if (female) {
                SpeciesSim &s = lot.sp[lot.nSpecies++];
                s.species = r.chance(600) ? 1 : 3;
                s.tip = s.species == 1 ? (r.chance(500) ? 3 : 4) : 3;
            }
            for (int k = 0; k < lot.nSpecies; ++k) {
                SpeciesSim &s = lot.sp[k];
                // Prices and animals get consecutive ids across the whole pass; a row's animals
                // take the ids firstAnimal to firstAnimal + heads - 1.
                s.heads = int(r.range(1, 24));
                s.otherRow = r.chance(500);
                s.priceId = ++priceId;
                if (s.otherRow) s.otherPriceId = ++priceId;
                s.firstAnimal = animalId + 1;
                animalId += s.heads;
                heads += s.heads;
            }
            // Only the first lot of a condemned order, which is 1.5 percent of orders, gets the
            // zero-priced row.
            if (l == 0 && condemned) lot.zeroPriceId = ++priceId;
        }
        return heads;
    }

    void moveToLastDay() {
        // Moves every lot by the same number of days so the last lot falls on lastDay, keeping the
        // gaps between lots.
        const int64_t shift = lastDay - o.lots.back().day;
        for (LotSim &lot : o.lots) {
            lot.day += shift;
            if (lot.release >= 0) lot.release += shift;
        }
    }

    void producerInvoices(Rng &r, int trucks, int heads) {
        o.nprs.resize(size_t(trucks));
        for (int k = 0; k < trucks; ++k) {
            NprSim &n = o.nprs[size_t(k)];
            n = NprSim();
            n.id = ++nprId;
            // Heads are spread evenly, with the remainder going to the first invoices: 10 heads on
            // 3 trucks give 4, 3 and 3.
            n.heads = heads / trucks + (k < heads % trucks ? 1 : 0);
            // 30 percent of invoices with at least two heads split into two items, each with at
            // least one head.
            if (n.heads >= 2 && r.chance(300)) {
                n.nItems = 2;
                n.itemHeads[0] = int(r.range(1, n.heads - 1));
                n.itemHeads[1] = n.heads - n.itemHeads[0];
            } else {
                n.nItems = 1;
                n.itemHeads[0] = n.heads;
            }
            n.firstItem = itemId + 1;
            itemId += n.nItems;
        }
    }

    // freight invoices, some covering two trucks, some complemented later
    void freightInvoices(Rng &r, int trucks) {
        const int mainCarrier = int(r.below(carriers));
        const int home = city(o.owner);
        // k advances by one truck, or by two when an invoice also takes the next truck.
        for (int k = 0; k < trucks;) {
            NeSim ne;
            // 70 percent go to the order's main carrier.
            ne.carrier = r.chance(700) ? mainCarrier : int(r.below(carriers));
            ne.docs[ne.nDocs++] = o.nprs[size_t(k)].id;
            // 5 percent of the invoices that are not on the last truck cover two trucks.
            if (k + 1 < trucks && r.chance(50)) {
                ne.docs[ne.nDocs++] = o.nprs[size_t(k + 1)].id;
                k += 2;
            } else {
                k += 1;
            }
            ne.seq = ++neSeq;
            // Each carrier's numbers count up over the whole pass, so no carrier repeats a number.
            ne.numero = carrierNext[size_t(ne.carrier)]++;
            ne.especie = r.chance(900) ? "CTE" : "CTRC";
            const int64_t s = r.below(100);
            ne.serie = s < 80 ? "1" : s < 95 ? "2" : "U";
            // Mostly the owner's city, which city() derives from the owner's id.
            ne.origem = r.chance(850) ? home : 1 + int(r.below(kCityCount));
            ne.modal = r.chance(950) ? 1 : 2;
            ne.valorCents = r.range(60000, 580000);
            o.nes.push_back(ne);
            // 10 percent get a complement. It keeps the carrier, kind, series, origin and modal,
            // takes a number of its own and a value of 40.00 to 650.00, has no documents, and its
            // complemento points at the first invoice's number.
            if (r.chance(100)) {
                NeSim comp = ne;
                comp.nDocs = 0;
                comp.seq = ++neSeq;
                comp.numero = carrierNext[size_t(ne.carrier)]++;
                comp.valorCents = r.range(4000, 65000);
                comp.complemento = ne.numero;
                comp.serieComplemento = ne.serie;
                o.nes.push_back(comp);
            }
        }
    }

    // The fixed tables: companies, lines, places, people, kinds of cattle, parameters. False: not one of them.
    template <class Rows>
    bool referenceRows(const QByteArray &name, Rows &rows) {
        // Each call writes its values in the column order of the table's definition, which
        // LoadSink handed to beginLoad.
        if (name == "orvel.permissao_empresa") {
            // Only these users are restricted; everybody else may work with every company.
            rows({Val::text("supervisor"), Val::integer(1)});
            rows({Val::text("supervisor"), Val::integer(2)});
            rows({Val::text("auditor"), Val::integer(3)});
        } else if (name == "orvel_fis.empresa") {
            for (const Company &c : kCompanies) {
                // Company 4 has no logo and gets NULL.
                const QByteArray logo = c.logo ? companyLogo(c) : QByteArray();
                rows({Val::integer(c.code), Val::text(c.name), c.logo ? Val::blob(logo) : Val::null()});
            }
        } else if (name == "orvel_fis.inconsistencia_pendente") {
            for (const Pendente &p : kPendentes)
                rows({Val::integer(p.company), Val::date(firstDay + p.day), Val::text(p.chave), Val::text(p.especie),
                      Val::text(p.documento), Val::text(p.descricao)});
        } else if (name == "orvel_pcp.linha_producao") {
            for (const Line &l : kLines)
                rows({Val::integer(l.id), Val::integer(l.company), Val::text(l.descricao), Val::integer(l.ativa), Val::text(l.tipo)});
        } else if (name == "orvel_fin.cidade") {
            for (int i = 0; i < kCityCount; ++i) rows({Val::integer(i + 1), Val::text(kCities[i].name), Val::text(kCities[i].uf)});
        } else if (name == "orvel_ven.entidade") {
            for (int64_t id = 1; id <= entities(); ++id) {
                entityName(id, s1);
                // Every entity, owners to suppliers, with its code and its city.
                rows({Val::integer(id), Val::integer(Impl::codigo(id)), Val::text(s1), Val::integer(city(id))});
            }
        } else if (name == "orvel_mat.fornecedor") {
            // Only carriers and suppliers become suppliers, keyed by code, which is how
            // nota_entrada names its carrier.
            for (int64_t id = firstCarrier(); id <= entities(); ++id) {
                entityName(id, s1);
                rows({Val::integer(Impl::codigo(id)), Val::text(s1)});
            }
        } else if (name == "orvel_pec.especie_gado") {
            for (const Species &s : kSpecies) {
                const char sexo[2] = {s.sexo, 0};
                rows({Val::integer(s.id), Val::text(s.descricao), Val::text(sexo)});
            }
        } else if (name == "orvel_pec.tipificacao_gado") {
            for (int i = 0; i < count(kTipificacao); ++i) rows({Val::integer(i + 1), Val::text(kTipificacao[i])});
        } else if (name == "orvel_pec.parametros") {
            for (const Company &c : kCompanies) rows({Val::integer(c.code), Val::dec(c.funrural, 2)});
        } else if (name == "orvel_pec.fundesa_especie") {
            // Company 3 gets no rows, and company 4 gets only the male species, at 1.28.
            for (const Company &c : kCompanies) {
                if (!c.fundesaAny) continue;  // no row: FUNDESA counts as 0
                for (const Species &s : kSpecies)
                    if (s.sexo == 'M' || c.fundesaFemales) rows({Val::integer(c.code), Val::integer(s.id), Val::dec(c.fundesaCents, 2)});
            }
        } else if (name == "orvel_pec.parametro_ordem_compra_gado") {
            // This is the unit that chose the order's price range in orderTerms.
            for (const Company &c : kCompanies) rows({Val::integer(c.code), Val::text(c.unit)});
        } else {
            return false;
        }
        return true;
    }

    // The tables filled order by order. False: not one of them.
    template <class Rows, class EachOrder>
    bool orderRows(const QByteArray &name, Rows &rows, EachOrder &eachOrder) {
        if (name == "orvel_pec.ordem_compra_gado") {
            // Each eachOrder call replays every order from a fresh pass, calling the lambda once
            // the current order is simulated.
            eachOrder([&] {
                const char abate[2] = {o.tipoAbate, 0}, frete[2] = {o.tipoFrete, 0};
                rows({Val::integer(o.id), Val::integer(o.company), Val::integer(o.line), Val::integer(o.owner),
                      o.agent ? Val::integer(o.agent) : Val::null(), Val::text(abate), Val::integer(o.pesoMorto),
                      Val::text(frete)});
            });
        } else if (name == "orvel_pec.lote_abate") {
            eachOrder([&] {
                for (const auto &l : o.lots)
                    rows({Val::integer(l.id), Val::integer(o.id), Val::date(l.day), Val::integer(l.seq),
                          l.release < 0 ? Val::null() : Val::date(l.release)});
            });
        } else if (name == "orvel_pec.lote_abate_preco") {
            eachOrder([&] { lotPriceRows(rows); });
        } else if (name == "orvel_pec.animal_lote_abate") {
            eachOrder([&] {
                for (const auto &l : o.lots)
                    for (int k = 0; k < l.nSpecies; ++k) {
                        const char sexo[2] = {kSpecies[l.sp[k].species].sexo, 0};
                        int64_t live = 0, carcass = 0;
                        // Passes each animal's weights as they are drawn; the totals go unused
                        // here.
                        weights(l.sp[k], &live, &carcass, [&](int64_t id, int64_t lv, int64_t cc) {
                            rows({Val::integer(id), Val::integer(l.id), Val::text(sexo), Val::dec(lv, 1), Val::dec(cc, 1)});
                        });
                    }
            });
        } else if (name == "orvel_pec.nota_fiscal_produtor") {
            eachOrder([&] {
                for (const auto &n : o.nprs) rows({Val::integer(n.id), Val::integer(o.id)});
            });
        } else if (name == "orvel_pec.item_nota_fiscal_produtor") {
            eachOrder([&] {
                for (const auto &n : o.nprs)
                    for (int k = 0; k < n.nItems; ++k) rows({Val::integer(n.firstItem + k), Val::integer(n.id), Val::dec(n.itemHeads[k], 0)});
            });
        } else if (name == "orvel_mat.nota_entrada") {
            eachOrder([&] {
                // The carrier index becomes the fornecedor code of its entity, and the complement
                // fields are NULL on ordinary invoices.
                for (const auto &ne : o.nes)
                    rows({Val::integer(ne.seq), Val::integer(ne.numero), Val::text(ne.especie), Val::text(ne.serie),
                          Val::integer(Impl::codigo(firstCarrier() + ne.carrier)), Val::integer(ne.origem), Val::integer(ne.modal),
                          Val::dec(ne.valorCents, 2), ne.complemento ? Val::integer(ne.complemento) : Val::null(),
                          ne.complemento ? Val::text(ne.serieComplemento) : Val::null()});
            });
        } else if (name == "orvel_mat.nota_entrada_documentos") {
            eachOrder([&] {
                // Complements have no documents and add no rows.
                for (const auto &ne : o.nes)
                    for (int k = 0; k < ne.nDocs; ++k) rows({Val::integer(ne.seq), Val::integer(ne.docs[k])});
            });
        } else {
            return false;
        }
        return true;
    }

    // The price rows of the current order's lots: the weight used and, some, the other one too.
    template <class Rows>
    void lotPriceRows(Rows &rows) {
        for (const auto &l : o.lots) {
            for (int k = 0; k < l.nSpecies; ++k) {
                const SpeciesSim &s = l.sp[k];
                const bool female = kSpecies[s.species].sexo == 'F';
                int64_t live = 0, carcass = 0;
                // Re-draws the row's animals from their own stream, so the totals equal the sums
                // of the animal rows.
                weights(s, &live, &carcass, {});
                auto priceRow = [&](int64_t id, char tipo) {
                    const bool dead = tipo == 'M';
                    const int64_t peso = dead ? carcass : live;
                    // Net weight is 99.5 percent of carcass or 97 percent of live, rounded half
                    // up: live 4500 (450.0 kg) gives 4365.
                    const int64_t liquido = dead ? (carcass * 995 + 500) / 1000 : (live * 97 + 50) / 100;
                    int64_t unit = dead ? o.priceM : o.priceV;
                    // Females pay 94 percent of the price, rounded, so 1000 cents become 940.
                    if (female) unit = (unit * 94 + 50) / 100;
                    const char tp[2] = {tipo, 0};
                    rows({Val::integer(id), Val::integer(l.id), Val::integer(s.tip), Val::integer(kSpecies[s.species].id),
                          Val::text(tp), Val::dec(s.heads, 0), Val::dec(peso, 1), Val::dec(liquido, 1), Val::dec(unit, 2)});
                };
                // The row for the weight the order is priced by comes first; some rows also get
                // one for the other weight.
                const char used = o.pesoMorto ? 'M' : 'V';
                priceRow(s.priceId, used);
                if (s.otherRow) priceRow(s.otherPriceId, used == 'M' ? 'V' : 'M');
            }
            // One head of the lot's first species, condemned, with zero weights and a zero price.
            if (l.zeroPriceId) {
                const char tp[2] = {o.pesoMorto ? 'M' : 'V', 0};
                rows({Val::integer(l.zeroPriceId), Val::integer(l.id), Val::integer(kCondemned),
                      Val::integer(kSpecies[l.sp[0].species].id), Val::text(tp), Val::dec(1, 0), Val::dec(0, 1),
                      Val::dec(0, 1), Val::dec(0, 2)});
            }
        }
    }

    // weights of one species row of a lot, kg with one decimal
    void weights(const SpeciesSim &s, int64_t *live, int64_t *carcass, const std::function<void(int64_t, int64_t, int64_t)> &perAnimal) const {
        // Keyed by the first animal id, so the price rows and the animal rows draw the same
        // weights.
        Rng r(seed, kAnimalStream, uint64_t(s.firstAnimal));
        const Species &sp = kSpecies[s.species];
        *live = *carcass = 0;
        for (int a = 0; a < s.heads; ++a) {
            const int64_t l = r.range(sp.minLive, sp.maxLive);
            // Carcass yield is 50.0 to 55.0 percent, rounded: live 4000 with yield 520 gives a
            // carcass of 2080.
            const int64_t c = (l * r.range(500, 550) + 500) / 1000;
            *live += l;
            *carcass += c;
            // perAnimal may be empty, as it is for the price rows.
            if (perAnimal) perAnimal(s.firstAnimal + a, l, c);
        }
    }
};

// Stores the parameters only; each counts and writeTable call builds its own Impl from them.
DemoModel::DemoModel(int orders, uint64_t seed, int64_t lastDay) : m_orders(orders), m_seed(seed), m_lastDay(lastDay) {}

// Two months back, then one day on: a last day on the 15th gives a first day on the 16th two
// months earlier.
int64_t DemoModel::firstDayFor(int64_t lastDay) { return QDate::fromJulianDay(lastDay).addMonths(-2).addDays(1).toJulianDay(); }

// The order loadTables fills the tables in: companies, places and people come before the orders
// that name them, and orders before their lots and invoices.
const std::vector<const char *> &DemoModel::tableOrder() {
    static const std::vector<const char *> t = {
        "orvel.permissao_empresa", "orvel_fis.empresa", "orvel_fis.inconsistencia_pendente",
        "orvel_pcp.linha_producao", "orvel_fin.cidade", "orvel_ven.entidade", "orvel_mat.fornecedor",
        "orvel_pec.especie_gado", "orvel_pec.tipificacao_gado", "orvel_pec.parametros",
        "orvel_pec.fundesa_especie", "orvel_pec.parametro_ordem_compra_gado", "orvel_pec.ordem_compra_gado",
        "orvel_pec.lote_abate", "orvel_pec.lote_abate_preco", "orvel_pec.animal_lote_abate",
        "orvel_pec.nota_fiscal_produtor", "orvel_pec.item_nota_fiscal_produtor", "orvel_mat.nota_entrada",
        "orvel_mat.nota_entrada_documentos"};
    return t;
}

// Runs one full pass over every order without writing any rows.
DemoCounts DemoModel::counts() {
    Impl m(m_orders, m_seed, m_lastDay);
    m.startPass();
    DemoCounts c;
    c.companies = count(kCompanies);
    c.productionLines = count(kLines);
    c.orders = m_orders;
    // Starts at the extremes so the first lot day replaces them; with no orders, both end as 0.
    c.firstDay = INT64_MAX;
    c.lastDay = INT64_MIN;
    for (int64_t id = 1; id <= m_orders; ++id) {
        m.simulate(id);
        for (const auto &l : m.o.lots) {
            c.firstDay = std::min(c.firstDay, l.day);
            c.lastDay = std::max(c.lastDay, l.day);
        }
        for (const auto &ne : m.o.nes)
            if (ne.complemento) ++c.complementary;
        c.freightInvoices += int64_t(m.o.nes.size());
    }
    if (m_orders == 0) c.firstDay = c.lastDay = 0;
    // lotId counts from 1 within a pass, so its last value is the number of lots.
    c.lots = m.lotId;
    return c;
}

void DemoModel::writeTable(const char *table, RowSink &sink, const std::function<void(int64_t, int64_t)> &progress) {
    // A fresh Impl per table; eachOrder restarts the pass, so tables written in any order share
    // the same ids.
    Impl m(m_orders, m_seed, m_lastDay);
    const TableDef &def = detail::table(table);
    const QByteArray name(table);
    sink.beginTable(def);
    auto rows = [&](std::initializer_list<Val> v) { sink.row(v.begin(), int(v.size())); };
    auto eachOrder = [&](const std::function<void()> &f) {
        m.startPass();
        for (int64_t id = 1; id <= m_orders; ++id) {
            m.simulate(id);
            f();
            // Reports every 4096 orders and at the last one; the fixed tables report no progress.
            if (progress && (id % 4096 == 0 || id == m_orders)) progress(id, m_orders);
        }
    };

    // A name that neither group knows ends the load with an error.
    if (!m.referenceRows(name, rows) && !m.orderRows(name, rows, eachOrder))
        throw db::Error(QStringLiteral("the demo does not fill %1").arg(QString::fromLatin1(table)));
    sink.endTable();
}

std::vector<std::string> DemoModel::companyNames() {
    std::vector<std::string> names;
    // In code order, the order in which the demo check compares them with the names read from the
    // database.
    for (const Company &c : kCompanies) names.emplace_back(c.name);
    return names;
}

}  // namespace erpdb::detail
