/*
 * Carries a message and a numeric type through a throw. The text accessors all read the one stored
 * string, so the references and pointers they return are good only while the exception object
 * lives.
 */
#pragma once

#include <exception>
#include <string>

namespace stk
{
// Thrown for errors reported through a DSPHost. Types keep the STK's numbering.
class StkError : public std::exception
{
public:
    enum Type
    {
        STATUS = 0,
        WARNING = 1,
        DEBUG_PRINT = 2,
        FUNCTION_ARGUMENT = 5
    };

    StkError (std::string msg, int errorType = FUNCTION_ARGUMENT) : message (std::move (msg)), type (errorType) {}
    ~StkError() override = default;

    virtual void printMessage() const;
    virtual int getType() const noexcept { return type; }
    virtual const std::string& getMessage() const noexcept { return message; }
    virtual const char* getMessageCString() const noexcept { return message.c_str(); }

    const char* what() const noexcept override { return message.c_str(); }

private:
    std::string message;
    // An int rather than Type, so numbers outside the enum are kept as given.
    int type;
};
} // namespace stk
