// The System Browser's nodes as tables against a source of the test's own:
// labels, visibility, rebuilds that keep the expanded branches, single-node
// refreshes, move and transfer notifications and failing readings.

#include <functional>
#include <map>
#include <set>

#include "MainFrameFixture.h"
#include "app/model/ControlBoardFirmwareSettings.h"
#include "app/model/ControlBoardSection.h"
#include "app/model/ControlBoardSettings.h"
#include "app/model/DriveModel.h"
#include "app/model/MotionEngineSettings.h"
#include "app/model/MotionSection.h"
#include "app/model/motion/AbsoluteIndex.h"
#include "app/model/motion/Jog.h"
#include "app/model/motion/MotionCache.h"
#include "app/model/motion/MoveSource.h"
#include "app/model/motion/RelativeIndex.h"
#include "app/model/transfer/TransferManager.h"
#include "app/shell/AppSystemBrowserSource.h"
#include "app/shell/SystemBrowserNavTree.h"
#include "platform/com/ComError.h"

namespace shell_test {
namespace {

// Drives the browser tree from a source whose answers are plain fields: a test changes a field,
// calls Rebuild, UpdateNode, Update or OnTransfer, and reads labels and visibility back from the
// tree. The tree keeps using the same source object, so a changed field shows at the next refresh
// and not before. The source also counts name readings and can throw, which tells a single-node
// refresh from a wider one and shows what a failed reading leaves behind. Later tests swap in the
// application's own source, transfer manager and frame tree.
class FakeSource : public ISystemBrowserSource {
public:
    bool IsProjectLoaded() override { return project; }
    std::string DriveName() override { return Read(driveName); }
    std::string MotorName() override { return Read(motorName); }
    std::string MotorSecondText() override { return Read(motorText); }
    // The group indexes the array directly, so it must lie between 0 and 3. In the visibility
    // table, zeroing group 0 hides the analog inputs node and zeroing group 3 hides the digital
    // outputs node.
    int IoGroupCount(int group) override { return Read(ioCounts[group]); }
    bool HasSignal(int kind, int index) override { return Read(signalSet.count({kind, index}) != 0); }
    bool LacksFeature(int feature) override { return Read(missing.count(feature) != 0); }
    int FirmwareNetworkKind() override { return Read(networkKind); }
    int NetworkFirstValue() override { return Read(networkValue); }
    bool ConfigurationOneEnabled() override { return Read(configurationOne); }
    bool GainSetOneEnabled() override { return Read(gainSetOne); }
    // Slot 4 is the one slot with a settable answer; other slots read 0. It decides whether node
    // 32914 is shown: 3 and 6 show it, 2 hides it.
    int SourceInSlot(int slot) override { return Read(slot == 4 ? velocitySource : 0); }
    bool SequencesEnabled() override { return Read(sequences); }
    bool MotionEngineSupported() override { return Read(engine); }
    // Fails on its own flag and does not go through Read, so a test can break the server values
    // while the names still read, or the other way round. A code that was not set answers 0.
    long ServerValue(long code) override
    {
        if (failServer)
            throw qvx::com::_com_error(E_FAIL);
        const auto found = server.find(code);
        return found == server.end() ? 0 : found->second;
    }
    std::string IndexName(int number) override
    {
        // Counted before Read can throw, so a failed attempt counts too. The map is keyed by
        // number: its size tells how many different indexes were read, its values how often.
        ++indexReads[number];
        return Read(indexNames.count(number) ? indexNames[number] : std::string());
    }
    std::string SequenceName(int number) override
    {
        ++sequenceReads[number];
        // Runs while the tree is still waiting for the name, which lets a test send a notification
        // from the middle of a refresh.
        if (onSequenceRead)
            onSequenceRead();
        return Read(sequenceNames.count(number) ? sequenceNames[number] : std::string());
    }
    // The hook replaces the pointer comparison when it is set. Without it, the move stored in
    // indexMove yields indexMoveNumber and another move yields -1, meaning that it is no index.
    int IndexNumberOf(qvx_drive::Move* move) override
    {
        if (indexNumberOf)
            return indexNumberOf(move);
        return move == indexMove ? indexMoveNumber : -1;
    }

    // The common gate for the model readings. The argument is worked out before the call, so a
    // failing reading still has its side effects, such as the read counters, but delivers no
    // value.
    template <class T>
    T Read(T value)
    {
        if (failModel)
            throw qvx::com::_com_error(E_FAIL);
        return value;
    }

    bool project = true;
    std::string driveName = "Axis 1", motorName = "M1", motorText;
    int ioCounts[4] = {1, 1, 1, 1};
    // The pairs are kind and index. Pair 9, 0 keeps the encoder output node 3370 shown and pair
    // 10, 0 the extended I/O node 1254; a test hides one of them by erasing its pair.
    std::set<std::pair<int, int>> signalSet{{9, 0}, {10, 0}};
    std::set<int> missing;
    int networkKind = 1, networkValue = 0, velocitySource = 3;
    bool configurationOne = true, gainSetOne = true, sequences = true, engine = true;
    std::map<long, long> server;
    bool failServer = false, failModel = false;
    std::map<int, std::string> indexNames, sequenceNames;
    std::map<int, int> indexReads, sequenceReads;
    qvx_drive::Move* indexMove = nullptr;
    int indexMoveNumber = -1;
    std::function<int(qvx_drive::Move*)> indexNumberOf;
    std::function<void()> onSequenceRead;
};

class SystemBrowserTest : public MainFrameTest {
protected:
    void SetUp() override
    {
        MainFrameTest::SetUp();
        app = StartFrame();
        ASSERT_NE(app->Frame(), nullptr);
    }
    void TearDown() override
    {
        // The tree goes first because its parent is the application's frame, which must still
        // exist while the tree is taken down. The base class tears down last, after the
        // application has exited.
        tree.reset();
        if (app)
            app->ExitInstance();
        app.reset();
        MainFrameTest::TearDown();
    }
    // Replaces the tree of an earlier call. The check is an EXPECT because an ASSERT returns
    // without a value and so does not compile in a function that returns a reference.
    CSystemBrowserNavTree& Make()
    {
        tree = std::make_unique<CSystemBrowserNavTree>(source);
        EXPECT_TRUE(tree->CreateTree(0, CRect(0, 0, 160, 400), app->Frame(), 9358));
        return *tree;
    }
    // The labels of the shown items, depth first.
    std::vector<std::string> Labels() const
    {
        std::vector<std::string> out;
        // The lambda calls itself through the captured std::function. The loop takes the siblings
        // and the recursion the children, so a parent comes before its branch. Collapsed branches
        // are listed too, since items are walked whether or not they are expanded.
        std::function<void(HTREEITEM)> walk = [&](HTREEITEM item) {
            for (; item; item = tree->GetNextSiblingItem(item)) {
                out.push_back(tree->GetItemText(item));
                walk(tree->GetChildItem(item));
            }
        };
        walk(tree->GetRootItem());
        return out;
    }
    bool Shown(int command) const { return tree->ItemOf(tree->FindNode(command)) != nullptr; }
    // The placeholder keeps a node without an item apart from one whose label is empty.
    std::string Label(int command) const
    {
        HTREEITEM item = tree->ItemOf(tree->FindNode(command));
        return item ? tree->GetItemText(item) : std::string("(hidden)");
    }

    // Members are destroyed in reverse order, so even without TearDown the tree would go before
    // the source it reads from and the application that owns its parent window.
    std::unique_ptr<FrameApp> app;
    FakeSource source;
    std::unique_ptr<CSystemBrowserNavTree> tree;
};

TEST_F(SystemBrowserTest, EightyNodesAndWithoutAProjectOnlyTheNotice)
{
    Make();
    // The default field values are chosen so that each node is shown, which makes the node count
    // and the label count equal. Tests that hide something start from this full tree.
    EXPECT_EQ(tree->GetNodes().size(), 80u);
    EXPECT_EQ(Labels().size(), 80u);
    source.project = false;
    tree->Rebuild();
    EXPECT_EQ(Labels(), (std::vector<std::string>{"Project is not loaded"}));
}

TEST_F(SystemBrowserTest, DriveAndMotorLabels)
{
    Make();
    // The name is trimmed, and a name that is empty or contains "Default" gives way to the node's
    // own text: " Axis 1 " becomes "Axis 1" and "My Default drive" becomes "Drive".
    const std::pair<const char*, const char*> drives[] = {
        {"Axis 1", "Axis 1"}, {" Axis 1 ", "Axis 1"}, {"", "Drive"}, {"My Default drive", "Drive"}};
    for (const auto& [name, label] : drives) {
        source.driveName = name;
        tree->UpdateNode(32981);
        EXPECT_EQ(Label(32981), label) << name;
    }
    const struct {
        const char* name;
        const char* text;
        // Name and second text are joined with " - " and replaced independently. An empty name
        // with "fast" gives "Motor - fast", while the second text "Default" is dropped together
        // with its separator and leaves "M1".
        const char* label;
    } motors[] = {{"M1", "", "M1"},
                  {"M1", "fast", "M1 - fast"},
                  {"", "fast", "Motor - fast"},
                  {"Default motor", "", "Motor"},
                  {"M1", "Default", "M1"}};
    for (const auto& row : motors) {
        source.motorName = row.name;
        source.motorText = row.text;
        tree->UpdateNode(32982);
        EXPECT_EQ(Label(32982), row.label) << row.name << "/" << row.text;
    }
}

TEST_F(SystemBrowserTest, NodeVisibilityAsATable)
{
    Make();
    // Each row changes a fresh source and lists just the nodes it is about. The other nodes are
    // not checked, so a row does not claim that they stay as they were.
    const struct {
        const char* what;
        std::function<void(FakeSource&)> set;
        std::vector<std::pair<int, bool>> shown;
    } rows[] = {
        {"defaults", [](FakeSource&) {}, {{1632, true}, {1645, true}, {32877, true}, {32883, true}, {32885, true}}},
        {"0x30010 = 3", [](FakeSource& s) { s.server[0x30010] = 3; }, {{1632, false}, {1645, false}}},
        {"0x30010 bit 2", [](FakeSource& s) { s.server[0x30010] = 4 | 1; }, {{1632, false}}},
        {"0x30010 = 1", [](FakeSource& s) { s.server[0x30010] = 1; }, {{1632, true}, {1645, true}}},
        {"option 2 shows phase detect",
         [](FakeSource& s) {
             // The value 3 alone hides both 1632 and 1645, as the second row shows. Adding the
             // option brings back 1645 and leaves 1632 hidden.
             s.server[0x30010] = 3;
             s.server[0x2C000C] = 2;
         },
         {{1632, false}, {1645, true}}},
        {"0x2D0003 bit 1", [](FakeSource& s) { s.server[0x2D0003] = 2; }, {{1645, false}}},
        {"hardware type 2", [](FakeSource& s) { s.server[0x2C000B] = 2; }, {{32877, false}}},
        {"kind 3", [](FakeSource& s) { s.networkKind = 3; }, {{32883, true}, {32884, true}, {32885, false}}},
        {"kind 5", [](FakeSource& s) { s.networkKind = 5; }, {{32883, true}, {32884, true}}},
        {"kind 6", [](FakeSource& s) { s.networkKind = 6; }, {{32883, true}, {32884, true}}},
        {"kind 4", [](FakeSource& s) { s.networkKind = 4; }, {{32883, false}, {32884, false}}},
        {"kind 4, value 4",
         [](FakeSource& s) {
             // Kind 4 depends on the first network value: with 0 the nodes 32883 and 32884 are
             // hidden, as in the row before, and with 4 they are shown. Node 32885 stays hidden.
             s.networkKind = 4;
             s.networkValue = 4;
         },
         {{32883, true}, {32884, true}, {32885, false}}},
        {"kind 2", [](FakeSource& s) { s.networkKind = 2; }, {{32883, false}, {32884, false}}},
        {"kind 0", [](FakeSource& s) { s.networkKind = 0; }, {{32883, false}}},
        {"kind 7", [](FakeSource& s) { s.networkKind = 7; }, {{32883, false}, {32885, false}}},
        {"configuration 1 off", [](FakeSource& s) { s.configurationOne = false; }, {{32907, false}, {32909, true}}},
        {"gain set 1 off", [](FakeSource& s) { s.gainSetOne = false; }, {{32909, false}, {32907, true}}},
        {"velocity source 6", [](FakeSource& s) { s.velocitySource = 6; }, {{32914, true}}},
        {"velocity source 2", [](FakeSource& s) { s.velocitySource = 2; }, {{32914, false}}},
        {"no engine",
         [](FakeSource& s) { s.engine = false; },
         {{1155, false}, {1156, false}, {32973, false}, {3380, false}, {3440, false}, {1237, false}}},
        {"no sequences", [](FakeSource& s) { s.sequences = false; }, {{3380, false}, {1240, false}, {3441, true}}},
        {"no analog inputs", [](FakeSource& s) { s.ioCounts[0] = 0; }, {{1233, false}, {1234, true}}},
        {"no digital outputs", [](FakeSource& s) { s.ioCounts[3] = 0; }, {{1236, false}}},
        {"feature 13 lacking", [](FakeSource& s) { s.missing.insert(13); }, {{1253, false}}},
        {"no extended I/O",
         [](FakeSource& s) {
             s.signalSet.erase({10, 0});
         },
         {{1254, false}, {3370, true}}},
        {"no encoder output",
         [](FakeSource& s) {
             s.signalSet.erase({9, 0});
         },
         {{3370, false}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // Assigns into the existing object instead of making another, because the tree holds on to
        // this one. It also clears what the previous row set.
        source = FakeSource{};
        row.set(source);
        tree->Rebuild();
        for (const auto& [command, shown] : row.shown) {
            EXPECT_EQ(Shown(command), shown) << command;
        }
    }
}

TEST_F(SystemBrowserTest, RefreshesKeepTheExpandedBranchesAndRebuildOnlyWhenShownChanges)
{
    Make();
    // The Tuning node is found by its position in the node list, so the label check below stops
    // the test if the list is reordered.
    HTREEITEM tuning = tree->ItemOf(tree->GetNodes()[33].get());
    ASSERT_NE(tuning, nullptr);
    ASSERT_EQ(tree->GetItemText(tuning), "Tuning");
    HTREEITEM filters =
        tree->ItemOf(tree->FindNode(32914)) ? tree->GetParentItem(tree->ItemOf(tree->FindNode(32914))) : nullptr;
    ASSERT_NE(filters, nullptr);
    tree->Expand(filters, TVE_COLLAPSE);
    tree->Expand(tuning, TVE_EXPAND);
    HTREEITEM motor = tree->ItemOf(tree->FindNode(32982));
    tree->Expand(motor, TVE_COLLAPSE);

    // A label change alone: no rebuild.
    int rebuilds = tree->GetRebuildCount();
    source.driveName = "Axis 7";
    tree->UpdateNode(32981);
    EXPECT_EQ(tree->GetRebuildCount(), rebuilds);
    EXPECT_EQ(Label(32981), "Axis 7");

    // A node that turns hidden: a rebuild, the user's branches as they were.
    source.networkKind = 2;
    tree->OnTransfer(27);
    EXPECT_GT(tree->GetRebuildCount(), rebuilds);
    EXPECT_FALSE(Shown(32883));
    // The items are looked up again, since handles taken before a rebuild may no longer name an
    // item of the tree.
    tuning = tree->ItemOf(tree->GetNodes()[33].get());
    EXPECT_TRUE(tree->GetItemState(tuning, TVIS_EXPANDED) & TVIS_EXPANDED);
    filters = tree->GetParentItem(tree->ItemOf(tree->FindNode(32914)));
    EXPECT_TRUE(tree->GetItemState(filters, TVIS_EXPANDED) & TVIS_EXPANDED) << "expanded as the user had it";

    // Transfer class 26 refreshes the Motor node.
    source.motorName = "Servo";
    tree->OnTransfer(26);
    EXPECT_EQ(Label(32982), "Servo");
    tree->OnTransfer(99);
    EXPECT_EQ(Label(32982), "Servo");
}

TEST_F(SystemBrowserTest, MoveNotificationsRefreshIndexOrSequenceNodes)
{
    Make();
    // The object is made as index 0 while the source reports it as 5. The label changing on node
    // 3445, which is 3440 + 5, shows that the tree asks the source for the number.
    qvx_drive::AbsoluteIndex move(0);
    source.indexMove = &move;
    source.indexMoveNumber = 5;
    source.indexNames[5] = "Pick";
    // Building the tree may have read names already. Clearing the counters leaves just the
    // readings that the notification causes.
    source.indexReads.clear();
    source.sequenceReads.clear();
    tree->Update(nullptr, source.indexMove);
    EXPECT_EQ(Label(3445), "Pick");
    EXPECT_EQ(source.indexReads.size(), 1u) << "only its node";
    EXPECT_TRUE(source.sequenceReads.empty());

    // Without a move (the program reloaded from the drive): every sequence
    // and every index node, so a name the drive does not hold is gone.
    source.sequenceNames[2] = "Cycle";
    source.indexNames.erase(5);
    source.indexReads.clear();
    tree->Update(nullptr, nullptr);
    // Sixteen different numbers for sequences and sixteen for indexes mean that both groups were
    // read in full. Index 5 now has an empty name and falls back to its node text "Index 5".
    EXPECT_EQ(source.sequenceReads.size(), 16u);
    EXPECT_EQ(Label(1239), "Cycle");
    EXPECT_EQ(source.indexReads.size(), 16u);
    EXPECT_EQ(Label(3445), "Index 5");

    // The tree's own loading of the motion cache notifies moves: those do
    // not refresh the sequences again.
    int nested = 0;
    source.sequenceReads.clear();
    source.onSequenceRead = [&] {
        EXPECT_TRUE(tree->IsSuppressingMoves());
        // Sends one notification from inside the reading of sequence 3. The counter stops it from
        // sending more, so a tree that did not suppress the move would fail the check below
        // instead of recursing without end.
        if (nested++ == 0)
            tree->Update(nullptr, nullptr);
    };
    tree->UpdateNode(1240);
    EXPECT_EQ(source.sequenceReads.size(), 1u);
    // The suppression must end with the refresh, or later moves would go unnoticed.
    EXPECT_FALSE(tree->IsSuppressingMoves());
}

// The application's reading names an index by its number: a move source
// announcing index 3 refreshes the node of index 3 alone.
TEST_F(SystemBrowserTest, AnIndexAnnouncedByAMoveSourceRefreshesItsNode)
{
    Make();
    CAppSystemBrowserSource appSource(*app);
    // Combines the application's real mapping from move to number with the fake's names and
    // counters.
    source.indexNumberOf = [&](qvx_drive::Move* move) { return appSource.IndexNumberOf(move); };
    qvx_drive::RelativeIndex index(3);
    // The jog carries the same number as the index, so the -1 below shows that the kind of move
    // decides and not its number.
    qvx_drive::Jog jog(3);
    EXPECT_EQ(appSource.IndexNumberOf(&jog), -1);
    EXPECT_EQ(appSource.IndexNumberOf(nullptr), -1);

    kv_ii::MoveSource announcer;
    kv_ii::RegisterMoveSource(&announcer);
    source.indexNames[3] = "Feed";
    source.indexReads.clear();
    source.sequenceReads.clear();
    announcer.SetMove(&index);
    EXPECT_EQ(Label(3443), "Feed");
    // Compares the whole map: index 3 was read once and no other index was read.
    EXPECT_EQ(source.indexReads, (std::map<int, int>{{3, 1}}));
    EXPECT_TRUE(source.sequenceReads.empty());

    // A jog is no index: nothing is refreshed.
    source.indexReads.clear();
    announcer.SetMove(&jog);
    EXPECT_TRUE(source.indexReads.empty());
    EXPECT_TRUE(source.sequenceReads.empty());
    // The announcer is a local object, so it has to leave the registration before the test body
    // ends.
    kv_ii::UnregisterMoveSource(&announcer);
}

TEST_F(SystemBrowserTest, AFailingReadingLeavesTheTreeCompleteAndDrawable)
{
    Make();
    std::vector<std::string> reported;
    // Collects the reports in a local list in place of the fixture's, so that the expected
    // failures can be counted.
    SetHandlerFaultReporter([&](const std::string&, const std::string& what) { reported.push_back(what); });
    source.failServer = true;
    tree->Rebuild();
    EXPECT_TRUE(Shown(1632)) << "a failed decision counts as shown";
    EXPECT_TRUE(Shown(32877));
    EXPECT_EQ(Labels().size(), 80u);
    // A rebuild that is cut short by an exception must not leave the widget with painting switched
    // off.
    EXPECT_TRUE(tree->GetWidget()->updatesEnabled());
    EXPECT_EQ(reported.size(), 1u) << "once for the rebuild";
    source.failServer = false;
    source.failModel = true;
    source.driveName = "Axis 9";
    // The source already holds "Axis 9", but reading it throws, so the node keeps its last good
    // label and one more report is added.
    tree->UpdateNode(32981);
    EXPECT_EQ(Label(32981), "Axis 1") << "the label stays";
    EXPECT_EQ(reported.size(), 2u);
    // Puts back a reporter that fills the fixture's list. The one above refers to a local vector
    // and must not be called after this test ends.
    SetHandlerFaultReporter(
        [this](const std::string& where, const std::string& what) { faults.push_back(where + ": " + what); });
}

TEST_F(SystemBrowserTest, TheProjectSubscriberFollowsTransfersOfTheApplicationsManager)
{
    // Built by hand because Make passes no transfer manager. With one, notifications sent through
    // the manager reach the tree without a direct call to OnTransfer.
    tree = std::make_unique<CSystemBrowserNavTree>(source, [this] { return app->GetTransferManager(); });
    ASSERT_TRUE(tree->CreateTree(0, CRect(0, 0, 160, 400), app->Frame(), 9358));
    ASSERT_TRUE(tree->HasProjectSubscriber()) << "made for the Drive node";
    qvx_drive::TransferManager* manager = app->GetTransferManager();
    ASSERT_NE(manager, nullptr);
    source.motorName = "Servo";
    source.driveName = "Axis 3";
    // Both names have changed in the source, but class 26 refreshes the Motor node alone. The
    // Drive node waits for class 44, sent below.
    manager->NotifySubscribers(26, qvx_drive::TransferManager::kEventRead);
    EXPECT_EQ(Label(32982), "Servo");
    EXPECT_EQ(Label(32981), "Axis 1") << "class 44 was not told";
    manager->NotifySubscribers(44, qvx_drive::TransferManager::kEventWritten);
    EXPECT_EQ(Label(32981), "Axis 3");
    // The tree ends first: its subscriber leaves the manager.
    tree.reset();
    // Nothing is left to check but that the call returns: a subscriber still registered here would
    // belong to a destroyed tree.
    manager->NotifySubscribers(26, qvx_drive::TransferManager::kEventRead);
}

TEST_F(SystemBrowserTest, SelectingANodeOpensItsView)
{
    FrameUnderTest* frame = app->Frame();
    app->SetProjectActive(1);
    // Uses the tree that the frame itself owns; the fixture's tree stays empty in this test.
    CSystemBrowserNavTree* browser = frame->GetSystemBrowserTree();
    ASSERT_NE(browser, nullptr);
    browser->Rebuild();
    HTREEITEM settings = browser->ItemOf(browser->FindNode(32807));
    ASSERT_NE(settings, nullptr);
    // Drops openings recorded earlier, so the list holds just what the selection causes.
    frame->opened.clear();
    browser->SelectItem(settings);
    PumpEvents();
    EXPECT_EQ(frame->opened, (std::vector<UINT>{649}));
    faults.clear();
}

// The program's own reading names its sequences from the application's
// motion cache: a named sequence by its name, another by its number.
TEST_F(SystemBrowserTest, TheProgramNamesItsSequencesFromTheMotionCache)
{
    qvx_drive::MotionCache* cache = app->GetMotionCache();
    ASSERT_NE(cache, nullptr);
    cache->GetSequence(1, 2)->SetName("Fill");
    // The result is ignored on purpose: asking for the sequence puts it into the cache without a
    // name, so it is later called "Sequence 3".
    cache->GetSequence(1, 3);
    // The first argument is the area. The same number in area 0 must not leak into the sequence
    // names, which come from area 1.
    cache->GetSequence(0, 5)->SetName("An index");
    CAppSystemBrowserSource appSource(*app);
    EXPECT_EQ(appSource.SequenceName(2), "Fill");
    EXPECT_EQ(appSource.SequenceName(3), "Sequence 3");
    EXPECT_EQ(appSource.SequenceName(5), "") << "area 1 holds no sequence 5";
    EXPECT_EQ(appSource.SequenceName(16), "");

    // A drive with a motion engine whose sequences are enabled.
    qvx_drive::TransferManager* manager = app->GetTransferManager();
    qvx_drive::DriveModel* values = app->GetDriveValuesModel();
    ASSERT_NE(manager, nullptr);
    ASSERT_NE(values, nullptr);
    for (int cls : {8, 9, 24})
        manager->EnsureTransfer(cls);
    values->GetControlBoard().GetBoard().SetResourceCount(0, 1);
    values->GetControlBoard().GetBoard().SetResourceCount(3, 1);
    values->GetControlBoard().GetFirmware().SetMissingFeatures(0);
    values->GetMotion().GetMotionEngine().SetBoardByte16(1);

    app->SetProjectActive(1);
    CSystemBrowserNavTree* browser = app->Frame()->GetSystemBrowserTree();
    ASSERT_NE(browser, nullptr);
    browser->Rebuild();
    // The fixture's Label looks at its own tree, which is not made here, so this one asks the
    // frame's tree.
    auto label = [&](int command) {
        HTREEITEM item = browser->ItemOf(browser->FindNode(command));
        return item ? browser->GetItemText(item) : std::string("(hidden)");
    };
    EXPECT_EQ(label(1237 + 2), "Fill");
    EXPECT_EQ(label(1237 + 3), "Sequence 3");
    // The source answers an empty name for 5, so this text comes from the node, whereas "Sequence
    // 3" above comes from the source.
    EXPECT_EQ(label(1237 + 5), "Sequence 5") << "a sequence the cache does not hold keeps its node text";
    faults.clear();
}

}  // namespace
}  // namespace shell_test
