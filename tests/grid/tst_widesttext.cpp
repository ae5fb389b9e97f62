// The widest of a column's texts, found by adding up character advances
// where the font allows it, against measuring every text one by one.
#include "TestSupport.h"

#include "grid/NumberFormat.h"
#include "grid/WidestText.h"

#include <QFontMetrics>
#include <QStringList>
#include <QtTest>

namespace {

int measuredOneByOne(const QFont &font, const QStringList &texts)
{
    const QFontMetrics metrics(font);
    int widest = 0;
    for (const QString &t : texts)
        widest = qMax(widest, metrics.horizontalAdvance(t));
    return widest;
}

int widestOf(const QFont &font, const QStringList &texts, int *feeds = nullptr)
{
    int calls = 0;
    const int w = widestText(font, [&](const auto &add) {
        ++calls;
        for (const QString &t : texts)
            add(t);
    });
    if (feeds)
        *feeds = calls;
    return w;
}

// Amounts as a balances column shows them, in many orders of size.
QStringList amounts(const QString &pattern)
{
    QStringList out;
    for (int i = 0; i < 3000; ++i) {
        const double v = (i % 7 == 0 ? -1 : 1) * (i * 97.13 + (i % 13) * 1e5 + (i % 5 == 0 ? 12345678.9 : 0));
        out << NumberFormat::format(v, pattern);
    }
    return out;
}

} // namespace

class TestWidestText : public QObject
{
    Q_OBJECT

private slots:
    void sameAsMeasuringEach_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<int>("feeds"); // 1 when advances add up, 2 when each text had to be measured
        const QStringList families{QString(), QStringLiteral("DejaVu Sans"), QStringLiteral("AR PL UMing CN")};
        for (const QString &family : families) {
            const QByteArray f = family.isEmpty() ? QByteArray("application font") : family.toUtf8();
            QTest::newRow(f + ": amounts") << family << amounts(QStringLiteral("#,##0.00")) << 1;
            QTest::newRow(f + ": amounts with currency")
                << family << amounts(QStringLiteral("\"¥\"#,##0.00\"元\"")) << 1;
            QTest::newRow(f + ": dates") << family
                                         << QStringList{"2025-12-31", "2026-01-01", "1999-11-11", "2000-08-08"}
                                         << 1;
        }
        // Letters that kern ("AV", "To"): every distinct text is measured, and
        // the answer is the same.
        QStringList kerned{"AVAVAV", "WWWW", "ToTo", "LTLT", "ffff", "VAW"};
        QTest::newRow("kerning pairs") << QStringLiteral("DejaVu Sans") << kerned << 2;
        // Kerning that only shows after many texts were added up: those are
        // read again.
        QStringList late = amounts(QStringLiteral("0.00"));
        late << QStringLiteral("AVAVAVAVAVAVAVAVAVAVAVAV") << QStringLiteral("1.5");
        QTest::newRow("kerning after many amounts") << QStringLiteral("DejaVu Sans") << late << 2;
        QStringList names;
        for (int i = 0; i < 60; ++i)
            names << QString(QChar(0x4e00 + i * 37)).repeated(1 + i % 5);
        QTest::newRow("more than 32 characters") << QString() << names << 2;
        QTest::newRow("outside the basic plane")
            << QString() << QStringList{"12", QString::fromUtf8("\xf0\xa0\x80\x80\xf0\xa0\x80\x81"), "3"} << 2;
    }
    void sameAsMeasuringEach()
    {
        QFETCH(QString, family);
        QFETCH(QStringList, texts);
        QFETCH(int, feeds);
        QFont font;
        if (!family.isEmpty())
            font.setFamily(family);
        int fed = 0;
        QCOMPARE(widestOf(font, texts, &fed), measuredOneByOne(font, texts));
        QCOMPARE(fed, feeds);
    }

    void nothingToMeasure()
    {
        QCOMPARE(widestOf(QFont(), {}), 0);
        QCOMPARE(widestOf(QFont(), {QString(), QString()}), 0);
    }
};

TAVO_TEST_MAIN(TestWidestText)
#include "tst_widesttext.moc"
