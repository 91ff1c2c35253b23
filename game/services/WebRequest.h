#pragma once
// What the web helpers need to see of a request in flight: whether it has finished, its error and
// response headers, and a way to release it.
#include <functional>
#include <map>
#include <string>
#include <string_view>

class WebRequest {
public:
    using Headers = std::map<std::string, std::string, std::less<>>;

    virtual ~WebRequest() = default;
    virtual bool isDone() const = 0;
    // Empty while there is no error.
    virtual std::string_view error() const = 0;
    // Null when the response carried no headers (or none arrived yet).
    virtual const Headers* responseHeaders() const = 0;
    // Releases the request's resources; called once, when whoever waited on it is finished with it.
    virtual void Dispose() = 0;
};
