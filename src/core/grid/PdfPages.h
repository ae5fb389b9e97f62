#pragma once

#include "base/Result.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringList>

#include <vector>

// Some pages of a PDF document as a document of their own, copied, not drawn
// again: the page objects, their content streams and everything they use
// (fonts, images, graphics states) keep their bytes; only the object numbers
// are new. What it reads is a PDF that Qt's engine wrote: a classic
// cross-reference table, no object streams, no encryption, no incremental
// updates. Anything else is refused with a reason, never guessed at.
//
// Writing each letter to a file of its own costs little more this way than
// writing them all to one file: Qt builds a document's font subsets glyph by
// glyph, which for a one-page document costs many times the page itself, so
// the letters are drawn in batches and each letter's pages copied out.
//
//     const Result<PdfPages> batch = PdfPages::read(bytes);
//     const Result<QByteArray> one = batch->extract({0, 1}, properties);
class PdfPages
{
public:
    // The document information of an extracted document.
    struct Properties
    {
        QString title;
        QString subject;
        QStringList keywords;
        QString author;
        QString creator;
        QByteArray xmp; // an XMP packet for the catalogue's metadata stream; empty: none
    };

    // A document of no pages; read() gives the pages of one.
    PdfPages() = default;
    static Result<PdfPages> read(const QByteArray &pdf);

    int pageCount() const { return int(m_pages.size()); }

    // A document of the pages given (indexes from 0, in the order given) and
    // everything they use, with the properties as its document information.
    Result<QByteArray> extract(const std::vector<int> &pages, const Properties &properties) const;

private:
    friend class PdfJoin;

    struct Reference
    {
        qsizetype begin = 0; // the "12 0 R" in the document's bytes
        qsizetype end = 0;
        int number = 0;
        QByteArray key; // the name it is the value of (or the array it is in): "/Parent", "/Kids"
    };
    struct Object
    {
        qsizetype begin = -1;    // "12 0 obj"
        qsizetype bodyBegin = 0; // just after "obj"
        qsizetype dictEnd = 0;   // the dictionary part ends here (a stream's bytes follow)
        qsizetype end = 0;       // just after "endobj"
        std::vector<Reference> references;
        bool pageTreeNode = false; // /Type /Pages
        bool isPage = false;       // a leaf of the page tree
    };

    Result<> readCrossReferences(qsizetype xref, int &root);
    Result<> lex(int number);
    Result<> collectPages(int node, int depth);

    QByteArray m_pdf;
    std::vector<Object> m_objects; // by object number
    std::vector<int> m_pages;      // page objects in order
};

// Pages of several documents joined into one, written as they come: each
// document's objects are copied once, with new numbers, so a run drawn in
// batches on several threads becomes one file without holding it all.
//
//     PdfJoin join(file);
//     for (const PdfPages &batch : batches)
//         join.append(batch, allPagesOf(batch));
//     join.finish(properties);
class PdfJoin
{
public:
    explicit PdfJoin(QIODevice &out);

    // Writes the pages given of doc (indexes from 0, in that order) and all
    // they use after those appended before.
    Result<> append(const PdfPages &doc, const std::vector<int> &pages);
    // Writes the document information, the catalogue, the page tree and the
    // cross-reference table; the document is complete.
    Result<> finish(const PdfPages::Properties &properties);

private:
    // Numbers kept for the objects written last.
    enum : int { Info = 1, Catalog = 2, Tree = 3, Metadata = 4, FirstCopied = 5 };

    Result<> put(const QByteArray &bytes);

    QIODevice &m_out;
    qint64 m_written = 0;
    std::vector<qint64> m_offsets; // by object number; 0 and the reserved ones until written
    std::vector<int> m_kids;       // the page objects, in order
};
