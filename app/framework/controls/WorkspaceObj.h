#pragma once
// The item record of one System Browser tree node: the tree gives the numbers
// their meaning (tree level, image indexes, command id).

#include <string>

class CWorkspaceObj {
public:
    CWorkspaceObj(const std::string& text, int first, int second, int third, int fourth)
        : m_first(first),
          m_text(text),
          m_second(second),
          m_third(third),
          m_fourth(fourth)
    {
    }
    virtual ~CWorkspaceObj() = default;

    int m_first;
    std::string m_text;
    int m_second;
    int m_third;
    int m_fourth;
};
