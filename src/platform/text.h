// How the program's bytes become the characters shown on screen and on paper. Private to
// src/platform.
//
// A well-formed UTF-8 sequence is one character; any other byte is one character of its own,
// read as Latin-1, as it always was. So every text is a row of characters, an ASCII byte is
// always a character by itself, and a text cut between two characters reads as the same
// characters on either side of the cut. Every character takes one cell of a fixed-pitch font.
#pragma once

#include "platform/chars.h"

#include <QFont>
#include <QString>
#include <QStringList>

#include <functional>

class QPainter;

namespace platform {

// The characters of nCount bytes (-1: up to the zero) as text, for captions, labels and boxes.
QString decodeText(const char *sz, int nCount);

// What each character shows in its cell, one entry a character: control characters (a form
// feed, a carriage return inside a line) are blank cells, a soft hyphen a hyphen, a character
// without a width of its own a blank or its mark on a blank.
QStringList textCells(const char *sz, int nCount);

// Whether the bytes are printable ASCII only: one cell a byte, drawn as one run.
bool plainText(const char *sz, int nCount);

// The cell of a fixed-pitch font, 0 for a proportional one.
int cellWidth(const QFont &font);

// The width of the cells as drawn: the cells of a fixed-pitch font, or the shown text's
// advance in a proportional one.
int cellsWidth(const QFont &font, const QStringList &cells);

// Draws the cells from x on the baseline y, each character in its own cell.
void drawCells(QPainter *p, const QFont &font, const QStringList &cells, int x, int yBaseline);

// How the cells of a fixed-pitch font (cell nCell) are drawn, for the display and for paper
// alike: runs of characters a cell wide together, from the run's first cell; any other
// character alone, with its advance, in the middle of its cell, squeezed into it when wider.
void walkCells(const QFont &font, const QStringList &cells, int nCell,
               const std::function<void(const QString &szRun, int nFirstCell)> &fnRun,
               const std::function<void(const QString &szCell, int nCell, int nAdvance)> &fnAlone);

} // namespace platform
