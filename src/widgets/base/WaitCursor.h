#pragma once

#include <QGuiApplication>

// The hourglass for as long as the object lives: around a long step that
// keeps the event loop busy (opening, compacting, writing a large sheet).
class WaitCursor
{
public:
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};
