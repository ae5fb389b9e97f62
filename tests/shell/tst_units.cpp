#include "base/Units.h"
#include "TestSupport.h"

class TestUnits : public QObject
{
    Q_OBJECT
private slots:
    void colours_data()
    {
        QTest::addColumn<quint32>("bgr");
        QTest::addColumn<QColor>("color");
        QTest::newRow("light blue") << quint32(0xFFC0C0) << QColor(0xC0, 0xC0, 0xFF);
        QTest::newRow("red") << quint32(0x0000FF) << QColor(0xFF, 0, 0);
        QTest::newRow("banner yellow") << quint32(0xEFFFFF) << QColor(255, 255, 239);
    }
    void colours()
    {
        QFETCH(quint32, bgr);
        QFETCH(QColor, color);
        QCOMPARE(Units::colorFromBgr(bgr), color);
        QCOMPARE(Units::bgrFromColor(color), bgr);
    }
    void twips()
    {
        QCOMPARE(Units::twipsToPixels(1440, 96), 96.0);
        QCOMPARE(Units::pixelsToTwips(96, 96), 1440.0);
        QCOMPARE(Units::twipsToPoints(240), 12.0);
        QCOMPARE(Units::pointsToTwips(10.5), 210.0);
    }
};

TAVO_TEST_MAIN(TestUnits)
#include "tst_units.moc"
