#pragma once
// The relay of disable hot-key presses between the running instances of the
// program of one user. Every instance listens on a Unix domain socket in a
// folder of its own user (mode 0700, refused when another user owns it or
// others can reach it). A press sends one fixed message to every other
// instance's socket and waits only for each receiver's receipt, with a short
// deadline; a receiver answers the receipt at once and acts afterwards on its
// own user-interface thread, so a message box it shows holds up nobody.
// A receiver accepts only a peer with its own user id and only that message.
// Sockets of instances that ended are removed.

#include <functional>
#include <string>

class QSocketNotifier;

class CHotKeyRelay {
public:
    static constexpr const char kMessage[] = "KAVELIN300 DISABLE HOT KEY\n";
    static constexpr int kReceiptMilliseconds = 250;

    CHotKeyRelay() = default;
    ~CHotKeyRelay();
    CHotKeyRelay(const CHotKeyRelay&) = delete;
    CHotKeyRelay& operator=(const CHotKeyRelay&) = delete;

    // The per-user private runtime folder (made when missing; empty, with the
    // reason, when it cannot be had).
    static std::string DefaultFolder(std::string* reason = nullptr);
    // Makes (or checks) the folder and listens in it. False, with the reason,
    // when the folder is unsafe or the socket cannot be made.
    bool Listen(const std::string& folder, std::string* reason = nullptr);
    // Runs `onPress` on the calling (user-interface) thread for every press
    // relayed by another instance, through the Qt event loop.
    void WatchOnEventLoop(std::function<void()> onPress);
    // Waits up to `milliseconds` for one connection and serves it; true when
    // it carried a press (for callers without an event loop).
    bool ServeOne(int milliseconds);
    // Sends the press to every other socket of the folder; the number of
    // instances that confirmed receipt.
    int Broadcast();
    void Close();

    const std::string& SocketPath() const { return m_path; }
    const std::string& Folder() const { return m_folder; }

private:
    bool ServeConnection(int fd);

    std::string m_folder;
    std::string m_path;
    int m_listen = -1;
    QSocketNotifier* m_notifier = nullptr;
    std::function<void()> m_onPress;
};
