#include "grid/PaperSizes.h"

namespace {

struct Paper
{
    PaperSize id;
    const char *name;
    const char16_t *caption;
    double shortSide; // mm
    double longSide;  // mm
};

constexpr Paper Papers[] = {
    {PaperSize::A4, "A4", u"A4纸（210×297毫米）", 210, 297},
    {PaperSize::DL, "DL", u"DL信封（5号，220×110毫米）", 110, 220},
    {PaperSize::ZL, "ZL", u"ZL信封（6号，230×120毫米）", 120, 230},
    {PaperSize::C5, "C5", u"C5信封（7号，229×162毫米）", 162, 229},
};

const Paper &paperOf(PaperSize id)
{
    for (const Paper &p : Papers) {
        if (p.id == id)
            return p;
    }
    return Papers[0];
}

} // namespace

namespace PaperSizes {

const std::vector<PaperSize> &all()
{
    static const std::vector<PaperSize> list = [] {
        std::vector<PaperSize> out;
        for (const Paper &p : Papers)
            out.push_back(p.id);
        return out;
    }();
    return list;
}

bool isEnvelope(PaperSize paper)
{
    return paper != PaperSize::A4;
}

QString fileName(PaperSize paper)
{
    return QString::fromLatin1(paperOf(paper).name);
}

std::optional<PaperSize> fromFileName(const QString &name)
{
    for (const Paper &p : Papers) {
        if (name == QLatin1String(p.name))
            return p.id;
    }
    return std::nullopt;
}

QString caption(PaperSize paper)
{
    return QString::fromUtf16(paperOf(paper).caption);
}

QSizeF millimetres(PaperSize paper)
{
    const Paper &p = paperOf(paper);
    return QSizeF(p.shortSide, p.longSide);
}

QPageSize pageSize(PaperSize paper)
{
    if (paper == PaperSize::A4)
        return QPageSize(QPageSize::A4);
    // Upright, as Qt keeps every paper; the orientation turns it.
    return QPageSize(millimetres(paper), QPageSize::Millimeter, fileName(paper), QPageSize::ExactMatch);
}

} // namespace PaperSizes
