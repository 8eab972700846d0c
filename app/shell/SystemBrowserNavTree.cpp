/*
 * Builds the tree once from a fixed table plus sixteen index and sixteen sequence nodes, and
 * afterwards changes only labels and visibility. Motion definition changes arrive at Update, and
 * transfers reach OnTransfer through the project subscriber. Both pick nodes by command number and
 * call UpdateNode, while UpdateNodeState holds the rule for each command and reads what it needs
 * from the source. The project subscriber is made on demand when the Drive or Motor node is worked
 * out, and either the tree or the transfer manager may end first.
 */
#include "app/shell/SystemBrowserNavTree.h"

#include <cstdio>
#include <utility>

#include "app/model/motion/MoveSource.h"
#include "app/model/transfer/TransferManager.h"
#include "app/resources/MainFrameResources.h"
#include "platform/ui/ResourceTable.h"

namespace {

struct NodeRow {
    const char* label;
    int level;
    int image;
    int command;
};

// Rows stand in tree order, children below their parent, and the image numbers run from 0 to 46
// with the rows. Indexes has to stay last, because the constructor adds the level 3 index nodes
// straight after it. Command -1 marks a heading; UpdateNodeState has no rule for it, so it stays
// visible.
constexpr NodeRow kNodes[] = {
    {"Drive", 1, 0, 32981},
    {"Settings", 2, 1, 32807},
    {"Configuration 0", 2, 2, 32906},
    {"Configuration 1", 2, 3, 32907},
    {"Loop Feedback", 2, 4, 1738},
    {"Encoder Output", 2, 5, 3370},
    {"Power-up", 2, 6, 1232},
    {"Motor", 1, 7, 32982},
    {"Parameters", 2, 8, 1022},
    {"AutoComm", 2, 9, 1632},
    {"Phase Detect", 2, 10, 1645},
    {"Inputs / Outputs", 1, 11, -1},
    {"Analog Inputs", 2, 12, 1233},
    {"Analog Outputs", 2, 13, 1234},
    {"Digital Inputs", 2, 14, 1235},
    {"Digital Outputs", 2, 15, 1236},
    {"Programmable Limit Switch", 2, 16, 1253},
    {"Extended I/O", 2, 17, 1254},
    {"Limits", 1, 18, -1},
    {"Current", 2, 19, 1227},
    {"Velocity", 2, 20, 1228},
    {"Position", 2, 21, 1229},
    {"Stop", 2, 22, 1231},
    {"Voltage", 2, 23, 1226},
    {"Temperature", 2, 24, 1230},
    {"Events", 1, 25, -1},
    {"Basic", 2, 26, 1057},
    {"Advanced", 2, 27, 1005},
    {"Network", 1, 28, -1},
    {"Settings", 2, 29, 32877},
    {"RPDO", 2, 30, 32883},
    {"TPDO", 2, 31, 32884},
    {"Events", 2, 32, 32885},
    {"Tuning", 1, 33, -1},
    {"Current Loop Gains", 2, 34, 1019},
    {"Gain Set 0 (P,V)", 2, 35, 32908},
    {"Gain Set 1 (P,V)", 2, 36, 32909},
    {"Filters", 2, 37, -1},
    {"Velocity Feedback", 3, 38, 32914},
    {"Custom", 3, 39, 32916},
    {"Advanced Settings", 2, 40, 32910},
    {"Base Motion", 1, 41, -1},
    {"Home", 2, 42, 3368},
    {"Jog", 2, 43, 3386},
    {"Motion Engine", 1, 44, 1156},
    {"Settings", 2, 45, 32973},
    {"Indexes", 2, 46, 1155},
};

constexpr int kFirstIndex = 3440;
// Sixteen numbers follow each base: indexes take 3440 to 3455, sequences 1237 to 1252. The next
// number, 1253, already belongs to the Programmable Limit Switch row, so the sequence range cannot
// grow in place.
constexpr int kFirstSequence = 1237;

std::string Trim(const std::string& text)
{
    const auto begin = text.find_first_not_of(" \t\r\n");
    if (begin == std::string::npos)
        return {};
    const auto end = text.find_last_not_of(" \t\r\n");
    return text.substr(begin, end - begin + 1);
}

bool Usable(const std::string& text)
{
    // The match is by case and at any position: "Default Motor" is refused, "default" passes.
    return !text.empty() && text.find("Default") == std::string::npos;
}

std::string Numbered(const char* format, int n)
{
    char text[32];
    std::snprintf(text, sizeof text, format, n);
    return text;
}

}  // namespace

class CSystemBrowserNavTree::ProjectSubscriber : public qvx_drive::ITransferSubscriber {
public:
    explicit ProjectSubscriber(CSystemBrowserNavTree* tree) : m_tree(tree) {}
    ~ProjectSubscriber() override
    {
        if (m_tree)
            m_tree->m_subscriber = nullptr;
    }
    bool ApproveChange(int) override { return true; }
    bool TransferWritten(int cls) override
    {
        if (m_tree)
            m_tree->OnTransfer(cls);
        return true;
    }
    bool TransferRead(int cls) override
    {
        if (m_tree)
            m_tree->OnTransfer(cls);
        return true;
    }
    CSystemBrowserNavTree* m_tree;
};

CSystemBrowserNavTree::CSystemBrowserNavTree(ISystemBrowserSource& source, ManagerOf manager)
    : m_source(source),
      m_managerOf(std::move(manager))
{
    m_images.Create(16, 16, ILC_COLOR24 | ILC_MASK, 0, 0);
    m_images.Add(CResourceTable::Instance().FindImage(kv_resources::IDB_SYSTEM_BROWSER), RGB(255, 0, 255));
    for (const NodeRow& row : kNodes)
        AddNode(row.label, row.level, row.image, row.command);
    for (int n = 0; n < 16; ++n)
        AddNode(Numbered("Index %d", n), 3, 46, kFirstIndex + n);
    AddNode("Sequences", 2, 47, 3380);
    for (int n = 0; n < 16; ++n)
        AddNode(Numbered("Sequence %d", n), 3, 47, kFirstSequence + n);
    // Registered last, so that a move notification finds all 80 nodes in place.
    kv_ii::RegisterMoveSubscriber(this);
}

CSystemBrowserNavTree::~CSystemBrowserNavTree()
{
    kv_ii::UnregisterMoveSubscriber(this);
    if (ProjectSubscriber* subscriber = m_subscriber) {
        // Both links are cut before the delete, so the subscriber's destructor does not write back
        // into a tree being destroyed. Unsubscribing matters too: a manager deletes what it still
        // holds when it ends, which would be a second delete.
        m_subscriber = nullptr;
        subscriber->m_tree = nullptr;
        // Still subscribed: the manager that has it is alive.
        if (m_manager)
            m_manager->Unsubscribe(subscriber, nullptr);
        delete subscriber;
    }
}

const std::vector<int>& CSystemBrowserNavTree::SubscribedClasses()
{
    static const std::vector<int> classes{13, 11, 18, 26, 27, 44};
    return classes;
}

void CSystemBrowserNavTree::EnsureProjectSubscriber()
{
    // An empty ManagerOf is tested first because calling an empty std::function throws. If there
    // is no manager yet, nothing is kept and the next pass over the Drive or Motor node tries
    // again.
    if (m_subscriber || !m_managerOf)
        return;
    // A manager that ended deleted the subscriber with it; the next one
    // gets a new subscriber.
    qvx_drive::TransferManager* manager = m_managerOf();
    if (!manager)
        return;
    m_manager = manager;
    m_subscriber = new ProjectSubscriber(this);
    m_manager->Subscribe(m_subscriber, SubscribedClasses());
}

bool CSystemBrowserNavTree::IsProjectLoaded() const
{
    return m_source.IsProjectLoaded();
}

void CSystemBrowserNavTree::Update(kv_ii::MoveSource*, qvx_drive::Move* move)
{
    if (move) {
        const int number = m_source.IndexNumberOf(move);
        // A notification with a move refreshes one index node at most; -1 or a number above 15 is
        // ignored.
        if (number >= 0 && number < 16)
            UpdateNode(kFirstIndex + number);
        return;
    }
    // Reading a name in UpdateNodeState can load the motion cache, and a notification raised by
    // that load would start this refresh of 32 nodes again from inside itself.
    if (m_suppressMoves)
        return;
    for (int n = 0; n < 16; ++n)
        UpdateNode(kFirstSequence + n);
    // A notification without a move also follows a reload of the program
    // from the drive: an index name that never reached the drive is gone.
    for (int n = 0; n < 16; ++n)
        UpdateNode(kFirstIndex + n);
}

void CSystemBrowserNavTree::OnTransfer(int cls)
{
    switch (cls) {
    case 11:
    case 18:
        UpdateNode(1632);
        UpdateNode(1645);
        break;
    case 13:
        UpdateNode(32914);
        break;
    case 26:
        UpdateNode(32982);
        break;
    case 27:
        UpdateNode(32883);
        UpdateNode(32884);
        UpdateNode(32885);
        break;
    case 44:
        UpdateNode(32981);
        break;
    default:
        break;
    }
}

bool CSystemBrowserNavTree::AutoCommHidden()
{
    // Hidden for exactly 3 or whenever bit 2 is set: 3, 4 and 6 hide the node, 1, 2 and 11 do not.
    const long value = m_source.ServerValue(0x30010);
    return value == 3 || (value & 4) != 0;
}

// Returns whether the node is shown and, for nodes named from the drive, sets the text first. An
// error thrown by the source passes on to the caller.
bool CSystemBrowserNavTree::UpdateNodeState(CWorkspaceObj& node)
{
    const int command = CommandOf(node);
    switch (command) {
    case 32981: {
        EnsureProjectSubscriber();
        const std::string name = Trim(m_source.DriveName());
        node.m_text = Usable(name) ? name : "Drive";
        return true;
    }
    case 32982: {
        EnsureProjectSubscriber();
        const std::string name = Trim(m_source.MotorName());
        std::string label = Usable(name) ? name : "Motor";
        const std::string second = Trim(m_source.MotorSecondText());
        // The second text is added even when the name fell back: an unusable name with the second
        // text "X1" gives "Motor - X1".
        if (Usable(second))
            label += " - " + second;
        node.m_text = label;
        return true;
    }
    case 1233:
    case 1234:
    case 1235:
    case 1236:
        return m_source.IoGroupCount(command - 1233) != 0;
    case 1253:
        return !m_source.LacksFeature(13);
    case 1254:
        return m_source.HasSignal(10, 0);
    case 3370:
        return m_source.HasSignal(9, 0);
    case 1632:
        return !AutoCommHidden();
    case 1645: {
        // Bit 1 hides the node whatever the option is. Otherwise an option other than 0 and 3
        // shows it, and 0 or 3 makes it follow the AutoComm node.
        if (m_source.ServerValue(0x2D0003) & 2)
            return false;
        const long option = m_source.ServerValue(0x2C000C);
        return (option != 0 && option != 3) || !AutoCommHidden();
    }
    case 32877:
        return m_source.ServerValue(0x2C000B) != 2;
    case 32883:
    case 32884: {
        const int kind = m_source.FirmwareNetworkKind();
        if (kind == 1 || kind == 3 || kind == 5 || kind == 6)
            return true;
        // The network settings are read for kind 4 alone; kinds such as 0 and 2 hide the node
        // without that reading.
        return kind == 4 && m_source.NetworkFirstValue() == 4;
    }
    case 32885:
        return m_source.FirmwareNetworkKind() == 1;
    case 32907:
        return m_source.ConfigurationOneEnabled();
    case 32909:
        return m_source.GainSetOneEnabled();
    case 32914: {
        const int source = m_source.SourceInSlot(4);
        return source == 3 || source == 6;
    }
    case 1155:
    case 1156:
    case 32973:
        return m_source.MotionEngineSupported();
    case 3380:
        return m_source.MotionEngineSupported() && m_source.SequencesEnabled();
    default:
        break;
    }
    if (command >= kFirstSequence && command < kFirstSequence + 16) {
        if (!m_source.MotionEngineSupported() || !m_source.SequencesEnabled())
            return false;
        m_suppressMoves = true;
        // Clears the flag on every way out, so that an exception from the source cannot leave
        // later notifications suppressed.
        struct Release {
            bool& flag;
            ~Release() { flag = false; }
        } release{m_suppressMoves};
        const std::string name = m_source.SequenceName(command - kFirstSequence);
        if (!name.empty())
            node.m_text = name;
        return true;
    }
    if (command >= kFirstIndex && command < kFirstIndex + 16) {
        if (!m_source.MotionEngineSupported())
            return false;
        const int number = command - kFirstIndex;
        // The numbered label is set before the name is read, so an index whose name is gone falls
        // back to it: command 3445 gives number 5 and "Index 5".
        node.m_text = Numbered("Index %d", number);
        m_suppressMoves = true;
        struct Release {
            bool& flag;
            ~Release() { flag = false; }
        } release{m_suppressMoves};
        const std::string name = m_source.IndexName(number);
        if (!name.empty())
            node.m_text = name;
        return true;
    }
    return true;
}
