/*
 * Parses a double with strtod_l under one numeric "C" locale, made on the first call and kept for
 * the life of the process.
 */
#include "support/NumberReading.h"

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <stdexcept>

#include <locale.h>

namespace tracewright::support {

namespace {

locale_t cLocale()
{
    static const locale_t locale = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

}  // namespace

double read_double(const std::string &text)
{
    const char *start = text.c_str();
    char *end = nullptr;
    const int savedErrno = errno;
    // strtod_l sets errno only on failure, so a stale ERANGE would reject a good number.
    errno = 0;
    const double value = strtod_l(start, &end, cLocale());
    const int readErrno = errno;
    errno = savedErrno;
    if (end == start)
        throw std::invalid_argument("read_double: no number in \"" + text.substr(0, 40) + "\"");
    if (readErrno == ERANGE)
        throw std::out_of_range("read_double: number out of range");
    return value;
}

}  // namespace tracewright::support
