/*
 * Keeps the recent account-set list in a QStringList sized by setMaxFileCount, whose first
 * m_fileCount entries are in use. Load and Save open the per-user settings under the application's
 * organization (or "Tavo" when none is set), group "MRU". Load reads at most MaxFileCount entries,
 * so setMaxFileCount must come first. AddFile edits memory only; the settings change only on Save.
 */
#include "shell/cMRUFileList.h"

#include "base/AppIdentity.h"

#include <QCoreApplication>
#include <QSettings>

#include <cmath>

namespace {

constexpr int CaptionLength = 32;

QSettings *openSettings(QSettings &s)
{
    s.beginGroup(QStringLiteral("MRU"));
    return &s;
}

QString organization()
{
    const QString org = QCoreApplication::organizationName();
    return org.isEmpty() ? QStringLiteral("Tavo") : org;
}

bool isSeparator(QChar c)
{
    return c == u'\\' || c == u'/';
}

} // namespace

void cMRUFileList::setMaxFileCount(qint32 lMax)
{
    // A negative maximum acts as 0, which empties the list and makes AddFile do nothing.
    if (lMax < 0)
        lMax = 0;
    if (lMax == m_maxFileCount)
        return;
    // Growing pads the list with empty strings; shrinking drops the entries at the end, the
    // oldest.
    m_files.resize(lMax);
    m_maxFileCount = lMax;
}

QString cMRUFileList::file(int iIndex) const
{
    if (iIndex < 1 || iIndex > m_files.size())
        return {};
    return m_files.at(iIndex - 1);
}

bool cMRUFileList::FileExists(int iIndex) const
{
    return !file(iIndex).isEmpty();
}

QString cMRUFileList::shortenPath(const QString &p)
{
    const int n = int(p.size());
    if (n <= CaptionLength)
        return p;
    QString text = p;
    int cut = -1; // the leftmost separator so far with at most 32 characters after it
    // For "D:\aaaaaaaaaa\bbbbbbbbbbbbbbbbbbbb\set.db" (41 characters), the separators at 34 and 13
    // move cut, and the one at 2 sets the text to "..." plus the tail from 13. A path with no
    // separator stays whole.
    for (int pos = n - 1; pos >= 0; --pos) {
        if (!isSeparator(p.at(pos)))
            continue;
        if (n - pos - 1 <= CaptionLength)
            cut = pos;
        else
            text = QStringLiteral("...") + p.mid(cut >= 0 ? cut : pos);
    }
    return text;
}

QString cMRUFileList::MenuCaption(int iIndex) const
{
    // "&&" shows one ampersand in a menu; a single one would underline the next letter.
    QString path = shortenPath(file(iIndex));
    path.replace(u'&', QStringLiteral("&&"));
    // Index 2 gives "&2)  " followed by the path.
    return u'&' + QString::number(iIndex) + QStringLiteral(")  ") + path;
}

void cMRUFileList::AddFile(const QString &sFileName)
{
    if (m_maxFileCount <= 0)
        return;
    // Names are compared in upper case, so "d:\x.db" matches "D:\X.DB".
    const QString upper = sFileName.toUpper();
    int k = 0;
    for (int i = 1; i <= m_fileCount; ++i) {
        if (m_files.at(i - 1).toUpper() == upper) {
            k = i;
            break;
        }
    }
    // A new file grows the list by one until it is full; when full, k is the last entry, which the
    // shift overwrites, dropping the oldest.
    if (k == 0) {
        if (m_fileCount < m_maxFileCount)
            ++m_fileCount;
        k = m_fileCount;
    }
    // Entries 1..k−1 move down one place, so a matched entry at k is overwritten and appears only
    // once, in first place.
    for (int i = k; i >= 2; --i)
        m_files[i - 1] = m_files.at(i - 2);
    m_files[0] = sFileName;
}

bool cMRUFileList::Load()
{
    QSettings s(organization(), AppIdentity::programName());
    if (s.status() != QSettings::NoError)
        return false;
    openSettings(s);
    const QString countText = s.value(QStringLiteral("Count"), QStringLiteral("0")).toString().trimmed();
    bool ok = false;
    // A count that is no number fails Load and leaves the list untouched; "3.6" rounds to 4, a
    // negative count acts as 0, and one above MaxFileCount is cut to it.
    double count = countText.toDouble(&ok);
    if (!ok || !std::isfinite(count) || std::fabs(count) > 2147483647.0)
        return false;
    count = std::nearbyint(count);
    const qint32 wanted = count < 0 ? 0 : qint32(count);
    m_fileCount = qMin(wanted, m_maxFileCount);
    for (int i = 1; i <= m_fileCount; ++i)
        m_files[i - 1] = s.value(QStringLiteral("File%1").arg(i), QString()).toString();
    return true;
}

bool cMRUFileList::Save()
{
    QSettings s(organization(), AppIdentity::programName());
    openSettings(s);
    s.setValue(QStringLiteral("MaxCount"), QString::number(m_maxFileCount));
    s.setValue(QStringLiteral("Count"), QString::number(m_fileCount));
    for (int i = 1; i <= m_fileCount; ++i)
        s.setValue(QStringLiteral("File%1").arg(i), m_files.at(i - 1));
    s.endGroup();
    s.sync();
    return s.status() == QSettings::NoError;
}
