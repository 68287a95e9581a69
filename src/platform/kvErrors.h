#pragma once
// Exception classes of the platform layer that many units raise: conversion of
// text to numbers and other values, list indexes, invalid arguments.
#include <QString>

#include <stdexcept>
#include <string>

namespace kv {

// The root of every exception the system raises, with a QString message.
class EKvError : public std::runtime_error
{
public:
    explicit EKvError(const QString &message) : std::runtime_error(message.toStdString()), FMessage(message) {}
    explicit EKvError(const std::string &message) : EKvError(QString::fromStdString(message)) {}
    explicit EKvError(const char *message) : EKvError(QString::fromUtf8(message)) {}
    const QString &Message() const { return FMessage; }

private:
    QString FMessage;
};

} // namespace kv

// Text that does not convert to the requested type ("'abc' is not a valid
// floating point value").
class EConvertError : public kv::EKvError
{
public:
    using kv::EKvError::EKvError;
};

// Index outside a list ("List index out of bounds (5)").
class EListError : public kv::EKvError
{
public:
    using kv::EKvError::EKvError;
    static EListError IndexOutOfBounds(qsizetype index)
    {
        return EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    }
};

// An argument a routine cannot work with.
class EInvalidArgument : public kv::EKvError
{
public:
    using kv::EKvError::EKvError;
};
