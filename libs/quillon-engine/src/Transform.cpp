/*
 * Reads SVG transform lists into a single matrix, writes a matrix back as text, and gathers the
 * transforms that an element inherits. A TransformReader walks the text once from left to right,
 * multiplying in each function as it is read, and throws at the first thing it can't accept.
 * cumulativeTransform relies on those exceptions to pass over ancestors with unreadable
 * transforms.
 */
#include "Transform.h"

#include "AsciiText.h"
#include "base/NumberText.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace text_engine {

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Holds a view of the text and not a copy, so the text must outlive the reader. pos_ only moves
// forward, which makes a reader good for one read().
class TransformReader
{
public:
    explicit TransformReader(std::string_view text)
        : text_(text)
    { }

    Matrix read()
    {
        skipSeparators();
        if (atEnd())
            return {};
        Matrix result;
        for (;;) {
            // Each new matrix is multiplied on the right, so the last function listed acts on a
            // point first. For "translate(10,20) rotate(90)" the point (1,0) turns to (0,1) and
            // then moves to (10,21).
            result = result * readOne();
            skipSeparators();
            skipOptionalComma();
            // The end is tested after the comma was skipped, so a list may end with a comma.
            // Anything else that is left must start another function.
            if (atEnd())
                return result;
        }
    }

private:
    bool atEnd() const { return pos_ >= text_.size(); }
    // Returns '\0' at the end, which is no digit, sign, point or comma, so the number scanner can
    // look ahead without its own bounds checks.
    char peek() const { return atEnd() ? '\0' : text_[pos_]; }

    void skipSeparators()
    {
        while (!atEnd()) {
            const char c = text_[pos_];
            if (c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '\0')
                return;
            ++pos_;
        }
    }

    // Takes one comma at most. A second one is left in place and makes the next readOne or
    // readNumber throw.
    void skipOptionalComma()
    {
        if (peek() == ',')
            ++pos_;
        skipSeparators();
    }

    void expect(char wanted)
    {
        // Blanks are allowed before the wanted character, so "rotate (90)" is read like
        // "rotate(90)".
        skipSeparators();
        if (atEnd() || text_[pos_] != wanted)
            throw std::runtime_error(std::string("Expected '") + wanted + "'");
        ++pos_;
    }

    Matrix readOne()
    {
        skipSeparators();
        const std::size_t nameStart = pos_;
        while (!atEnd() && detail::isAsciiLetter(text_[pos_]))
            ++pos_;
        const std::string_view name = text_.substr(nameStart, pos_ - nameStart);
        if (name.empty())
            throw std::runtime_error("Expected identifier");
        expect('(');
        const std::vector<double> args = readArguments();
        // readArguments also stops at the end of the text, so this is where an unclosed list such
        // as "scale(2" is refused.
        expect(')');
        return build(name, args);
    }

    std::vector<double> readArguments()
    {
        std::vector<double> args;
        skipSeparators();
        while (!atEnd() && text_[pos_] != ')') {
            args.push_back(readNumber());
            skipSeparators();
            skipOptionalComma();
        }
        return args;
    }

    // Cuts out one number by its grammar before converting it. Because a sign or a second point
    // ends a number, "10-5" yields 10 and -5, and "1.5.5" yields 1.5 and .5, with no separator
    // needed.
    double readNumber()
    {
        const std::size_t start = pos_;
        if (peek() == '+' || peek() == '-')
            ++pos_;
        std::size_t digits = 0;
        for (; isDigit(peek()); ++pos_)
            ++digits;
        if (peek() == '.') {
            for (++pos_; isDigit(peek()); ++pos_)
                ++digits;
        }
        // Counts digits on both sides of the point, so "5." and ".5" pass while "-" and "." don't.
        if (digits == 0)
            throw std::runtime_error("Expected number");
        // Exponent digits aren't required here; a bare "2e" is passed whole to the conversion,
        // which has to consume every character.
        if (peek() == 'e' || peek() == 'E') {
            ++pos_;
            if (peek() == '+' || peek() == '-')
                ++pos_;
            while (isDigit(peek()))
                ++pos_;
        }
        // The scanned text never starts an inf, nan or hexadecimal spelling,
        // so this is the plain decimal reader; it must take every character.
        const std::string_view number = text_.substr(start, pos_ - start);
        std::size_t consumed = 0;
        const std::optional<double> value = rv::base::tryParseDouble(number, &consumed);
        if (!value || consumed != number.size())
            throw std::runtime_error("Invalid number");
        return *value;
    }

    static Matrix build(std::string_view name, const std::vector<double> &args)
    {
        const std::size_t n = args.size();
        // Each branch calls this before it indexes args, since the vector can have any length,
        // including zero.
        const auto requireCount = [&](bool ok, const char *countText) {
            if (!ok)
                throw std::runtime_error(std::string(name) + " requires " + countText + " args");
        };
        // Names are compared exactly, so "skewx" is an unknown transform.
        if (name == "matrix") {
            requireCount(n == 6, "6");
            return {args[0], args[1], args[2], args[3], args[4], args[5]};
        }
        if (name == "translate") {
            requireCount(n >= 1 && n <= 2, "1-2");
            // A missing y means no vertical shift, whereas a missing y in scale repeats the x
            // factor: "scale(2)" doubles both axes.
            return Matrix::translate(args[0], n == 2 ? args[1] : 0.0);
        }
        if (name == "scale") {
            requireCount(n >= 1 && n <= 2, "1-2");
            return Matrix::scale(args[0], n == 2 ? args[1] : args[0]);
        }
        if (name == "rotate") {
            requireCount(n >= 1 && n <= 3, "1-3");
            // A centre needs both coordinates.
            if (n == 2)
                throw std::runtime_error("rotate requires 1 or 3 args");
            return n == 3 ? Matrix::rotate(args[0], args[1], args[2]) : Matrix::rotate(args[0]);
        }
        if (name == "skewX") {
            requireCount(n == 1, "1");
            return Matrix::skewX(args[0]);
        }
        if (name == "skewY") {
            requireCount(n == 1, "1");
            return Matrix::skewY(args[0]);
        }
        throw std::runtime_error("Unknown transform: " + std::string(name));
    }

    std::string_view text_;
    std::size_t pos_ = 0;
};

}  // namespace

Matrix parseTransform(std::string_view text)
{
    return TransformReader(text).read();
}

std::string formatTransform(const Matrix &m)
{
    std::string text = "matrix(";
    const double values[] = {m.a, m.b, m.c, m.d, m.e, m.f};
    for (const double value : values) {
        // The opening bracket as last character marks the first number, which gets no comma. The
        // identity becomes "matrix(1,0,0,1,0,0)".
        if (text.back() != '(')
            text += ',';
        text += rv::base::formatNumber(value, 6);
    }
    return text + ')';
}

Matrix cumulativeTransform(const Element &element, const Matrix &base)
{
    // Parents are collected from the inside out, but the product needs the outermost first, hence
    // the reverse loop below. For an element in g2 inside g1 the result is base × g1 × g2.
    std::vector<Element> ancestors;
    for (Element parent = element.parent(); parent.is_valid(); parent = parent.parent())
        ancestors.push_back(parent);

    Matrix result = base;
    for (auto it = ancestors.rbegin(); it != ancestors.rend(); ++it) {
        const std::string transform = it->get("transform");
        if (transform.empty())
            continue;
        try {
            // parseTransform throws before the assignment, so a failed ancestor leaves the product
            // gathered so far unchanged.
            result = result * parseTransform(transform);
        } catch (const std::runtime_error &) {
            // An unreadable transform counts as absent.
        }
    }
    return result;
}

}  // namespace text_engine
