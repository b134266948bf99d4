#pragma once

// The CSV table the merge benchmarks read: columns "Field 0" … and cells
// "value <row>.<column>".

#include <ostream>

inline void writeFieldTable(std::ostream &out, int rows, int fields)
{
    for (int column = 0; column < fields; ++column)
        out << (column ? "," : "") << "Field " << column;
    out << '\n';
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < fields; ++column)
            out << (column ? "," : "") << "value " << row << '.' << column;
        out << '\n';
    }
}
