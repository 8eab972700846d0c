#pragma once
// The application's services against the recording fake of IPellix: a
// started program with the test server, a drive clock that records its pauses
// between the server calls, and helpers for the fake's records.

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "ShellFixture.h"
#include "VirtualDriveClock.h"

namespace shell_test {

template <class T>
std::vector<uint8_t> BytesOf(const T& value)
{
    std::vector<uint8_t> bytes(sizeof(T));
    std::memcpy(bytes.data(), &value, sizeof(T));
    return bytes;
}

// Answers of the fake with one field set.
inline FakePellix::Answer ValueAnswer(int64_t value)
{
    FakePellix::Answer answer;
    answer.value = value;
    return answer;
}
inline FakePellix::Answer ResultAnswer(int64_t result, int64_t value = 0)
{
    FakePellix::Answer answer;
    answer.result = result;
    answer.value = value;
    return answer;
}
inline FakePellix::Answer RealAnswer(double real)
{
    FakePellix::Answer answer;
    answer.real = real;
    return answer;
}
inline FakePellix::Answer TextAnswer(std::u16string text)
{
    FakePellix::Answer answer;
    answer.text = std::move(text);
    return answer;
}
// A record out-parameter, with the method's result 1.
inline FakePellix::Answer RecordAnswer(std::vector<uint8_t> bytes)
{
    FakePellix::Answer answer;
    answer.result = 1;
    answer.bytes = std::move(bytes);
    return answer;
}

// Pauses of the services, each placed after the server calls made before it.
class SequenceClock : public qvx_drive::IDriveClock {
public:
    int64_t NowMilliseconds() override { return m_now; }
    void SleepMilliseconds(int milliseconds) override
    {
        if (milliseconds <= 0)
            return;
        m_pauses.emplace_back(fake ? fake->Calls().size() : 0, milliseconds);
        m_now += milliseconds;
    }
    // The fake's calls (of the methods named, or all) with "Pause(ms)" between.
    std::vector<std::string> Sequence(const std::vector<std::string>& methods = {}) const
    {
        std::vector<std::string> out;
        const std::vector<FakePellix::Call> calls = fake->Calls();
        size_t pause = 0;
        for (size_t i = 0; i <= calls.size(); ++i) {
            while (pause < m_pauses.size() && m_pauses[pause].first == i) {
                out.push_back("Pause(" + std::to_string(m_pauses[pause].second) + ")");
                ++pause;
            }
            if (i == calls.size())
                break;
            bool wanted = methods.empty();
            for (const std::string& m : methods)
                wanted = wanted || calls[i].method == m;
            if (wanted)
                out.push_back(calls[i].text);
        }
        return out;
    }
    FakePellix* fake = nullptr;

private:
    int64_t m_now = 0;
    std::vector<std::pair<size_t, int>> m_pauses;
};

class ServicesTest : public ShellTest {
protected:
    // A started program on the test server, its calls so far forgotten.
    std::unique_ptr<TestApp> StartWithServer()
    {
        RegisterTestServer();
        auto app = Start({});
        if (FakePellix* fake = Fake()) {
            fake->ClearCalls();
            driveClock.fake = fake;
        }
        app->SetDriveClock(&driveClock);
        return app;
    }
    SequenceClock driveClock;
};

}  // namespace shell_test
