#pragma once

#include "base/SoftAssert.h"

#include <QString>

#include <optional>
#include <utility>

// Why an operation failed: the text a window shows, in the program's own
// words, and a code for the callers that branch on the kind of failure
// (0 when nobody does). Layers return failures; only windows show them.
struct Failure
{
    // The code of an operation the user cancelled (the other codes are the
    // failing layer's own: SQLite's result codes, errno values, ...).
    static constexpr int Cancelled = -1;

    QString text;
    int code = 0;
};

// The one way an operation that can fail reports its outcome: a value, or the
// failure that stopped it.
template <typename T = void>
class Result
{
public:
    Result(T value) : m_value(std::move(value)) {}
    Result(Failure failure) : m_failure(std::move(failure)) {}
    static Result failure(QString text, int code = 0) { return Failure{std::move(text), code}; }

    bool ok() const { return m_value.has_value(); }
    explicit operator bool() const { return ok(); }

    // Reading the value of a failure is a fault of the caller; in release the
    // value then is T's default.
    T &value()
    {
        if (!SOFT_ASSERT(ok()))
            m_value.emplace();
        return *m_value;
    }
    const T &value() const { return const_cast<Result *>(this)->value(); }
    T *operator->() { return &value(); }
    const T *operator->() const { return &value(); }
    T &operator*() { return value(); }
    const T &operator*() const { return value(); }
    T valueOr(T fallback) const { return ok() ? *m_value : std::move(fallback); }

    const QString &errorText() const { return m_failure.text; }
    int errorCode() const { return m_failure.code; }
    const Failure &error() const { return m_failure; }

private:
    std::optional<T> m_value;
    Failure m_failure;
};

template <>
class Result<void>
{
public:
    Result() = default;
    Result(Failure failure) : m_ok(false), m_failure(std::move(failure)) {}
    static Result success() { return {}; }
    static Result failure(QString text, int code = 0) { return Failure{std::move(text), code}; }
    // The outcome of another result, its value dropped.
    template <typename U>
    static Result from(const Result<U> &other)
    {
        return other ? Result() : Result(other.error());
    }

    bool ok() const { return m_ok; }
    explicit operator bool() const { return m_ok; }

    const QString &errorText() const { return m_failure.text; }
    int errorCode() const { return m_failure.code; }
    const Failure &error() const { return m_failure; }

private:
    bool m_ok = true;
    Failure m_failure;
};
