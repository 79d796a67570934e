// A stand-in for the MIDI-player bridge: a TCP server on 127.0.0.1 that
// records what each connection sent up to its first LF and answers with the
// next scripted answer, one answer per connection, in its own thread.
#pragma once

#include <chrono>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/unique_fd.h"

namespace tavra::testing {

struct BridgeAnswer {
    // Sent one after another, with `pause` before each but the first.
    std::vector<std::string> chunks;
    std::chrono::milliseconds pause{0};
    // Keep the connection open after the chunks until the client closes it
    // (or the bridge stops); otherwise it is closed at once.
    bool hold = false;
};

class StandInBridge {
public:
    StandInBridge();
    ~StandInBridge();
    StandInBridge(const StandInBridge&) = delete;
    StandInBridge& operator=(const StandInBridge&) = delete;

    int port() const { return port_; }

    // The answer to the next connection that finds no earlier one queued. A
    // connection with no answer queued is closed without a word.
    void enqueue(BridgeAnswer answer);
    // One whole reply line: the text and a LF, in one write.
    void enqueueLine(const std::string& text);

    // What each connection sent, in order of connection.
    std::vector<std::string> queries() const;

private:
    void serve();
    void answerConnection(base::UniqueFd connection);

    base::UniqueFd listener_;
    int port_ = 0;
    mutable std::mutex mutex_;
    std::deque<BridgeAnswer> answers_;
    std::vector<std::string> queries_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace tavra::testing
