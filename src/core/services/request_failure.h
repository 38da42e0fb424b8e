#pragma once

#include <QString>

namespace veyra {

// What went wrong with a server request before its envelope could be judged.
struct RequestFailure {
    enum class Kind {
        transport, // the connection failed while connecting, sending or receiving
        format,    // the body is not valid UTF-8 or not well-formed JSON
        deadline,  // no complete answer within the operation's deadline
        other,     // anything else, for instance a body that is JSON but not an object
    };
    Kind kind;
    QString description; // for diagnosis; shown only after "网络异常："
};

// The user-facing message and reason code of a failure. Transport failures come first, so a
// transport failure that mentions a timeout is still a network failure; an unexplained failure
// whose description speaks of a timeout counts as one.
struct ClassifiedFailure {
    QString message;
    QString reason;
};
ClassifiedFailure classifyRequestFailure(const RequestFailure& failure);

} // namespace veyra
