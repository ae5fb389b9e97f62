#pragma once

// Shared by the grid's window and printing tests: answering a modal dialog
// that a command opens, and reading a produced PDF with the poppler tools.

#include <QObject>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTimer>

#ifdef QT_WIDGETS_LIB
#include <QApplication>
#include <QWidget>
#endif

#include <functional>

namespace {

#ifdef QT_WIDGETS_LIB
// Runs fn on the next modal dialog of type T once it is up.
template<class T>
void onModal(std::function<void(T *)> fn)
{
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, fn] {
        if (auto *w = qobject_cast<T *>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            fn(w);
        }
    });
    timer->start();
}
#endif

// Runs a poppler tool and returns its standard output.
QString runTool(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QStringLiteral("<%1 failed: %2>").arg(program, QString::fromUtf8(p.readAllStandardError()));
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The page count that pdfinfo reads from a PDF file; -1 when it cannot.
int pdfPages(const QString &file)
{
    const QRegularExpression re(QStringLiteral("Pages:\\s+(\\d+)"));
    const auto m = re.match(runTool(QStringLiteral("pdfinfo"), {file}));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

} // namespace
