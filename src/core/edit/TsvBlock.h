#pragma once

#include <QString>
#include <cstdint>
#include <vector>

namespace RouteEdit {

/// A block of numbers as rows of cells; rows may differ in length.
using NumberBlock = std::vector<std::vector<int16_t>>;

/// What reading a block of tab-separated text gave.
struct TsvRead {
    bool ok = false;
    NumberBlock rows; ///< when ok
    int columns = 0;  ///< the longest row
    /// When not ok: the row and cell of the block (from 1) that could not be
    /// read, and why, as the editor says it.
    int row = 0;
    int column = 0;
    QString error;
};

/// Reads a block as spreadsheets put it on the clipboard: rows end in CR LF
/// or LF (a lone CR too, as older ones write), cells are separated by tabs,
/// and the line break after the last row is no row of its own. A cell that
/// starts with a double quote is quoted: it runs to the closing quote,
/// holding tabs and line breaks, a doubled quote inside being one.
///
/// Each cell is a whole number from -32768 to 32767, -1 included, with
/// blanks around it allowed. Full-width digits and signs (as a Japanese
/// input method types them), a minus sign U+2212, thousands separators
/// ("1,200") and a fraction of zeros ("180.0") are read as the number. An
/// empty cell is 0, as an empty number of a fare CSV is. Anything else fails
/// the whole block, naming the first cell that cannot be read.
TsvRead readTsv(const QString& text);

/// The block as a spreadsheet takes it: cells by tabs, each row ended by
/// CR LF, the numbers in decimal.
QString writeTsv(const NumberBlock& rows);

} // namespace RouteEdit
