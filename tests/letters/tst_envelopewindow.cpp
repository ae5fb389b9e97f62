// Envelope paper the way a user gets it: in the receivable/payable letter
// window on the demo engagement, the envelope template's print preview opens
// the page setup, the paper is picked there with the keyboard, the template
// is saved, and the window opened again prints one envelope to a page.

#include "base/AppPaths.h"
#include "data/Database.h"
#include "grid/frmPageSetup.h"
#include "grid/frmPreview.h"
#include "grid/PreviewWidget.h"
#include "grid/Sheet.h"
#include "grid/SheetFile.h"
#include "letters/frmWLPrint.h"
#include "letters/LetterTemplates.h"
#include "ScriptedDialogs.h"
#include "shell/Application.h"
#include "shell/frmMain.h"
#include "shell/mdlGlobalHZ.h"
#include "TestSupport.h"
#include "DemoProgram.h"

#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>

namespace {

// Polls for a modal dialog of type T and hands it to fn once.
template<class T>
class ModalDriver
{
public:
    explicit ModalDriver(std::function<void(T *)> fn) : m_fn(std::move(fn))
    {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto *d = qobject_cast<T *>(QApplication::activeModalWidget());
            if (!d || m_done)
                return;
            m_done = true;
            m_fn(d);
        });
        m_timer.start();
    }
    bool done() const { return m_done; }

private:
    std::function<void(T *)> m_fn;
    QTimer m_timer;
    bool m_done = false;
};

} // namespace

class TestEnvelopeWindow : public QObject
{
    Q_OBJECT

    DemoProgram demo;
    std::unique_ptr<Application> &app = demo.app;

    frmWLPrint *openWindow()
    {
        app->WLPrintLetter();
        return app->mainWindow()->findChildWindow<frmWLPrint>();
    }

    // Pages of the window's print preview, opened with its button.
    int previewPages(LetterWindow *w)
    {
        int pages = -1;
        ModalDriver<frmPreview> closer([&pages](frmPreview *p) {
            pages = p->vsPreview->pageCount();
            p->reject();
        });
        w->cmdNext->click();
        return pages;
    }

private slots:
    void initTestCase()
    {
        const Result<> started = demo.start();
        QVERIFY2(started, qPrintable(started.errorText()));
    }

    void cleanupTestCase() { demo.stop(); }

    void envelopePaperPickedInThePreviewAndSaved()
    {
        ScriptedDialogsGuard guard;
        frmWLPrint *w = openWindow();
        QVERIFY(w);
        // The shipped template: A4, three envelopes to a page.
        w->TabStrip1->setCurrentIndex(3); // "信封内容"
        QCOMPARE(previewPages(w), 4);     // ten envelopes

        // On the template: preview, "设置...", the paper list by keyboard, "确定".
        w->TabStrip1->setCurrentIndex(1); // "信封模版"
        bool landscape = false;
        ModalDriver<frmPageSetup> setup([&landscape](frmPageSetup *d) {
            d->cboPaper->setFocus();
            QTest::keyClick(d->cboPaper, Qt::Key_Down); // DL
            landscape = d->porientation[1]->isChecked();
            QTest::mouseClick(d->Command2[0], Qt::LeftButton);
        });
        ModalDriver<frmPreview> preview([](frmPreview *p) {
            QTest::mouseClick(p->btnPreview[5], Qt::LeftButton); // "设置..."
            p->reject();
        });
        w->cmdNext->click();
        QVERIFY(setup.done());
        QVERIFY(landscape);
        QCOMPARE(w->envelopeSheet().printSettings().paper, PaperSize::DL);

        app->ExecuteCmd(QStringLiteral("Save"));
        QVERIFY2(guard.dialogs.shown.isEmpty(), qPrintable(guard.dialogs.lastText()));
        Sheet onDisk;
        QVERIFY(SheetFile::load(onDisk, LetterTemplates::envelopeOpenPath()));
        QCOMPARE(onDisk.printSettings().paper, PaperSize::DL);
        QCOMPARE(onDisk.printSettings().orientation, PrintOrientation::Landscape);

        // Opened again: the envelope template on DL, one envelope to a page.
        QVERIFY(w->parentWidget()->close());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!app->mainWindow()->findChildWindow<frmWLPrint>());
        frmWLPrint *again = openWindow();
        QVERIFY(again);
        QCOMPARE(again->envelopeSheet().printSettings().paper, PaperSize::DL);
        again->TabStrip1->setCurrentIndex(3);
        QCOMPARE(previewPages(again), 10);
        QVERIFY2(guard.dialogs.shown.isEmpty(), qPrintable(guard.dialogs.lastText()));
    }
};

TAVO_TEST_MAIN(TestEnvelopeWindow)
#include "tst_envelopewindow.moc"
