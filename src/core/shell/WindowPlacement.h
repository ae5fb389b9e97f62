#pragma once

#include <optional>

class QSettings;

// Where the main window stood when the program last ended: settings section
// "Windows" of the application's settings, positions and sizes in twips.
struct WindowPlacement
{
    enum State { Normal = 0, Minimised = 1, Maximised = 2 };

    int state = Normal;
    // The window's outer rectangle in twips; a key that is missing, does not
    // hold a number, or holds one no screen has (not finite, or beyond
    // 10,000 inches) is absent.
    std::optional<double> left, top, width, height;

    // Reads "State", then "Left", "Top", "Width", "Height".
    static WindowPlacement load(QSettings &settings);
    static WindowPlacement load();
    // Writes "Left", "Top", "Height", "Width", then "State".
    void save(QSettings &settings) const;
    void save() const;
};
