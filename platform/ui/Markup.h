#pragma once
// An XML reader with element navigation: the document is parsed whole, then
// walked with a main position among the elements of one level and a child
// position among the children of the main element. Every search looks only
// forward from the element found before it, among the following siblings; a
// failed search leaves the position where it was.
//
// Texts are Windows-1252 (characters the code page lacks become '?'). A
// document that is not well-formed holds no elements: every search fails.

#include <memory>
#include <string>
#include <vector>

class CMarkup {
public:
    CMarkup();
    ~CMarkup();
    CMarkup(const CMarkup&) = delete;
    CMarkup& operator=(const CMarkup&) = delete;

    // Parses the document (bytes; the encoding comes from its declaration,
    // UTF-8 without one). False when it is not well-formed.
    bool SetDoc(const std::string& document);
    bool IsWellFormed() const { return m_wellFormed; }

    // The next element of the main level (with a name: the next of that name).
    bool FindElem(const char* name = nullptr);
    // The next child of the main element (with a name: the next of that name).
    bool FindChildElem(const char* name = nullptr);
    // The main element's children become the main level; no position yet.
    bool IntoElem();
    bool OutOfElem();

    std::string GetTagName() const;
    // The text inside the main element or the child element.
    std::string GetData() const;
    std::string GetChildData() const;

    struct Node;

private:
    const std::vector<std::unique_ptr<Node>>& Level() const;

    std::unique_ptr<Node> m_root;  // holds the document's top element
    bool m_wellFormed = false;
    std::vector<Node*> m_parents;  // the element whose children are the main level
    int m_main = -1;
    int m_child = -1;
};
