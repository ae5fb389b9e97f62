/*
 * Splits a generated letter sheet, and optionally its envelope sheet, into one PDF file per letter
 * in a folder, plus a CSV manifest of each file's number, addressee, name and SHA-256. write
 * checks its inputs and uses Pages to match the letters made to the sheet's letter starts (the
 * page breaks after the template rows) and those to the layout's row bands. It then pairs
 * envelopes with letters by number and addressee and fixes every file name up front with baseName
 * and uniqueName. Worker threads take batches of BatchLetters letters, draw each batch once
 * through Batch and copy each letter's pages into its own PDF. The calling thread reports
 * progress, and the manifest is written only when every file was.
 */
#include "letters/LetterSplit.h"

#include "base/AppIdentity.h"
#include "grid/PageLayout.h"
#include "grid/PdfPages.h"
#include "grid/Sheet.h"
#include "grid/SheetPdfWriter.h"
#include "grid/SheetRenderer.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QSet>
#include <QThread>

#include <openssl/sha.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <thread>

namespace {

// Names Windows keeps for devices, whatever the extension.
bool isDeviceName(const QString &name)
{
    static const QStringList devices = {QStringLiteral("CON"), QStringLiteral("PRN"), QStringLiteral("AUX"),
                                        QStringLiteral("NUL")};
    // The whole stem is compared upper-cased, so "con" and "Lpt3" match; the caller adds ".pdf"
    // afterwards.
    const QString upper = name.toUpper();
    if (devices.contains(upper))
        return true;
    // Only four characters ending in a digit 1 to 9 match: "COM0", "COM10" and "LPTX" do not.
    return upper.size() == 4 && (upper.startsWith(QLatin1String("COM")) || upper.startsWith(QLatin1String("LPT")))
           && upper.at(3) >= u'1' && upper.at(3) <= u'9';
}

// Replaces each refused character with one '_', so the result has as many UTF-16 units as the
// input: "A/B:C" gives "A_B_C". The category test also catches the C1 controls 0x80 to 0x9f.
QString cleaned(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const bool refused = c.unicode() < 0x20 || c.unicode() == 0x7f
                             || QStringView(u"/\\:*?\"<>|").contains(c) || c.category() == QChar::Other_Control;
        // Line and paragraph separators would break the name over lines in a listing.
        const bool breaking = c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
        out += refused || breaking ? u'_' : c;
    }
    return out;
}

// Cuts text to at most chars characters and bytes bytes of UTF-8, never
// inside a surrogate pair.
QString cut(const QString &text, int chars, int bytes)
{
    // n counts the UTF-16 units taken, used the UTF-8 bytes and counted the characters. With chars
    // 3 and bytes 100, "银行ab" gives "银行a". With bytes 5, 银 takes 3, 行 would make 6, so the result
    // is "银".
    int n = 0;
    int used = 0;
    int counted = 0;
    while (n < text.size() && counted < chars) {
        // A high surrogate with a unit after it is taken as one character of two units (four UTF-8
        // bytes). A lone one at the end counts as one unit.
        const int width = text.at(n).isHighSurrogate() && n + 1 < text.size() ? 2 : 1;
        const int size = int(text.mid(n, width).toUtf8().size());
        if (used + size > bytes)
            break;
        used += size;
        n += width;
        ++counted;
    }
    return text.left(n);
}

// Leading and trailing dots and spaces (Windows drops them, which would
// make two names the same or a name hidden).
QString trimmedEnds(const QString &text, bool leading)
{
    auto strip = [](QChar c) { return c == u'.' || c.isSpace(); };
    // Leading characters are stripped only when asked; trailing ones always. Each stripped end
    // leaves one '_': " .abc. " with leading gives "_abc_".
    int a = 0;
    int b = int(text.size());
    if (leading) {
        while (a < b && strip(text.at(a)))
            ++a;
    }
    while (b > a && strip(text.at(b - 1)))
        --b;
    QString out = text.mid(a, b - a);
    if (a > 0)
        out.prepend(u'_');
    if (b < text.size())
        out.append(u'_');
    return out;
}

QString csvField(const QString &field)
{
    // Quotes only the fields that need it, doubling inner quotes: a"b becomes "a""b", and a plain
    // field passes unchanged.
    if (!field.contains(u',') && !field.contains(u'"') && !field.contains(u'\n') && !field.contains(u'\r'))
        return field;
    QString quoted = field;
    quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

QString xmlEscaped(const QString &text)
{
    return text.toHtmlEscaped();
}

// The PDF's XMP packet: the properties of the document information again,
// where PDF readers and file indexers that read XMP look for them.
QByteArray xmpPacket(const QString &title, const QString &subject, const QStringList &keywords,
                     const QString &author)
{
    // Empty keywords, such as a missing cut-off date, are left out of both the bag and the joined
    // keyword list.
    QString bag;
    for (const QString &k : keywords) {
        if (!k.isEmpty())
            bag += QStringLiteral("<rdf:li>%1</rdf:li>").arg(xmlEscaped(k));
    }
    QStringList present;
    for (const QString &k : keywords) {
        if (!k.isEmpty())
            present << k;
    }
    // bag is inserted unescaped because each keyword was escaped on its own and its rdf:li tags
    // must stay. %6 appears twice and both places get the program name.
    const QString xml = QStringLiteral(
        "<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?>\n"
        "<x:xmpmeta xmlns:x='adobe:ns:meta/'>\n"
        "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>\n"
        "<rdf:Description rdf:about='' xmlns:dc='http://purl.org/dc/elements/1.1/'"
        " xmlns:pdf='http://ns.adobe.com/pdf/1.3/' xmlns:xmp='http://ns.adobe.com/xap/1.0/'>\n"
        "<dc:title><rdf:Alt><rdf:li xml:lang='x-default'>%1</rdf:li></rdf:Alt></dc:title>\n"
        "<dc:description><rdf:Alt><rdf:li xml:lang='x-default'>%2</rdf:li></rdf:Alt></dc:description>\n"
        "<dc:creator><rdf:Seq><rdf:li>%3</rdf:li></rdf:Seq></dc:creator>\n"
        "<dc:subject><rdf:Bag>%4</rdf:Bag></dc:subject>\n"
        "<pdf:Keywords>%5</pdf:Keywords>\n"
        "<pdf:Producer>%6</pdf:Producer>\n"
        "<xmp:CreatorTool>%6</xmp:CreatorTool>\n"
        "</rdf:Description>\n"
        "</rdf:RDF>\n"
        "</x:xmpmeta>\n"
        "<?xpacket end='w'?>")
                            .arg(xmlEscaped(title), xmlEscaped(subject), xmlEscaped(author), bag,
                                 xmlEscaped(present.join(QStringLiteral("; "))),
                                 xmlEscaped(AppIdentity::programName()));
    return xml.toUtf8();
}

// The SHA-256 of bytes in lower-case hex, as sha256sum prints it.
QString sha256Hex(const QByteArray &bytes)
{
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char *>(bytes.constData()), size_t(bytes.size()), digest);
    // The 32-byte digest as 64 lower-case hex characters.
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(digest), sizeof digest).toHex());
}

Result<> writeAtomically(const QString &path, const QByteArray &bytes)
{
    const QString shown = QDir::toNativeSeparators(path);
    // QSaveFile writes to a temporary file and replaces path only on commit, so a failed write
    // leaves any earlier file at path as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return Failure{QStringLiteral("无法写入文件 %1：%2").arg(shown, file.errorString())};
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        // The error text is read before cancelWriting so the message is the failed write's own.
        const QString why = file.errorString();
        file.cancelWriting();
        return Failure{QStringLiteral("无法写入文件 %1：%2").arg(shown, why)};
    }
    if (!file.commit())
        return Failure{QStringLiteral("无法写入文件 %1：%2").arg(shown, file.errorString())};
    return {};
}

QString who(const LetterRun::Letter &letter)
{
    // A letter without a number is named by its addressee alone.
    return letter.number.isEmpty() ? QStringLiteral("致“%1”的询证函").arg(letter.addressee)
                                   : QStringLiteral("编号 %1（%2）的询证函").arg(letter.number, letter.addressee);
}

} // namespace

QString LetterSplit::baseName(const QString &number, const QString &addressee)
{
    const QString n = cleaned(number.trimmed());
    const QString a = cleaned(addressee.trimmed());
    // Number and addressee joined by '_', either alone when the other is empty, "询证函" when both
    // are.
    QString name = n.isEmpty() ? a : a.isEmpty() ? n : n + u'_' + a;
    if (name.isEmpty())
        name = QStringLiteral("询证函");
    // Leading dots and spaces go first, then the cut, then the trailing ones, since the cut can
    // end on a space or dot.
    name = trimmedEnds(cut(trimmedEnds(name, true), MaxNameLength, MaxNameBytes), false);
    // Checked on the final stem, so "NUL" becomes "NUL_".
    if (isDeviceName(name))
        name += u'_';
    return name;
}

// The first letter starts at the first visible row after the template, since a finished run hides
// the template rows. Later letters start at a page break that does not continue a letter. For
// example, template rows 1 to 20 and breaks at 45 and 70 give {21, 45, 70}. The result is empty
// when no row after the template is visible.
std::vector<int> LetterSplit::letterStarts(const Sheet &sheet, int templateRows)
{
    std::vector<int> starts;
    // Rows count from 1; the template is rows 1 to templateRows.
    const int rows = sheet.rowCount();
    // A negative templateRows counts as 0.
    int r = std::max(0, templateRows) + 1;
    while (r <= rows && sheet.isRowHidden(r))
        ++r;
    if (r > rows)
        return starts;
    starts.push_back(r);
    for (++r; r <= rows; ++r) {
        if (sheet.rowPageBreak(r) && !sheet.rowBreakContinues(r))
            starts.push_back(r);
    }
    return starts;
}

QByteArray LetterSplit::manifestText(const std::vector<QStringList> &rows)
{
    QString text;
    auto line = [&text](const QStringList &fields) {
        QStringList quoted;
        for (const QString &f : fields)
            quoted << csvField(f);
        text += quoted.join(u',') + QStringLiteral("\r\n");
    };
    line({QStringLiteral("编号"), QStringLiteral("收函单位"), QStringLiteral("文件名"), QStringLiteral("SHA-256")});
    for (const QStringList &row : rows)
        line(row);
    // CRLF line ends and UTF-8 with a byte order mark in front; the header line comes before the
    // rows.
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

namespace {

// One generated sheet laid out once, and the pages of each of its letters.
class Pages
{
public:
    // Keeps a reference to source, which must outlive the Pages; the layout is computed once here.
    explicit Pages(const LetterSplit::Source &source) : m_source(source), m_layout(*source.sheet) {}

    // False when the sheet does not hold the letters made (edited since; k
    // is -1) or a letter's pages cannot be told (k names the letter).
    bool locate(int &k)
    {
        // The sheet must show exactly one start per letter made, else k stays -1.
        const std::vector<int> starts = LetterSplit::letterStarts(*m_source.sheet, m_source.templateRows);
        k = -1;
        if (starts.size() != m_source.made.size())
            return false;
        k = 0;
        for (const int row : starts) {
            const int band = m_layout.rowBandOf(row);
            // A start outside every row band, or in the same band as the previous letter's start,
            // would put two letters on one page, so their pages could not be split.
            if (band < 0 || (!m_bandOf.empty() && band <= m_bandOf.back()))
                return false;
            m_bandOf.push_back(band);
            ++k;
        }
        return true;
    }

    // The page indexes of letter k: its row bands, down then across.
    std::vector<int> of(int k) const
    {
        const int bands = int(m_layout.rowBands().size());
        // A letter runs from its first band to the band before the next letter's, the last letter
        // to the final band.
        const int last = k + 1 < int(m_bandOf.size()) ? m_bandOf[size_t(k) + 1] - 1 : bands - 1;
        std::vector<int> pages;
        for (int c = 0; c < int(m_layout.columnBands().size()); ++c) {
            // Pages are numbered down the row bands of a column band, then across. With 10 row
            // bands and 2 column bands, a letter on bands 3 to 5 gets pages 3, 4, 5, 13, 14, 15.
            for (int b = m_bandOf[size_t(k)]; b <= last; ++b)
                pages.push_back(c * bands + b);
        }
        return pages;
    }

    const Sheet &sheet() const { return *m_source.sheet; }
    const PageLayout &layout() const { return m_layout; }

private:
    const LetterSplit::Source &m_source;
    PageLayout m_layout;
    std::vector<int> m_bandOf;
};

PdfPages::Properties propertiesOf(const LetterRun::Letter &letter, const LetterSplit::Engagement &engagement,
                                  const QString &what)
{
    PdfPages::Properties p;
    // simplified() collapses the double space an empty number leaves: "询证函  X" becomes "询证函 X".
    p.title = QStringLiteral("%1 %2 %3").arg(what, letter.number, letter.addressee).simplified();
    QStringList about;
    if (!engagement.cutOff.isEmpty())
        about << QStringLiteral("截止日期 %1").arg(engagement.cutOff);
    if (!engagement.firm.isEmpty())
        about << engagement.firm;
    // The cut-off date and firm follow in parentheses only when at least one is present.
    if (!about.isEmpty())
        p.title += QStringLiteral("（%1）").arg(about.join(QStringLiteral("，")));
    p.subject = QStringLiteral("编号：%1；收函单位：%2；截止日期：%3；会计师事务所：%4")
                    .arg(letter.number, letter.addressee, engagement.cutOff, engagement.firm);
    p.keywords = {letter.number, letter.addressee, engagement.cutOff, engagement.firm};
    p.author = engagement.firm;
    p.creator = AppIdentity::programName();
    p.xmp = xmpPacket(p.title, p.subject, p.keywords, p.author);
    return p;
}

// Several letters drawn into one document, each letter's pages then copied
// out of it as a file of its own: the fonts are embedded once per batch, not
// once per letter.
class Batch
{
public:
    // Draws the pages of the given letters of pages (-1: none, and nothing
    // for it later).
    Result<> draw(const Pages &pages, SheetRenderer &renderer, const std::vector<int> &letters)
    {
        // all lists sheet pages in drawing order. m_pagesOf[i] lists where letter i's pages land
        // in the drawn document.
        std::vector<int> all;
        m_pagesOf.assign(letters.size(), {});
        // Reset first, so a batch that draws nothing keeps no pages of the previous one.
        m_document = PdfPages();
        for (size_t i = 0; i < letters.size(); ++i) {
            // A -1 entry (a letter without an envelope) keeps an empty list. For {4, -1, 6} with 2
            // and 3 pages, m_pagesOf becomes {{0, 1}, {}, {2, 3, 4}}.
            if (letters[i] < 0)
                continue;
            for (const int page : pages.of(letters[i])) {
                m_pagesOf[i].push_back(int(all.size()));
                all.push_back(page);
            }
        }
        // Nothing to draw (all -1): no document is made. write asks only for envelopes that have a
        // name, so it never extracts from one.
        if (all.empty())
            return {};
        const Result<QByteArray> drawn = SheetPdfWriter::drawPages(pages.layout(), renderer, all);
        if (!drawn)
            return Failure{drawn.errorText()};
        Result<PdfPages> read = PdfPages::read(*drawn);
        if (!read)
            return Failure{read.errorText()};
        m_document = std::move(*read);
        return {};
    }

    // The i-th letter given to draw() as a document of its own.
    Result<QByteArray> letter(size_t i, const PdfPages::Properties &properties) const
    {
        // i is the position in the vector given to the last draw(), not the letter's index in the
        // sheet.
        return m_document.extract(m_pagesOf[i], properties);
    }

private:
    PdfPages m_document;
    std::vector<std::vector<int>> m_pagesOf;
};

// How many letters are drawn together: enough that embedding the fonts is a
// small part of a letter's cost, few enough that a batch's subsets (the
// glyphs of every addressee in it) keep the files small and that the
// batches spread over the cores.
constexpr int BatchLetters = 32;

// Names are compared case folded, with "_2", "_3", ... before the tail. If "0001_a.pdf" is taken,
// stem "0001_A" gets "0001_A_2.pdf".
QString uniqueName(QSet<QString> &taken, const QString &stem, const QString &tail)
{
    QString name = stem + tail + QStringLiteral(".pdf");
    for (int n = 2; taken.contains(name.toCaseFolded()); ++n)
        name = stem + QStringLiteral("_%1").arg(n) + tail + QStringLiteral(".pdf");
    taken.insert(name.toCaseFolded());
    return name;
}

} // namespace

Result<LetterSplit::Written> LetterSplit::write(const Source &letters, const Engagement &engagement,
                                                const QString &folder, const Source *envelopes,
                                                const Progress &progress)
{
    using R = Result<Written>;
    const QString shownFolder = QDir::toNativeSeparators(folder);
    // Checks that cost nothing come before the layout work and before any folder is made.
    if (folder.trimmed().isEmpty())
        return R::failure(QStringLiteral("请指定存放PDF文件的文件夹。"));
    if (!letters.sheet || letters.made.empty())
        return R::failure(QStringLiteral("没有可写出的询证函。"));
    const QFileInfo info(folder);
    if (info.exists() && !info.isDir())
        return R::failure(QStringLiteral("“%1”是一个文件，不是文件夹。").arg(shownFolder));

    const QString edited = QStringLiteral("内容与生成时不符（可能已被修改），请重新生成后再试。");
    Pages letterPages(letters);
    int k = 0;
    // k >= 0 names the letter whose pages overlap; -1 means the letter count no longer matches the
    // sheet.
    if (!letterPages.locate(k)) {
        return R::failure(k >= 0
                              ? QStringLiteral("%1：无法确定它的打印页。").arg(who(letters.made[size_t(k)]))
                              : QStringLiteral("信件") + edited);
    }
    std::optional<Pages> envelopePages;
    // For each letter the envelope that goes with it (-1: none).
    std::vector<int> envelopeOf(letters.made.size(), -1);
    if (envelopes && envelopes->sheet) {
        envelopePages.emplace(*envelopes);
        int e = 0;
        if (!envelopePages->locate(e))
            return R::failure(QStringLiteral("信封") + edited);
        // By number and addressee, each envelope used once, in order.
        QHash<QPair<QString, QString>, QList<int>> byWhom;
        // Appending backwards makes takeLast give the lowest index first: envelopes 2 and 5 with
        // the same key make the list {5, 2}, the first matching letter takes 2 and the next takes
        // 5. Letters without a match keep -1, and extra envelopes go unused.
        for (int v = int(envelopes->made.size()) - 1; v >= 0; --v) {
            const LetterRun::Letter &env = envelopes->made[size_t(v)];
            byWhom[{env.number, env.addressee}].append(v);
        }
        for (size_t l = 0; l < letters.made.size(); ++l) {
            const auto found = byWhom.find({letters.made[l].number, letters.made[l].addressee});
            if (found != byWhom.end() && !found->isEmpty())
                envelopeOf[l] = found->takeLast();
        }
    }

    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(folder))
        return R::failure(QStringLiteral("无法建立文件夹“%1”。").arg(shownFolder));
    const QDir dir(folder);

    // The names first, in letter order, so that which letter gets "_2"
    // does not depend on which file is written first.
    const int total = int(letters.made.size());
    struct Job
    {
        QString name;
        QString envelopeName; // "" without an envelope
        QStringList row;      // the manifest's rows once written
        QStringList envelopeRow;
    };
    std::vector<Job> jobs(size_t(total), Job{});
    QSet<QString> taken; // case folded: Windows and macOS do not tell "A" from "a"
    // The manifest's name is reserved so that no letter file takes it.
    taken.insert(manifestName().toCaseFolded());
    for (int k = 0; k < total; ++k) {
        const LetterRun::Letter &letter = letters.made[size_t(k)];
        Job &job = jobs[size_t(k)];
        job.name = uniqueName(taken, baseName(letter.number, letter.addressee), QString());
        // Beside its letter: the letter's name (with its "_2") and "_信封".
        if (envelopeOf[size_t(k)] >= 0)
            job.envelopeName = uniqueName(taken, job.name.chopped(4), QStringLiteral("_信封"));
    }

    // The letters go in batches over every core, each thread with its own
    // renderers over the shared, unchanged sheets and layouts.
    const int batches = (total + BatchLetters - 1) / BatchLetters;
    std::atomic<int> nextBatch{0};
    std::atomic<int> finished{0};
    std::atomic<int> running{0};
    std::atomic<bool> stop{false};
    std::mutex failureLock;
    // fail keeps the failure with the lowest letter index, so the message names the earliest
    // failing letter whatever the thread timing. Setting stop makes the other threads quit at
    // their next check.
    int failedAt = total;
    QString failure;
    auto fail = [&](int k, const QString &why) {
        const std::lock_guard<std::mutex> held(failureLock);
        if (k < failedAt) {
            failedAt = k;
            failure = why;
        }
        stop = true;
    };
    auto put = [&](const LetterRun::Letter &letter, const QString &name, const Result<QByteArray> &pdf,
                   QStringList &row) -> Result<> {
        if (!pdf)
            return Failure{QStringLiteral("%1没有写出：%2").arg(who(letter), pdf.errorText())};
        if (const Result<> saved = writeAtomically(dir.filePath(name), *pdf); !saved)
            return Failure{QStringLiteral("%1没有写出：%2").arg(who(letter), saved.errorText())};
        // The row is filled only after the file is saved and holds the hash of the exact bytes
        // written.
        row = QStringList{letter.number, letter.addressee, name,
                          sha256Hex(*pdf)};
        return {};
    };
    auto work = [&] {
        SheetRenderer letterRenderer(letterPages.sheet(), letterPages.layout());
        std::optional<SheetRenderer> envelopeRenderer;
        if (envelopePages)
            envelopeRenderer.emplace(envelopePages->sheet(), envelopePages->layout());
        Batch letterBatch;
        Batch envelopeBatch;
        for (;;) {
            // The atomic increment hands each batch index to exactly one thread.
            const int b = nextBatch++;
            if (b >= batches || stop)
                break;
            const int first = b * BatchLetters;
            const int last = std::min(total, first + BatchLetters);
            std::vector<int> lettersHere;
            std::vector<int> envelopesHere;
            for (int k = first; k < last; ++k) {
                lettersHere.push_back(k);
                envelopesHere.push_back(envelopeOf[size_t(k)]);
            }
            // A failed drawing is reported against the batch's first letter.
            if (Result<> drawn = letterBatch.draw(letterPages, letterRenderer, lettersHere); !drawn) {
                fail(first, QStringLiteral("%1没有写出：%2").arg(who(letters.made[size_t(first)]), drawn.errorText()));
                break;
            }
            if (envelopePages) {
                if (Result<> drawn = envelopeBatch.draw(*envelopePages, *envelopeRenderer, envelopesHere); !drawn) {
                    fail(first,
                         QStringLiteral("%1没有写出：%2").arg(who(letters.made[size_t(first)]), drawn.errorText()));
                    break;
                }
            }
            for (int k = first; k < last && !stop; ++k) {
                const LetterRun::Letter &letter = letters.made[size_t(k)];
                Job &job = jobs[size_t(k)];
                const size_t i = size_t(k - first);
                Result<> done = put(letter, job.name,
                                    letterBatch.letter(i, propertiesOf(letter, engagement, QStringLiteral("询证函"))),
                                    job.row);
                // The envelope is written only after its letter succeeded.
                if (done && !job.envelopeName.isEmpty()) {
                    done = put(letter, job.envelopeName,
                               envelopeBatch.letter(i, propertiesOf(letter, engagement, QStringLiteral("信封"))),
                               job.envelopeRow);
                }
                if (!done) {
                    fail(k, done.errorText());
                    break;
                }
                // Counts letters, each together with its envelope, and drives the progress report.
                ++finished;
            }
        }
        // Every exit from the loop is a break, so each thread decrements running once.
        --running;
    };
    // At most 8 threads, no more than the cores or the batches, and at least 1. For 70 letters on
    // 12 cores: min(12, 8) = 8, clamped to [1, 3], gives 3.
    const int threads = std::clamp(std::min(QThread::idealThreadCount(), 8), 1, batches);
    std::vector<std::thread> pool;
    // Set before any thread starts, so the wait loop cannot see 0 before the work has begun.
    running = threads;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back(work);
    // This thread reports the progress (a dialog lives on it) and passes a cancel on.
    bool cancelled = false;
    int reported = 0;
    // Polls every 10 ms and calls progress only when the count changed. A false return sets stop,
    // and the threads end after their current letter.
    while (running > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (const int now = finished; progress && !cancelled && now != reported) {
            reported = now;
            if (!progress(now, total)) {
                cancelled = true;
                stop = true;
            }
        }
    }
    for (std::thread &t : pool)
        t.join();
    // A failure is reported in place of a cancel; the files already written stay.
    if (!failure.isEmpty())
        return R::failure(failure);
    // No manifest is written when not every letter was written.
    if (cancelled || finished < total)
        return R::failure(QStringLiteral("已取消：写出了 %1 封中的 %2 封，没有写清单。").arg(total).arg(int(finished)),
                          Failure::Cancelled);
    // Reports completion when the last poll missed it.
    if (progress && reported != total)
        progress(total, total);

    Written written;
    written.manifest = dir.filePath(manifestName());
    std::vector<QStringList> rows;
    // Files and manifest rows follow letter order, each envelope right after its letter.
    for (const Job &job : jobs) {
        written.files << job.name;
        rows.push_back(job.row);
        if (!job.envelopeName.isEmpty()) {
            written.files << job.envelopeName;
            rows.push_back(job.envelopeRow);
        }
    }
    if (const Result<> saved = writeAtomically(written.manifest, manifestText(rows)); !saved)
        return R::failure(QStringLiteral("清单没有写出：%1").arg(saved.errorText()));
    return written;
}
