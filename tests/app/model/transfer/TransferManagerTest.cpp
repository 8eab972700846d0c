#include "fakes/FakeParamTransfer.h"
#include "fakes/TestTransfers.h"

#include "app/model/ControlSection.h"
#include "app/model/DriveModel.h"
#include "app/model/DriveModelRegistry.h"
#include "app/model/transfer/ITransferSubscriber.h"
#include "app/model/transfer/TransferManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace qvx_drive;
using qvx_test::FakeParamTransfer;
using qvx_test::RecordingTransfer;
using qvx_test::ScopedRecordingTransfers;
using qvx_test::TransferEvent;

namespace {

// Notes what it is told in a shared log; answers are set per event; may run
// an action while it is told (to unsubscribe itself or another).
class RecordingSubscriber : public ITransferSubscriber {
public:
    RecordingSubscriber(std::string name, std::vector<std::string>* log, std::vector<std::string>* deleted)
        : m_name(std::move(name)),
          m_log(log),
          m_deleted(deleted)
    {
    }
    ~RecordingSubscriber() override
    {
        // The name is noted at the moment of deletion, so a subscriber renamed by a test appears
        // under its latest name. A null list switches the record off.
        if (m_deleted)
            m_deleted->push_back(m_name);
    }
    bool ApproveChange(int cls) override { return Tell("approve", cls, approve); }
    bool TransferWritten(int cls) override { return Tell("written", cls, written); }
    bool TransferRead(int cls) override { return Tell("read", cls, read); }

    bool approve = true;
    bool written = true;
    bool read = true;
    std::function<void()> whenTold;

private:
    bool Tell(const char* what, int cls, bool answer)
    {
        // The entry is logged before the action runs, so a subscriber that removes itself still
        // leaves its own line. The answer was passed by value, which means that an action changing
        // approve, written or read affects the next event, not this one.
        m_log->push_back(m_name + " " + what + " " + std::to_string(cls));
        if (whenTold)
            whenTold();
        return answer;
    }

public:
    std::string m_name;

private:
    std::vector<std::string>* m_log;
    std::vector<std::string>* m_deleted;
};

// Holds what the managers in the tests share: the two models, the parameter fake, the recording
// factories and the logs. Managers are locals of the test bodies, so they are gone before TearDown
// releases the models they point to. Tests that build several managers must clear the logs
// themselves between passes.
class TransferManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        drive = GetDriveModel(&adapter, 0);
        edited = GetDriveModel(&adapter, 1);
    }
    void TearDown() override { ReleaseDriveModels(nullptr); }

    DriveConfigurationSettings& Configuration() { return drive->GetControl().GetDriveConfiguration(); }

    // Configuration 0 takes its command from an analog input, shared slot 3
    // holds the motor feedback, function flags 0, 13 and 16 are set.
    void ConfigureSourcesAndFunctions()
    {
        // The kinds and flags chosen here lead to known classes: the analog input to 1, the motor
        // feedback to 18, and flags 0, 13 and 16 to classes 6, 42 and 14. The expected creation
        // orders below rely on this mapping.
        Configuration().GetConfiguration(0)->SetSource(0, ControlSource(kSourceAnalogInput, 0));
        Configuration().SetSource(3, ControlSource(kSourceMotorFeedback, 0));
        for (int flag : {0, 13, 16})
            Configuration().SetDeviceFlag(flag, true);
    }

    // Subscribers that live on the heap, as the manager deletes those still
    // registered; the test deletes the rest.
    RecordingSubscriber* MakeSubscriber(const std::string& name)
    {
        auto* subscriber = new RecordingSubscriber(name, &told, &deleted);
        return subscriber;
    }

    int adapter = 0;
    DriveModel* drive = nullptr;
    DriveModel* edited = nullptr;
    FakeParamTransfer params;
    ScopedRecordingTransfers transfers;
    std::vector<std::string> told;
    std::vector<std::string> deleted;
};

// Covers an unused number within the range (20), the number that stands for no transfer (51) and a
// negative one. Queries answer false, zero or null, and the calls without a result must simply do
// nothing.
TEST_F(TransferManagerTest, NumbersWithoutATransferAnswerNothing)
{
    TransferManager manager(&params, drive, edited);
    for (int cls : {20, 51, -1}) {
        SCOPED_TRACE(cls);
        EXPECT_EQ(manager.GetTransfer(cls), nullptr);
        EXPECT_FALSE(manager.WriteTransfer(cls, true, false));
        EXPECT_FALSE(manager.ReadTransfer(cls, 0));
        EXPECT_FALSE(manager.ReadFromDrive(cls, true));
        EXPECT_EQ(manager.GetScale(cls, 0x190001), 0.0);
        EXPECT_EQ(manager.GetValue(cls, 0x190001, 1.0), 0.0);
        EXPECT_EQ(manager.GetFormat(cls, 0x190001), nullptr);
        // Seeded with 7.0 so that the zeros below show that GetRange writes its outputs even when
        // there is no transfer to ask.
        double resolution = 7.0, minimum = 7.0, maximum = 7.0;
        manager.GetRange(cls, 0x190001, &resolution, &minimum, &maximum);
        EXPECT_EQ(resolution, 0.0);
        EXPECT_EQ(minimum, 0.0);
        EXPECT_EQ(maximum, 0.0);
        manager.RevertTransfer(cls);
        manager.SetSelectEdited(cls, 1);
        manager.EnsureTransfer(cls);
    }
    EXPECT_TRUE(transfers.events.empty());
}

TEST_F(TransferManagerTest, AClassWithoutAFactoryIsAClassWithoutATransfer)
{
    // Class 47 unregistered: nothing is created for it, and dependents still work.
    TransferFactory saved = SetTransferFactory(47, {});
    // The factory table is not part of the manager, so replacing an entry outlasts it. That is why
    // the saved factory is put back at the end of the test.
    TransferManager manager(&params, drive, edited);
    EXPECT_EQ(manager.GetTransfer(47), nullptr);
    EXPECT_EQ(manager.GetScale(47, 1), 0.0);
    EXPECT_NE(manager.GetTransfer(33), nullptr);
    SetTransferFactory(47, std::move(saved));
}

// Writing does not create a transfer on demand: one that was never created has no edits to send,
// so the answer is false. The final check uses FindTransfer because, unlike GetTransfer, it looks
// a class up without creating it.
TEST_F(TransferManagerTest, WriteOfAClassNotCreatedCreatesNothingAndTellsNobody)
{
    TransferManager manager(&params, drive, edited);
    RecordingSubscriber* subscriber = MakeSubscriber("s");
    manager.Subscribe(subscriber, {26});
    EXPECT_FALSE(manager.WriteTransfer(26, true, false));
    EXPECT_TRUE(transfers.events.empty());
    EXPECT_TRUE(told.empty());
    EXPECT_EQ(manager.FindTransfer(26), nullptr);
}

TEST_F(TransferManagerTest, ReadOfAClassNotCreatedCreatesItAndReadsAgain)
{
    // Each pass gets its own manager, so class 26 is created afresh. The logs and answers belong
    // to the fixture and would otherwise carry over from the first pass.
    for (bool readSays : {false, true}) {
        SCOPED_TRACE(readSays);
        transfers.events.clear();
        told.clear();
        transfers.answers[26].read = readSays;
        TransferManager manager(&params, drive, edited);
        RecordingSubscriber* subscriber = MakeSubscriber("s");
        manager.Subscribe(subscriber, {26});
        EXPECT_EQ(manager.ReadTransfer(26, 1), readSays);
        // Creation brings its own read into model 0 and a revert, after which the requested read
        // into model 1 still takes place. Although both reads give the same answer, the subscriber
        // hears of class 26 once at most, and not at all when the answer is false.
        const std::vector<TransferEvent> expected = {{'C', 26, 0}, {'R', 26, 0}, {'V', 26, 0}, {'R', 26, 1}};
        EXPECT_EQ(transfers.events, expected);
        EXPECT_EQ(told, readSays ? std::vector<std::string>{"s read 26"} : std::vector<std::string>{});
    }
}

TEST_F(TransferManagerTest, CreationOrderOnAnUnconfiguredModel)
{
    TransferManager manager(&params, drive, edited);
    ClassTransfer* capture = manager.GetTransfer(6);
    ASSERT_NE(capture, nullptr);

    // Creation is logged before the dependencies are visited, so the order runs depth first. Class
    // 6 names 8 and 38: 8 comes next and brings 9 and 33, then 38 starts on its own list of 3, 8,
    // 13, 26, 34 and 50. By the time 34 has its turn, 13, 26 and 50 have already been made along
    // the way, which leaves 34 last.
    const std::vector<int> order = {6, 8, 9, 33, 38, 3, 13, 30, 46, 26, 7, 50, 21, 23, 28, 34};
    EXPECT_EQ(transfers.Created(), order);
    // Each read into the drive-values model and reverted, once, after its
    // dependencies.
    for (int cls : order) {
        SCOPED_TRACE(cls);
        int reads = 0, reverts = 0;
        for (const TransferEvent& e : transfers.events) {
            reads += e.operation == 'R' && e.cls == cls && e.arg == 0;
            reverts += e.operation == 'V' && e.cls == cls;
        }
        EXPECT_EQ(reads, 1);
        EXPECT_EQ(reverts, 1);
    }
    EXPECT_EQ(static_cast<RecordingTransfer*>(capture)->peer, manager.FindTransfer(38));
    // The comparison above would also hold with null on both sides, so the peer has to be shown to
    // exist.
    EXPECT_NE(manager.FindTransfer(38), nullptr);
    EXPECT_EQ(static_cast<RecordingTransfer*>(manager.FindTransfer(38))->manager, &manager);

    // Nothing is created a second time.
    transfers.events.clear();
    EXPECT_EQ(manager.GetTransfer(6), capture);
    EXPECT_TRUE(transfers.events.empty());
}

TEST_F(TransferManagerTest, CreationOrderWithSourcesAndFunctions)
{
    ConfigureSourcesAndFunctions();
    TransferManager manager(&params, drive, edited);
    ASSERT_NE(manager.GetTransfer(13), nullptr);
    // Class 13 first brings its dependencies 8 and 9, and 33 with them. Then come the classes
    // drawn from the settings: 18 for shared slot 3 and 1 for the analog input. 30, 46, 7, 21 and
    // 23 follow whatever is configured, with 50 made on the way. The flags then add 6 (which pulls
    // in 38, 3 and 34), 42 and 14 before the closing 28.
    const std::vector<int> order = {13, 8, 9, 33, 18, 26, 1, 30, 46, 7, 50, 21, 23, 6, 38, 3, 34, 42, 14, 28};
    EXPECT_EQ(transfers.Created(), order);
    // The dependencies are read before the transfer that names them.
    const auto& e = transfers.events;
    // An event that is not in the log gets the log's size as its position and so counts as later
    // than all those recorded.
    const auto position = [&](char op, int cls) {
        return std::find(e.begin(), e.end(), TransferEvent{op, cls, 0}) - e.begin();
    };
    EXPECT_LT(position('R', 9), position('R', 8));
    EXPECT_LT(position('R', 8), position('R', 13));
    // Class 18 is not a dependency of 13 but follows from the configured sources, so it must not
    // be created until class 13 itself has been read.
    EXPECT_LT(position('R', 13), position('C', 18));
}

// Class 13 is a dependency of class 1, so asking for 1 also creates 13, whose hook then meets a
// transfer that is already there. The log is filtered to class 1 because the many others created
// on the way would hide the pattern.
TEST_F(TransferManagerTest, TheConfigurationHookRereadsAMainSourceThatAlreadyExists)
{
    ConfigureSourcesAndFunctions();
    for (bool readSays : {false, true}) {
        SCOPED_TRACE(readSays);
        transfers.events.clear();
        told.clear();
        transfers.answers[1].read = readSays;
        TransferManager manager(&params, drive, edited);
        RecordingSubscriber* subscriber = MakeSubscriber("s");
        manager.Subscribe(subscriber, {1});
        ASSERT_NE(manager.GetTransfer(1), nullptr);
        // Class 1 is made first; class 13's hook finds it in slot 0 of
        // configuration 0: read, told, reverted a second time.
        std::vector<TransferEvent> ofClass1;
        for (const TransferEvent& event : transfers.events) {
            if (event.cls == 1)
                ofClass1.push_back(event);
        }
        const std::vector<TransferEvent> expected = {{'C', 1, 0}, {'R', 1, 0}, {'V', 1, 0}, {'R', 1, 0}, {'V', 1, 0}};
        EXPECT_EQ(ofClass1, expected);
        EXPECT_EQ(told, readSays ? std::vector<std::string>{"s read 1"} : std::vector<std::string>{});
        EXPECT_EQ(transfers.Created().front(), 1);
    }
}

TEST_F(TransferManagerTest, ASourceInALaterSlotIsNotReread)
{
    // A configuration's slot 1 that maps to an existing transfer is left alone.
    Configuration().GetConfiguration(1)->SetSource(1, ControlSource(kSourceAuxiliaryEncoder, 0));
    TransferManager manager(&params, drive, edited);
    manager.GetTransfer(3);
    int reads = 0;
    for (const TransferEvent& e : transfers.events)
        reads += e.operation == 'R' && e.cls == 3;
    EXPECT_EQ(reads, 1);
}

// The written classes come from the configurations' slot 0 sources, here 1 and 40, followed by the
// fixed group 30, 46, 7, 21 and 23. Classes 18, 6, 42 and 14 exist as well, made for the feedback
// slot and the functions, but must not be written. A missing transfer or a failed write turns the
// result false without ending the sequence.
TEST_F(TransferManagerTest, WriteSourceTransfers)
{
    ConfigureSourcesAndFunctions();
    Configuration().GetConfiguration(1)->SetSource(0, ControlSource(kSourceStepAndDirection, 0));
    struct Case {
        const char* name;
        std::function<void(TransferManager&)> arrange;
        bool result;
    };
    TransferFactory stepAndDirection;
    const std::vector<Case> cases = {
        {"every transfer there and written", [](TransferManager&) {}, true},
        {"configuration 1's source without a transfer",
         [&](TransferManager&) { stepAndDirection = SetTransferFactory(40, {}); }, false},
        {"a failed write in the middle", [this](TransferManager&) { transfers.answers[46].write = false; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        transfers.answers = {};
        TransferManager manager(&params, drive, edited);
        RecordingSubscriber* subscriber = MakeSubscriber("s");
        manager.Subscribe(subscriber, {1, 40, 30, 46, 7, 21, 23});
        // The arrangement has to come before class 13 is created, since that is when the source
        // transfers are made. Removing the factory of class 40 later would have no effect on a
        // transfer that exists.
        c.arrange(manager);
        manager.GetTransfer(13);
        if (stepAndDirection.create)
            SetTransferFactory(40, std::move(stepAndDirection));
        // Drops the reads and creations of the setup, so that what follows is the work of
        // WriteSourceTransfers alone, including the check that it creates nothing.
        transfers.events.clear();
        told.clear();
        EXPECT_EQ(manager.WriteSourceTransfers(), c.result);
        // Whole blocks, in order; every later class still written.
        std::vector<int> written;
        for (const TransferEvent& e : transfers.Of('W')) {
            EXPECT_EQ(e.arg, 0);
            written.push_back(e.cls);
        }
        // With the factory removed during setup, class 40 stays absent even though the factory is
        // back by now: the write skips it and answers false rather than creating it.
        const bool has40 = manager.FindTransfer(40) != nullptr;
        std::vector<int> expected = {1};
        if (has40)
            expected.push_back(40);
        for (int cls : {30, 46, 7, 21, 23})
            expected.push_back(cls);
        EXPECT_EQ(written, expected);
        std::vector<std::string> expectedTold;
        for (int cls : expected) {
            // A failed write is attempted but not announced. In the third case 46 is therefore in
            // the written list and missing from the notifications, while 7, 21 and 23 appear in
            // both.
            if (transfers.answers[static_cast<std::size_t>(cls)].write)
                expectedTold.push_back("s written " + std::to_string(cls));
        }
        EXPECT_EQ(told, expectedTold);
        EXPECT_TRUE(transfers.Of('C').empty());
    }
}

// No source, or a source whose kind has no transfer class, counts as success because there is
// nothing to write.
TEST_F(TransferManagerTest, WriteDeviceTransfer)
{
    TransferManager manager(&params, drive, edited);
    EXPECT_TRUE(manager.WriteDeviceTransfer(nullptr));
    const ControlSource none(kSourceCurrentSense, 0);
    EXPECT_TRUE(manager.WriteDeviceTransfer(&none));
    EXPECT_TRUE(transfers.events.empty());

    RecordingSubscriber* subscriber = MakeSubscriber("s");
    manager.Subscribe(subscriber, {36});
    const ControlSource pwm(kSourcePwmAndDirection, 0);
    // Unlike WriteTransfer, this call creates the transfer when it is missing, so the very first
    // write already reaches class 36 and its subscriber.
    EXPECT_TRUE(manager.WriteDeviceTransfer(&pwm));
    EXPECT_NE(manager.FindTransfer(36), nullptr);
    EXPECT_EQ(transfers.Of('W'), (std::vector<TransferEvent>{{'W', 36, 0}}));
    EXPECT_EQ(told, std::vector<std::string>{"s written 36"});

    told.clear();
    transfers.answers[36].write = false;
    EXPECT_FALSE(manager.WriteDeviceTransfer(&pwm));
    EXPECT_TRUE(told.empty());
}

// Shared slots 3 and 4 hold the feedback sources, here mapped to classes 3 and 18, and they are
// handled in slot order. Both are reverted whatever their read answers, but just class 3, whose
// read answers true, is announced.
TEST_F(TransferManagerTest, RereadFeedbackSourceTransfers)
{
    Configuration().SetSource(3, ControlSource(kSourceAuxiliaryEncoder, 0));
    Configuration().SetSource(4, ControlSource(kSourceHallSensors, 0));
    transfers.answers[3].read = true;
    TransferManager manager(&params, drive, edited);
    manager.GetTransfer(13);
    RecordingSubscriber* subscriber = MakeSubscriber("s");
    manager.Subscribe(subscriber, {3, 18});
    transfers.events.clear();
    manager.RereadFeedbackSourceTransfers();
    const std::vector<TransferEvent> expected = {{'R', 3, 0}, {'V', 3, 0}, {'R', 18, 0}, {'V', 18, 0}};
    EXPECT_EQ(transfers.events, expected);
    EXPECT_EQ(told, std::vector<std::string>{"s read 3"});
}

TEST_F(TransferManagerTest, OperationsReachTheTransfer)
{
    transfers.answers[33].scale = 2.5;
    TransferManager manager(&params, drive, edited);
    // Nothing was created before this call: asking for a scale makes the transfer, which also lets
    // the write further down find one.
    EXPECT_EQ(manager.GetScale(33, 0x19000B), 2.5);
    manager.SetSelectEdited(33, 1);
    EXPECT_EQ(manager.GetTransfer(33)->GetSelectedModel(), edited);
    transfers.events.clear();
    EXPECT_TRUE(manager.ReadFromDrive(33, true));
    manager.RevertTransfer(33);
    EXPECT_TRUE(manager.WriteTransfer(33, true, false));
    // The argument of Q is the flag given to ReadFromDrive and that of W the first flag given to
    // WriteTransfer. The second write flag does not appear in the log.
    const std::vector<TransferEvent> expected = {{'Q', 33, 1}, {'V', 33, 0}, {'W', 33, 1}};
    EXPECT_EQ(transfers.events, expected);
}

// A false answer ends the round in both ApproveChange and the written notification, but with
// different effects: it vetoes the change in the former, while the write has already happened in
// the latter and stays true. A class without watchers counts as approved, whereas an event number
// outside the known ones gives false.
TEST_F(TransferManagerTest, Subscribers)
{
    struct Case {
        const char* name;
        std::function<bool(TransferManager&, std::map<std::string, RecordingSubscriber*>&)> act;
        bool result;
        std::vector<std::string> told;
    };
    // Subscribers are visited in the map's order (by address): the test
    // names them after that order.
    const std::vector<Case> cases = {
        {"a veto ends the approval",
         [](TransferManager& m, auto& s) {
             s["first"]->approve = false;
             return m.ApproveChange(33);
         },
         false,
         {"first approve 33"}},
        {"everyone approves",
         [](TransferManager& m, auto&) { return m.ApproveChange(33); },
         true,
         {"first approve 33", "second approve 33", "third approve 33"}},
        {"false from TransferWritten keeps the write true and later subscribers uninformed",
         [](TransferManager& m, auto& s) {
             // The transfer must exist first, because a write to a class that was never created
             // answers false and tells nobody.
             m.GetTransfer(33);
             s["first"]->written = false;
             return m.WriteTransfer(33, true, false);
         },
         true,
         {"first written 33"}},
        {"an unknown event", [](TransferManager& m, auto&) { return m.NotifySubscribers(33, 3); }, false, {}},
        {"a class nobody watches", [](TransferManager& m, auto&) { return m.NotifySubscribers(26, 0); }, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        told.clear();
        TransferManager manager(&params, drive, edited);
        std::vector<RecordingSubscriber*> made = {MakeSubscriber("a"), MakeSubscriber("b"), MakeSubscriber("c")};
        // Heap addresses differ from run to run, so the names are handed out after sorting. This
        // keeps the expected logs fixed although the visit order depends on the addresses.
        std::sort(made.begin(), made.end());
        std::map<std::string, RecordingSubscriber*> byName;
        const char* names[] = {"first", "second", "third"};
        for (std::size_t i = 0; i < made.size(); ++i) {
            made[i]->m_name = names[i];
            byName[names[i]] = made[i];
        }
        // Subscribed in reverse order: the visit order does not follow it.
        for (auto it = made.rbegin(); it != made.rend(); ++it)
            manager.Subscribe(*it, {33});
        told.clear();
        EXPECT_EQ(c.act(manager, byName), c.result);
        EXPECT_EQ(told, c.told);
    }
}

// Guards the notification loop against changes to the subscriber list while it runs. Whoever is
// removed before its turn is not told, and those behind it still are: second drops out and third
// is reached.
TEST_F(TransferManagerTest, ASubscriberMayUnsubscribeItselfAndAnotherWhileItIsTold)
{
    TransferManager manager(&params, drive, edited);
    std::vector<RecordingSubscriber*> made = {MakeSubscriber("a"), MakeSubscriber("b"), MakeSubscriber("c")};
    std::sort(made.begin(), made.end());
    const char* names[] = {"first", "second", "third"};
    for (std::size_t i = 0; i < made.size(); ++i) {
        made[i]->m_name = names[i];
        manager.Subscribe(made[i], {33});
    }
    RecordingSubscriber* first = made[0];
    RecordingSubscriber* second = made[1];
    first->whenTold = [&manager, first, second] {
        manager.Unsubscribe(first, nullptr);
        manager.Unsubscribe(second, nullptr);
    };
    EXPECT_TRUE(manager.ApproveChange(33));
    EXPECT_EQ(told, (std::vector<std::string>{"first approve 33", "third approve 33"}));
    // Unsubscribing hands ownership back, so the test deletes these two. The third is still
    // registered and goes with the manager.
    delete first;
    delete second;
}

// Subscriptions of one subscriber add up as a set of classes, and a null list in Unsubscribe means
// the whole set. Since s is unsubscribed completely at the end, deleting it by hand does not
// collide with the manager's own clean-up.
TEST_F(TransferManagerTest, SubscribeAndUnsubscribeLists)
{
    TransferManager manager(&params, drive, edited);
    RecordingSubscriber* s = MakeSubscriber("s");
    manager.GetTransfer(33);
    manager.GetTransfer(26);

    manager.Subscribe(s, {});
    EXPECT_TRUE(manager.ApproveChange(33));
    EXPECT_TRUE(told.empty());

    // Subscribed twice: told once.
    manager.Subscribe(s, {33, 33});
    manager.Subscribe(s, {33, 26});
    manager.ApproveChange(33);
    EXPECT_EQ(told, std::vector<std::string>{"s approve 33"});

    // Removing one class keeps the other; removing the last drops the entry.
    told.clear();
    const std::vector<int> only33 = {33};
    manager.Unsubscribe(s, &only33);
    manager.ApproveChange(33);
    manager.ApproveChange(26);
    EXPECT_EQ(told, std::vector<std::string>{"s approve 26"});
    const std::vector<int> only26 = {26};
    manager.Unsubscribe(s, &only26);
    told.clear();
    manager.ApproveChange(26);
    EXPECT_TRUE(told.empty());

    // Null removes the entry at once; the subscriber is never deleted by it.
    manager.Subscribe(s, {26, 33});
    manager.Unsubscribe(s, nullptr);
    manager.ApproveChange(26);
    EXPECT_TRUE(told.empty());
    EXPECT_TRUE(deleted.empty());
    // Not registered: nothing happens.
    manager.Unsubscribe(s, &only26);
    manager.Unsubscribe(s, nullptr);
    delete s;
}

TEST_F(TransferManagerTest, DestroyingTheManagerDeletesTheSubscribersStillRegistered)
{
    RecordingSubscriber* early = MakeSubscriber("early");
    {
        TransferManager manager(&params, drive, edited);
        manager.Subscribe(MakeSubscriber("one"), {33});
        manager.Subscribe(MakeSubscriber("two"), {26, 13});
        manager.Subscribe(early, {33});
        manager.Unsubscribe(early, nullptr);
        manager.GetTransfer(13);
    }
    // The manager's deletion order depends on addresses, so the names are sorted before comparing.
    // The subscriber registered for two classes must still appear once, as a second entry would
    // mean a double delete.
    std::sort(deleted.begin(), deleted.end());
    EXPECT_EQ(deleted, (std::vector<std::string>{"one", "two"}));
    // Deleted after the comparison, as its destructor would otherwise add a third name to the
    // list.
    delete early;
}

TEST_F(TransferManagerTest, ASubscriberThatUnsubscribesInItsDestructorIsSafe)
{
    // The view's usual form: it leaves the manager when it ends.
    struct SelfRemoving : RecordingSubscriber {
        SelfRemoving(TransferManager* m, std::vector<std::string>* log, std::vector<std::string>* deleted)
            : RecordingSubscriber("self", log, deleted),
              manager(m)
        {
        }
        // Runs while the manager is deleting its subscribers, so Unsubscribe is called back in the
        // middle of that clean-up. The manager must not lose its place or delete the object again,
        // which is why the name is expected exactly once.
        ~SelfRemoving() override { manager->Unsubscribe(this, nullptr); }
        TransferManager* manager;
    };
    {
        TransferManager manager(&params, drive, edited);
        manager.Subscribe(new SelfRemoving(&manager, &told, &deleted), {33});
    }
    EXPECT_EQ(deleted, std::vector<std::string>{"self"});
}

}  // namespace
