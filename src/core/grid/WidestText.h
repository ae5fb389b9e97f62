#pragma once

#include <QFont>
#include <QStringView>

#include <functional>

// The width of the widest of many texts in one font, in pixels as
// QFontMetrics::horizontalAdvance gives it, found without shaping each text.
// Shaping every text of a column of 100,000 amounts costs more than filling
// the grid, and such a column holds few characters in many orders. When the
// font sets every pair of those characters as far apart as their own
// advances (no kerning between them), a text is as wide as the advances of
// its characters added up: texts with equal sums are equally wide, and only
// one text per sum, among those within two pixels of the largest sum, is
// measured. Otherwise (kerning, more than 32 different characters, or
// characters outside the basic plane) every distinct text is measured.
//
// texts(add) calls add once for each text; the view need only live for the
// call. It is called a second time when the texts turn out to need measuring
// one by one. The result is 0 for no texts.
using TextFeed = std::function<void(const std::function<void(QStringView)> &add)>;
int widestText(const QFont &font, const TextFeed &texts);
