// The platform services Toolnest needs, as a small layer of our own: the
// user's home folder, running work on the main thread, the modal alert and
// the byte-count text in file-size style.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace toolnest {

// The codes a modal alert answers with: its first and second button.
inline constexpr int k_first_button = 1000;
inline constexpr int k_second_button = 1001;

// The user's home folder: $HOME when set and not empty, else the password
// database's entry for the real user, else "" (no home: nothing to find).
std::string home_folder();

// Runs `work` on the main thread and waits for it. A process here has no main
// dispatch queue that something drains, so work asked for from another thread
// runs in the calling thread, one piece at a time (a process-wide lock stands
// for the queue's serial order); on the main thread it runs directly.
void run_on_main_thread(const std::function<void()>& work);

struct AlertSpec {
    std::string message;
    std::string informative;
    std::string first_button;
    std::string second_button;
};

// Shows a warning-style modal alert and answers with the code of the button
// pressed. There is no display server to draw one here, so the answer comes
// from TAVRA_ALERT_ANSWER (the decimal code a user's click gives, set by a
// host that asks the user itself, and by tests); without it the alert counts
// as closed and answers the second button, so nothing is ever accepted
// without an explicit yes.
int run_modal_alert(const AlertSpec& alert);

// A byte count in file-size style: decimal units (1 KB = 1000 bytes),
// "Zero KB" for 0, "1 byte", "N bytes" below 1000, whole kilobytes, one
// decimal for megabytes, two for larger units, trailing zeros dropped.
std::string format_byte_count(uint64_t bytes);

}  // namespace toolnest
