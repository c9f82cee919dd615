#pragma once

// What a call that can fail gives back: its value, or the reason it failed.
// Every call that can fail for a reason has this one shape, whatever it does
// (a file write, a backup, a log line, a record read, an exchange with the
// unit); only the value and the reason differ. A reason is a plain value (a
// kind and the numbers or names that go with it) whose words a ReasonText
// function gives; an outcome a caller branches on (a Set's verdict, a
// Connect's outcome) is an enum derived from the result, never its text.
//
//     TResult<TParamRecord, TFileReason> ReadIt(const QString& path)
//     {
//         if (...)
//             return Failure(TFileReason{TFileFailure::NotFound, path});
//         return record;
//     }
//
//     const auto read = ReadIt(path);
//     if (!read)
//         return ShowWhy(ReasonText(read.Reason()));
//     Use(read.Value());
//
// A call that gives nothing but success or its reason is TResult<void, R>;
// a default-made one is the success.

#include <cassert>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

// The failure side of a result, so a reason converts into a failed result
// only where the code says Failure(...), never by accident.
template <class R>
struct TFailure {
    R reason;
};

template <class R>
TFailure<std::decay_t<R>> Failure(R&& reason)
{
    return {std::forward<R>(reason)};
}

template <class V, class R>
class [[nodiscard]] TResult {
public:
    using ValueType = V;
    using ReasonType = R;

    TResult(V value) : state_(std::in_place_index<0>, std::move(value)) {}
    TResult(TFailure<R> failure) : state_(std::in_place_index<1>, std::move(failure.reason)) {}

    bool Ok() const { return state_.index() == 0; }
    explicit operator bool() const { return Ok(); }

    // The value; only when Ok().
    const V& Value() const&
    {
        assert(Ok());
        return std::get<0>(state_);
    }
    V& Value() &
    {
        assert(Ok());
        return std::get<0>(state_);
    }
    V&& Value() &&
    {
        assert(Ok());
        return std::get<0>(std::move(state_));
    }
    const V* operator->() const { return &Value(); }
    const V& operator*() const& { return Value(); }

    // Why it failed; only when !Ok().
    const R& Reason() const
    {
        assert(!Ok());
        return std::get<1>(state_);
    }

private:
    std::variant<V, R> state_;
};

template <class R>
class [[nodiscard]] TResult<void, R> {
public:
    using ValueType = void;
    using ReasonType = R;

    TResult() = default;   // success
    TResult(TFailure<R> failure) : reason_(std::move(failure.reason)) {}

    bool Ok() const { return !reason_.has_value(); }
    explicit operator bool() const { return Ok(); }

    // Why it failed; only when !Ok().
    const R& Reason() const
    {
        assert(!Ok());
        return *reason_;
    }

private:
    std::optional<R> reason_;
};

// The reason, or a default-made one (a "none" reason) when it succeeded: for
// callers that show a reason either way.
template <class V, class R>
R ReasonOf(const TResult<V, R>& result)
{
    return result ? R{} : result.Reason();
}
