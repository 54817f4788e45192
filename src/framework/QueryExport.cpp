#include "framework/QueryExport.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QVariant>
#include <cerrno>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <xlsxwriter.h>

#include "app/ModuleSettings.h"
#include "db/Query.h"
#include "files/OutputFile.h"
#include "framework/WorkbookCheck.h"

namespace framework {

namespace {

using files::systemError;

// UTF-8 of the character starting at *p, written at o (4 bytes at most); a surrogate pair moves
// p on to its second half. Returns past the last byte written, or nullptr for a lone surrogate:
// the callers leave that to Qt's own conversion.
char *putUtf8(const char16_t *&p, const char16_t *end, char *o) {
    const char32_t u = *p;
    if (u < 0x80) {
        *o++ = char(u);
    } else if (u < 0x800) {
        *o++ = char(0xC0 | (u >> 6));
        *o++ = char(0x80 | (u & 0x3F));
    } else if (u < 0xD800 || u > 0xDFFF) {
        *o++ = char(0xE0 | (u >> 12));
        *o++ = char(0x80 | ((u >> 6) & 0x3F));
        *o++ = char(0x80 | (u & 0x3F));
    } else if (u < 0xDC00 && p + 1 < end && p[1] >= 0xDC00 && p[1] <= 0xDFFF) {
        const char32_t c = 0x10000 + ((u - 0xD800) << 10) + (char32_t(p[1]) - 0xDC00);
        ++p;
        *o++ = char(0xF0 | (c >> 18));
        *o++ = char(0x80 | ((c >> 12) & 0x3F));
        *o++ = char(0x80 | ((c >> 6) & 0x3F));
        *o++ = char(0x80 | (c & 0x3F));
    } else {
        return nullptr;
    }
    return o;
}

// Reads the query's rows on a second thread while the caller writes them, a batch at a time, so
// that reading (the database client's work) and writing each keep a core busy. Until the reader
// is gone, only it touches the query. Column types are taken as they stood when each row was
// read (a SQLite expression column is typed by its first value). Written batches go back to the
// reader, which refills them in place: no allocation per row.
class RowReader {
public:
    explicit RowReader(db::Query &query) : m_query(query), m_n(size_t(query.FieldCount())) {
        m_thread = std::thread([this] { read(); });
    }
    ~RowReader() {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }
    RowReader(const RowReader &) = delete;
    RowReader &operator=(const RowReader &) = delete;

    // The next row; false after the last one. A failure while reading is thrown here.
    bool next() {
        if (m_batch && ++m_pos < m_batch->rows) {
            m_at += m_n;
            return true;
        }
        std::unique_lock<std::mutex> lock(m_mutex);
        if (m_batch) m_free.push_back(std::move(m_batch));
        m_changed.wait(lock, [this] { return !m_ready.empty() || m_done; });
        if (m_ready.empty()) {
            if (m_error) std::rethrow_exception(m_error);
            return false;
        }
        m_batch = std::move(m_ready.front());
        m_ready.pop_front();
        lock.unlock();
        m_changed.notify_all();
        m_pos = 0;
        m_at = 0;
        return true;
    }
    const QVariant &value(int c) const { return m_batch->values[m_at + size_t(c)]; }
    db::FieldType type(int c) const { return m_batch->types[m_at + size_t(c)]; }

private:
    struct Batch {
        std::vector<QVariant> values;      // row after row, m_n each
        std::vector<db::FieldType> types;  // likewise
        size_t rows = 0;
    };
    static constexpr size_t kBatchRows = 512;
    static constexpr size_t kBatchesAhead = 8;

    void read() {
        try {
            while (!m_query.Eof()) {
                std::unique_ptr<Batch> batch;
                {
                    std::lock_guard<std::mutex> lock(m_mutex);
                    if (!m_free.empty()) {
                        batch = std::move(m_free.back());
                        m_free.pop_back();
                    }
                }
                if (!batch) {
                    batch = std::make_unique<Batch>();
                    batch->values.resize(kBatchRows * m_n);
                    batch->types.resize(kBatchRows * m_n);
                }
                size_t rows = 0;
                for (; rows < kBatchRows && !m_query.Eof(); ++rows) {
                    const size_t at = rows * m_n;
                    for (size_t c = 0; c < m_n; ++c) {
                        batch->values[at + c] = m_query.value(int(c));
                        batch->types[at + c] = m_query.fieldType(int(c));
                    }
                    m_query.Next();
                }
                batch->rows = rows;
                std::unique_lock<std::mutex> lock(m_mutex);
                m_changed.wait(lock, [this] { return m_ready.size() < kBatchesAhead || m_stop; });
                if (m_stop) return;
                m_ready.push_back(std::move(batch));
                lock.unlock();
                m_changed.notify_all();
            }
        } catch (...) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_error = std::current_exception();
        }
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_done = true;
        }
        m_changed.notify_all();
    }

    db::Query &m_query;
    const size_t m_n;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::unique_ptr<Batch>> m_ready;
    std::vector<std::unique_ptr<Batch>> m_free;
    bool m_done = false, m_stop = false;
    std::exception_ptr m_error;
    std::unique_ptr<Batch> m_batch;
    size_t m_pos = 0, m_at = 0;
    std::thread m_thread;
};

// ---- CSV ----

class CsvOut {
public:
    CsvOut(FILE *f, const QString &file) : m_f(f), m_file(file) { m_buf.resize(2 * kChunk); }
    void put(char c) {
        *room(1) = c;
        ++m_len;
    }
    void put(const char *s, size_t n) {
        std::memcpy(room(n), s, n);
        m_len += n;
    }
    void endLine() {
        put('\n');
        if (m_len >= kChunk) flush();
    }
    void flush() {
        if (m_len && std::fwrite(m_buf.data(), 1, m_len, m_f) != m_len)
            throw ExportError(QStringLiteral("cannot write %1: %2").arg(m_file, systemError(errno)));
        m_len = 0;
    }
    void text(const QString &s) {
        const char16_t *p = reinterpret_cast<const char16_t *>(s.utf16());
        const char16_t *end = p + s.size();
        bool quote = false;
        for (const char16_t *q = p; q < end; ++q)
            if (*q == u',' || *q == u'"' || *q == u'\n' || *q == u'\r') {
                quote = true;
                break;
            }
        // A spreadsheet runs a cell that starts like a formula: such a text gets an apostrophe
        // in front, which the spreadsheet shows as text and does not keep in the cell.
        const bool guard = p < end && (*p == u'=' || *p == u'+' || *p == u'-' || *p == u'@' || *p == u'\t' || *p == u'\r');
        // At most 3 bytes for each UTF-16 unit (a doubled quote takes 2), the two quotes and the guard.
        char *const start = room(size_t(s.size()) * 3 + 3);
        char *o = start;
        if (quote) *o++ = '"';
        if (guard) *o++ = '\'';
        for (; p < end; ++p) {
            if (*p == u'"') *o++ = '"';
            o = putUtf8(p, end, o);
            if (!o) return lenient(s, quote, guard);
        }
        if (quote) *o++ = '"';
        m_len += size_t(o - start);
    }
    void integer(qint64 v) {
        char *b = room(24);
        m_len += size_t(std::to_chars(b, b + 24, v).ptr - b);
    }
    void number(double v) {
        if (v == 0 || !std::isfinite(v)) {
            put('0');
            return;
        }
        // Fixed notation with 15 significant digits, every digit a double carries reliably:
        // binary noise (0.1 + 0.2) never shows, so a REAL column and a numeric one print alike.
        const int exp10 = int(std::floor(std::log10(std::fabs(v))));
        const int decimals = std::clamp(14 - exp10, 0, 340);
        if (decimals > 0 && fewDecimals(v, exp10, decimals)) return;
        char b[400];
        auto r = std::to_chars(b, b + sizeof b, v, std::chars_format::fixed, decimals);
        char *end = r.ptr;
        if (decimals > 0) {
            while (end[-1] == '0') --end;
            if (end[-1] == '.') --end;
        }
        put(b, size_t(end - b));
    }
    void twoDigits(int v) {
        char *o = room(2);
        o[0] = char('0' + v / 10);
        o[1] = char('0' + v % 10);
        m_len += 2;
    }
    void date(const QDate &d) {
        if (!d.isValid()) return;
        int y, m, day;
        d.getDate(&y, &m, &day);
        if (y >= 0 && y <= 9999) {
            twoDigits(y / 100);
            twoDigits(y % 100);
        } else {
            char b[16];
            const int n = std::snprintf(b, sizeof b, "%04d", y);
            put(b, size_t(n));
        }
        put('-');
        twoDigits(m);
        put('-');
        twoDigits(day);
    }
    void dateTime(const QDateTime &dt) {
        if (!dt.isValid()) return;
        date(dt.date());
        const QTime t = dt.time();
        put(' ');
        twoDigits(t.hour());
        put(':');
        twoDigits(t.minute());
        put(':');
        twoDigits(t.second());
        if (t.msec()) {
            char b[8];
            const int n = std::snprintf(b, sizeof b, ".%03d", t.msec());
            put(b, size_t(n));
        }
    }
    void value(const QVariant &v) {
        switch (v.typeId()) {
        case QMetaType::UnknownType: break;
        case QMetaType::Double:
        case QMetaType::Float: number(v.toDouble()); break;
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::Short: integer(v.toLongLong()); break;
        case QMetaType::QDate: date(v.toDate()); break;
        case QMetaType::QDateTime: dateTime(v.toDateTime()); break;
        case QMetaType::QString: text(*static_cast<const QString *>(v.constData())); break;
        case QMetaType::QByteArray: text(QString::fromLatin1(v.toByteArray().toBase64())); break;
        default:
            if (!v.isNull()) text(v.toString());
            break;
        }
    }

private:
    static constexpr size_t kChunk = 1 << 16;

    // Space for n more bytes at the end of the buffer.
    char *room(size_t n) {
        if (m_len + n > m_buf.size()) m_buf.resize(std::max(m_buf.size() * 2, m_len + n));
        return m_buf.data() + m_len;
    }
    // Most numbers have a few decimals: when n / 10^k reads back as v exactly (k <= 4, n below
    // 10^15), n with k decimals is the only such text, and it is also what rounding v to
    // `decimals` gives, a double's error being far below half of that last digit. Writes it and
    // says so; false leaves the rounding to the general path.
    bool fewDecimals(double v, int exp10, int decimals) {
        static constexpr double kScale[] = {1, 10, 100, 1000, 10000};
        for (int k = 0; k < 5 && k <= decimals; ++k) {
            const double n = std::nearbyint(v * kScale[k]);
            if (!(std::fabs(n) < 1e15)) return false;
            if (n / kScale[k] != v) continue;
            char digits[24];
            const int len = int(std::to_chars(digits, digits + sizeof digits, qint64(std::fabs(n))).ptr - digits);
            if (len - 1 - k > exp10) return false;  // the rounding would keep one digit less
            char *const start = room(size_t(len + k + 3));
            char *o = start;
            if (n < 0) *o++ = '-';
            if (len <= k) {
                *o++ = '0';
                *o++ = '.';
                o = std::fill_n(o, k - len, '0');
                o = std::copy_n(digits, len, o);
            } else {
                o = std::copy_n(digits, len - k, o);
                if (k) {
                    *o++ = '.';
                    o = std::copy_n(digits + len - k, k, o);
                }
            }
            m_len += size_t(o - start);
            return true;
        }
        return false;
    }
    void lenient(const QString &s, bool quote, bool guard) {
        const QByteArray u = s.toUtf8();
        if (quote) put('"');
        if (guard) put('\'');
        for (char c : u) {
            if (c == '"') put('"');
            put(c);
        }
        if (quote) put('"');
    }

    FILE *m_f;
    QString m_file;
    std::string m_buf;
    size_t m_len = 0;
};

struct FileCloser {
    FILE *f = nullptr;
    ~FileCloser() {
        if (f) std::fclose(f);
    }
};

// ---- XLSX ----

// Days since 1899-12-30: the serial number spreadsheets store for a date.
double serialOf(const QDate &d) {
    static const QDate origin(1899, 12, 30);
    return double(origin.daysTo(d));
}
double serialOf(const QDateTime &dt) {
    const QTime t = dt.time();
    return serialOf(dt.date()) + (t.msecsSinceStartOfDay() / 86400000.0);
}

// UTF-8 of a cell text without the characters XML 1.0 forbids (most controls below U+0020,
// U+FFFE, U+FFFF, lone surrogates): one of them makes the whole sheet unreadable. Written into
// `out`, which is kept from cell to cell.
const char *xmlText(const QString &s, std::string &out) {
    auto bad = [](char16_t u) { return (u < 0x20 && u != 0x9 && u != 0xA && u != 0xD) || u == 0xFFFE || u == 0xFFFF; };
    const char16_t *p = reinterpret_cast<const char16_t *>(s.utf16());
    const char16_t *end = p + s.size();
    out.clear();
    char bytes[4];
    for (; p < end; ++p) {
        if (bad(*p)) continue;
        if (const char *e = putUtf8(p, end, bytes)) {
            out.append(bytes, size_t(e - bytes));
        } else {
            // A lone surrogate: Qt's own conversion replaces it.
            QString kept;
            kept.reserve(s.size());
            for (QChar ch : s)
                if (!bad(ch.unicode())) kept.append(ch);
            const QByteArray u8 = kept.toUtf8();
            out.assign(u8.constData(), size_t(u8.size()));
            break;
        }
    }
    return out.c_str();
}

// A longer text than a cell holds keeps its first characters (never half of a surrogate pair) and
// is counted in `cut`, never left out.
const char *cellText(const QString &s, std::string &out, qint64 &cut) {
    if (s.size() <= kMaxCellTextChars) return xmlText(s, out);
    qsizetype keep = kMaxCellTextChars;
    if (s.at(keep - 1).isHighSurrogate()) --keep;
    ++cut;
    return xmlText(s.left(keep), out);
}

void writeText(lxw_worksheet *ws, lxw_row_t r, lxw_col_t c, const QString &s, std::string &buffer, qint64 &cut,
               const QString &file) {
    const lxw_error err = worksheet_write_string(ws, r, c, cellText(s, buffer, cut), nullptr);
    if (err != LXW_NO_ERROR)
        throw ExportError(QStringLiteral("cannot write %1: %2").arg(file, QString::fromUtf8(lxw_strerror(err))));
}

// A number field's value as a number cell holds it; null is 0.
double cellNumber(const QVariant &v) {
    switch (v.typeId()) {
    case QMetaType::Double: return *static_cast<const double *>(v.constData());
    case QMetaType::LongLong: return double(*static_cast<const qlonglong *>(v.constData()));
    case QMetaType::UnknownType: return 0;
    default: return v.isNull() ? 0.0 : v.toDouble();
    }
}

QString xlsxError(const QString &file, lxw_error e) {
    return QStringLiteral("cannot write %1: %2").arg(file, QString::fromUtf8(lxw_strerror(e)));
}

struct WorkbookGuard {
    lxw_workbook *wb = nullptr;
    ~WorkbookGuard() {
        // Closing is the only way to free it; the file it writes is removed by its files::AtomicFile.
        if (wb) workbook_close(wb);
    }
};

// A workbook staged in `part`, its temporary files beside it in the private staging folder.
lxw_workbook *newWorkbook(const files::AtomicFile &part, const QString &file) {
    const QByteArray path = part.nativePath();
    const QByteArray tmpdir = QFile::encodeName(QFileInfo(part.path()).absolutePath());
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    options.tmpdir = const_cast<char *>(tmpdir.constData());
    lxw_workbook *wb = workbook_new_opt(path.constData(), &options);
    if (!wb) throw ExportError(QStringLiteral("cannot write %1").arg(file));
    return wb;
}

// The workbook library does not see failed writes to its temporary files (a file-size limit, a
// full disk) and closes a workbook short of rows: what it wrote is read back before it counts.
void closeWorkbook(WorkbookGuard &guard, const files::AtomicFile &part, const QString &file) {
    lxw_workbook *wb = guard.wb;
    guard.wb = nullptr;
    const lxw_error e = workbook_close(wb);
    if (e != LXW_NO_ERROR) throw ExportError(xlsxError(file, e));
    const QString fault = workbookFault(part.path());
    if (!fault.isEmpty())
        throw ExportError(QStringLiteral("cannot write %1: the workbook came out incomplete (%2); "
                                         "is the disk full or a file-size limit set?")
                              .arg(file, fault));
}

constexpr qint64 kProgressRows = 4096;

// A field's value as the module reads it as text, and the cell that text makes.
struct TextCell {
    enum Kind { Empty, Number, Date, Text };
    Kind kind = Empty;
    QString text;
    double value = 0;  // Number: the number; Date: its serial number
};

TextCell textCell(db::Query &query, int c) {
    TextCell cell;
    const QVariant v = query.value(c);
    if (v.isNull()) return cell;
    const db::FieldType type = query.fieldType(c);
    switch (type) {
    case db::FieldType::Float: {
        QLocale l = app::numberLocale();
        l.setNumberOptions(QLocale::OmitGroupSeparator);
        cell.text = l.toString(v.toDouble(), 'g', 15);
        break;
    }
    case db::FieldType::Integer: cell.text = QString::number(v.toLongLong()); break;
    case db::FieldType::Date: cell.text = v.toDate().toString(app::shortDateFormat()); break;
    case db::FieldType::DateTime: {
        const QDateTime dt = v.toDateTime();
        cell.text = dt.date().toString(app::shortDateFormat());
        if (dt.time() != QTime(0, 0)) cell.text += dt.time().toString(QStringLiteral(" hh:mm:ss"));
        break;
    }
    case db::FieldType::Blob: return cell;
    default: cell.text = v.toString(); break;
    }
    if (cell.text.isEmpty()) return cell;

    bool isNumber = false;
    const double number = app::textToFloat(cell.text, &isNumber);
    if (isNumber && std::isfinite(number)) {
        cell.kind = TextCell::Number;
        // A number field keeps its own value; the text only decided the kind.
        cell.value = (type == db::FieldType::Float || type == db::FieldType::Integer) ? v.toDouble() : number;
        return cell;
    }
    const QDate date = QDate::fromString(cell.text, app::shortDateFormat());
    if (date.isValid()) {
        cell.kind = TextCell::Date;
        cell.value = type == db::FieldType::DateTime ? serialOf(v.toDateTime()) : serialOf(date);
        return cell;
    }
    cell.kind = TextCell::Text;
    return cell;
}

// A column narrower than `length` characters becomes length + extra wide.
void widen(double &width, qsizetype length, int extra) {
    if (width < double(length)) width = double(length + extra);
}

}  // namespace

qint64 writeQueryCsv(db::Query &query, const QString &target, const RowProgress &progress) {
    const QString file = files::shownName(target);
    files::AtomicFile part(target, files::AtomicFile::Writer::Streaming);
    FileCloser fc;
    fc.f = part.open();

    CsvOut out(fc.f, file);
    query.First();
    const int n = query.FieldCount();
    for (int i = 0; i < n; ++i) {
        if (i) out.put(',');
        out.text(query.Fields(i).FieldName().toLower());
    }
    out.endLine();

    qint64 rows = 0;
    {
        RowReader reader(query);
        while (reader.next()) {
            for (int i = 0; i < n; ++i) {
                if (i) out.put(',');
                out.value(reader.value(i));
            }
            out.endLine();
            ++rows;
            if (progress && rows % kProgressRows == 0) progress(rows);
        }
    }
    out.flush();
    if (progress) progress(rows);
    FILE *f = fc.f;
    fc.f = nullptr;
    if (std::fclose(f) != 0) throw ExportError(QStringLiteral("cannot write %1: %2").arg(file, systemError(errno)));
    part.commit();
    return rows;
}

qint64 writeQueryXlsx(db::Query &query, const QString &target, const QString &sheetName, const RowProgress &progress,
                      int emptySheets, qint64 *cutCells) {
    qint64 cut = 0;
    const QString file = files::shownName(target);
    files::AtomicFile part(target, files::AtomicFile::Writer::NeedsFile);
    WorkbookGuard guard;
    guard.wb = newWorkbook(part, file);
    lxw_workbook *wb = guard.wb;

    const QByteArray sheetUtf8 = sheetName.toUtf8();
    lxw_worksheet *ws = workbook_add_worksheet(wb, sheetUtf8.constData());
    if (!ws) throw ExportError(QStringLiteral("cannot write %1").arg(file));
    // The empty sheets after the data take the writer's default names.
    for (int i = 0; i < emptySheets; ++i)
        if (!workbook_add_worksheet(wb, nullptr)) throw ExportError(QStringLiteral("cannot write %1").arg(file));
    lxw_format *dateFormat = workbook_add_format(wb);
    format_set_num_format(dateFormat, "dd/mm/yyyy");

    query.First();
    const int n = query.FieldCount();
    std::string text;
    for (int c = 0; c < n; ++c) writeText(ws, 0, lxw_col_t(c), query.Fields(c).DisplayName(), text, cut, file);

    lxw_row_t r = 1;
    RowReader reader(query);
    while (reader.next()) {
        if (r >= LXW_ROW_MAX) throw ExportError(QStringLiteral("cannot write %1: more rows than a worksheet holds").arg(file));
        for (int c = 0; c < n; ++c) {
            const lxw_col_t col = lxw_col_t(c);
            const QVariant &v = reader.value(c);
            switch (reader.type(c)) {
            case db::FieldType::Float:
            case db::FieldType::Integer:
                worksheet_write_number(ws, r, col, cellNumber(v), nullptr);
                break;
            case db::FieldType::Date:
                worksheet_write_number(ws, r, col, v.isNull() ? 0.0 : serialOf(v.toDate()), dateFormat);
                break;
            case db::FieldType::DateTime:
                worksheet_write_number(ws, r, col, v.isNull() ? 0.0 : serialOf(v.toDateTime()), dateFormat);
                break;
            case db::FieldType::Blob:
                break;
            default:
                if (v.typeId() == QMetaType::QString)
                    writeText(ws, r, col, *static_cast<const QString *>(v.constData()), text, cut, file);
                else if (!v.isNull())
                    writeText(ws, r, col, v.toString(), text, cut, file);
                break;
            }
        }
        ++r;
        if (progress && (r - 1) % kProgressRows == 0) progress(qint64(r) - 1);
    }
    if (progress) progress(qint64(r) - 1);

    closeWorkbook(guard, part, file);
    part.commit();
    if (cutCells) *cutCells = cut;
    return qint64(r) - 1;
}

qint64 writeQueryXlsxByText(db::Query &query, const QString &target, int columns, qint64 *cutCells) {
    qint64 cut = 0;
    std::string buffer;
    const QString file = files::shownName(target);
    files::AtomicFile part(target, files::AtomicFile::Writer::NeedsFile);
    WorkbookGuard guard;
    guard.wb = newWorkbook(part, file);
    lxw_workbook *wb = guard.wb;
    lxw_worksheet *ws = workbook_add_worksheet(wb, nullptr);
    if (!ws) throw ExportError(QStringLiteral("cannot write %1").arg(file));
    lxw_format *dateFormat = workbook_add_format(wb);
    format_set_num_format(dateFormat, "dd/mm/yyyy");

    query.First();
    const int n = (columns <= 0 || columns > query.FieldCount()) ? query.FieldCount() : columns;
    std::vector<double> widths(size_t(n), LXW_DEF_COL_WIDTH);
    lxw_row_t r = 1;
    while (!query.Eof()) {
        if (r >= LXW_ROW_MAX) throw ExportError(QStringLiteral("cannot write %1: more rows than a worksheet holds").arg(file));
        // The header row is complete before the first row starts: the writer streams rows.
        for (int c = 0; r == 1 && c < n; ++c) {
            const QString name = query.Fields(c).DisplayName();
            widen(widths[size_t(c)], name.size(), 3);
            writeText(ws, 0, lxw_col_t(c), name, buffer, cut, file);
        }
        for (int c = 0; c < n; ++c) {
            const lxw_col_t col = lxw_col_t(c);
            double &width = widths[size_t(c)];
            const TextCell cell = textCell(query, c);
            if (!query.isNull(c)) widen(width, cell.text.size(), 10);
            switch (cell.kind) {
            case TextCell::Number: worksheet_write_number(ws, r, col, cell.value, nullptr); break;
            case TextCell::Date: worksheet_write_number(ws, r, col, cell.value, dateFormat); break;
            case TextCell::Text: writeText(ws, r, col, cell.text, buffer, cut, file); break;
            case TextCell::Empty: break;
            }
        }
        ++r;
        query.Next();
    }
    for (int c = 0; c < n; ++c) {
        const double width = widths[size_t(c)];
        if (width != LXW_DEF_COL_WIDTH)
            worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), std::min(width, 255.0), nullptr);
    }

    closeWorkbook(guard, part, file);
    part.commit();
    if (cutCells) *cutCells = cut;
    return qint64(r) - 1;
}

}  // namespace framework
