#pragma once

#include <stdexcept>

namespace text_engine {

// Failures of documents, elements and files; each carries only its message.
class Error : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

class FileError : public Error
{
public:
    using Error::Error;
};

class ParseError : public Error
{
public:
    using Error::Error;
};

}  // namespace text_engine
