/*
 * Parses XML into a tree of nodes and moves a cursor over it. SetDoc builds the tree with a stack
 * of open elements and resets the cursor, which is a path of parent nodes plus two indexes, where
 * -1 means before the first element. FindElem and FindChildElem advance the indexes, while
 * IntoElem and OutOfElem lengthen and shorten the path. The getters read at the indexes and give
 * an empty string when there is no position.
 */
#include "platform/ui/Markup.h"

#include <QXmlStreamReader>

#include "platform/ui/Cp1252.h"

struct CMarkup::Node {
    std::string name;
    std::string text;
    std::vector<std::unique_ptr<Node>> children;
};

CMarkup::CMarkup() : m_root(std::make_unique<Node>())
{
    m_parents.push_back(m_root.get());
}

CMarkup::~CMarkup() = default;

bool CMarkup::SetDoc(const std::string& document)
{
    auto root = std::make_unique<Node>();
    QXmlStreamReader reader(QByteArray(document.data(), static_cast<qsizetype>(document.size())));
    // The nameless root stays at the bottom, so the top element becomes its child. Raw pointers to
    // open nodes stay valid as siblings are added, because a growing vector moves only the
    // unique_ptrs.
    std::vector<Node*> open{root.get()};
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            auto node = std::make_unique<Node>();
            node->name = QStringToCp1252(reader.name().toString());
            Node* raw = node.get();
            open.back()->children.push_back(std::move(node));
            open.push_back(raw);
            break;
        }
        case QXmlStreamReader::EndElement:
            if (open.size() > 1)
                open.pop_back();
            break;
        case QXmlStreamReader::Characters:
            // Text goes to the innermost open element only: for an element holding x, then a child
            // holding y, then z, the data is xz and the child's is y.
            if (open.size() > 1)
                open.back()->text += QStringToCp1252(reader.text().toString());
            break;
        default:
            break;
        }
    }
    m_wellFormed = !reader.hasError() && !root->children.empty();
    // Nothing of a broken document is kept.
    m_root = m_wellFormed ? std::move(root) : std::make_unique<Node>();
    // The old tree is gone by now, so the path must restart at the new root.
    m_parents.assign(1, m_root.get());
    m_main = -1;
    m_child = -1;
    return m_wellFormed;
}

const std::vector<std::unique_ptr<CMarkup::Node>>& CMarkup::Level() const
{
    return m_parents.back()->children;
}

bool CMarkup::FindElem(const char* name)
{
    const auto& level = Level();
    for (int i = m_main + 1; i < static_cast<int>(level.size()); ++i) {
        if (!name || level[static_cast<size_t>(i)]->name == name) {
            m_main = i;
            m_child = -1;
            return true;
        }
    }
    return false;
}

bool CMarkup::FindChildElem(const char* name)
{
    if (m_main < 0)
        return false;
    const auto& children = Level()[static_cast<size_t>(m_main)]->children;
    for (int i = m_child + 1; i < static_cast<int>(children.size()); ++i) {
        if (!name || children[static_cast<size_t>(i)]->name == name) {
            m_child = i;
            return true;
        }
    }
    return false;
}

bool CMarkup::IntoElem()
{
    if (m_main < 0)
        return false;
    m_parents.push_back(Level()[static_cast<size_t>(m_main)].get());
    m_main = -1;
    m_child = -1;
    return true;
}

bool CMarkup::OutOfElem()
{
    if (m_parents.size() < 2)
        return false;
    // The element just left becomes the main element again, so the next FindElem goes on with its
    // following sibling.
    const Node* left = m_parents.back();
    m_parents.pop_back();
    const auto& level = Level();
    m_main = -1;
    for (int i = 0; i < static_cast<int>(level.size()); ++i) {
        if (level[static_cast<size_t>(i)].get() == left)
            m_main = i;
    }
    m_child = -1;
    return true;
}

std::string CMarkup::GetTagName() const
{
    return m_main < 0 ? std::string() : Level()[static_cast<size_t>(m_main)]->name;
}

std::string CMarkup::GetData() const
{
    return m_main < 0 ? std::string() : Level()[static_cast<size_t>(m_main)]->text;
}

std::string CMarkup::GetChildData() const
{
    if (m_main < 0 || m_child < 0)
        return {};
    return Level()[static_cast<size_t>(m_main)]->children[static_cast<size_t>(m_child)]->text;
}
