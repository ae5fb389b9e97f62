#include "grid/PdfPages.h"

#include <QBuffer>
#include <QDateTime>
#include <QtGlobal>

#include <algorithm>
#include <utility>

namespace {

// The largest object number and nesting taken from a document: far above
// what any letter run writes, low enough that a damaged number cannot make
// the reader allocate without bound.
constexpr int MaxObjects = 10'000'000;
constexpr int MaxDepth = 64;

Failure broken(const QString &what)
{
    return Failure{QStringLiteral("PDF的内部结构无法识别（%1）。").arg(what)};
}

bool isWhite(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0';
}

bool isDelimiter(char c)
{
    return c == '(' || c == ')' || c == '<' || c == '>' || c == '[' || c == ']' || c == '{' || c == '}' || c == '/'
           || c == '%';
}

bool isRegular(char c)
{
    return !isWhite(c) && !isDelimiter(c);
}

bool isInteger(QByteArrayView token)
{
    if (token.isEmpty() || token.size() > 10)
        return false;
    return std::all_of(token.begin(), token.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Reads the whitespace-separated tokens of a plain line-oriented section
// (the cross-reference table).
class Cursor
{
public:
    Cursor(const QByteArray &bytes, qsizetype at) : m_bytes(bytes), m_at(at) {}

    QByteArrayView next()
    {
        while (m_at < m_bytes.size() && isWhite(m_bytes.at(m_at)))
            ++m_at;
        const qsizetype from = m_at;
        while (m_at < m_bytes.size() && isRegular(m_bytes.at(m_at)))
            ++m_at;
        return QByteArrayView(m_bytes).sliced(from, m_at - from);
    }
    qsizetype at() const { return m_at; }

private:
    const QByteArray &m_bytes;
    qsizetype m_at;
};

// A text string of the document information: UTF-16BE with its byte-order
// mark, in hex, so that no character needs escaping.
QByteArray textString(const QString &text)
{
    QByteArray utf16("\xFE\xFF", 2);
    for (const QChar c : text) {
        utf16 += char(c.unicode() >> 8);
        utf16 += char(c.unicode() & 0xFF);
    }
    return '<' + utf16.toHex().toUpper() + '>';
}

} // namespace

Result<PdfPages> PdfPages::read(const QByteArray &pdf)
{
    PdfPages doc;
    doc.m_pdf = pdf;
    if (!pdf.startsWith("%PDF-"))
        return broken(QStringLiteral("没有PDF文件头"));
    const qsizetype tail = std::max<qsizetype>(0, pdf.size() - 1024);
    const qsizetype startxref = pdf.lastIndexOf("startxref");
    if (startxref < tail)
        return broken(QStringLiteral("找不到交叉引用表"));
    Cursor c(pdf, startxref + 9);
    const QByteArrayView offset = c.next();
    if (!isInteger(offset) || offset.toLongLong() >= startxref)
        return broken(QStringLiteral("交叉引用表的位置不对"));
    int root = 0;
    if (Result<> r = doc.readCrossReferences(offset.toLongLong(), root); !r)
        return Failure{r.errorText()};
    for (int n = 1; n < int(doc.m_objects.size()); ++n) {
        if (doc.m_objects[size_t(n)].begin >= 0) {
            if (Result<> r = doc.lex(n); !r)
                return Failure{r.errorText()};
        }
    }
    // The catalogue names the page tree.
    int pagesRoot = 0;
    for (const Reference &ref : doc.m_objects[size_t(root)].references) {
        if (ref.key == "/Pages")
            pagesRoot = ref.number;
    }
    if (pagesRoot == 0)
        return broken(QStringLiteral("找不到页面树"));
    // Attributes a page could inherit from the tree would be lost with it.
    const Object &tree = doc.m_objects[size_t(pagesRoot)];
    const QByteArray treeDict = pdf.sliced(tree.bodyBegin, tree.dictEnd - tree.bodyBegin);
    for (const char *inherited : {"/Resources", "/MediaBox", "/CropBox", "/Rotate"}) {
        if (treeDict.contains(inherited))
            return broken(QStringLiteral("页面继承了页面树的属性"));
    }
    if (Result<> r = doc.collectPages(pagesRoot, 0); !r)
        return Failure{r.errorText()};
    return doc;
}

Result<> PdfPages::readCrossReferences(qsizetype xref, int &root)
{
    Cursor c(m_pdf, xref);
    if (c.next() != "xref")
        return broken(QStringLiteral("交叉引用表无效"));
    std::vector<std::pair<qsizetype, int>> starts; // offset, object number
    for (;;) {
        const qsizetype before = c.at();
        const QByteArrayView first = c.next();
        if (first == "trailer")
            break;
        const QByteArrayView count = c.next();
        if (!isInteger(first) || !isInteger(count))
            return broken(QStringLiteral("交叉引用表无效"));
        const qint64 from = first.toLongLong();
        const qint64 n = count.toLongLong();
        // Each entry takes 20 bytes: a count the file cannot hold is damage.
        if (from + n > MaxObjects || n * 20 > m_pdf.size() - before)
            return broken(QStringLiteral("交叉引用表无效"));
        if (qint64(m_objects.size()) < from + n)
            m_objects.resize(size_t(from + n));
        for (qint64 k = 0; k < n; ++k) {
            const QByteArrayView at = c.next();
            const QByteArrayView generation = c.next();
            const QByteArrayView type = c.next();
            if (!isInteger(at) || !isInteger(generation) || (type != "n" && type != "f"))
                return broken(QStringLiteral("交叉引用表无效"));
            if (type == "n" && from + k > 0) {
                if (at.toLongLong() >= xref)
                    return broken(QStringLiteral("对象的位置超出文件"));
                m_objects[size_t(from + k)].begin = at.toLongLong();
                starts.emplace_back(at.toLongLong(), int(from + k));
            }
        }
    }
    // The trailer: the catalogue, and nothing this reader does not follow.
    const qsizetype trailer = m_pdf.indexOf("trailer", xref);
    const QByteArray dict = m_pdf.sliced(trailer, m_pdf.size() - trailer);
    if (dict.contains("/Encrypt"))
        return broken(QStringLiteral("文件已加密"));
    if (dict.contains("/Prev"))
        return broken(QStringLiteral("文件经过增量修改"));
    const qsizetype rootAt = dict.indexOf("/Root");
    if (rootAt < 0)
        return broken(QStringLiteral("找不到文档目录"));
    Cursor r(dict, rootAt + 5);
    const QByteArrayView number = r.next();
    r.next();
    if (!isInteger(number) || r.next() != "R" || number.toLongLong() <= 0
        || number.toLongLong() >= qint64(m_objects.size()) || m_objects[size_t(number.toLongLong())].begin < 0)
        return broken(QStringLiteral("找不到文档目录"));
    root = int(number.toLongLong());

    // Each object runs to the next one in the file (or the table): it ends
    // with the last "endobj" before that, whatever bytes its stream holds.
    std::sort(starts.begin(), starts.end());
    for (size_t k = 0; k < starts.size(); ++k) {
        const qsizetype limit = k + 1 < starts.size() ? starts[k + 1].first : xref;
        Object &o = m_objects[size_t(starts[k].second)];
        Cursor head(m_pdf, o.begin);
        const QByteArrayView number = head.next();
        head.next();
        if (!isInteger(number) || number.toLongLong() != starts[k].second || head.next() != "obj")
            return broken(QStringLiteral("对象 %1 的位置不对").arg(starts[k].second));
        o.bodyBegin = head.at();
        const qsizetype found =
            limit > o.bodyBegin ? QByteArrayView(m_pdf).sliced(o.bodyBegin, limit - o.bodyBegin).lastIndexOf("endobj")
                                : -1;
        if (found < 0)
            return broken(QStringLiteral("对象 %1 不完整").arg(starts[k].second));
        o.end = o.bodyBegin + found + 6;
    }
    return {};
}

// Walks an object's dictionary (or array, or number) up to its stream or
// its end, noting each reference and the name it belongs to.
Result<> PdfPages::lex(int number)
{
    Object &o = m_objects[size_t(number)];
    const QByteArray &b = m_pdf;
    struct Token
    {
        enum Kind { Name, Integer, Other } kind = Other;
        qsizetype begin = 0;
        QByteArrayView text;
    };
    Token previous[3]; // the last three tokens, most recent first
    auto push = [&previous](Token t) {
        previous[2] = previous[1];
        previous[1] = previous[0];
        previous[0] = t;
    };
    std::vector<QByteArray> frames; // for each open array or dictionary: the name it is the value of
    qsizetype i = o.bodyBegin;
    o.dictEnd = o.end - 6;
    while (i < o.end - 6) {
        const char ch = b.at(i);
        if (isWhite(ch)) {
            ++i;
        } else if (ch == '%') {
            while (i < o.end && b.at(i) != '\n' && b.at(i) != '\r')
                ++i;
        } else if (ch == '(') {
            int depth = 0;
            for (; i < o.end; ++i) {
                if (b.at(i) == '\\')
                    ++i;
                else if (b.at(i) == '(')
                    ++depth;
                else if (b.at(i) == ')' && --depth == 0)
                    break;
            }
            ++i;
            push({Token::Other, i, {}});
        } else if (ch == '<' && i + 1 < o.end && b.at(i + 1) != '<') {
            while (i < o.end && b.at(i) != '>')
                ++i;
            ++i;
            push({Token::Other, i, {}});
        } else if (ch == '<' || ch == '[') {
            if (frames.size() >= MaxDepth)
                return broken(QStringLiteral("对象 %1 嵌套过深").arg(number));
            QByteArray key;
            if (previous[0].kind == Token::Name)
                key = previous[0].text.toByteArray();
            else if (!frames.empty())
                key = frames.back();
            frames.push_back(key);
            i += ch == '<' ? 2 : 1;
            push({Token::Other, i, {}});
        } else if (ch == '>' || ch == ']') {
            if (!frames.empty())
                frames.pop_back();
            i += ch == '>' ? 2 : 1;
            push({Token::Other, i, {}});
        } else {
            const qsizetype from = i;
            ++i; // a name's "/", or the first character of a word
            while (i < o.end && isRegular(b.at(i)))
                ++i;
            const QByteArrayView text = QByteArrayView(b).sliced(from, i - from);
            if (text == "stream" || text == "endobj") {
                o.dictEnd = from;
                break;
            }
            if (text == "R" && previous[0].kind == Token::Integer && previous[1].kind == Token::Integer) {
                const qint64 target = previous[1].text.toLongLong();
                if (target <= 0 || target >= qint64(m_objects.size()) || m_objects[size_t(target)].begin < 0)
                    return broken(QStringLiteral("对象 %1 引用了不存在的对象").arg(number));
                Reference ref;
                ref.begin = previous[1].begin;
                ref.end = i;
                ref.number = int(target);
                if (previous[2].kind == Token::Name)
                    ref.key = previous[2].text.toByteArray();
                else if (!frames.empty())
                    ref.key = frames.back();
                o.references.push_back(std::move(ref));
                push({Token::Other, i, {}});
                continue;
            }
            if (text.startsWith('/')) {
                if (text == "/Pages" && previous[0].kind == Token::Name && previous[0].text == "/Type")
                    o.pageTreeNode = true;
                push({Token::Name, from, text});
            } else {
                push({isInteger(text) ? Token::Integer : Token::Other, from, text});
            }
        }
    }
    return {};
}

Result<> PdfPages::collectPages(int node, int depth)
{
    if (depth > MaxDepth)
        return broken(QStringLiteral("页面树嵌套过深"));
    for (const Reference &ref : m_objects[size_t(node)].references) {
        if (ref.key != "/Kids")
            continue;
        if (m_objects[size_t(ref.number)].pageTreeNode) {
            if (Result<> r = collectPages(ref.number, depth + 1); !r)
                return r;
        } else {
            if (m_objects[size_t(ref.number)].isPage)
                return broken(QStringLiteral("页面重复"));
            m_objects[size_t(ref.number)].isPage = true;
            m_pages.push_back(ref.number);
        }
    }
    return {};
}

Result<QByteArray> PdfPages::extract(const std::vector<int> &pages, const Properties &properties) const
{
    if (pages.empty())
        return Result<QByteArray>::failure(QStringLiteral("没有要写出的页。"));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    PdfJoin join(buffer);
    if (Result<> r = join.append(*this, pages); !r)
        return Failure{r.errorText()};
    if (Result<> r = join.finish(properties); !r)
        return Failure{r.errorText()};
    buffer.close();
    return bytes;
}

PdfJoin::PdfJoin(QIODevice &out) : m_out(out), m_offsets(FirstCopied, 0) {}

Result<> PdfJoin::put(const QByteArray &bytes)
{
    if (m_out.write(bytes) != bytes.size())
        return Failure{QStringLiteral("PDF没有写完：%1").arg(m_out.errorString())};
    m_written += bytes.size();
    return {};
}

Result<> PdfJoin::append(const PdfPages &doc, const std::vector<int> &pages)
{
    // The objects the pages reach, numbered after those written so far in
    // the order reached; a page's parent is the joined document's tree.
    std::vector<int> renumbered(doc.m_objects.size(), 0);
    std::vector<int> order;
    int next = int(m_offsets.size());
    auto reach = [&](int n) {
        if (renumbered[size_t(n)] == 0) {
            renumbered[size_t(n)] = next++;
            order.push_back(n);
        }
    };
    for (const int p : pages) {
        if (p < 0 || p >= doc.pageCount())
            return Failure{QStringLiteral("第 %1 页不存在。").arg(p + 1)};
        if (renumbered[size_t(doc.m_pages[size_t(p)])] != 0)
            return Failure{QStringLiteral("第 %1 页重复。").arg(p + 1)};
        reach(doc.m_pages[size_t(p)]);
    }
    const size_t pageObjects = order.size();
    auto toTree = [&doc](const PdfPages::Reference &ref) {
        return ref.key == "/Parent" && doc.m_objects[size_t(ref.number)].pageTreeNode;
    };
    for (size_t k = 0; k < order.size(); ++k) {
        for (const PdfPages::Reference &ref : doc.m_objects[size_t(order[k])].references) {
            if (!toTree(ref))
                reach(ref.number);
        }
    }

    if (m_written == 0) {
        const qsizetype eol = doc.m_pdf.indexOf('\n');
        if (Result<> r = put(doc.m_pdf.first(eol > 0 && eol < 16 ? eol : 8) + "\n%\xE2\xE3\xCF\xD3\n"); !r)
            return r;
    }
    for (size_t k = 0; k < pageObjects; ++k)
        m_kids.push_back(renumbered[size_t(order[k])]);
    m_offsets.resize(size_t(next), 0);
    // Written a few objects at a time: one write per object would cost more
    // than the copying.
    QByteArray chunk;
    for (const int n : order) {
        const PdfPages::Object &o = doc.m_objects[size_t(n)];
        const int number = renumbered[size_t(n)];
        m_offsets[size_t(number)] = m_written + chunk.size();
        chunk += QByteArray::number(number) + " 0 obj";
        qsizetype at = o.bodyBegin;
        for (const PdfPages::Reference &ref : o.references) {
            chunk.append(doc.m_pdf.constData() + at, ref.begin - at);
            chunk += QByteArray::number(toTree(ref) ? Tree : renumbered[size_t(ref.number)]) + " 0 R";
            at = ref.end;
        }
        chunk.append(doc.m_pdf.constData() + at, o.end - at);
        chunk += '\n';
        if (chunk.size() > 1 << 20) {
            if (Result<> r = put(chunk); !r)
                return r;
            chunk.clear();
        }
    }
    return put(chunk);
}

Result<> PdfJoin::finish(const PdfPages::Properties &properties)
{
    if (m_kids.empty())
        return Failure{QStringLiteral("没有要写出的页。")};
    QByteArray out;
    auto begin = [&](int n) {
        m_offsets[size_t(n)] = m_written + out.size();
        out += QByteArray::number(n) + " 0 obj\n";
    };

    begin(Info);
    out += "<<\n";
    auto field = [&out](const char *key, const QString &value) {
        if (!value.isEmpty())
            out += QByteArray(key) + ' ' + textString(value) + '\n';
    };
    QStringList keywords;
    for (const QString &k : properties.keywords) {
        if (!k.isEmpty())
            keywords << k;
    }
    field("/Title", properties.title);
    field("/Subject", properties.subject);
    field("/Keywords", keywords.join(QStringLiteral("; ")));
    field("/Author", properties.author);
    field("/Creator", properties.creator);
    field("/Producer", QStringLiteral("Qt ") + QString::fromLatin1(qVersion()));
    out += "/CreationDate (D:" + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddhhmmss")).toLatin1()
           + "Z)\n>>\nendobj\n";

    begin(Catalog);
    out += "<<\n/Type /Catalog\n/Pages 3 0 R\n";
    if (!properties.xmp.isEmpty())
        out += "/Metadata 4 0 R\n";
    out += ">>\nendobj\n";

    begin(Tree);
    out += "<<\n/Type /Pages\n/Kids [\n";
    for (const int kid : m_kids)
        out += QByteArray::number(kid) + " 0 R\n";
    out += "]\n/Count " + QByteArray::number(qsizetype(m_kids.size())) + "\n>>\nendobj\n";

    begin(Metadata);
    if (properties.xmp.isEmpty())
        out += "null\nendobj\n";
    else
        out += "<<\n/Type /Metadata\n/Subtype /XML\n/Length " + QByteArray::number(properties.xmp.size())
               + "\n>>\nstream\n" + properties.xmp + "\nendstream\nendobj\n";

    const qint64 xref = m_written + out.size();
    const qsizetype count = qsizetype(m_offsets.size());
    out += "xref\n0 " + QByteArray::number(count) + "\n0000000000 65535 f \n";
    for (qsizetype n = 1; n < count; ++n)
        out += QByteArray::number(m_offsets[size_t(n)]).rightJustified(10, '0') + " 00000 n \n";
    out += "trailer\n<<\n/Size " + QByteArray::number(count) + "\n/Info 1 0 R\n/Root 2 0 R\n>>\nstartxref\n"
           + QByteArray::number(xref) + "\n%%EOF\n";
    return put(out);
}
