#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

// The list of the account sets opened most recently, newest first, kept in
// the per-user settings (application "Tavo函证系统", section "MRU": keys
// "MaxCount", "Count", "File1", "File2", ...). A short-lived object: create it,
// set MaxFileCount, Load, then read the entries for the menu or AddFile and Save.
class cMRUFileList
{
public:
    qint32 MaxFileCount() const { return m_maxFileCount; }
    // Resizes the list, keeping the entries that still fit; the same value again does nothing.
    void setMaxFileCount(qint32 lMax);
    qint32 FileCount() const { return m_fileCount; }

    // Entries are numbered from 1; an index out of range gives "" / false.
    QString file(int iIndex) const;
    bool FileExists(int iIndex) const; // the entry is not empty (no look at the disk)
    // "&<n>)  " and the path, shortened to "...\" + its last folders and name
    // when it is longer than 32 characters; an ampersand in the path doubled.
    QString MenuCaption(int iIndex) const;

    // Puts the file first; an entry equal without regard to letter case moves
    // up (taking the new spelling), and a full list drops its oldest entry.
    void AddFile(const QString &sFileName);

    bool Load();
    bool Save();

    // The shortening of MenuCaption on its own: paths of at most 32 characters
    // unchanged, longer ones cut at a separator ("\" or "/") with "..." before.
    static QString shortenPath(const QString &path);

private:
    qint32 m_maxFileCount = 0;
    qint32 m_fileCount = 0;
    QStringList m_files; // m_files[i - 1] is entry i
};
