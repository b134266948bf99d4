// A write past the saver, for the test of the scan that must name it.
#include <fstream>
#include <string>

void exportList(const std::string &path)
{
    std::ofstream out(path);
    out << "pens\n";
}
