// A small HTTP/1.1 server on 127.0.0.1 for the tests of downloads: it answers each request from a
// handler on a thread of its own and can misbehave on purpose (stall, send forever, lie about the
// length). One request per connection; nothing leaves the loopback interface.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace pinwall {

struct HttpReply {
    enum class Manner { Whole, StallAfterHeaders, Endless, CloseEarly };
    int status = 200;
    std::string reason = "OK";
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    Manner manner = Manner::Whole;
    long long contentLength = -1;  // sent as Content-Length when >= 0; else the body's length (Whole)
};

using HttpHandler = std::function<HttpReply(const std::string& path)>;

class TestHttpServer {
public:
    explicit TestHttpServer(HttpHandler handler);
    ~TestHttpServer();
    TestHttpServer(const TestHttpServer&) = delete;
    TestHttpServer& operator=(const TestHttpServer&) = delete;

    bool Running() const { return listener_ >= 0; }
    int Port() const { return port_; }
    std::string Url(const std::string& path) const;
    // The raw requests received so far (request line and headers).
    std::vector<std::string> Requests();

private:
    void Serve();
    void Answer(int fd);

    HttpHandler handler_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    std::mutex lock_;
    std::vector<std::string> requests_;
    std::vector<std::thread> connections_;
};

// A PNG file of one colour, made with the project's own encoder.
std::string SolidPng(int width, int height, uint8_t r, uint8_t g, uint8_t b);

}  // namespace pinwall
